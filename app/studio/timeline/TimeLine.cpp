/*
 * Connects the layer list, the track area, the scroll bars and the timecode fields with the
 * current scene. initialize() makes the connections and starts the pulse that drives playback; the
 * scene is looked up through sceneRoot() each time and may be missing. Edits by the user go from
 * the fields and toolbar methods to the scene, while object events and property changes come back
 * and refresh the views, the property page and the effect stack. Costly follow-up work is gathered
 * in member flags and done once by a queued refresh(). Code that renders or alters scene objects
 * takes the canvas lock and gives it up before redrawing the panel.
 */
#include "app/studio/timeline/TimeLine.h"

#include "app/common/TimecodeDisplay.h"
#include "app/studio/timeline/TimeStretch.h"
#include "app/studio/library/EffectView.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/timeline/ResizeScrollBar.h"
#include "libcommon/timing/PulseTimer.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/events/Events.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/keyframe/KeyframeManagerEditor.h"
#include "libkinetstudio/model/PropertyDef.h"
#include "libkinetstudio/model/PropertySet.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/values/Slider.h"

#include <QCoreApplication>
#include <QMutexLocker>
#include <QPointer>
#include <QScrollBar>
#include <QToolButton>
#include <QWheelEvent>
#include <utility>

namespace {
constexpr int kMinimumDuration = 30;
constexpr int kMaximumDuration = 99999;
// Length of the horizontal scroll bar until updateDuration() gives it a real one.
constexpr int kInitialLength = 150;
// Editor kinds the panel tells apart.
constexpr int kRootEditor = 1;
constexpr int kSceneEditor = 2;
constexpr int kEffectEditor = 108;
constexpr int kEffectKeyframe = 302;
constexpr int kPositionKeyframe = 305;

LibKinetStudio* library()
{
    return LibKinetStudio::instance();
}

// Null when the library or its host is missing, so callers test the result before each use;
// effectStack() works the same way.
PropertyView* propertyView()
{
    ISystemManager* host = library() ? library()->systemManager() : nullptr;
    return host ? host->propertyView() : nullptr;
}

EffectStackView* effectStack()
{
    ISystemManager* host = library() ? library()->systemManager() : nullptr;
    return host ? host->effectStackView() : nullptr;
}

// Null for a null layer and for a layer that is not an editor, which lets callers pass a parent
// without testing it first.
KStudio::BaseEditor* editorOf(KStudio::BaseLayer* layer)
{
    return dynamic_cast<KStudio::BaseEditor*>(layer);
}

// The object whose keys a key is: keys live in the object's keyframe manager.
KStudio::BaseEditor* keyframeOwner(KStudio::BaseEditor* key)
{
    // The key itself must not be null. If its parent is not a keyframe manager, that parent is
    // returned as the owner.
    KStudio::BaseEditor* holder = editorOf(key->parent());
    if (holder && holder->editorType() == KStudio::EditorKeyframeManager)
        holder = editorOf(holder->parent());
    return holder;
}
} // namespace

// Only builds the widgets. Nothing is connected and no pulse runs until initialize() is called.
TimeLine::TimeLine(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
    setFocusPolicy(Qt::NoFocus);
}

TimeLine::~TimeLine()
{
    // The pulse goes first, because its callback uses m_playing and m_trackList, which must still
    // exist while it can run.
    m_pulse.reset();
    m_timelines.clear();
    // The library's events may outlive the panel: none may reach a panel that is gone.
    if (KStudio::EventManager* events = KStudio::EventManager::instance()) {
        events->disconnectEvent(KStudio::EventManager::OBJECT_STATE, this);
        events->disconnectEvent(KStudio::EventManager::SELECTION_CHANGE, this);
    }
}

void TimeLine::listenTo(KStudio::BaseEditor* object)
{
    if (object)
        object->getProperties()->addListener(this);
}

void TimeLine::stopListening(KStudio::BaseEditor* object)
{
    if (object)
        object->getProperties()->removeListener(this);
}

