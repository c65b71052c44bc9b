// The canvas's right-click menu: Add and Add Reference entries that create objects, the fill
// texture of the scene or of the selected objects (in the live program only), and the studio
// window's own actions (edit, group, layer effect, effects, arrange, blend mode, time, flags,
// templates), which run their commands through their own connections. Also the names of the
// live program's input slots.
#include "app/studio/canvas/GraphicsView.h"

#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/studio/canvas/CanvasObjects.h"
#include "libeffect/core/LibEffect.h"
#include "libingest/devices/DeviceManager.h"
#include "libingest/ndi/NdiManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/values/ScenePresets.h"
#include "libwidgets/widgets/small/Menu.h"

#include <QAction>
#include <QActionGroup>
#include <QCursor>
#include <QDebug>
#include <QFileDialog>
#include <QFileInfo>
#include <QMutexLocker>
#include <QPointer>
#include <QSettings>

#include <algorithm>

// A reference to ModelManager's table, not a copy, so both classes read the same names. The length
// 18 is part of the type: a table of another length does not compile until this line is changed
// with it.
const char* const (&GraphicsView::LayoutTypeName)[18] = ModelManager::LayoutTypeName;

namespace {

// Object kinds the menu tells apart.
enum ObjectKind {
    // These values are compared directly with editorType(). The group's value comes from the
    // studio library's own constant; the rest are written out as numbers and must stay equal to
    // what the editors report.
    KindGroup = KStudio::EditorGroup,
    KindMedia = 100,
    KindShape = 103,
    KindRectangle = 104,
    KindEllipse = 105,
    KindPolygon = 106,
    KindText = 107,
    KindTransition = 111,
};

// Text being edited takes any of these interaction bits.
constexpr int kTextEditingFlags = 0x13;

// The fill-texture choices that are no slot: key and value of their one-entry maps.
constexpr int kNoneReference = -2;
// Each of these choices is stored with the same number as key and value, so PARENT travels as
// {"100": 100} and reads back as layout type 100, index 100.
constexpr int kParentReference = 100;
// Also what mapKey() and mapValue() return for an action without a map, so missing data reads as
// DEFAULT.
constexpr int kDefaultReference = -1;

// Asked twice: when the menu is built, to decide whether Fill Texture appears for the selection,
// and again when a choice is applied, so that in a mixed selection the texts and groups are passed
// over.
bool takesFillTexture(KStudio::BaseLayer* layer)
{
    switch (layer->editorType()) {
    case KindMedia:
    case KindShape:
    case KindRectangle:
    case KindEllipse:
    case KindPolygon:
        return true;
    default:
        return false;
    }
}

// Packs a slot into one QVariant for an action's data. The keys of a QVariantMap are strings,
// hence the number as text: type 3, index 1 becomes {"3": 1}.
QVariantMap slotMap(int key, int value)
{
    QVariantMap map;
    map.insert(QString::number(key), value);
    return map;
}

// Reverses slotMap() for the layout type. Just the first entry is looked at, so the map must hold
// one pair; a QVariant that holds no map converts to an empty one and gives -1.
int mapKey(const QVariant& data)
{
    const QVariantMap map = data.toMap();
    return map.isEmpty() ? kDefaultReference : map.firstKey().toInt();
}

// The index half of the pair, with the same -1 for missing data, so that an empty QVariant gives
// the matching pair -1, -1.
int mapValue(const QVariant& data)
{
    const QVariantMap map = data.toMap();
    return map.isEmpty() ? kDefaultReference : map.first().toInt();
}

// The live program's slots in menu order: every CAM, CLIP, STILL and M/E slot, then PROGRAM,
// PROGRAM(CLEAN) and PREVIEW; the index of the last three is stored as it stands.
QList<QPair<int, int>> liveSources()
{
    QList<QPair<int, int>> sources;
    // The number of entries for these four types is asked from SlotCount, so the menus follow a
    // change in the slot counts without an edit here.
    for (int type : {int(LayoutType::Cam), int(LayoutType::Clip), int(LayoutType::Still), int(LayoutType::Me)})
        for (int i = 0; i < SlotCount::of(type); ++i)
            sources.append({type, i});
    // These three pairs are repeated in the scene's own Fill Texture menu in contextMenu(). Both
    // places must agree, because the pair is what gets stored in a preset and compared later to
    // find the checked entry.
    sources.append({LayoutType::Program, 0});
    sources.append({LayoutType::ProgramClean, 1});
    sources.append({LayoutType::Preview, 2});
    return sources;
}

// Adds one slot to a menu with its translated, numbered label and its type and index as data. The
// fill entries are later read back from this data alone; the reference entries get an equal map
// again from addEntry.
QAction* addSourceAction(QMenu* menu, QActionGroup* group, int type, int index)
{
    QAction* action = menu->addAction(GraphicsView::DisplayLayoutNameTranslation(type, index, true, true));
    action->setData(slotMap(type, index));
    group->addAction(action);
    return action;
}

// The preset is fetched, changed in two fields and written back whole, so its other settings
// survive. A layer that is not a ShapeEditor is left as it is, even when takesFillTexture()
// accepted its kind.
void setVirtualSource(KStudio::BaseLayer* layer, int type, int index)
{
    if (auto* shape = dynamic_cast<KStudio::ShapeEditor*>(layer)) {
        KStudio::VirtualPreset preset = shape->virtualPreset();
        preset.layoutType = type;
        preset.layoutIndex = index;
        shape->setVirtualPreset(preset);
    }
}

// The name a device preset shows: its path text, else the catalogue's name in its identifier
// (cameras and boards), else the system's device name.
QString deviceName(const MediaPreset& preset)
{
    if (!preset.mediaInfo()->url.isEmpty())
        return preset.mediaInfo()->url;
    if (!preset.mediaInfo()->id.isEmpty())
        return preset.mediaInfo()->id;
    return preset.videoDevice()->name;
}

// The studio window's action, or none when the window has not made it.
void addShared(QMenu* menu, QAction* action)
{
    // A QMenu does not take ownership of an action added this way, so the window's action outlives
    // the menu, which is deleted at the end of each call.
    if (action)
        menu->addAction(action);
}

// Stops at the first action whose data equals the value. An action without data reads as 0 here,
// so it counts as a match for 0.
void checkFirst(QActionGroup* group, int value)
{
    if (!group)
        return;
    for (QAction* action : group->actions())
        if (action->data().toInt() == value) {
            action->setChecked(true);
            return;
        }
}

} // namespace

