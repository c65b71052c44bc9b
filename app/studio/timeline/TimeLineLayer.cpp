/*
 * Draws the layer list of the timeline and turns mouse and drag input on it into changes of the
 * scene's objects. initDrawLayers flattens the scene into m_rows, a snapshot of flags, texts and
 * rectangles that painting and hit testing share, so a click is judged against the rows as last
 * built. Presses toggle flags, change the selection, or prepare a drag or a rubber band, which
 * mouseMoveEvent carries on. During a drag, findDropTarget picks the target and position that
 * paintDragDrop marks and dropEvent hands to the timeline. Mouse release, drag leave and drop
 * reset this shared state.
 */
#include "app/studio/timeline/TimeLineLayer.h"

#include "app/studio/library/MovieItem.h"
#include "app/studio/canvas/DragDropManager.h"
#include "app/studio/timeline/TimeLineRows.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/WidgetPalette.h"

#include <QApplication>
#include <QDrag>
#include <QGraphicsItem>
#include <QHash>
#include <QLinearGradient>
#include <QMimeData>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPainter>

namespace {
// Pixels taken off the widget's width before a name is shortened with dots: a list 300 wide leaves
// 199 for the name.
constexpr int kNameMargin = 101;
const QString kMimeFormat = QStringLiteral("medialist");
// The editor kinds the list treats apart.
constexpr int kSceneEditor = 2;
// Objects of this kind are left out of the list passed to the context menu.
constexpr int kEffectEditor = 108;
// Like the scene editor, skipped when a mouse release sets the item flags in the scene.
constexpr int kKeyframeManager = 300;
// The studio window's checkable actions the toggles keep in step.
enum ToggleAction { ActionVisible = 1, ActionSound = 2, ActionLock = 3, ActionExported = 4 };

LibKinetStudio* library()
{
    return LibKinetStudio::instance();
}

// Decides whether rows have an export icon. Layout and painting both ask it, so they agree on the
// number of icons.
bool insideProgram()
{
    return library() && library()->tornquil();
}

// The toggle icons, decoded once per process and scaled once to the size of the first rectangle
// that paints them.
const QPixmap& icon(const QString& name, const QSize& size)
{
    // The hash has no lock, so this belongs on the GUI thread, as QPixmap does. Use the returned
    // reference before the next call, since an insertion may move the entries.
    static QHash<QString, QPixmap> icons;
    auto it = icons.find(name);
    if (it == icons.end()) {
        const QPixmap source(QStringLiteral(":/resources/appicons/") + name);
        // A resource that fails to load is cached as a null pixmap too, so it is not looked up
        // again at each paint.
        it = icons.insert(name, source.isNull() ? source
                                                : source.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    }
    return *it;
}

// Null while there is no library or no document; callers have to check.
KStudio::MultiSelEditor* selectionObject()
{
    KStudio::SceneManager* document = library() ? library()->sceneManager() : nullptr;
    return document ? document->getSelection() : nullptr;
}

// The accepted types form a bit mask, and one shared bit is enough. A null object accepts nothing,
// which covers rows whose object has no parent.
bool accepts(KStudio::BaseLayer* object, KStudio::ObjectType type)
{
    return object && (object->childAcceptTypes() & type);
}
} // namespace

TimeLineLayer::TimeLineLayer(QWidget* parent) : QWidget(parent), DragDrop(KStudio::HandlerTimeLineLayer)
{
    setAcceptDrops(true);
    // Without tracking, move events arrive only while a button is held, and the icon tool tips in
    // mouseMoveEvent would not be set on hovering.
    setMouseTracking(true);
}

// Neither rebuilds nor repaints. Null is allowed and gives an empty list at the next build.
void TimeLineLayer::setTimeline(IBaseTimeLine* timeline)
{
    m_timeline = timeline;
}

// Full height before scrolling. The rows are rebuilt first so that the count follows the current
// collapsed state: a header of 20 and 10 rows of 24 give 260. Indexes and references into m_rows
// do not survive this call.
int TimeLineLayer::contentsHeight()
{
    initDrawLayers();
    return m_headerHeight + m_rows.size() * m_rowHeight;
}

// Rebuilds m_rows from the scene. Flags and texts are copied, but the layer pointers still point
// at the scene's objects, so a row must not outlive a change that removes its object.
void TimeLineLayer::initDrawLayers()
{
    m_rows.clear();
    if (!m_timeline)
        return;
    const QList<TimeLineRows::Row> rows = TimeLineRows::build(m_timeline->sceneRoot(), m_showProperties);
    const int w = width();
    const bool exports = insideProgram();
    for (int i = 0; i < rows.size(); ++i) {
        const TimeLineRows::Row& row = rows.at(i);
        // t is the row's top after scrolling and c centres the icons in it. With row height 24,
        // header 20, scroll 30 and icon height 16, row 2 gets t = 48 + 20 - 30 = 38 and c = 42.
        const int t = m_rowHeight * i + m_headerHeight - m_scrollOffset;
        const int c = t + (m_rowHeight - m_iconHeight) / 2;
        const auto iconAt = [&](int x) { return QRect(x, c, m_iconWidth, m_iconHeight); };
        DrawLayer layer;
        layer.kind = row.kind;
        layer.channel = row.channel;
        layer.layer = row.layer;
        // A QRect made from two points includes both corners, so the height is exactly
        // m_rowHeight. For t = 38 and height 24 it covers 37 to 60 and the next row starts at 61,
        // leaving no gap for a click to fall through.
        layer.rowRect = QRect(QPoint(0, t - 1), QPoint(w - 2, t + m_rowHeight - 2));
        layer.selected = row.layer->isSelected();
        layer.collapsed = row.layer->isCollapsed();
        layer.visible = row.layer->isVisible();
        layer.sound = row.layer->isSound();
        layer.locked = row.layer->isLocked();
        layer.exported = row.layer->isExported();
        if (row.kind == TimeLineRows::ObjectRow) {
            layer.text = MovieItem::boundingText(w - kNameMargin, row.layer->aliasName(), QStringLiteral("..."), font());
            layer.textRect = QRect(QPoint(row.indent + 25, t), QPoint(w - 2, t + m_rowHeight - 1));
            layer.expandRect = iconAt(row.indent + 4);
            // The icons stand in steps of 20 with the last at w - 21 in both cases. For w = 300
            // they start at 219, 239, 259 and 279 with export, and at 239, 259 and 279 without.
            // The export rectangle then stays null and contains no point, so hit tests need no
            // extra check.
            const int first = exports ? w - 81 : w - 61;
            layer.visibleRect = iconAt(first);
            layer.soundRect = iconAt(first + 20);
            layer.lockRect = iconAt(first + 40);
            if (exports)
                layer.exportRect = iconAt(first + 60);
        } else {
            // A property row is titled after the type of the first keyframe in its channel. It
            // stays blank if the object is no BaseEditor or the channel has no keyframes.
            auto* editor = dynamic_cast<KStudio::BaseEditor*>(row.layer);
            const QList<KStudio::BaseLayer*> keys = editor ? editor->keyframes(row.channel, false) : QList<KStudio::BaseLayer*>();
            layer.text = keys.isEmpty() ? QString() : keys.first()->typeName();
            layer.textRect = QRect(QPoint(row.indent + 40, t), QPoint(w - 2, t + m_rowHeight - 1));
        }
        m_rows.append(layer);
    }
}

// The offset is in pixels and is subtracted from the row tops at the next build, so the rectangles
// in m_rows follow with the repaint.
void TimeLineLayer::vScrollChange(int value)
{
    m_scrollOffset = value;
    update();
}

void TimeLineLayer::layerHeight(int value)
{
    // A value of 0 gives rows of 20 pixels, 50 gives 120 and 100 gives 220. The height is set
    // before the signal so that a receiver asking for contentsHeight gets the new total.
    m_rowHeight = 2 * value + 20;
    emit updateScrollBar();
    update();
}

void TimeLineLayer::showProperty(bool value)
{
    m_showProperties = value;
    // Property rows change the number of rows and with it the total height, so the scroll bar must
    // be told as well.
    emit updateScrollBar();
    update();
}

void TimeLineLayer::paintEvent(QPaintEvent*)
{
    {
        // The engine's thread renders this scene too: hold it off while the objects are read.
        // The rows are drawn from what was read, with the canvas let go.
        QMutexLocker lock(KStudio::CanvasLock::mutex());
        initDrawLayers();
    }
    QPainter painter(this);
    drawContent(painter);
}

// Runs without the canvas lock. Code called from here may use the values copied into the rows and
// compare row.layer, but must not read through that pointer.
void TimeLineLayer::drawContent(QPainter& painter)
{
    const QColor base = WidgetPalette::window();
    const int w = width();
    painter.fillRect(QRect(QPoint(1, 0), QPoint(w - 2, height() - 1)), WidgetPalette::shade(base, -10));
    for (const DrawLayer& row : m_rows)
        paintLayers(painter, row);
    // The target is looked up by pointer among the current rows, so one that is no longer listed
    // gets no marker.
    if (m_dragOver)
        for (const DrawLayer& row : m_rows)
            if (row.kind == TimeLineRows::ObjectRow && row.layer == m_dropTarget)
                paintDragDrop(painter, row);
    // Painted after the rows, because rows scrolled upwards lie beneath the header and have to be
    // covered.
    if (m_headerHeight > 0) {
        QLinearGradient gradient(QPointF(0, 0), QPointF(0, m_headerHeight - 1));
        gradient.setColorAt(0, WidgetPalette::shade(base, 10));
        gradient.setColorAt(1, WidgetPalette::shade(base, -7));
        painter.setBrush(gradient);
        painter.setPen(Qt::black);
        // The top edge lies at y = -1, outside the widget; the lighter line drawn below at y = 0
        // takes its place.
        painter.drawRect(QRect(QPoint(0, -1), QPoint(w - 2, m_headerHeight - 3)));
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(Qt::NoBrush);
        painter.setPen(WidgetPalette::shade(base, 23));
        painter.drawLine(2, 0, w - 3, 0);
    }
    if (m_rubberBand) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setBrush(QColor(108, 161, 207, 64));
        painter.setPen(QColor(108, 161, 207, 200));
        painter.drawRect(m_rubberRect);
    }
}