// The qualified name is needed here: inside the class, plain splitter means this method, not the
// widget of the same name in the form.
QSplitter* TimeLine::splitter() const
{
    return Ui::TimeLine::splitter;
}

QWidget* TimeLine::layerProperty() const
{
    return layerPropertyGroup;
}

// Null as long as there is no library, no document or no current scene.
KStudio::SceneEditor* TimeLine::sceneRoot()
{
    KStudio::SceneManager* document = library() ? library()->sceneManager() : nullptr;
    return document ? document->currentScene() : nullptr;
}

// Meant to run once: the connections below are plain ones, so a second call would make each slot
// run twice per signal.
void TimeLine::initialize()
{
    m_layerList->setTimeline(this);
    m_trackList->setTimeline(this);
    m_layerList->installEventFilter(this);
    m_trackList->installEventFilter(this);

    Ui::TimeLine::splitter->setSizes({350, 1000});
    // Set before the connections are made, so these first scale and value signals do not reach the
    // track area.
    hScrollBar->setLength(kInitialLength);
    hScrollBar->setSingleStep(2);

    durationSpin->setRange(kMinimumDuration, kMaximumDuration);
    const Timecode timecode(Timecode::MM_SS_FF, 30.0);
    for (TimecodeDisplay* field : {durationSpin, currentFrameSpin}) {
        field->updateTimeCode(timecode);
        field->setTimeCodeFormat(true, false);
    }
    // Before the first durationChange the track area and the field agree on the shortest length.
    durationSpin->setValue(kMinimumDuration);
    // Passed on by hand because the field is not connected to the track area yet.
    m_trackList->durationChanged(durationSpin->getValue());

    connect(hScrollBar, &QScrollBar::valueChanged, m_trackList, &TimeLineTrack::hScrollChange);
    connect(vScrollBar, &QScrollBar::valueChanged, m_trackList, &TimeLineTrack::vScrollChange);
    connect(vScrollBar, &QScrollBar::valueChanged, m_layerList, &TimeLineLayer::vScrollChange);
    connect(hScrollBar, &ResizeScrollBar::scaleChanged, m_trackList, &TimeLineTrack::scaleChanged);
    connect(m_layerList, &TimeLineLayer::updateScrollBar, this, &TimeLine::updateScrollBar);
    // Slots run in the order they were connected. The track area learns the new duration first;
    // updateDuration() then resets the scroll bar, whose scale and value signals go to the same
    // track area.
    connect(durationSpin, &TimecodeDisplay::timeCodeEditingFinished, m_trackList, &TimeLineTrack::durationChanged);
    connect(durationSpin, &TimecodeDisplay::timeCodeEditingFinished, this, &TimeLine::updateDuration);
    connect(currentFrameSpin, &TimecodeDisplay::timeCodeEditingFinished, m_trackList,
            qOverload<int>(&TimeLineTrack::slotScrubTo));
    connect(timecodeSelection, qOverload<int>(&QComboBox::currentIndexChanged), this, &TimeLine::timecodeChanged);
    connect(showProperty, &QToolButton::toggled, m_layerList, &TimeLineLayer::showProperty);
    connect(showProperty, &QToolButton::toggled, m_trackList, &TimeLineTrack::showProperty);
    connect(layerScale, &QSlider::valueChanged, m_layerList, &TimeLineLayer::layerHeight);
    connect(layerScale, &QSlider::valueChanged, m_trackList, &TimeLineTrack::layerHeight);

    if (KStudio::EventManager* events = KStudio::EventManager::instance()) {
        // Both subscriptions are undone in the destructor; one added here needs its counterpart
        // there.
        events->connectEvent(KStudio::EventManager::OBJECT_STATE, this, true, nullptr, true, nullptr,
                             KStudio::event_callback::from<TimeLine, &TimeLine::onObjectState>(this));
        events->connectEvent(KStudio::EventManager::SELECTION_CHANGE, this, true, nullptr, true, nullptr,
                             KStudio::event_callback::from<TimeLine, &TimeLine::onSelectionChange>(this));
    }

    // In internal mode no pulse is created, so play() sets the flag but no timer here advances the
    // frames.
    if (!(library() && library()->internalMode())) {
        m_pulse = std::make_unique<PulseTimer>();
        m_pulse->initialize2(this, PulsePeriod);
        m_pulse->start(QThread::InheritPriority);
    }
}

