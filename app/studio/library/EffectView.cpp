/*
 * Effects are listed in a tree by category and can be searched, dragged onto the canvas or
 * timeline, or applied from a menu action. An entry under "Generator" creates a new object that
 * carries the effect, while other entries attach an effect to an existing object. A drag keeps its
 * placeholder in dragObject from enter until leave or drop, and the tree's current item says what
 * is being dragged. Real effects are made by placeEffect, and the undo step around it is opened
 * and closed by its callers. Scene changes are made under the canvas mutex.
 */
#include "app/studio/library/EffectView.h"
#include "app/studio/library/SearchHeader.h"

#include "app/studio/library/PlaceholderDrag.h"

#include "libeffect/core/LibEffect.h"
#include "libeffect/model/BaseEffect.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/model/PropertyValue.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/containers/Frame.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"
#include "libwidgets/widgets/small/TreeWidget.h"

#include <QAction>
#include <QCoreApplication>
#include <QGraphicsView>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMutexLocker>
#include <QPainterPath>
#include <QSpacerItem>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

using KStudio::BaseEditor;
using KStudio::PropertyValue;

namespace {

// Serves as the category's title in the tree, the tag in a menu action's data and the type name
// passed to createEditorObject, so the three have to stay the same text.
const QString kGenerator = QStringLiteral("Generator");

LibKinetStudio* library()
{
    return LibKinetStudio::instance();
}

ISystemManager* host()
{
    return library() ? library()->systemManager() : nullptr;
}

KStudio::SceneManager* document()
{
    return library() ? library()->sceneManager() : nullptr;
}

KStudio::SceneEditor* currentScene()
{
    return document() ? document()->currentScene() : nullptr;
}

QGraphicsView* canvasView()
{
    return library() ? dynamic_cast<QGraphicsView*>(library()->graphicsView()) : nullptr;
}

LibEffect* engineEffects()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->libEffect() : nullptr;
}

// Prefers the host's effect library and falls back to the engine's when there is no host or it has
// none.
LibEffect* hostEffects()
{
    ISystemManager* h = host();
    LibEffect* effects = h ? h->libEffect() : nullptr;
    return effects ? effects : engineEffects();
}

KStudio::UndoManager* undo()
{
    return KStudio::UndoManager::instance();
}

// Pairs with commitStep. Without an undo manager both do nothing and the changes between them
// still take place.
void beginStep(const QString& caption)
{
    if (undo())
        undo()->beginCollection(caption);
}

void commitStep()
{
    if (undo())
        undo()->endCollection(true, false);
}

PropertyValue value(KStudio::PropertyType type, const QVariant& v)
{
    return PropertyValue{type, v, QString()};
}

// The canvas rectangle centred on the origin: a 1920 x 1080 canvas gives left -960 and top -540.
// Because of this an object's position is the centre of its picture.
QRectF canvasRect()
{
    const QSize size = KStudio::GraphicsScene::canvasSize();
    return QRectF(-(size.width() / 2), -(size.height() / 2), size.width(), size.height());
}

// The number of frames in the current scene; callers subtract 1 to get the last frame index, so
// 300 becomes 299.
int sceneDuration()
{
    KStudio::SceneEditor* scene = currentScene();
    return scene ? scene->duration() : 0;
}

void setPosition(BaseEditor* object, const QPointF& position)
{
    if (KStudio::PropertyBase* p = object ? object->getProperty(QStringLiteral("position")) : nullptr)
        p->setVariantValue(position);
}

// Accepts null, so a caller can pass on the result of a creation that failed.
void addKeyframeManager(BaseEditor* object)
{
    if (!object || !document())
        return;
    QMap<QString, PropertyValue> map;
    map.insert("init", value(KStudio::PT_STRING, QString()));
    document()->createEditorObject(object, QStringLiteral("KeyframeManager"), map, false, true, true);
}

// Has the object's scene put its stacking indexes in order again after an insertion; null is
// ignored.
void renumber(BaseEditor* object)
{
    if (KStudio::SceneEditor* scene = object ? object->sceneEditor() : nullptr)
        scene->zIndexing();
}