// Fills one pixel less than the height passed in, so the row's outline stays visible. For a row
// from 37 to 60 the caller passes y = 38 and height 23, and the fill covers 38 to 59.
void TimeLineLayer::paintSelection(QPainter& painter, int x, int y, int width, int height)
{
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::lightGray);
    painter.drawRect(QRect(QPoint(x, y), QPoint(x + width - 1, y + height - 2)));
}

void TimeLineLayer::paintLayers(QPainter& painter, const DrawLayer& row)
{
    painter.setBrush(Qt::gray);
    painter.setPen(QPen(QColor(100, 100, 100), 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawRect(row.rowRect);
    painter.setBrush(Qt::NoBrush);
    if (row.kind == TimeLineRows::ObjectRow) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        // The fill has to come before the icons, or it would cover them.
        if (row.selected)
            paintSelection(painter, 0, row.rowRect.top() + 1, row.rowRect.width(), row.rowRect.bottom() - row.rowRect.top());
        const auto draw = [&](const QRect& rect, const QString& name) { painter.drawPixmap(rect, icon(name, rect.size())); };
        draw(row.expandRect, row.collapsed ? QStringLiteral("collapsible-right.png") : QStringLiteral("collapsible-down.png"));
        draw(row.visibleRect, row.visible ? QStringLiteral("visible.png") : QStringLiteral("invisible.png"));
        draw(row.soundRect, row.sound ? QStringLiteral("speaker_on.png") : QStringLiteral("speaker_off.png"));
        draw(row.lockRect, row.locked ? QStringLiteral("lock.png") : QStringLiteral("lock_unlock.png"));
        if (insideProgram())
            draw(row.exportRect, row.exported ? QStringLiteral("exported.png") : QStringLiteral("unexported.png"));
    }
    // paintSelection leaves the painter without a pen, and text is drawn with the pen, so it has
    // to be set again here.
    painter.setPen(Qt::black);
    painter.drawText(row.textRect, Qt::AlignVCenter | Qt::AlignLeft, row.text);
}

// Dropping into a row outlines it; dropping beside it draws a bar with a dot at its left end. The
// bar starts at the row's text, so its indent shows the level at which the objects will land.
void TimeLineLayer::paintDragDrop(QPainter& painter, const DrawLayer& row)
{
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::white);
    painter.setBrush(Qt::blue);
    if (m_dropPosition == DropInto) {
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(row.rowRect);
        return;
    }
    if (m_dropPosition != DropAbove && m_dropPosition != DropBelow)
        return;
    // For a row from 37 to 60 the bar starts at 37 above it and at 61 below it, which is also
    // where the bar above the next row starts.
    const int top = m_dropPosition == DropAbove ? row.rowRect.top() : row.rowRect.bottom() + 1;
    const QRect bar(row.textRect.left(), top, row.rowRect.right() - row.rowRect.left(), 3);
    painter.drawRect(bar);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.drawEllipse(QRectF(bar.left() - 8, bar.top() - 2.5, 8, 8));
}

