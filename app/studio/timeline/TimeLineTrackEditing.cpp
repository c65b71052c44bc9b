// The track area's mouse and keyboard editing: scrubbing in the header band, selecting keyframes
// by click, Shift-click and rubber band, dragging them (Alt copies), Delete, dragging tracks and
// their ends, the keyframe menu and the object menu of the canvas. Play pauses while the
// playhead or a track is dragged and comes back at the release.
#include "app/studio/timeline/TimeLineTrack.h"

#include "app/studio/timeline/TimeLineRows.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QEasingCurve>
#include <QGraphicsScene>
#include <QHash>
#include <QKeyEvent>
#include <QMetaEnum>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QSet>
#include <QSignalBlocker>
#include <limits>

namespace {
// No keyframe has this frame.
constexpr int NoFrame = std::numeric_limits<int>::min();
// Half the width of a bar's start and end handles, in pixels.
constexpr int kHandleReach = 2;
// The easing types the menu offers: QEasingCurve's curves after Linear, up to CosineCurve.
constexpr int kFirstEasing = 1;
constexpr int kLastEasing = 44;

LibKinetStudio* library()
{
    return LibKinetStudio::instance();
}

QString trQWidget(const char* text)
{
    return QCoreApplication::translate("QWidget", text);
}

// The keypad flag is taken out because leftPress and mouseReleaseEvent compare the whole set with
// a single modifier, and an extra flag would make that comparison fail.
Qt::KeyboardModifiers modifiersOf(const QInputEvent* event)
{
    return event->modifiers() & ~Qt::KeypadModifier;
}

int frameOf(KStudio::BaseLayer* key)
{
    auto* keyframe = dynamic_cast<KStudio::BaseKeyframeEditor*>(key);
    return keyframe ? keyframe->keyframe() : NoFrame;
}

// Strict: the climb starts at the object's parent, so an object does not hold itself. Every level
// up to the root counts, not the direct parent alone.
bool holds(KStudio::BaseLayer* ancestor, KStudio::BaseLayer* object)
{
    for (KStudio::BaseLayer* up = object ? object->parent() : nullptr; up; up = up->parent())
        if (up == ancestor)
            return true;
    return false;
}
} // namespace

int TimeLineTrack::rowAt(const QPoint& point) const
{
    for (int i = 0; i < m_tracks.size(); ++i)
        if (m_tracks.at(i).rowRect.contains(point))
            return i;
    return -1;
}

// With property rows on, an open object leaves its diamonds to those rows; a collapsed one has to
// show them on its own row.
bool TimeLineTrack::diamondsShown(const DrawTrack& row) const
{
    return !m_showProperties || row.kind == TimeLineRows::PropertyRow || row.layer->isCollapsed();
}

// Tests the boxes in the order keyframes() lists them, so where two overlap the earlier one is
// hit. The box top, one pixel under the bar's, is the one rubberBandMove uses for open rows; the
// two must agree or a click and a band would pick different keys.
int TimeLineTrack::keyframeHit(const DrawTrack& row, const QPoint& point, bool anywhere) const
{
    if (!anywhere && !diamondsShown(row))
        return NoFrame;
    const QList<KStudio::BaseLayer*> keys = row.layer->keyframes(row.channel, false);
    for (KStudio::BaseLayer* key : keys) {
        const int frame = frameOf(key);
        if (frame != NoFrame && getKeyframeRect(frame, row.barRect.top() + 1).contains(point))
            return frame;
    }
    return NoFrame;
}

KStudio::BaseLayer* TimeLineTrack::keyframeAt(const DrawTrack& row, int frame) const
{
    // Needed because frameOf gives NoFrame for an entry that is no keyframe, which would otherwise
    // match.
    if (frame == NoFrame)
        return nullptr;
    const QList<KStudio::BaseLayer*> keys = row.layer->keyframes(row.channel, false);
    for (KStudio::BaseLayer* key : keys)
        if (frameOf(key) == frame)
            return key;
    return nullptr;
}

// Property rows share their object's layer, so leaving them out lists each object once.
// saveKeyframeSelection and rubberBandMove then ask each object for the keyframes of all channels.
QList<KStudio::BaseLayer*> TimeLineTrack::objectRowLayers() const
{
    QList<KStudio::BaseLayer*> layers;
    for (const DrawTrack& row : m_tracks)
        if (row.kind == TimeLineRows::ObjectRow)
            layers.append(row.layer);
    return layers;
}