void TimeLine::durationChange(int frames)
{
    // A document made before the panel (the program's slot opened in the studio) announced its
    // root and scene before the panel listened: follow them from the first showing on.
    if (KStudio::SceneEditor* scene = sceneRoot()) {
        listenTo(scene);
        KStudio::SceneManager* document = library()->sceneManager();
        // A current scene implies a library and a document, so neither is tested again. The root
        // may be null, which listenTo() accepts.
        listenTo(document->rootEditor());
        // Sent straight away, since onPropertyChanged() reports the zone only when it changes
        // later.
        m_trackList->zoneChanged(scene->startSceneFrame(), scene->endSceneFrame());
    }
    durationSpin->setValue(frames);
}

// Takes a length in frames. The end frame is inclusive, so a length of 150 ends at frame 149. Both
// values are compared first, so that an unchanged length does not touch the scene.
void TimeLine::updateDuration(int frameLength)
{
    hScrollBar->setLength(frameLength);
    if (KStudio::SceneEditor* scene = sceneRoot()) {
        if (scene->duration() != frameLength)
            scene->setDuration(frameLength);
        if (scene->endSceneFrame() != frameLength - 1)
            scene->setEndSceneFrame(frameLength - 1);
    }
}

// Called by the pulse, possibly outside the user-interface thread. It therefore only reads the
// atomic flag and queues the step, which runs in the track area's own thread. The method is found
// by its name, so renaming playNextFrame would break playback without a compile error.
void TimeLine::timerCallback()
{
    if (m_playing.load())
        QMetaObject::invokeMethod(m_trackList, "playNextFrame", Qt::QueuedConnection);
}

void TimeLine::play(bool value)
{
    m_playing.store(value);
    // Loops over a copy, so an item that adds or removes a timeline in its play() does not disturb
    // the loop. The navigation methods below do the same.
    const QList<ITimeLine*> items = m_timelines;
    for (ITimeLine* item : items)
        item->play(value);
}

void TimeLine::gotoStartFrame()
{
    const QList<ITimeLine*> items = m_timelines;
    for (ITimeLine* item : items)
        item->seek(0);
    m_trackList->scrubTo(0, true);
}

void TimeLine::previousFrame()
{
    // The frame is read once before the loop, so that each timeline gets the same target even if
    // seeking one of them changes the track area's status.
    const int c = m_trackList->status().currentFrame;
    const QList<ITimeLine*> items = m_timelines;
    for (ITimeLine* item : items)
        item->seek(qMax(c - 1, 0));
    m_trackList->scrubTo(c - 1, true);
}

void TimeLine::nextFrame()
{
    const int c = m_trackList->status().currentFrame;
    const int d = m_trackList->status().duration;
    const QList<ITimeLine*> items = m_timelines;
    for (ITimeLine* item : items)
        item->seek(c < d - 1 ? c + 1 : d - 1);
    m_trackList->scrubTo(c + 1, true);
}

void TimeLine::gotoEndFrame()
{
    const int d = m_trackList->status().duration;
    const QList<ITimeLine*> items = m_timelines;
    for (ITimeLine* item : items)
        item->seek(d - 1);
    m_trackList->scrubTo(d - 1, true);
}