int TimeLineLayer::objectRowAt(const QPoint& point) const
{
    // Rows scrolled beneath the header still have rectangles there, so points in the header are
    // refused before the search.
    if (point.y() <= m_headerHeight)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).kind == TimeLineRows::ObjectRow && m_rows.at(i).rowRect.contains(point))
            return i;
    return -1;
}

int TimeLineLayer::propertyRowAt(const QPoint& point) const
{
    if (point.y() <= m_headerHeight)
        return -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).kind == TimeLineRows::PropertyRow && m_rows.at(i).rowRect.contains(point))
            return i;
    return -1;
}

void TimeLineLayer::updateTimeline()
{
    if (m_timeline)
        m_timeline->update(IBaseTimeLine::UpdateBothViews);
}

// The graphics view is reached through an interface that is not itself a QWidget, hence the cast
// before it can be repainted.
void TimeLineLayer::repaintCanvas()
{
    if (library() && library()->graphicsView())
        if (auto* view = dynamic_cast<QWidget*>(library()->graphicsView()))
            view->update();
}

// Flips one flag as a single named undo step. The canvas lock spans the whole collection and is
// released before the repaint and the call to the host.
void TimeLineLayer::toggle(KStudio::BaseLayer* object, const QString& step, int action)
{
    bool state = false;
    {
        // The engine's thread renders the scene while the flag and its children's change.
        KStudio::CanvasLocker lock;
        KStudio::UndoManager* undo = KStudio::UndoManager::instance();
        if (undo)
            undo->beginCollection(step);
        switch (action) {
        case ActionVisible:
            object->setVisible(!object->isVisible());
            // Read back from the object rather than assumed, so the host's action shows the state
            // the object really took.
            state = object->isVisible();
            break;
        case ActionSound:
            object->setSound(!object->isSound());
            state = object->isSound();
            break;
        case ActionLock:
            object->setLocked(!object->isLocked());
            state = object->isLocked();
            break;
        // Covers ActionExported, the one remaining action.
        default:
            object->setExported(!object->isExported());
            state = object->isExported();
            break;
        }
        if (undo)
            undo->endCollection(true, false);
    }
    update();
    if (ISystemManager* host = library() ? library()->systemManager() : nullptr)
        host->setEnableAction(action, state);
}