QList<KStudio::BaseLayer*> TimeLineTrack::rowLayers() const
{
    return trackLayers();
}

QList<KStudio::BaseLayer*> TimeLineTrack::selectedTrackLayers() const
{
    QList<KStudio::BaseLayer*> selected;
    for (KStudio::BaseLayer* layer : objectRowLayers())
        if (layer->isSelected())
            selected.append(layer);
    // A selected object moves its children itself: a selected descendant listed too would move
    // twice.
    QList<KStudio::BaseLayer*> layers;
    // With a group, its child and an unrelated object selected, the group and the unrelated object
    // remain.
    for (KStudio::BaseLayer* layer : selected) {
        bool held = false;
        for (KStudio::BaseLayer* other : selected)
            if (other != layer && holds(other, layer))
                held = true;
        if (!held)
            layers.append(layer);
    }
    return layers;
}

void TimeLineTrack::deselectAllKeyframes()
{
    for (KStudio::BaseLayer* layer : objectRowLayers())
        layer->deSelectAllKeyframes();
}

// The snapshot a Shift band starts from. rubberBandMove works out each key from it rather than
// from the current state, which would flip a touched key again at every move. The release clears
// it.
void TimeLineTrack::saveKeyframeSelection()
{
    m_savedSelection.clear();
    for (KStudio::BaseLayer* layer : objectRowLayers()) {
        const QList<KStudio::BaseLayer*> keys = layer->keyframes(TimeLineRows::AllChannels, false);
        for (KStudio::BaseLayer* key : keys)
            m_savedSelection.append({key, key->isSelected()});
    }
}

void TimeLineTrack::syncObjectSelection(bool select)
{
    KStudio::SceneEditor* scene = m_timeline ? m_timeline->sceneRoot() : nullptr;
    QGraphicsScene* graphics = scene ? scene->graphicsScene() : nullptr;
    // Holds back the graphics scene's signals until the function returns; the blocker accepts a
    // null scene. leftPress and mouseReleaseEvent ask the timeline to update its first view
    // afterwards.
    const QSignalBlocker quiet(graphics);
    for (const DrawTrack& row : m_tracks) {
        bool keyed = false;
        // All channels, so that an object with several rows gets the same answer at each of them.
        const QList<KStudio::BaseLayer*> keys = row.layer->keyframes(TimeLineRows::AllChannels, false);
        for (KStudio::BaseLayer* key : keys)
            if (key->isSelected()) {
                keyed = true;
                break;
            }
        // One direction per call: true never deselects, false never selects.
        if (select && keyed)
            row.layer->setSelected(true);
        else if (!select && !keyed)
            row.layer->setSelected(false);
    }
}

bool TimeLineTrack::event(QEvent* event)
{
    // Delete over the track area deletes keyframes here rather than the window's objects.
    if (event->type() == QEvent::ShortcutOverride && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        // Accepting the override makes Qt send Delete on as an ordinary key press, which
        // keyPressEvent handles, instead of firing a shortcut bound to it.
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void TimeLineTrack::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() != Qt::LeftButton && event->button() != Qt::RightButton)
        return;
    if (m_ruler.mousePressEvent(event))
        return;
    initDrawTracks();
    if (event->button() == Qt::LeftButton)
        leftPress(event);
    else
        rightPress(event);
}