// Shows one frame: scroll bar and field first, then the scene. Without a scene the first two are
// still updated.
void TimeLine::scrubTo(int frame, bool flag)
{
    const int page = qMax(1, hScrollBar->pageStep());
    // Scrolls by whole pages, so the view stays still until the frame leaves the page. With a page
    // of 50, frame 120 gives 120 / 50 * 50 = 100. The lower limit of 1 avoids a division by zero,
    // and the bar cuts the result to its maximum.
    hScrollBar->setPos(frame / page * page);
    {
        // The field only displays the frame here; its signals must not be taken for an entry by
        // the user, which would scrub again.
        const QSignalBlocker quiet(currentFrameSpin);
        currentFrameSpin->setValue(frame);
    }
    KStudio::SceneEditor* scene = sceneRoot();
    if (!scene)
        return;
    // The engine's thread renders this scene as well (a text keyed per frame is rebuilt by the
    // render): a render there waits for this frame, and this one for a render there.
    KStudio::CanvasLocker lock;
    // Set before the objects are rendered, so that code reading the scene's frame during the
    // render finds the new one.
    scene->setCurrentSceneFrame(frame);
    const QList<KStudio::BaseLayer*> objects = scene->displayChildren();
    for (KStudio::BaseLayer* object : objects)
        if (KStudio::BaseEditor* editor = editorOf(object))
            editor->render(frame, KStudio::AnimationAll, false, flag);
    if (QGraphicsScene* graphics = scene->graphicsScene())
        graphics->update();
}

// Takes the place of QWidget::update() for this class and repaints the two views according to the
// flags. A hidden panel asks for nothing.
void TimeLine::update(UpdateFlag flags)
{
    if (!isVisible())
        return;
    if (flags & UpdateFirstView)
        m_layerList->update();
    if (flags & UpdateSecondView)
        m_trackList->update();
}

void TimeLine::updateScrollBar()
{
    if (!isVisible())
        return;
    const int contents = m_layerList->contentsHeight();
    vScrollBar->setMinimum(0);
    // The range is what does not fit: contents of 600 pixels in a list 400 high give a maximum of
    // 200, and contents that fit give 0, which also moves the value back to 0.
    vScrollBar->setMaximum(qMax(0, contents - m_layerList->height()));
    vScrollBar->setPageStep(contents);
    vScrollBar->setSingleStep(2);
}

void TimeLine::scrollUp()
{
    vScrollBar->setValue(vScrollBar->value() - vScrollBar->singleStep());
}

void TimeLine::scrollDown()
{
    vScrollBar->setValue(vScrollBar->value() + vScrollBar->singleStep());
}

void TimeLine::scrollLeft()
{
    hScrollBar->setValue(hScrollBar->value() - hScrollBar->singleStep());
}

void TimeLine::scrollRight()
{
    hScrollBar->setValue(hScrollBar->value() + hScrollBar->singleStep());
}

// Sees the resize and wheel events of the layer list and the track area before they do, so that
// both views scroll through the same bars.
bool TimeLine::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != m_layerList && watched != m_trackList)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Resize) {
        // The widget already has its new height when this event is sent. Returning false lets it
        // handle the resize itself as well.
        updateScrollBar();
        return false;
    }
    if (event->type() == QEvent::Wheel) {
        auto* wheel = static_cast<QWheelEvent*>(event);
        // The larger movement decides the direction, and a tie counts as vertical. A sideways turn
        // over the layer list has no target and is simply swallowed.
        const bool horizontal = qAbs(wheel->angleDelta().x()) > qAbs(wheel->angleDelta().y());
        QWidget* target = horizontal ? (watched == m_trackList ? static_cast<QWidget*>(hScrollBar) : nullptr)
                                     : static_cast<QWidget*>(vScrollBar);
        if (target) {
            // The event is rebuilt because its position belongs to the watched widget; the scroll
            // bar gets its own origin instead. Returning true then keeps the view from handling
            // the same turn again.
            QWheelEvent copy(QPointF(0, 0), target->mapToGlobal(QPoint(0, 0)), wheel->pixelDelta(), wheel->angleDelta(),
                             wheel->buttons(), wheel->modifiers(), wheel->phase(), wheel->inverted());
            QCoreApplication::sendEvent(target, &copy);
        }
        return true;
    }
    return false;
}

// Stores the choice in the document's root, if there is one, and passes it to the track area and
// both fields, which are updated even without a document.
void TimeLine::timecodeChanged(int value)
{
    KStudio::SceneManager* document = library() ? library()->sceneManager() : nullptr;
    if (KStudio::RootEditor* root = document ? document->rootEditor() : nullptr)
        root->setTimecode(value);
    m_trackList->timecodeChanged(value);
    durationSpin->setTimeCodeFormat(value != 0, false);
    currentFrameSpin->setTimeCodeFormat(value != 0, false);
}