void TimeLineLayer::mousePressEvent(QMouseEvent* event)
{
    QWidget::mousePressEvent(event);
    if (event->button() == Qt::LeftButton)
        leftPress(event);
    else if (event->button() == Qt::RightButton)
        rightPress(event);
}

void TimeLineLayer::leftPress(QMouseEvent* event)
{
    const QPoint point = event->pos();
    // Kept for later: the start of the drag distance, the fixed corner of the rubber band and the
    // hot spot of the drag picture.
    m_pressPos = point;
    if (point.y() <= m_headerHeight)
        return;
    KStudio::SceneEditor* scene = m_timeline ? m_timeline->sceneRoot() : nullptr;
    const int index = objectRowAt(point);
    if (index >= 0) {
        KStudio::BaseLayer* object = m_rows.at(index).layer;
        // This refers into m_rows, which a rebuild clears. It must not be used after a call that
        // may end in initDrawLayers, such as the scroll bar signal below.
        const DrawLayer& row = m_rows.at(index);
        if (row.expandRect.contains(point)) {
            object->setCollapsed(!object->isCollapsed());
            emit updateScrollBar();
            updateTimeline();
        } else if (row.visibleRect.contains(point)) {
            toggle(object, QStringLiteral("visible"), ActionVisible);
        } else if (row.soundRect.contains(point)) {
            toggle(object, QStringLiteral("sound"), ActionSound);
        } else if (row.lockRect.contains(point)) {
            toggle(object, QStringLiteral("lock"), ActionLock);
        } else if (row.exportRect.contains(point)) {
            toggle(object, QStringLiteral("exported"), ActionExported);
        } else {
            // Chosen before the selection changes below: pressing a selected row drags the whole
            // selection, pressing another row drags just that object.
            QList<KStudio::BaseLayer*> selected;
            if (scene)
                scene->selectedChildren(selected);
            if (selected.contains(object))
                m_draggedLayers = selected;
            else
                m_draggedLayers = {object};
            m_pressedOnLayer = true;
            if (event->modifiers() & Qt::ShiftModifier) {
                // The anchor is the first selected row from the top down to the pressed one, or
                // else the first one met going up from the bottom. With rows 2 and 8 selected,
                // pressing 5 selects 2 to 5, and pressing 1 selects 1 to 8. It must be found
                // before the selection is cleared.
                int anchor = -1;
                for (int i = 0; i <= index && anchor < 0; ++i)
                    if (m_rows.at(i).layer->isSelected())
                        anchor = i;
                for (int i = m_rows.size() - 1; i >= index && anchor < 0; --i)
                    if (m_rows.at(i).layer->isSelected())
                        anchor = i;
                if (scene)
                    scene->deSelectedChildren();
                if (anchor >= 0)
                    for (int i = qMin(anchor, index); i <= qMax(anchor, index); ++i)
                        m_rows.at(i).layer->setSelected(true);
            } else if (event->modifiers() & Qt::ControlModifier) {
                object->setSelected(!object->isSelected());
            } else if (!object->isSelected()) {
                if (KStudio::MultiSelEditor* selection = selectionObject())
                    selection->setSelection(dynamic_cast<KStudio::BaseEditor*>(object));
            }
            updateTimeline();
        }
        repaintCanvas();
        return;
    }
    // A property row selects the object it belongs to and starts neither a drag nor a rubber band.
    const int property = propertyRowAt(point);
    if (property >= 0) {
        if (KStudio::MultiSelEditor* selection = selectionObject())
            selection->setSelection(dynamic_cast<KStudio::BaseEditor*>(m_rows.at(property).layer));
        return;
    }
    // Empty space starts a rubber band. Shift keeps the present selection to add to, Control
    // records it so that the band can invert it, and a plain press clears it.
    if (!(event->modifiers() & Qt::ShiftModifier)) {
        if (event->modifiers() & Qt::ControlModifier) {
            m_savedSelection.clear();
            for (const DrawLayer& row : m_rows)
                if (row.kind == TimeLineRows::ObjectRow)
                    m_savedSelection.append({row.layer, row.layer->isSelected()});
        } else {
            if (scene)
                scene->deSelectedChildren();
            updateTimeline();
        }
    }
    m_rubberBand = true;
}