// Decides what the press starts: a scrub in the header, else a keyframe drag, a resize, a move or
// a rubber band. The choice is left in the drag fields, which pointerDrag acts on and
// mouseReleaseEvent finishes and resets.
void TimeLineTrack::leftPress(QMouseEvent* event)
{
    const QPoint point = event->pos();
    const Qt::KeyboardModifiers modifiers = modifiersOf(event);
    const bool shift = modifiers & Qt::ShiftModifier;
    m_pressPos = point;
    m_firstStep = true;
    // The frame that drags are measured from. A keyframe drag keeps it until the release, a track
    // drag moves it on with each step.
    m_lastFrame = getFrameNumber(point.x());

    if (point.y() <= m_headerHeight) {
        const int frame = getFrameNumber(point.x());
        if (frame >= 0) {
            pausePlay();
            scrubTo(frame, false);
            m_status.scrubbing = true;
        } else {
            // A negative frame is not scrubbed to. The -1 tells mouseReleaseEvent that a release
            // on the same spot without Shift deselects the keyframes.
            m_lastFrame = -1;
        }
        return;
    }

    const int index = rowAt(point);
    if (index < 0) {
        if (shift)
            saveKeyframeSelection();
        else
            deselectAllKeyframes();
        m_rubberBand = true;
        update();
    } else {
        const DrawTrack row = m_tracks.at(index);
        KStudio::BaseLayer* object = row.layer;
        const int hit = keyframeHit(row, point, false);
        // Pressing a keyframe that is already selected keeps the others, so the whole selection
        // can be dragged. Shift alone adds or removes single keys and Alt alone copies, so these
        // keep the selection too; any other press clears it.
        if (!object->isSelectedKeyframe(hit, row.channel) && modifiers != Qt::ShiftModifier &&
            modifiers != Qt::AltModifier)
            deselectAllKeyframes();
        if (KStudio::BaseLayer* key = keyframeAt(row, hit)) {
            if (shift && key->isSelected()) {
                key->setSelected(false);
            } else {
                key->setSelected(true);
                object->setSelected(true);
            }
        }
        const bool objectRow = row.kind == TimeLineRows::ObjectRow;
        const QRect& bar = row.barRect;
        // Grabbing an unselected object drops the scene's selection first; grabbing a selected one
        // keeps it, and trackStep then works on the selected tracks together.
        const auto grab = [&](int mode) {
            if (!object->isSelected())
                if (KStudio::SceneEditor* scene = m_timeline ? m_timeline->sceneRoot() : nullptr)
                    scene->deSelectedChildren();
            object->setSelected(true);
            m_dragMode = mode;
        };
        // The order matters: a diamond lying on a bar's end is dragged rather than the end, and
        // the ends are tested before the bar, which contains part of their reach. With a bar
        // starting at x 100 the start handle covers 98 to 102. On a very short bar the start wins
        // over the end.
        if (hit != NoFrame && object->containsKeyframe(hit, row.channel)) {
            m_keyframeDrag = true;
            m_copyKeys = modifiers & Qt::AltModifier;
        } else if (objectRow && qAbs(point.x() - bar.left()) <= kHandleReach) {
            grab(DragTrackStart);
            m_resizeLayer = object;
        } else if (objectRow && qAbs(point.x() - bar.right()) <= kHandleReach) {
            grab(DragTrackEnd);
            m_resizeLayer = object;
        } else if (objectRow && bar.contains(point)) {
            grab(DragTracks);
        } else {
            if (shift)
                saveKeyframeSelection();
            m_rubberBand = true;
        }
        if (m_dragMode != DragNone) {
            pausePlay();
            if (m_timeline)
                m_timeline->update(IBaseTimeLine::UpdateBothViews);
        }
    }
    // Without a track drag the object selection follows the keyframes. While tracks are dragged it
    // must stay, since it says which ones move.
    if (m_dragMode == DragNone) {
        syncObjectSelection(false);
        if (m_timeline)
            m_timeline->update(IBaseTimeLine::UpdateFirstView);
    }
    update();
}

void TimeLineTrack::rightPress(QMouseEvent* event)
{
    const QPoint point = event->pos();
    if (point.y() <= m_headerHeight)
        return;
    const int index = rowAt(point);
    if (index >= 0) {
        const DrawTrack row = m_tracks.at(index);
        if (KStudio::BaseLayer* key = keyframeAt(row, keyframeHit(row, point, true))) {
            // Added to the selection, not replacing it: the easing menu acts on every selected
            // keyframe of the rows.
            key->setSelected(true);
            update();
            contextMenuKeyframe();
            return;
        }
    }
    KStudio::SceneManager* document = library() ? library()->sceneManager() : nullptr;
    if (KStudio::MultiSelEditor* selection = document ? document->getSelection() : nullptr) {
        // Outside the object rows the selection is emptied. A press on a selected object keeps a
        // multiple selection for the menu, while an unselected object is made the selection.
        if (index < 0 || m_tracks.at(index).kind != TimeLineRows::ObjectRow)
            selection->setSelection(static_cast<KStudio::BaseEditor*>(nullptr));
        else if (!m_tracks.at(index).layer->isSelected())
            selection->setSelection(dynamic_cast<KStudio::BaseEditor*>(m_tracks.at(index).layer));
    }
    // Each selected object once, in row order, however many property rows it has.
    QList<KStudio::BaseLayer*> objects;
    for (const DrawTrack& row : m_tracks)
        if (row.layer->isSelected() && row.layer->editorType() != KStudio::EditorEffect &&
            !objects.contains(row.layer))
            objects.append(row.layer);
    if (IGraphicsView* view = library() ? library()->graphicsView() : nullptr)
        view->contextMenu(objects);
}