void select(BaseEditor* object)
{
    if (KStudio::MultiSelEditor* selection = document() ? document()->getSelection() : nullptr)
        selection->setSelection(object);
}

// Clears the preview flag of every canvas item but the drag object's own; true when one had it.
bool clearPreviews(BaseEditor* dragObject)
{
    QGraphicsView* view = canvasView();
    if (!view)
        return false;
    // The result tells the caller whether the canvas needs a repaint.
    bool cleared = false;
    for (QGraphicsItem* item : view->items()) {
        auto* object = dynamic_cast<BaseEditor*>(item);
        if (object && object != dragObject && object->isPreviewType()) {
            object->setPreviewType(false);
            cleared = true;
        }
    }
    return cleared;
}

// Returns a list of its own, so changes to the canvas selection while a caller walks it do not
// alter the walk.
QList<BaseEditor*> selectedCanvasObjects()
{
    QList<BaseEditor*> objects;
    QGraphicsView* view = canvasView();
    if (!view || !view->scene())
        return objects;
    for (QGraphicsItem* item : view->scene()->selectedItems())
        if (auto* object = dynamic_cast<BaseEditor*>(item))
            objects.append(object);
    return objects;
}

void repaintCanvas()
{
    if (QGraphicsView* view = canvasView())
        view->viewport()->update();
}

// Decided by the title of the parent row, so a category row itself is never a generator entry.
bool isGeneratorEntry(const QTreeWidgetItem* item)
{
    return item && item->parent() && item->parent()->text(0) == kGenerator;
}

} // namespace

void Ui_EffectView::setupUi(QWidget* panel)
{
    if (panel->objectName().isEmpty())
        panel->setObjectName(QStringLiteral("EffectView"));
    panel->resize(400, 300);
    verticalLayout = new QVBoxLayout(panel);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    verticalLayout->setSpacing(0);
    verticalLayout->setContentsMargins(1, 0, 0, 2);
    const SearchHeader search = addSearchHeader(panel, verticalLayout, QFrame::Raised);
    frame = search.band;
    horizontalLayout = search.row;
    horizontalSpacer = search.spacer;
    label = search.icon;
    lineEdit = search.field;
    frame_2 = search.line;
    splitter = new Splitter(panel);
    splitter->setObjectName(QStringLiteral("splitter"));
    splitter->setOrientation(Qt::Vertical);
    splitter->setHandleWidth(4);
    splitter->setChildrenCollapsible(false);
    treeWidget = new TreeWidget(splitter);
    treeWidget->setObjectName(QStringLiteral("treeWidget"));
    treeWidget->headerItem()->setText(0, QStringLiteral("1"));
    QSizePolicy treePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Stretch factors 9 here and 1 for the property stack below give the tree nearly all of the
    // extra height.
    treePolicy.setVerticalStretch(9);
    treeWidget->setSizePolicy(treePolicy);
    treeWidget->setFocusPolicy(Qt::NoFocus);
    treeWidget->setFrameShape(QFrame::NoFrame);
    treeWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    treeWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    splitter->addWidget(treeWidget);
    effectProperties = new EffectStackView(splitter);
    effectProperties->setObjectName(QStringLiteral("effectProperties"));
    QSizePolicy stackPolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    stackPolicy.setVerticalStretch(1);
    effectProperties->setSizePolicy(stackPolicy);
    splitter->addWidget(effectProperties);
    verticalLayout->addWidget(splitter);
    retranslateUi(panel);
    // Matches slots to widgets by object name, so it has to come after the names are set.
    QMetaObject::connectSlotsByName(panel);
}

void Ui_EffectView::retranslateUi(QWidget*)
{
    label->setText(QString());
}

EffectView::EffectView(QWidget* parent) : QWidget(parent)
{
    setupUi(this);
}

EffectView::~EffectView() = default;