void TimeLineLayer::rightPress(QMouseEvent* event)
{
    const QPoint point = event->pos();
    if (point.y() <= m_headerHeight)
        return;
    const int index = objectRowAt(point);
    // A right press outside the object rows clears the selection, and one on an unselected row
    // selects that object. On a selected row the selection stays, so the menu applies to all of
    // it.
    if (KStudio::MultiSelEditor* selection = selectionObject()) {
        if (index < 0)
            selection->setSelection(static_cast<KStudio::BaseEditor*>(nullptr));
        else if (!m_rows.at(index).layer->isSelected())
            selection->setSelection(dynamic_cast<KStudio::BaseEditor*>(m_rows.at(index).layer));
    }
    // Each selected object once, in row order: its property rows must not make one object look
    // like several.
    QList<KStudio::BaseLayer*> objects;
    // Asks the object and not row.selected, which was copied at the last build and does not know
    // of the selection made just above.
    for (const DrawLayer& row : m_rows)
        if (row.layer->isSelected() && row.layer->editorType() != kEffectEditor && !objects.contains(row.layer))
            objects.append(row.layer);
    if (IGraphicsView* view = library() ? library()->graphicsView() : nullptr)
        view->contextMenu(objects);
}

void TimeLineLayer::mouseMoveEvent(QMouseEvent* event)
{
    QWidget::mouseMoveEvent(event);
    const QPoint point = event->pos();
    // A pressed row takes precedence over the band and the tool tips, even while the pointer has
    // not yet moved far enough to start a drag.
    if (m_pressedOnLayer) {
        if ((point - m_pressPos).manhattanLength() >= QApplication::startDragDistance() && !m_draggedLayers.isEmpty())
            startDrag();
        return;
    }
    if (m_rubberBand) {
        // The moving corner is held at or below the header's lower edge: with a header of 20, a
        // pointer at y = 5 counts as 20. Normalizing allows the band to be pulled up or left.
        m_rubberRect = QRect(m_pressPos, QPoint(point.x(), qMax(point.y(), m_headerHeight))).normalized();
        const bool shift = event->modifiers() & Qt::ShiftModifier;
        const bool control = event->modifiers() & Qt::ControlModifier;
        const auto saved = [this](KStudio::BaseLayer* object) {
            for (const auto& entry : m_savedSelection)
                if (entry.first == object)
                    return entry.second;
            return false;
        };
        // With Control the state saved at the press is inverted, not the current one. This code
        // runs at each move, and inverting the current state would flip a row back and forth while
        // it stays in the band.
        for (const DrawLayer& row : m_rows)
            if (row.rowRect.intersects(m_rubberRect))
                row.layer->setSelected(control && !shift ? !saved(row.layer) : true);
        // Rows outside the band return to their saved state with Control and are deselected
        // without modifiers. With Shift they are left alone, so rows once touched stay selected.
        if (!shift)
            for (const DrawLayer& row : m_rows)
                if (!row.rowRect.intersects(m_rubberRect))
                    row.layer->setSelected(control ? saved(row.layer) : false);
        updateTimeline();
        return;
    }
    const int index = objectRowAt(point);
    if (index >= 0) {
        const DrawLayer& row = m_rows.at(index);
        if (row.visibleRect.contains(point))
            setToolTip(tr("Visible"));
        else if (row.soundRect.contains(point))
            setToolTip(tr("Sound"));
        else if (row.lockRect.contains(point))
            setToolTip(tr("Locked"));
        else if (row.exportRect.contains(point))
            setToolTip(tr("Export"));
    }
}