void TimeLine::autoKeyframe(bool value)
{
    if (KStudio::SceneEditor* scene = sceneRoot())
        scene->setAutoKeyframe(value);
}

// Finds the object whose buttons have to be read again. The object must not be null; the views may
// be absent.
void TimeLine::refreshKeyframeButtons(KStudio::BaseEditor* object)
{
    EffectStackView* stack = effectStack();
    if (object->editorType() == kEffectKeyframe) {
        // The carrying object lies three levels above an effect key, against one level above the
        // effect itself in the next branch. The first two levels are tested here and editorOf()
        // covers the third.
        KStudio::BaseLayer* owner = object->parent() && object->parent()->parent() ? object->parent()->parent()->parent() : nullptr;
        if (stack && editorOf(owner))
            stack->keyframeStatus(editorOf(owner));
    } else if (object->editorType() == kEffectEditor) {
        if (stack && editorOf(object->parent()))
            stack->keyframeStatus(editorOf(object->parent()));
    } else {
        if (PropertyView* properties = propertyView())
            properties->keyframeStatus(object);
        if (stack)
            stack->keyframeStatus(object);
    }
}

void TimeLine::onPropertyChanged(KStudio::PropertySet* set, KStudio::PropertyBase* property)
{
    // Root editors are listened to as well, but their changes end here. This test also makes the
    // cast to SceneEditor below valid.
    if (!set || !property || !set->owner || set->owner->editorType() != kSceneEditor)
        return;
    auto* scene = static_cast<KStudio::SceneEditor*>(set->owner);
    const QString id = property->definition ? property->definition->id : QString();
    if (id == QLatin1String("startSceneFrame") || id == QLatin1String("endSceneFrame")) {
        // Both ends are sent whichever of them changed, since the track area takes the zone as a
        // pair.
        m_trackList->zoneChanged(scene->startSceneFrame(), scene->endSceneFrame());
    } else if (id == QLatin1String("currentSceneFrame")) {
        KStudio::MultiSelEditor* selection = scene->getSelection();
        if (!selection)
            return;
        QList<KStudio::BaseEditor*> objects;
        selection->getSelection(objects, true, false);
        // Selected items that are not display objects are left out of the count. The buttons
        // describe one object, so they are refreshed only if exactly one remains.
        QList<KStudio::BaseEditor*> shown;
        for (KStudio::BaseEditor* object : objects)
            if (object->isDisplayType())
                shown.append(object);
        if (shown.size() == 1)
            refreshKeyframeButtons(shown.first());
    }
}

// Adds the widget at once unless this thread holds the canvas lock; then the work waits until the
// lock is released.
void TimeLine::addEffectPage(EffectStackView* stack, KStudio::BaseEditor* object, bool effect)
{
    if (!KStudio::CanvasLock::heldHere()) {
        if (effect)
            stack->addEffectWidget(object);
        else
            stack->addPageWidget(object);
        return;
    }
    const QPointer<EffectStackView> panel(stack);
    // By the time the lock is released the object may be gone. The shared flag can still be read
    // then, and the bare pointer is used only if the flag says the object lives; the panel is
    // guarded by its QPointer.
    const std::shared_ptr<const bool> alive = object->lifetime();
    KStudio::CanvasLock::afterRelease([panel, object, alive, effect] {
        if (!panel || !alive || !*alive)
            return;
        if (effect)
            panel->addEffectWidget(object);
        else
            panel->addPageWidget(object);
    });
}