// Builds a slot's label from two optional parts. For a numbered type with index 0, both flags give
// the translated name followed by " 1", translate alone gives the name, and number alone gives
// "1".
QString GraphicsView::DisplayLayoutNameTranslation(int layoutType, int index, bool translate, bool number)
{
    QString text;
    // The range test comes before the table lookup: a type below 0 or from Count up gets an empty
    // name instead of an index outside the table.
    if (translate && layoutType >= 0 && layoutType < LayoutType::Count)
        text = tr(LayoutTypeName[layoutType]);
    // Types that come in several slots. The others, such as Program and its clean feed, stand
    // alone, and the index passed for them does not show in the label unless their number falls in
    // one of these ranges.
    const bool numbered = (layoutType >= 0 && layoutType <= 6) || layoutType == LayoutType::ProgramDelay ||
                          layoutType == LayoutType::Dsk || layoutType > LayoutType::System;
    // Indexes count from 0 and labels from 1, so index 4 shows as 5. The space is added just when
    // a name may stand in front of it.
    if (number && numbered)
        text += translate ? QStringLiteral(" %1").arg(index + 1) : QString::number(index + 1);
    return text;
}

// Looks a name up in the untranslated table, so a label that went through tr() in another language
// is not found. The match is case-sensitive, the first hit wins, and types above System are not
// searched; -1 means no match.
int GraphicsView::LayoutTypeFromName(const QString& name)
{
    for (int t = 0; t <= LayoutType::System; ++t)
        if (name == QLatin1String(LayoutTypeName[t]))
            return t;
    return -1;
}