void EffectView::initialize()
{
    treeWidget->setColumnCount(1);
    treeWidget->header()->hide();
    // Sorting is switched on before the tree is filled, so categories and effects appear in
    // ascending order whatever order the library lists them in.
    treeWidget->setSortingEnabled(true);
    treeWidget->sortByColumn(0, Qt::AscendingOrder);
    treeWidget->setDragDropMode(QAbstractItemView::DragOnly);

    LibEffect* effects = engineEffects();
    if (effects) {
        if (library() && library()->internalMode()) {
            // Internal mode shows these categories only. The list holds untranslated names and is
            // compared before translation; Generator is not among them, so this mode offers
            // effects but no generators.
            static const QStringList shown = {"Blur",  "ColorCorrection", "Keying", "Noise",
                                              "Sharpen", "Stylize",       "VR"};
            for (const QString& category : effects->categories()) {
                if (!shown.contains(category))
                    continue;
                // Only the visible title is translated. The untranslated category name is still
                // needed to look up the effects below.
                const QString title = QObject::tr(category.toUtf8().constData());
                addRoot(title);
                for (BaseEffect* effect : effects->findEffects(category))
                    addChild(findTopLevelItem(title), QObject::tr(effect->effectName().toUtf8().constData()),
                             effect->effectModel());
            }
        } else {
            for (const QString& category : effects->categories()) {
                QTreeWidgetItem* root = addRoot(category);
                for (BaseEffect* effect : effects->findEffects(category))
                    addChild(root, effect->effectName(), effect->effectModel());
            }
        }
    }
    // The filter and the drag handlers are connected even when there was no effect library and the
    // tree stayed empty.
    connect(lineEdit, &QLineEdit::textChanged, this, &EffectView::textFilterChanged);
    if (ISystemManager* h = host())
        for (auto target : {ISystemManager::DragDropCanvas, ISystemManager::DragDropTimeLineLayer,
                            ISystemManager::DragDropTimeLineTrack})
            h->registerDragDropHandler(target, treeWidget, this);
}

QTreeWidgetItem* EffectView::addRoot(const QString& name)
{
    auto* item = new QTreeWidgetItem();
    item->setData(0, Qt::DisplayRole, name);
    // A category cannot be dragged, only the effects below it.
    item->setFlags(item->flags() & ~Qt::ItemIsDragEnabled);
    treeWidget->addTopLevelItem(item);
    return item;
}

// The model is stored with the entry, so a drop can create the effect without looking it up by its
// shown name, which may be translated. A null parent gives null and allocates nothing; otherwise
// the tree owns the new item.
QTreeWidgetItem* EffectView::addChild(QTreeWidgetItem* parent, const QString& name, const QVariant& data)
{
    if (!parent)
        return nullptr;
    auto* item = new QTreeWidgetItem();
    item->setData(0, Qt::DisplayRole, name);
    item->setData(0, Qt::UserRole, data);
    parent->addChild(item);
    return item;
}

// The first category whose title matches exactly, upper and lower case included; null when there
// is none.
QTreeWidgetItem* EffectView::findTopLevelItem(const QString& name) const
{
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i)
        if (treeWidget->topLevelItem(i)->text(0) == name)
            return treeWidget->topLevelItem(i);
    return nullptr;
}

// Works on effect names alone; a category's own title is not searched. Clearing the field
// collapses the whole tree and shows everything again.
void EffectView::textFilterChanged(QString text)
{
    for (int i = 0; i < treeWidget->topLevelItemCount(); ++i) {
        QTreeWidgetItem* category = treeWidget->topLevelItem(i);
        if (text.isEmpty()) {
            category->setExpanded(false);
            category->setHidden(false);
            for (int j = 0; j < category->childCount(); ++j)
                category->child(j)->setHidden(false);
            continue;
        }
        category->setExpanded(true);
        // Hidden first and shown again once a child matches, so a category without a match, or
        // without children, disappears while text is entered.
        category->setHidden(true);
        // Text made only of spaces matches each effect, and the categories stay expanded.
        const bool blank = text.trimmed().isEmpty();
        bool any = false;
        for (int j = 0; j < category->childCount(); ++j) {
            QTreeWidgetItem* effect = category->child(j);
            // The text is compared untrimmed: "bl" finds "Blur", but "bl " with a trailing space
            // does not.
            const bool shown = blank || effect->text(0).contains(text, Qt::CaseInsensitive);
            effect->setHidden(!shown);
            any = any || shown;
        }
        if (any)
            category->setHidden(false);
    }
}