// Receives each state change of the objects in the document. The blocks below are not exclusive:
// one event may pass through several of them, depending on what the object is.
void TimeLine::onObjectState(KStudio::IEvent* event)
{
    auto* state = static_cast<KStudio::ObjectStateEvent*>(event);
    KStudio::BaseEditor* object = state ? state->object() : nullptr;
    if (!object)
        return;
    const int kind = state->state();
    if (kind == KStudio::ObjectZIndexChanging) {
        // Only noted here; refresh() sorts the scene once, however many objects change their order
        // in one edit.
        m_sortDue = true;
        refreshSoon();
    }
    EffectStackView* stack = effectStack();
    if (object->isDisplayType()) {
        if (KStudio::BaseLayer* parent = object->parent())
            parent->sort();
        if (stack && kind == KStudio::ObjectCreated)
            addEffectPage(stack, object, false);
        // Removal is not put off as adding is, because the object is about to disappear.
        if (stack && kind == KStudio::ObjectDestroying)
            stack->removePageWidget(object);
        update(UpdateBothViews);
    }
    // An effect object is one by its kind, also where the flag was not set on it (a script's).
    const bool effect = object->isEffectType() || object->editorType() == kEffectEditor;
    if (effect && !object->isPreviewType()) {
        if (KStudio::BaseLayer* parent = object->parent())
            parent->sort();
        if (kind == KStudio::ObjectCreated) {
            if (stack)
                addEffectPage(stack, object, true);
            // A new effect that is already selected is not yet part of the selection object, so
            // the selection is set again from the children the scene reports as selected.
            KStudio::SceneEditor* scene = object->sceneEditor();
            if (object->isSelected() && scene && scene->getSelection()) {
                QList<KStudio::BaseLayer*> selected;
                scene->selectedChildren(selected);
                QList<KStudio::BaseEditor*> editors;
                for (KStudio::BaseLayer* layer : selected)
                    if (KStudio::BaseEditor* editor = editorOf(layer))
                        editors.append(editor);
                scene->getSelection()->setSelection(editors);
            }
        }
        if (stack && kind == KStudio::ObjectZIndexChanging)
            stack->sortEffectWidget();
        if (stack && kind == KStudio::ObjectDestroying)
            stack->removeEffectWidget(object);
        update(UpdateBothViews);
    }
    if (object->isKeyframeType()) {
        // Many keys come and go in one edit: the path and the scroll bar follow once after it.
        if (object->editorType() == kPositionKeyframe && kind == KStudio::ObjectDestroying)
            if (KStudio::BaseLayer* manager = object->parent())
                m_stalePaths.insert(manager->name());
        update(UpdateSecondView);
        if (kind == KStudio::KeyframeLoaded || kind == KStudio::KeyframeUnloaded) {
            m_scrollBarDue = true;
            update(UpdateBothViews);
        }
        // Position keys leave the name of their manager, not a pointer to it, because the manager
        // may be gone when refresh() runs. Being a set, it holds one name for twenty deleted keys
        // of one path.
        if (!m_stalePaths.isEmpty() || m_scrollBarDue)
            refreshSoon();
        if ((kind == KStudio::KeyframeLoaded || kind == KStudio::KeyframeUnloaded ||
             kind == KStudio::KeyframeFrameChanging) &&
            sceneRoot()) {
            if (object->editorType() == kEffectKeyframe) {
                refreshKeyframeButtons(object);
            } else if (PropertyView* properties = propertyView()) {
                // The buttons show the keys of the object the panel presents, read from that
                // object. A key is told of before its frame is stored (a new key's and a
                // moved one's alike), so they are read again once the edit is done.
                KStudio::BaseEditor* owner = keyframeOwner(object);
                // Copied now because the queued call below runs later, when the key may no longer
                // exist.
                const int type = object->editorType();
                // A key of an object that the property page does not show has no buttons to
                // refresh.
                if (owner && owner == properties->lastObject()) {
                    properties->keyframeStatus(owner, type);
                    QPointer<PropertyView> panel(properties);
                    QMetaObject::invokeMethod(
                        this,
                        [panel, type] {
                            // The shown object is asked for again, as the page may have been
                            // closed or turned to another object in the meantime.
                            if (panel && panel->lastObject())
                                panel->keyframeStatus(panel->lastObject(), type);
                        },
                        Qt::QueuedConnection);
                }
            }
        }
    }
    // Starts and ends the listening on which onPropertyChanged() depends, for scenes and roots
    // made while the panel exists; durationChange() covers those made earlier.
    if (object->editorType() == kRootEditor || object->editorType() == kSceneEditor) {
        if (kind == KStudio::ObjectCreated || kind == KStudio::ObjectCloned)
            listenTo(object);
        if (kind == KStudio::ObjectDestroying)
            stopListening(object);
    }
}