void TimeLineTrack::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    m_ruler.mouseMoveEvent(event);
    if (event->buttons() == Qt::LeftButton)
        pointerDrag(event);
    else
        hover(event->pos());
}

void TimeLineTrack::pointerDrag(QMouseEvent* event)
{
    const QPoint point = event->pos();
    if (m_rubberBand) {
        rubberBandMove(point, modifiersOf(event) & Qt::ShiftModifier);
        update();
        return;
    }
    if (m_status.scrubbing) {
        scrubTo(getFrameNumber(point.x()), false);
        update();
        return;
    }
    // After a press at frame 10, a keyframe drag to 14 and back to 12 sets m_keyDelta to 4 and
    // then 2, because m_lastFrame stays at 10.
    const int frame = getFrameNumber(point.x());
    if (m_keyframeDrag) {
        // Only painted until the release: the drag's frames count from the press.
        m_keyDelta = frame - m_lastFrame;
    } else if (m_dragMode != DragNone) {
        trackStep(frame);
    }
    update();
}

// Applies a track drag step by step, unlike a keyframe drag. m_firstStep stays true until a step
// has been applied, so the timeline gets it as true with the first command of a drag and with no
// later one.
void TimeLineTrack::trackStep(int frame)
{
    if (frame == m_lastFrame || !m_timeline)
        return;
    const QList<KStudio::BaseLayer*> layers = selectedTrackLayers();
    bool applied = false;
    switch (m_dragMode) {
    case DragTrackStart: {
        // Clamped at the pressed object's end: for frames 10 to 20 and the pointer at 25, s is 10,
        // which asks for a start at 20. It is measured from the object's present start, so
        // overshooting does not add up; the other selected tracks are handed the same shift.
        const int s = qMin(frame, m_resizeLayer->endFrame()) - m_resizeLayer->startFrame();
        if (s != 0) {
            m_timeline->resizeTracks(layers, s, 0, m_firstStep);
            applied = true;
        }
        break;
    }
    case DragTrackEnd: {
        const int e = qMax(frame, m_resizeLayer->startFrame()) - m_resizeLayer->endFrame();
        if (e != 0) {
            m_timeline->resizeTracks(layers, 0, e, m_firstStep);
            applied = true;
        }
        break;
    }
    case DragTracks:
        // Relative to the last step: pointer frames 10, 13, 12 give moves of 3 and -1.
        m_timeline->moveTracks(layers, frame - m_lastFrame, m_firstStep);
        applied = true;
        break;
    default:
        break;
    }
    if (applied)
        m_firstStep = false;
    m_lastFrame = frame;
}

void TimeLineTrack::rubberBandMove(const QPoint& point, bool shift)
{
    // The lower bound on y keeps the band out of the header when the pointer goes up there.
    m_rubberRect = QRect(m_pressPos, QPoint(point.x(), qMax(point.y(), m_headerHeight)));
    const QRect band = m_rubberRect.normalized();
    // At least one pixel: zoomed far out, with under one pixel per frame, the cell of a collapsed
    // row would otherwise be empty.
    const int cell = qMax(1, int(m_pixelsPerFrame));
    QSet<KStudio::BaseLayer*> touched;
    for (const DrawTrack& row : m_tracks) {
        const QList<KStudio::BaseLayer*> keys = row.layer->keyframes(row.channel, false);
        for (KStudio::BaseLayer* key : keys) {
            const int frame = frameOf(key);
            QRect box;
            if (row.layer->isCollapsed()) {
                const int x = getFrameX(frame + m_keyDelta);
                // QRect's corners are inclusive, hence the -1: with 12 pixels per frame and x at
                // 100 the cell covers 100 to 111, over the full row height.
                box = QRect(QPoint(x, row.rowRect.top()), QPoint(x + cell - 1, row.rowRect.top() + m_rowHeight - 1));
            } else {
                box = getKeyframeRect(frame, row.barRect.top() + 1);
            }
            if (box.intersects(band))
                touched.insert(key);
        }
    }
    QHash<KStudio::BaseLayer*, bool> saved;
    for (const auto& entry : m_savedSelection)
        saved.insert(entry.first, entry.second);
    for (KStudio::BaseLayer* layer : objectRowLayers()) {
        const QList<KStudio::BaseLayer*> keys = layer->keyframes(TimeLineRows::AllChannels, false);
        for (KStudio::BaseLayer* key : keys) {
            const bool was = saved.value(key, false);
            // Without Shift just the touched keys are selected. With Shift a touched key gets the
            // opposite of its saved state and an untouched one its saved state back, so shrinking
            // the band undoes what it did.
            const bool selected = touched.contains(key) ? (shift ? !was : true) : (shift && was);
            // Only what changes: each change is a change of the scene's selection.
            if (key->isSelected() != selected)
                key->setSelected(selected);
        }
    }
}