// Creates the effect as a child of target over the given frames. Callers hold the canvas mutex and
// have an undo step open. With keyframes false no keyframe manager is added here, which lets
// setEffect add it after renumbering. Returns null without a target or a document.
KStudio::BaseEditor* EffectView::placeEffect(BaseEditor* target, const QString& name, const QVariant& model,
                                            int startFrame, int endFrame, int zIndex, bool keyframes)
{
    if (!target || !document())
        return nullptr;
    QMap<QString, PropertyValue> map;
    map.insert("init", value(KStudio::PT_STRING, QString()));
    map.insert("name", value(KStudio::PT_STRING, name));
    map.insert("effectType", value(KStudio::PT_BOOL, true));
    map.insert("effect", value(KStudio::PT_EFFECT, model));
    map.insert("startFrame", value(KStudio::PT_INT, startFrame));
    map.insert("endFrame", value(KStudio::PT_INT, endFrame));
    // A negative index means no wish: the property is left out and the new effect takes whatever
    // place creation gives it.
    if (zIndex >= 0)
        map.insert("zindex", value(KStudio::PT_INT, zIndex));
    BaseEditor* effect = document()->createEditorObject(target, QStringLiteral("Effect"), map, true, true, true);
    if (effect && keyframes)
        addKeyframeManager(effect);
    return effect;
}

// Applies the effect named by the action's text. The action's data selects between making a
// generator in the current scene and adding the effect to the selected canvas objects, each object
// getting its own copy within a single undo step.
void EffectView::setEffect(QAction* action)
{
    if (!action || !document() || !currentScene())
        return;
    const QString name = action->text();
    LibEffect* effects = hostEffects();
    BaseEffect* found = effects ? effects->findEffect(name) : nullptr;
    const QVariant model = found ? found->effectModel() : QVariant();
    const QSize canvas = KStudio::GraphicsScene::canvasSize();
    // Taken before the undo step opens and released after it closes, so the whole step is done
    // under the lock.
    QMutexLocker lock(PlaceholderDrag::canvasMutex());
    if (action->data().toString() == kGenerator) {
        beginStep(QStringLiteral("Create Generator"));
        QMap<QString, PropertyValue> map;
        map.insert("init", value(KStudio::PT_STRING, QString()));
        map.insert("name", value(KStudio::PT_STRING, name));
        map.insert("displayType", value(KStudio::PT_BOOL, true));
        map.insert("size", value(KStudio::PT_RECT, canvasRect()));
        map.insert("endFrame", value(KStudio::PT_INT, sceneDuration() - 1));
        BaseEditor* generator =
            document()->createEditorObject(currentScene(), kGenerator, map, true, true, true);
        if (generator) {
            addKeyframeManager(generator);
            select(generator);
            // The generator's rectangle is centred on its origin, so half the canvas size fills
            // the canvas exactly: (960, 540) for 1920 x 1080.
            setPosition(generator, QPointF(canvas.width() / 2, canvas.height() / 2));
            renumber(generator);
            // The generator object has just a name, a size and frames; the model that defines its
            // picture sits on this child effect, which covers the same frames.
            placeEffect(generator, name, model, generator->startFrame(), generator->endFrame(), -1, false);
        }
        commitStep();
        return;
    }
    beginStep(name + QStringLiteral(" effect") + QStringLiteral(" add"));
    for (BaseEditor* object : selectedCanvasObjects()) {
        BaseEditor* effect = placeEffect(object, name, model, object->startFrame(), object->endFrame(), -1, false);
        // Both calls ignore null, so an object on which no effect could be made is passed over and
        // the loop goes on.
        renumber(effect);
        addKeyframeManager(effect);
    }
    commitStep();
}

// Removes all effects of each selected canvas object in one undo step; the objects themselves
// stay.
void EffectView::removeEffect()
{
    if (!document())
        return;
    QMutexLocker lock(PlaceholderDrag::canvasMutex());
    beginStep(QStringLiteral("remove effect"));
    for (BaseEditor* object : selectedCanvasObjects())
        for (KStudio::BaseLayer* layer : object->effectEditors())
            if (auto* effect = dynamic_cast<BaseEditor*>(layer))
                document()->destroyEditorObject(effect, true);
    commitStep();
}