// Queues at most one refresh at a time, so a hundred events in one edit cost one pass. The call is
// bound to this panel, and Qt drops it if the panel is destroyed first.
void TimeLine::refreshSoon()
{
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, [this] { refresh(); }, Qt::QueuedConnection);
}

void TimeLine::refresh()
{
    // Cleared before the work starts, so that a change raised during the refresh can queue another
    // one.
    m_refreshQueued = false;
    // The notes are taken out and reset together. Without a scene they are dropped, as there is
    // nothing left to update.
    const QSet<QString> paths = std::exchange(m_stalePaths, {});
    const bool sortDue = std::exchange(m_sortDue, false);
    const bool scrollBarDue = std::exchange(m_scrollBarDue, false);
    KStudio::SceneEditor* scene = sceneRoot();
    if (!scene)
        return;
    {
        // Held only for the work on the scene and released by the end of this block, before the
        // widgets are updated. A name that no longer leads to a keyframe manager is skipped.
        KStudio::CanvasLocker lock;
        for (const QString& name : paths)
            if (auto* manager = dynamic_cast<KStudio::KeyframeManagerEditor*>(scene->findChild(name)))
                manager->updatePath();
        if (sortDue)
            scene->sort();
    }
    if (scrollBarDue)
        updateScrollBar();
    update(UpdateBothViews);
}

void TimeLine::onSelectionChange(KStudio::IEvent*)
{
    KStudio::SceneManager* document = library() ? library()->sceneManager() : nullptr;
    // Selection changes while a document is still loading are ignored, which spares a redraw for
    // each of them.
    if (document && document->loadState() == KStudio::LoadStateLoaded)
        update(UpdateBothViews);
}

// Applies one setter to the whole selection as a single undo step named by step. Without an undo
// manager the setters still run, and without a scene or a selection object nothing happens.
template <class Set>
void TimeLine::setOnSelected(const QString& step, Set set, bool hides)
{
    KStudio::SceneEditor* scene = sceneRoot();
    KStudio::MultiSelEditor* selection = scene ? scene->getSelection() : nullptr;
    if (!selection)
        return;
    QList<KStudio::BaseEditor*> objects;
    // The objects are copied into a list of their own, so the loops below still have them after
    // the selection has been cleared.
    selection->getSelection(objects, true, false);
    KStudio::CanvasLocker lock;
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    if (undo)
        undo->beginCollection(step);
    if (hides) {
        // Hiding a selected object deselects it, and each deselection rebuilds the selection:
        // the selection is let go once, and what is hidden stays unselected.
        selection->clearSelection();
        for (KStudio::BaseEditor* object : objects)
            set(object);
        selection->setSelection(QList<KStudio::BaseEditor*>());
    } else {
        for (KStudio::BaseEditor* object : objects)
            set(object);
    }
    if (undo)
        undo->endCollection(true, false);
    // Released by hand, since the locker would otherwise hold on until after the redraw request
    // below.
    lock.unlock();
    update(UpdateBothViews);
}

void TimeLine::lock(bool value)
{
    setOnSelected(QStringLiteral("lock"), [value](KStudio::BaseEditor* object) { object->setLocked(value); }, false);
}

void TimeLine::visible(bool value)
{
    // Only hiding sets the last argument; showing objects again leaves the selection as it is.
    setOnSelected(QStringLiteral("visible"), [value](KStudio::BaseEditor* object) { object->setVisible(value); }, !value);
}

void TimeLine::sound(bool value)
{
    setOnSelected(QStringLiteral("sound"), [value](KStudio::BaseEditor* object) { object->setSound(value); }, false);
}

void TimeLine::exported(bool value)
{
    setOnSelected(QStringLiteral("exported"), [value](KStudio::BaseEditor* object) { object->setExported(value); }, false);
}