void TimeLineTrack::hover(const QPoint& point)
{
    const int index = point.y() <= m_headerHeight ? -1 : rowAt(point);
    if (index < 0) {
        update();
        return;
    }
    const DrawTrack& row = m_tracks.at(index);
    if (keyframeHit(row, point, false) != NoFrame) {
        setCursor(Qt::PointingHandCursor);
        return;
    }
    if (row.kind == TimeLineRows::ObjectRow) {
        // The same reach as in leftPress, and keyframes come first there too, so the cursor shows
        // what a press would grab.
        const bool onHandle = qAbs(point.x() - row.barRect.left()) <= kHandleReach ||
                              qAbs(point.x() - row.barRect.right()) <= kHandleReach;
        setCursor(onHandle ? Qt::SizeHorCursor : Qt::ArrowCursor);
    }
    update();
}

void TimeLineTrack::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    m_ruler.mouseReleaseEvent(event);
    if (m_lastFrame == -1 && event->pos() == m_pressPos && modifiersOf(event) != Qt::ShiftModifier)
        for (const DrawTrack& row : m_tracks)
            row.layer->deSelectAllKeyframes();
    // A keyframe drag becomes one command, given at the release; a delta of 0 is a plain click or
    // a return to the start and changes nothing. Whether it copies was settled by Alt at the
    // press.
    if (m_keyframeDrag && m_keyDelta != 0 && m_timeline) {
        const QList<KStudio::BaseLayer*> layers = objectRowLayers();
        if (m_copyKeys)
            m_timeline->copyKeyframes(layers, m_keyDelta);
        else
            m_timeline->moveKeyframes(layers, m_keyDelta);
    }
    if (m_rubberBand) {
        syncObjectSelection(true);
        if (m_timeline)
            m_timeline->update(IBaseTimeLine::UpdateFirstView);
    }
    // These two are the drags that paused play. The test must come before the resets, which clear
    // both conditions.
    if (m_status.scrubbing || m_dragMode != DragNone)
        setPlayChecked(m_playWasOn);
    m_status.scrubbing = false;
    m_rubberBand = false;
    m_copyKeys = false;
    m_keyframeDrag = false;
    m_rubberRect = QRect();
    m_savedSelection.clear();
    m_keyDelta = 0;
    m_lastFrame = -1;
    m_dragMode = DragNone;
    m_resizeLayer = nullptr;
    m_firstStep = false;
    update();
}

void TimeLineTrack::keyPressEvent(QKeyEvent* event)
{
    // Every key is taken here; only Delete does something.
    event->accept();
    if (event->key() != Qt::Key_Delete || !m_timeline)
        return;
    initDrawTracks();
    m_timeline->deleteKeyframes(rowLayers());
    update();
}

void TimeLineTrack::setEasing(int type)
{
    // An object with several rows can come up more than once; each keyframe is eased a single
    // time.
    QSet<KStudio::BaseLayer*> done;
    KStudio::CanvasLocker lock;
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    if (undo)
        undo->beginCollection(QStringLiteral("Keyframes easing"));
    for (KStudio::BaseLayer* layer : rowLayers()) {
        const QList<KStudio::BaseLayer*> keys = layer->keyframes(TimeLineRows::AllChannels, false);
        for (KStudio::BaseLayer* key : keys)
            if (key->isSelected() && !done.contains(key))
                if (auto* keyframe = dynamic_cast<KStudio::BaseKeyframeEditor*>(key)) {
                    keyframe->setEasing(type);
                    done.insert(key);
                }
    }
    if (undo)
        undo->endCollection(true, false);
}