bool EffectView::onDragEnter(QEvent*, QPointF&)
{
    QTreeWidgetItem* item = treeWidget->currentItem();
    KStudio::SceneEditor* scene = currentScene();
    // An item without a parent is a category row, which stands for no effect.
    if (!item || !item->parent() || !scene || !document())
        return false;
    const bool generator = isGeneratorEntry(item);
    // An effect needs an object to sit on, so an empty scene refuses it. A generator is an object
    // itself and can be the first one.
    if (!generator && scene->children(KStudio::AnimationAll).isEmpty())
        return false;
    // The placeholder is made under the current scene whichever kind it is; onDragDropped relies
    // on this to see whether an effect has since been moved under another parent.
    dragObject = PlaceholderDrag::createUnrecorded(
        generator ? QStringLiteral("Create Generator") : QStringLiteral("Create Effect"), [&]() -> BaseEditor* {
            BaseEditor* made = generator ? createObject(item, true, scene) : createEffect(item, true, scene);
            if (made)
                made->sort();
            return made;
        });
    return true;
}

void EffectView::onDragLeave()
{
    // After a drop the pointer is already null, so a leave that follows it does nothing.
    if (dragObject) {
        QMutexLocker lock(PlaceholderDrag::canvasMutex());
        PlaceholderDrag::destroyUnrecorded(QStringLiteral("Delete Generator"), dragObject);
        PlaceholderDrag::clearGuides();
        clearPreviews(dragObject);
        repaintCanvas();
    }
    dragObject = nullptr;
}

// Finds the topmost object under a scene position that takes effects, preferring the innermost
// child over the groups around it. Null when nothing suitable is there.
KStudio::BaseEditor* EffectView::effectTargetAt(const QPointF& pos) const
{
    QGraphicsView* view = canvasView();
    if (!view)
        return nullptr;
    QList<QGraphicsItem*> items = view->items(view->mapFromScene(pos));
    // Runs from the back so that removing an entry does not shift the ones still to be checked.
    // Items without contents draw nothing and cannot be aimed at.
    for (int i = items.size() - 1; i >= 0; --i)
        if (items.at(i)->flags() & QGraphicsItem::ItemHasNoContents)
            items.removeAt(i);
    // The loop walks this copy because it removes from items. With a label in a box in a group all
    // hit, the label removes the box, and the box, still in the copy, removes the group, leaving
    // the label alone.
    const QList<QGraphicsItem*> hit = items;
    for (QGraphicsItem* item : hit)
        if (item->parentItem() && items.contains(item->parentItem()))
            items.removeAll(item->parentItem());
    // The order is topmost first. An ancestor removed above is not tried again, even when its
    // child takes no effects.
    for (QGraphicsItem* item : items) {
        auto* object = dynamic_cast<BaseEditor*>(item);
        if (object && object != dragObject && (object->childAcceptTypes() & KStudio::ObjectEffect))
            return object;
    }
    return nullptr;
}