// Builds the menu, waits for a choice, then acts on it. The first layer decides the kind-specific
// entries and the shown states; an empty list gives the scene's menu instead. Just two sorts of
// choice are handled here after the menu closes: fill textures, known by their action group, and
// creating entries, known by the adds map.
void GraphicsView::contextMenu(const QList<KStudio::BaseLayer*>& layers)
{
    using CanvasObjects::Entry;
    LibKinetStudio* studio = LibKinetStudio::instance();
    if (!studio)
        return;
    // The host may be null, and so may the shared actions; the menu is still built, without the
    // entries that depend on them.
    ISystemManager* host = studio->systemManager();
    IActions* shared = studio->actions;
    KStudio::SceneManager* document = studio->sceneManager();
    const bool internal = studio->internalMode();
    // Both conditions are needed for Add Reference and the Fill Texture menus. It is read once, so
    // the choice is handled by the same mode the menu was built for.
    const bool embedded = internal && studio->tornquil();

    // The menu goes with the call, its groups and actions with it (unless the view, its parent,
    // went while it was open).
    QPointer<Menu> menu = new Menu(this);
    // Deletes the menu on whichever return is taken. It refers to the QPointer itself, not to a
    // plain pointer: if the view's end or the file dialog branch below has already deleted the
    // menu, the QPointer is null and the delete does nothing.
    struct DeleteAtEnd {
        QPointer<Menu>& menu;
        ~DeleteAtEnd() { delete menu.data(); }
    } deleteAtEnd{menu};
    menu->setObjectName(QStringLiteral("GraphicsView::contextMenu"));
    // value(0) gives null for an empty list, where first() would not be allowed.
    KStudio::BaseLayer* first = layers.value(0);

    // While a text is being edited, the menu shrinks to the clipboard actions and Delete. Objects
    // cannot be created or arranged from it until editing ends.
    if (first && first->editorType() == KindText) {
        auto* text = dynamic_cast<KStudio::TextEditor*>(first);
        if (text && (int(text->textInteractionFlags()) & kTextEditingFlags)) {
            if (shared) {
                addShared(menu.data(), shared->actionCut);
                addShared(menu.data(), shared->actionCopy);
                addShared(menu.data(), shared->actionPaste);
                addShared(menu.data(), shared->actionDelete);
            }
            // The returned action is not needed: the four entries are shared actions, which run
            // through their own connections.
            menu->exec(QCursor::pos());
            return;
        }
    }

    // What each creating action makes.
    QMap<QAction*, CanvasObjects::Request> adds;
    // Registers an action as a creating entry. The request copies the data and the label at this
    // point, so it stays usable after the action itself is deleted; its file field stays empty
    // until a media file is chosen.
    const auto addEntry = [&adds](QAction* action, Entry entry, const QVariant& data = QVariant()) {
        action->setData(data);
        adds.insert(action, CanvasObjects::Request{entry, data, action->text(), QString()});
        return action;
    };

    QMenu* add = menu->addMenu(tr("Add"));
    QMenu* video = add->addMenu(tr("Video Capture Device"));
    QMenu* audio = add->addMenu(tr("Audio Capture Device"));
    QMenu* screen = add->addMenu(tr("Screen Capture"));
    QMenu* display = screen->addMenu(tr("Display Capture"));
    // The groups are children of the menu and end with it, so none of them may be used after the
    // menu is deleted.
    auto* videoGroup = new QActionGroup(menu.data());
    auto* audioGroup = new QActionGroup(menu.data());
    auto* displayGroup = new QActionGroup(menu.data());
    auto* ndiGroup = new QActionGroup(menu.data());
    auto* widgetGroup = new QActionGroup(menu.data());
    auto* shapeGroup = new QActionGroup(menu.data());
    auto* referenceGroup = new QActionGroup(menu.data());
    auto* fillGroup = new QActionGroup(menu.data());
    // Without a host or a device manager the capture submenus still appear, but empty.
    if (DeviceManager* devices = host ? host->deviceManager() : nullptr) {
        // Each entry keeps a copy of its device's preset: a device list rebuilt while the menu
        // is open cannot pull it away.
        for (int i = 0; i < devices->count(); ++i)
            if (MediaPreset* preset = devices->itemOfIndex(i))
                videoGroup->addAction(addEntry(video->addAction(deviceName(*preset)), Entry::VideoCapture,
                                               QVariant::fromValue(*preset)));
        for (const MediaModel::AudioDevice& device : devices->audioInputDevices())
            audioGroup->addAction(addEntry(audio->addAction(QStringLiteral("%1").arg(device.name)),
                                           Entry::AudioCapture, QVariant::fromValue(device)));
        for (const DisplayInfo& info : devices->displayInfos())
            displayGroup->addAction(
                addEntry(display->addAction(info.name), Entry::DisplayCapture, QVariant::fromValue(info)));
    }
    // Kept by pointer because this entry needs a further step after the choice: a file has to be
    // picked before anything can be created.
    QAction* mediaSource = addEntry(add->addAction(tr("Media Source")), Entry::MediaSource);
    QMenu* network = add->addMenu(tr("Network Stream"));
    addEntry(network->addAction(tr("Stream")), Entry::Stream);
    addEntry(network->addAction(tr("HLS")), Entry::Hls);
    QMenu* ndi = network->addMenu(tr("NDI"));
    if (NdiManager* sources = NdiManager::instance())
        for (const NdiInfo& info : sources->ndiInfos())
            for (const NdiSource& source : info.sources) {
                // The addresses are copied into a QVariantMap so that they fit in the action's
                // data, and the entry no longer depends on the manager's list, which may change
                // while the menu is open.
                QVariantMap addresses;
                for (auto it = source.addresses.cbegin(); it != source.addresses.cend(); ++it)
                    addresses.insert(it.key(), it.value());
                // The label is the first address in the map's order. first() must not be called on
                // an empty map, hence the test; a source without addresses gets an entry with an
                // empty label.
                const QString name = source.addresses.isEmpty() ? QString() : source.addresses.first();
                ndiGroup->addAction(addEntry(ndi->addAction(name), Entry::Ndi, addresses));
            }
    addEntry(add->addAction(tr("Webpage")), Entry::Webpage);
    QMenu* widgets = add->addMenu(tr("Widget"));
    // The label is translated, but the data string is a fixed key that must stay the same in every
    // language.
    widgetGroup->addAction(addEntry(widgets->addAction(tr("Scroll Text")), Entry::Widget, QStringLiteral("ScrollText")));
    widgetGroup->addAction(addEntry(widgets->addAction(tr("Clock")), Entry::Widget, QStringLiteral("Clock")));
    QMenu* shapes = add->addMenu(tr("Shape"));
    // Pairs of label and object kind. Polygon and Star share the kind "PolygonShape", so their
    // requests differ just in the label text that addEntry copies; giving both the same label
    // would make them indistinguishable.
    const std::pair<const char*, const char*> shapeEntries[] = {{"Text", "Text"},
                                                                {"Rectangle", "RectangleShape"},
                                                                {"Ellipse", "EllipseShape"},
                                                                {"Polygon", "PolygonShape"},
                                                                {"Star", "PolygonShape"}};
    for (const auto& entry : shapeEntries)
        shapeGroup->addAction(
            addEntry(shapes->addAction(tr(entry.first)), Entry::Shape, QString::fromLatin1(entry.second)));
    menu->addSeparator();

    if (embedded) {
        QMenu* reference = menu->addMenu(tr("Add Reference"));
        // Two steps per slot: addSourceAction() makes the labelled action, and addEntry records it
        // as a creating entry. Without the second, choosing it would end at the adds test below
        // with nothing made.
        for (const auto& source : liveSources())
            addEntry(addSourceAction(reference, referenceGroup, source.first, source.second), Entry::Reference,
                     slotMap(source.first, source.second));
        menu->addSeparator();
    }

    if (first) {
        if (embedded) {
            QList<KStudio::BaseLayer*> eligible;
            for (KStudio::BaseLayer* layer : layers)
                if (takesFillTexture(layer))
                    eligible.append(layer);
            // When no selected object can take a texture, the submenu is left out altogether.
            if (!eligible.isEmpty()) {
                QMenu* fill = menu->addMenu(tr("Fill Texture"));
                const std::pair<const char*, int> fixed[] = {
                    {"NONE", kNoneReference}, {"PARENT", kParentReference}, {"DEFAULT", kDefaultReference}};
                for (const auto& entry : fixed) {
                    QAction* action = fill->addAction(tr(entry.first));
                    action->setData(slotMap(entry.second, entry.second));
                    fillGroup->addAction(action);
                }
                for (const auto& source : liveSources())
                    addSourceAction(fill, fillGroup, source.first, source.second);
                // QActionGroup is exclusive by default, so once its actions are checkable at most
                // one of them carries the mark.
                for (QAction* action : fillGroup->actions())
                    action->setCheckable(true);
                // The current texture is marked just when one object qualifies, since several
                // could differ. The count is of eligible objects, not of the selection: a text and
                // a rectangle selected together still show the rectangle's texture.
                if (eligible.size() == 1)
                    if (auto* shape = dynamic_cast<KStudio::ShapeEditor*>(eligible.first())) {
                        const KStudio::VirtualPreset preset = shape->virtualPreset();
                        // Type and index must both match, because the slots of one type share the
                        // same key: with two cameras, type alone would mark the first one
                        // whichever was set.
                        for (QAction* action : fillGroup->actions())
                            if (mapKey(action->data()) == preset.layoutType &&
                                mapValue(action->data()) == preset.layoutIndex) {
                                action->setChecked(true);
                                break;
                            }
                    }
                menu->addSeparator();
            }
        }
        const int kind = first->editorType();
        qDebug() << "contextMenu" << first->aliasName();
        menu->setTitle(tr("Object Menu: ") + first->name());
        if (shared) {
            if (kind != KindTransition) {
                addShared(menu.data(), shared->actionRename);
                menu->addSeparator();
            }
            addShared(menu.data(), shared->actionCut);
            addShared(menu.data(), shared->actionCopy);
            addShared(menu.data(), shared->actionPaste);
            addShared(menu.data(), shared->actionDelete);
            menu->addSeparator();
            if (host)
                host->updateGroupCheck();
            addShared(menu.data(), shared->actionGroup);
            addShared(menu.data(), shared->actionUnGroup);
            menu->addSeparator();
            // Null when the object is not a NodeEditor; the layer effect and blend mode marks then
            // fall back to value 0.
            auto* node = dynamic_cast<KStudio::NodeEditor*>(first);
            if (kind != KindGroup) {
                QMenu* effect = menu->addMenu(tr("Layer Effect"));
                if (shared->layerEffectGroup) {
                    // The actions stay members of the shared group, so the menu shows the group's
                    // real check marks, and a choice runs the group's own command.
                    effect->addActions(shared->layerEffectGroup->actions());
                    checkFirst(shared->layerEffectGroup, node ? node->layerEffect().type : 0);
                }
                menu->addSeparator();
            }
            if (!internal) {
                QMenu* effects = menu->addMenu(tr("Effect"));
                addShared(effects, shared->actionRemoveEffect);
                effects->addSeparator();
                LibEffect* library = host ? host->libEffect() : nullptr;
                if (library && shared->effectGroup) {
                    // The library supplies the categories and names, the shared group the actions
                    // that do the work; they are joined by the action's text. A name without an
                    // action is left out, so an action's text must equal the library's name
                    // exactly.
                    const QList<QAction*> effectActions = shared->effectGroup->actions();
                    for (const QString& category : library->categories()) {
                        QMenu* sub = effects->addMenu(category);
                        QStringList names = library->effectList(category);
                        // QString compares by character code, so names starting with a capital
                        // come before those starting with a small letter.
                        std::sort(names.begin(), names.end());
                        for (const QString& name : names) {
                            const auto found = std::find_if(effectActions.begin(), effectActions.end(),
                                                            [&](QAction* a) { return a->text() == name; });
                            if (found != effectActions.end())
                                sub->addAction(*found);
                        }
                    }
                }
            }
            menu->addSeparator();
            addShared(menu.data(), shared->actionConvertToPath);
            if (shared->actionConvertToPath) {
                // Texts can be converted; rectangles, ellipses and polygons just while
                // parametricShape() holds. For other kinds, or when the cast fails, the entry is
                // shown disabled.
                bool convertible = kind == KindText;
                if (kind == KindRectangle || kind == KindEllipse || kind == KindPolygon)
                    if (auto* shape = dynamic_cast<KStudio::ShapeEditor*>(first))
                        convertible = shape->parametricShape();
                shared->actionConvertToPath->setEnabled(convertible);
            }
            menu->addSeparator();
            QMenu* arrange = menu->addMenu(tr("Arrange"));
            for (QAction* action : {shared->actionBringToFront, shared->actionBringForward, shared->actionSendBackward,
                                    shared->actionSendToBack})
                if (action) {
                    arrange->addAction(action);
                    // Stacking commands are offered for a single object. The state is set on the
                    // shared action itself, so it also shows wherever else that action appears.
                    action->setEnabled(layers.size() == 1);
                }
            menu->addSeparator();
            if (!(internal && kind == KindGroup)) {
                QMenu* blend = menu->addMenu(tr("Blend Mode"));
                if (shared->blendModeGroup) {
                    blend->addActions(shared->blendModeGroup->actions());
                    // The mark is set for display objects while the group is enabled; otherwise
                    // the modes are listed with their marks untouched.
                    if (first->isDisplayType() && shared->blendModeGroup->isEnabled())
                        checkFirst(shared->blendModeGroup, node ? node->blendingMode() : 0);
                }
                menu->addSeparator();
            }
            if (!internal) {
                QMenu* time = menu->addMenu(tr("Time"));
                addShared(time, shared->actionTimeReverse);
                addShared(time, shared->actionTimeStretch);
                menu->addSeparator();
            }
            // The states come from the first object, also when several are selected.
            const std::pair<QAction*, bool> flags[] = {{shared->actionVisible, first->isVisible()},
                                                        {shared->actionSound, first->isSound()},
                                                        {shared->actionLock, first->isLocked()}};
            for (const auto& flag : flags)
                if (flag.first) {
                    menu->addAction(flag.first);
                    // setChecked() emits toggled() but not triggered(), so showing the state does
                    // not set off a command connected to triggered().
                    flag.first->setChecked(flag.second);
                }
            // Depends on tornquil() alone, unlike the embedded entries, which also need the
            // internal mode.
            if (studio->tornquil() && shared->actionExported) {
                menu->addAction(shared->actionExported);
                shared->actionExported->setChecked(first->isExported());
            }
            menu->addSeparator();
            if (!internal)
                addShared(menu.data(), shared->actionAddToTemplate);
            addShared(menu.data(), shared->actionAddToStyles);
        }
    } else {
        if (embedded) {
            QMenu* fill = menu->addMenu(tr("Fill Texture"));
            // The scene's list is shorter than an object's: DEFAULT and the three program and
            // preview outputs, with no NONE, PARENT or numbered slots.
            QAction* fallback = fill->addAction(tr("DEFAULT"));
            fallback->setData(slotMap(kDefaultReference, kDefaultReference));
            fillGroup->addAction(fallback);
            addSourceAction(fill, fillGroup, LayoutType::Program, 0);
            addSourceAction(fill, fillGroup, LayoutType::ProgramClean, 1);
            addSourceAction(fill, fillGroup, LayoutType::Preview, 2);
            KStudio::SceneEditor* scene = document ? document->currentScene() : nullptr;
            // The type is enough to find the current entry, since no type occurs twice in this
            // list. Without a scene, DEFAULT is marked; a scene whose type is not listed leaves
            // all entries unmarked.
            const int current = scene ? scene->virtualPreset().layoutType : kDefaultReference;
            for (QAction* action : fillGroup->actions()) {
                action->setCheckable(true);
                if (mapKey(action->data()) == current)
                    action->setChecked(true);
            }
            menu->addSeparator();
        }
        if (shared) {
            addShared(menu.data(), shared->actionNewGroup);
            menu->addSeparator();
            addShared(menu.data(), shared->actionPaste);
            menu->addSeparator();
            addShared(menu.data(), shared->actionSelectAll);
        }
    }

    // The shared actions run their commands while the menu closes; the view, the document or
    // the chosen objects may be gone once it returns.
    QPointer<GraphicsView> alive(this);
    QAction* picked = menu->exec(QCursor::pos());
    // Null when the menu was dismissed. The view is tested first: if it is gone, the menu, its
    // child, went too, and picked may point to a deleted action.
    if (!alive || !picked)
        return;
    // Read again because exec() runs an event loop, in which the studio or its document may have
    // been replaced; the pointers taken before it are not used from here on.
    studio = LibKinetStudio::instance();
    document = studio ? studio->sceneManager() : nullptr;
    if (!document)
        return;

    if (embedded && picked->actionGroup() == fillGroup) {
        const int type = mapKey(picked->data());
        const int index = mapValue(picked->data());
        // Held until the return below, so the lock covers the change for all the selected objects
        // at once.
        KStudio::CanvasLocker lock;
        if (layers.isEmpty()) {
            if (KStudio::SceneEditor* scene = document->currentScene()) {
                KStudio::VirtualPreset preset = scene->virtualPreset();
                preset.layoutType = type;
                preset.layoutIndex = index;
                scene->setVirtualPreset(preset);
            }
        } else {
            // Only objects still in the scene (a shared action cannot have run: the fill
            // entries are the menu's own).
            for (KStudio::BaseLayer* layer : layers)
                if (takesFillTexture(layer))
                    setVirtualSource(layer, type, index);
        }
        return;
    }
    // What remains outside the map are the shared actions, whose commands have already been run
    // through their own connections.
    if (!adds.contains(picked))
        return;
    // A copy, which the next step relies on: deleting the menu also deletes picked, the key of
    // this entry.
    CanvasObjects::Request request = adds.value(picked);
    if (picked == mediaSource) {
        // The menu goes before the file dialog opens. From here picked and mediaSource are
        // dangling and must not be read; DeleteAtEnd finds the QPointer null.
        delete menu.data();
        QSettings settings;
        // The dialog runs an event loop too, so the view has to be checked again before going on.
        // A cancelled dialog returns an empty name, and the remembered folder then stays
        // unchanged.
        request.file = QFileDialog::getOpenFileName(this, QString(), settings.value("lastMediaPath").toString(),
                                                    CanvasObjects::mediaFileFilter());
        if (!alive || request.file.isEmpty())
            return;
        // Stores the folder, not the file: after choosing /media/a.mp4 the next dialog starts in
        // /media.
        settings.setValue("lastMediaPath", QFileInfo(request.file).absolutePath());
        studio = LibKinetStudio::instance();
        document = studio ? studio->sceneManager() : nullptr;
    }
    // The canvas size is read now, after any dialog, so the new object is described for the size
    // in force when it is created.
    CanvasObjects::create(document, CanvasObjects::describe(request, KStudio::GraphicsScene::canvasSize()));
}