// Objects travel by name(), joined with semicolons, while the picture shows their aliasName(). The
// objects themselves stay in m_draggedLayers, which is what a drop on this same list uses.
void TimeLineLayer::startDrag()
{
    QStringList names;
    for (KStudio::BaseLayer* object : m_draggedLayers)
        names << object->name();
    auto* mime = new QMimeData;
    mime->setData(kMimeFormat, names.join(QLatin1Char(';')).toUtf8());
    const int w = width();
    // A pixmap with no width or height is null and cannot be painted on, hence the minimum of 1.
    QPixmap pixmap(qMax(1, w), qMax(1, m_draggedLayers.size() * m_rowHeight));
    pixmap.fill(QColor(0, 0, 0, 0));
    {
        // The block ends the painter before the pixmap is handed to the drag.
        QPainter painter(&pixmap);
        painter.setPen(Qt::black);
        for (int i = 0; i < m_draggedLayers.size(); ++i)
            painter.drawText(QRect(QPoint(m_pressPos.x(), m_rowHeight * i), QPoint(w - 1, m_rowHeight * (i + 1) - 1)),
                             Qt::AlignVCenter, m_draggedLayers.at(i)->aliasName());
    }
    auto* drag = new QDrag(this);
    drag->setMimeData(mime);
    drag->setPixmap(pixmap);
    // Keeps the pointer at the x of the press and halfway down the first name: 12 pixels for rows
    // of 24.
    drag->setHotSpot(QPoint(m_pressPos.x(), m_rowHeight / 2));
    // Blocks until the drag ends. This widget's own drag and drop handlers run inside the call and
    // may already have emptied m_draggedLayers when it returns.
    drag->exec(Qt::MoveAction);
    m_draggedLayers.clear();
    // The button release that ends a drag goes to the drop and not to mouseReleaseEvent, so the
    // press state is cleared here.
    m_pressedOnLayer = false;
    m_dragOver = false;
    m_dropTarget = nullptr;
    update();
}

void TimeLineLayer::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    m_pressedOnLayer = false;
    m_draggedLayers.clear();
    m_rubberBand = false;
    m_savedSelection.clear();
    m_rubberRect = QRect();
    // Makes the scene's editor items selectable and movable, apart from the scene editor and the
    // keyframe manager. The new flags are added to the old ones, so other flags survive.
    if (KStudio::SceneEditor* scene = m_timeline ? m_timeline->sceneRoot() : nullptr)
        if (QGraphicsScene* graphics = scene->graphicsScene())
            for (QGraphicsItem* item : graphics->items())
                if (auto* object = dynamic_cast<KStudio::BaseEditor*>(item))
                    if (object->editorType() != kSceneEditor && object->editorType() != kKeyframeManager)
                        item->setFlags(item->flags() | QGraphicsItem::ItemIsSelectable | QGraphicsItem::ItemIsMovable);
    update();
}

void TimeLineLayer::mouseDoubleClickEvent(QMouseEvent* event)
{
    QWidget::mouseDoubleClickEvent(event);
    if (event->button() != Qt::LeftButton)
        return;
    const int index = objectRowAt(event->pos());
    if (index < 0)
        return;
    const DrawLayer& row = m_rows.at(index);
    // A double click on an icon must not also collapse the row. A null rectangle, such as the
    // export one when it is not in use, contains no point.
    for (const QRect& r : {row.expandRect, row.visibleRect, row.soundRect, row.lockRect, row.exportRect})
        if (r.contains(event->pos()))
            return;
    row.layer->setCollapsed(!row.layer->isCollapsed());
    emit updateScrollBar();
    updateTimeline();
}