// Gives feedback in two ways: an effect lights up the object that would receive it, while a
// generator, or an effect over a timeline target other than the track, has its placeholder moved.
bool EffectView::onDragMove(KStudio::HandlerType type, unsigned int, QPointF& pos)
{
    // Handling waiting events can run a leave or a drop, which clears dragObject. The pointer is
    // therefore tested only afterwards, and the mutex is taken later so that those events do not
    // run with it held.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
    QTreeWidgetItem* item = treeWidget->currentItem();
    if (!dragObject)
        return true;
    QMutexLocker lock(PlaceholderDrag::canvasMutex());
    if (type == KStudio::HandlerTimeLineTrack && !isGeneratorEntry(item)) {
        // The old highlight goes before the new target is found, so no second object stays lit.
        bool changed = clearPreviews(dragObject);
        ISystemManager* h = host();
        IBaseTimeLine* timeline = h ? h->timeLine() : nullptr;
        ITimeLineLayer* layers = timeline ? timeline->timeLineLayer() : nullptr;
        TimeLineDropArea* area = layers ? layers->layerArea() : nullptr;
        if (area && area->valid && area->layer) {
            BaseEditor* row = dynamic_cast<BaseEditor*>(area->layer);
            BaseEditor* lit = nullptr;
            // Dropping into a row targets that row; dropping above or below it targets the row's
            // parent. Below a title that sits in a group, the group lights up.
            if (area->placement == DropInto)
                lit = row;
            else if ((area->placement == DropAbove || area->placement == DropBelow) && row)
                lit = row->parentEditor();
            // A scene takes no effect: a row at the top level lights nothing.
            if (lit && lit->editorType() == KStudio::EditorScene)
                lit = nullptr;
            if (lit) {
                lit->setPreviewType(true);
                changed = true;
            }
        }
        // With no highlight removed and none set there is nothing new to draw.
        if (changed)
            repaintCanvas();
        return true;
    }
    // Over the canvas an effect's placeholder stays where it is; only the highlight follows the
    // pointer.
    if (type == KStudio::HandlerCanvas && dragObject->editorType() == KStudio::EditorEffect) {
        bool changed = clearPreviews(dragObject);
        if (BaseEditor* target = effectTargetAt(pos)) {
            target->setPreviewType(true);
            changed = true;
        }
        if (changed)
            repaintCanvas();
        return true;
    }
    PlaceholderDrag::Rule rule;
    rule.rect = dragObject->baseRect();
    PlaceholderDrag::move(dragObject, pos, rule);
    return true;
}

// Replaces the placeholder by the real object. Effects dropped on the canvas go to the object
// under the pointer, effects dropped on the timeline go to the placeholder's parent, and
// generators take over the placeholder's place.
void EffectView::onDragDropped(KStudio::HandlerType type, QPointF& pos)
{
    QTreeWidgetItem* item = treeWidget->currentItem();
    if (!dragObject || !item || !document()) {
        dragObject = nullptr;
        return;
    }
    QMutexLocker lock(PlaceholderDrag::canvasMutex());
    clearPreviews(dragObject);
    // Read now because the placeholder is destroyed before the real object is made.
    const QPointF keptPos = dragObject->pos();
    const int keptStart = dragObject->startFrame();
    const int keptEnd = dragObject->endFrame();
    const int keptZ = dragObject->zIndex();
    BaseEditor* keptParent = dragObject->parentEditor();
    const QString name = item->text(0);
    const QVariant model = item->data(0, Qt::UserRole);
    const QString caption = name + QStringLiteral(" effect") + QStringLiteral(" add");
    EffectStackView* stack = effectStackView();

    if (!isGeneratorEntry(item) && dragObject->editorType() == KStudio::EditorEffect) {
        if (type == KStudio::HandlerCanvas) {
            PlaceholderDrag::destroyUnrecorded(QStringLiteral("Delete Generator"), dragObject);
            // The effect spans the whole frame range of the object it lands on. With no target
            // under the pointer the placeholder simply disappears and no undo step is written.
            if (BaseEditor* target = effectTargetAt(pos)) {
                beginStep(caption);
                BaseEditor* effect =
                    placeEffect(target, name, model, target->startFrame(), target->endFrame(), -1, true);
                renumber(effect);
                stack->presentView(target);
                commitStep();
            }
        } else {
            PlaceholderDrag::destroyUnrecorded(QStringLiteral("Delete Effect"), dragObject);
            // A placeholder still directly under the scene was not put into any object, and a
            // scene takes no effect, so nothing is created.
            if (keptParent && keptParent != currentScene()) {
                beginStep(caption);
                // The start comes from the placeholder and the end from the parent: dropped at
                // frame 40 in a parent ending at 299, the effect covers 40 to 299.
                BaseEditor* effect = placeEffect(keptParent, name, model, keptStart, keptParent->endFrame(), keptZ, true);
                renumber(effect);
                stack->presentView(keptParent);
                commitStep();
            }
        }
        repaintCanvas();
        dragObject = nullptr;
        return;
    }

    PlaceholderDrag::destroyUnrecorded(QStringLiteral("Delete Generator"), dragObject);
    beginStep(QStringLiteral("Create Generator"));
    // The member briefly holds the finished generator. It is set to null at the end, otherwise a
    // later leave would destroy the new object as if it were a placeholder.
    dragObject = createObject(item, false, keptParent ? keptParent : currentScene());
    if (dragObject) {
        // No offset is needed, since placeholder and generator both use the canvas rectangle
        // centred on the origin.
        setPosition(dragObject, keptPos);
        dragObject->setStartFrame(keptStart);
        dragObject->setEndFrame(keptEnd);
        dragObject->setZIndex(keptZ);
        renumber(dragObject);
        // Comes after the frame range is set, because the effect copies its start and end from the
        // generator.
        placeEffect(dragObject, name, model, dragObject->startFrame(), dragObject->endFrame(), -1, false);
        stack->presentView(dragObject);
    }
    commitStep();
    PlaceholderDrag::clearGuides(true);
    repaintCanvas();
    dragObject = nullptr;
}