// Covers all channels of the rows, so also keyframes whose property rows are not shown.
void TimeLineTrack::selectAllKeyframes()
{
    for (KStudio::BaseLayer* layer : rowLayers()) {
        const QList<KStudio::BaseLayer*> keys = layer->keyframes(TimeLineRows::AllChannels, false);
        for (KStudio::BaseLayer* key : keys)
            key->setSelected(true);
    }
    update();
}

void TimeLineTrack::contextMenuKeyframe()
{
    auto* menu = new Menu(this);
    QMenu* easing = menu->addMenu(trQWidget("Easing"));
    QAction* linear = easing->addAction(KStudio::DrawUtils::createCurveIcon(QEasingCurve::Linear),
                                        QStringLiteral("Linear"));
    linear->setCheckable(true);
    linear->setData(int(QEasingCurve::Linear));
    QMenu* easeIn = easing->addMenu(trQWidget("Ease In"));
    QMenu* easeOut = easing->addMenu(trQWidget("Ease Out"));
    QMenu* easeInOut = easing->addMenu(trQWidget("Ease In Out"));
    const QMetaEnum types = QMetaEnum::fromType<QEasingCurve::Type>();
    for (int type = kFirstEasing; type <= kLastEasing; ++type) {
        const QString name = QString::fromLatin1(types.valueToKey(type));
        // Names holding both words are tested first: InOutQuad also contains In, and OutInQuad
        // would land in Ease In. The OutIn curves and names with neither word, such as SineCurve,
        // get no entry.
        QMenu* into = nullptr;
        if (name.contains(QLatin1String("OutIn")))
            into = nullptr;
        else if (name.contains(QLatin1String("InOut")))
            into = easeInOut;
        else if (name.contains(QLatin1String("In")))
            into = easeIn;
        else if (name.contains(QLatin1String("Out")))
            into = easeOut;
        if (!into)
            continue;
        QAction* action = into->addAction(KStudio::DrawUtils::createCurveIcon(type), name);
        action->setCheckable(true);
        action->setData(type);
    }

    // One selected keyframe shows its easing checked.
    QList<KStudio::BaseLayer*> selected;
    // Duplicates must be kept out, since the same key met in two rows would make the count 2 and
    // leave its easing unchecked.
    for (KStudio::BaseLayer* layer : rowLayers()) {
        const QList<KStudio::BaseLayer*> keys = layer->keyframes(TimeLineRows::AllChannels, false);
        for (KStudio::BaseLayer* key : keys)
            if (key->isSelected() && !selected.contains(key))
                selected.append(key);
    }
    if (selected.size() == 1)
        if (auto* keyframe = dynamic_cast<KStudio::BaseKeyframeEditor*>(selected.first())) {
            // Matched by name against the action texts. An easing without an entry, an OutIn curve
            // for example, leaves nothing checked.
            const QString name = QString::fromLatin1(types.valueToKey(keyframe->easing()));
            bool found = false;
            for (QMenu* part : {easing, easeIn, easeOut, easeInOut})
                for (QAction* action : part->actions())
                    if (!found && !action->menu() && action->text() == name) {
                        action->setChecked(true);
                        found = true;
                    }
        }

    // Choosing a curve eases every selected keyframe.
    for (QMenu* part : {easing, easeIn, easeOut, easeInOut})
        for (QAction* action : part->actions())
            if (!action->menu())
                connect(action, &QAction::triggered, this, [this, action] { setEasing(action->data().toInt()); });

    menu->addSeparator();
    if (IActions* actions = library() ? library()->actions : nullptr)
        for (QAction* action : {actions->actionCut, actions->actionCopy, actions->actionPaste, actions->actionDelete})
            if (action)
                menu->addAction(action);
    QAction* all = menu->addAction(trQWidget("Select All"));
    connect(all, &QAction::triggered, this, &TimeLineTrack::selectAllKeyframes);
    // exec blocks until the menu closes, and a chosen action has triggered by then, so the menu
    // can be deleted at once. The window's actions are listed in the menu but not owned by it, and
    // outlive it.
    menu->exec(QCursor::pos());
    delete menu;
    update();
}