// A drag that comes from another application has no source widget, so the manager serves as the
// key instead. Enter, move and drop must use the same key to reach the same handler.
void* TimeLineLayer::dragKey(QDropEvent* event) const
{
    if (event->source())
        return event->source();
    return DragDropManager::instance();
}

void TimeLineLayer::clearPreviews()
{
    // The rows are built afresh: a drag from outside may have taken its placeholder objects out
    // of the scene since the last paint.
    initDrawLayers();
    for (const DrawLayer& row : m_rows)
        if (row.layer)
            row.layer->setPreviewType(false);
}

void TimeLineLayer::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->source() == this) {
        event->acceptProposedAction();
    } else {
        // Handlers are given the middle of the canvas here and on moves, not the pointer's place
        // in the list.
        QPointF centre(KStudio::GraphicsScene::canvasSize().width() / 2, KStudio::GraphicsScene::canvasSize().height() / 2);
        KStudio::DragDropHandler* handler = dragDropHandler(dragKey(event));
        if (handler && handler->onDragEnter(event, centre)) {
            event->acceptProposedAction();
            setFocus(Qt::OtherFocusReason);
            // Has to be matched by releaseKeyboard, which dragLeaveEvent and the branch of
            // dropEvent for drags from elsewhere call.
            grabKeyboard();
        }
    }
    m_dragOver = true;
    m_dropTarget = nullptr;
    update();
}

// Sets m_dropTarget and m_dropPosition for the pointer, or leaves them empty if nothing there
// accepts the objects. The type of the first dragged object decides for all of them.
void TimeLineLayer::findDropTarget(const QPoint& point)
{
    m_dropPosition = DropNone;
    m_dropTarget = nullptr;
    if (m_draggedLayers.isEmpty())
        return;
    // Also rebuilds m_rows, so the search below runs over the current rows.
    clearPreviews();
    KStudio::BaseLayer* first = m_draggedLayers.first();
    const KStudio::ObjectType type = first->objectType();
    for (const DrawLayer& row : m_rows) {
        // Rows whose name is found under the first dragged object are passed over, so it cannot be
        // dropped into its own children.
        if (row.kind != TimeLineRows::ObjectRow || first->findChild(row.layer->name()))
            continue;
        if (row.rowRect.contains(point)) {
            row.layer->setPreviewType(false);
            const bool into = accepts(row.layer, type);
            const bool beside = accepts(row.layer->parent(), type);
            const int y = point.y() - row.rowRect.top();
            int zone = -1; // 0 top, 1 bottom, 2 middle
            // If both are possible the row is cut in thirds. With height 24, y from 0 to 7 means
            // above, 8 to 15 into and 16 to 23 below. If only a place beside the row is possible,
            // 0 to 11 is above and 12 to 23 below.
            if (into && beside) {
                const int d = m_rowHeight / 3;
                zone = y < d ? 0 : (y >= m_rowHeight - d ? 1 : 2);
            } else if (into) {
                zone = 2;
            } else if (beside) {
                zone = y < m_rowHeight / 2 ? 0 : 1;
            }
            if (zone == 0 || zone == 1) {
                m_dropTarget = row.layer;
                m_dropPosition = zone == 0 ? DropAbove : DropBelow;
            } else if (zone == 2 && !m_draggedLayers.contains(row.layer)) {
                m_dropTarget = row.layer;
                m_dropPosition = DropInto;
                row.layer->setPreviewType(true);
            }
            break;
        }
        // Reached while no row so far holds the pointer. Over the header the target is the place
        // above the first row. Below the last row the loop runs on, and the last row whose parent
        // accepts the type remains as the target.
        if (point.y() < m_headerHeight) {
            if (accepts(m_rows.first().layer->parent(), type)) {
                m_dropTarget = m_rows.first().layer;
                m_dropPosition = DropAbove;
            }
        } else if (point.y() > m_rows.last().rowRect.bottom() && accepts(row.layer->parent(), type)) {
            m_dropTarget = row.layer;
            m_dropPosition = DropBelow;
        }
    }
}