// Makes the generator's placeholder (drag) or the generator itself, without the effect that draws
// it; onDragDropped adds that with placeEffect. The undo step is up to the caller.
KStudio::BaseEditor* EffectView::createObject(QTreeWidgetItem* item, bool drag, BaseEditor* parent)
{
    if (!item || !parent || !document())
        return nullptr;
    // onDragDropped calls this with the same mutex held, so the mutex has to allow one thread to
    // lock it again.
    QMutexLocker lock(PlaceholderDrag::canvasMutex());
    QMap<QString, PropertyValue> map;
    map.insert("init", value(KStudio::PT_STRING, QString()));
    map.insert("name", value(KStudio::PT_STRING, item->text(0)));
    map.insert("endFrame", value(KStudio::PT_INT, sceneDuration() - 1));
    // The placeholder is a plain shape with the outline of the canvas, flagged as a preview.
    if (drag) {
        QPainterPath outline;
        outline.addRect(canvasRect());
        map.insert("previewType", value(KStudio::PT_BOOL, true));
        map.insert("painterPath", value(KStudio::PT_PAINTER_PATH, QVariant::fromValue(outline)));
        BaseEditor* shape = document()->createEditorObject(parent, QStringLiteral("Shape"), map, true, true, true);
        if (auto* s = dynamic_cast<KStudio::ShapeEditor*>(shape)) {
            // With neither brush nor pen the shape paints nothing of its own, yet it keeps the
            // full canvas rectangle for positioning.
            s->setBrush(Qt::NoBrush);
            s->setPen(Qt::NoPen);
        }
        if (shape)
            shape->setObjectType(KStudio::ObjectGenerator);
        return shape;
    }
    map.insert("displayType", value(KStudio::PT_BOOL, true));
    map.insert("size", value(KStudio::PT_RECT, canvasRect()));
    BaseEditor* generator = document()->createEditorObject(parent, kGenerator, map, true, true, true);
    if (generator) {
        addKeyframeManager(generator);
        select(generator);
    }
    return generator;
}

// The map has no "effect" entry, so what is made here carries no model; a drop builds its effect
// through placeEffect instead.
KStudio::BaseEditor* EffectView::createEffect(QTreeWidgetItem* item, bool drag, BaseEditor* parent)
{
    if (!item || !parent || !document())
        return nullptr;
    QMutexLocker lock(PlaceholderDrag::canvasMutex());
    QMap<QString, PropertyValue> map;
    map.insert("init", value(KStudio::PT_STRING, QString()));
    map.insert("name", value(KStudio::PT_STRING, item->text(0)));
    map.insert("effectType", value(KStudio::PT_BOOL, true));
    map.insert("endFrame", value(KStudio::PT_INT, sceneDuration() - 1));
    if (drag) {
        // Gives the effect placeholder the bounds of the whole canvas, as a generator's
        // placeholder has.
        QPainterPath outline;
        outline.addRect(canvasRect());
        map.insert("previewType", value(KStudio::PT_BOOL, true));
        map.insert("painterPath", value(KStudio::PT_PAINTER_PATH, QVariant::fromValue(outline)));
        return document()->createEditorObject(parent, QStringLiteral("Effect"), map, true, true, true);
    }
    BaseEditor* effect = document()->createEditorObject(parent, QStringLiteral("Effect"), map, true, true, true);
    if (effect) {
        addKeyframeManager(effect);
        select(effect);
    }
    return effect;
}