void TimeLineLayer::dragMoveEvent(QDragMoveEvent* event)
{
    // Lets waiting events such as repaints through during the drag, so other handlers may run
    // before the next line does.
    QCoreApplication::processEvents();
    const QPoint point = event->pos();
    if (event->source() != this) {
        QPointF centre(KStudio::GraphicsScene::canvasSize().width() / 2, KStudio::GraphicsScene::canvasSize().height() / 2);
        void* key = dragKey(event);
        KStudio::DragDropHandler* handler = dragDropHandler(key);
        // A missing handler counts as having taken the move.
        const bool taken = !handler || handler->onDragMove(handlerType(), unsigned(QApplication::keyboardModifiers()), centre);
        if (!taken) {
            event->setDropAction(Qt::MoveAction);
            event->accept();
        } else {
            event->acceptProposedAction();
            const QList<KStudio::BaseLayer*> dragged =
                TimeLineRows::draggedObjects(key, m_timeline ? m_timeline->sceneRoot() : nullptr);
            // An empty list has no row to aim at, so the objects are switched to their display
            // type directly and the target search is skipped.
            if (m_rows.isEmpty()) {
                for (KStudio::BaseLayer* object : dragged)
                    object->setDisplayType(true);
                m_draggedLayers.clear();
                m_dropPosition = DropNone;
                m_dropTarget = nullptr;
                m_dragOver = false;
                updateTimeline();
                return;
            }
            m_draggedLayers = dragged;
        }
    } else {
        event->acceptProposedAction();
    }
    findDropTarget(point);
    m_dropArea = TimeLineDropArea{m_dropTarget != nullptr, m_dropPosition, m_dropTarget};
    if (m_timeline) {
        // Scrolls while the pointer is near an edge. With a header of 20 and a height of 300, y
        // below 30 scrolls up and y above 290 scrolls down.
        if (point.y() < m_headerHeight + 10)
            m_timeline->scrollUp();
        else if (point.y() > height() - 10)
            m_timeline->scrollDown();
    }
    if (m_dragOver)
        repaintCanvas();
    updateTimeline();
}

void TimeLineLayer::dragLeaveEvent(QDragLeaveEvent*)
{
    m_dragOver = false;
    // What a drag from outside marked goes with its placeholders; a drag of our own rows keeps
    // them for when it comes back.
    if (!m_pressedOnLayer)
        m_draggedLayers.clear();
    m_dropTarget = nullptr;
    m_dropPosition = DropNone;
    m_dropArea = TimeLineDropArea();
    update();
    // A leave event does not carry its source, so dragKey cannot be used and the handler is looked
    // up under the manager's key alone.
    for (KStudio::DragDropHandler* handler : {dragDropHandler(DragDropManager::instance())})
        if (handler)
            handler->onDragLeave();
    releaseKeyboard();
    clearPreviews();
    repaintCanvas();
}

void TimeLineLayer::dropEvent(QDropEvent* event)
{
    const bool own = event->source() == this;
    // Must come before the resets below, which empty the target and the dragged objects it needs.
    if (m_dropTarget && m_timeline)
        m_timeline->moveToLayer(m_draggedLayers, m_dropTarget->name(), m_dropPosition, own);
    if (own) {
        event->accept();
    } else {
        // Reports to the source that nothing was moved, so it does not remove its own data as it
        // might after a move.
        event->setDropAction(Qt::IgnoreAction);
        event->accept();
        // The real drop position in this widget, unlike the canvas centre passed on enter and
        // move.
        QPointF point = event->posF().toPoint();
        if (KStudio::DragDropHandler* handler = dragDropHandler(dragKey(event)))
            handler->onDragDropped(handlerType(), point);
        releaseKeyboard();
    }
    m_pressedOnLayer = false;
    m_dragOver = false;
    m_dropTarget = nullptr;
    m_dropArea = TimeLineDropArea();
    m_draggedLayers.clear();
    // The move may have changed the scene, so the previews are cleared over freshly built rows.
    clearPreviews();
    repaintCanvas();
}

// Sets the drop marker from outside, without a drag event on this widget. The position is ignored
// when the target is null.
void TimeLineLayer::showDrop(KStudio::BaseLayer* target, int position, bool over)
{
    m_dropTarget = target;
    m_dropPosition = target ? position : DropNone;
    m_dragOver = over;
    m_dropArea = TimeLineDropArea{target != nullptr, m_dropPosition, target};
    update();
}

// Drops the whole drag state without moving anything or touching the objects' previews.
void TimeLineLayer::endDrop()
{
    m_pressedOnLayer = false;
    m_dragOver = false;
    m_dropTarget = nullptr;
    m_dropPosition = DropNone;
    m_dropArea = TimeLineDropArea();
    m_draggedLayers.clear();
    update();
}
