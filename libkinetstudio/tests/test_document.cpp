// Scene documents: the kinds and their factories, the object tree, the Root, the scenes and the
// load state, the selection and undo, each through the facade and a recording host.
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "StudioTestCanvas.h"

#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>
#include <memory>

using namespace KStudio;

namespace {

// A fake host for the facade. presentPropertiesView stores each pointer it receives, null
// included, so tests can check which object the property panel was given, how often and in what
// order. The other overrides return fixed answers and record nothing.
struct RecordingHost : ISystemManager {
    QList<BaseEditor*> presented;
    void presentPropertiesView(BaseEditor* object) override { presented.append(object); }
    void setEnableAction(int, bool) override {}
    QFont defaultFont() override { return QFont(); }
    bool isAltModifier() override { return false; }
};

// Collects what arrives on the event bus. The handlers downcast with static_cast and check
// nothing, so each one may only be connected to the event kind whose class it expects.
struct EventLog {
    QList<int> loadStates;
    QList<int> objectStates;
    QList<QPair<int, bool>> undoEvents;
    int selectionChanges = 0;
    void onLoad(IEvent* e) { loadStates.append(static_cast<LoadStateChangeEvent*>(e)->getType()); }
    void onObject(IEvent* e) { objectStates.append(static_cast<ObjectStateEvent*>(e)->state()); }
    // Stores a pair of type and enabled flag. Clearing the history, for example, arrives as {0,
    // false} followed by {1, false}.
    void onUndo(IEvent* e)
    {
        auto* u = static_cast<UndoManagerNotificationEvent*>(e);
        undoEvents.append({u->getType(), u->getEnabled()});
    }
    void onSelection(IEvent*) { ++selectionChanges; }
};

// Gives each test a facade, a recording host, a log on the event bus and an edit-mode document
// that has no Root or scene yet. Tests that need a scene call newDocument() first.
class Document : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The facade has to come first: EventManager::instance() and UndoManager::instance() are
        // null when no LibKinetStudio exists.
        library = std::make_unique<LibKinetStudio>();
        library->setSystemManager(&host);
        EventManager* bus = EventManager::instance();
        // All four handlers are connected before the document is created, so the log also sees
        // events sent while it is being set up.
        bus->connectEvent(EventManager::LOAD_STATE_CHANGE, &log, true, nullptr, true, nullptr,
                          event_callback::from<EventLog, &EventLog::onLoad>(&log));
        bus->connectEvent(EventManager::OBJECT_STATE, &log, true, nullptr, true, nullptr,
                          event_callback::from<EventLog, &EventLog::onObject>(&log));
        bus->connectEvent(EventManager::UNDOMANAGER_NOTIFICATION, &log, true, nullptr, true, nullptr,
                          event_callback::from<EventLog, &EventLog::onUndo>(&log));
        bus->connectEvent(EventManager::SELECTION_CHANGE, &log, true, nullptr, true, nullptr,
                          event_callback::from<EventLog, &EventLog::onSelection>(&log));
        // The argument turns on edit mode. Managers made with false further down send no load
        // state events and ignore additions to the selection.
        doc = SceneManager::createSceneManager(true);
        library->setSceneManager(doc);
    }
    void TearDown() override
    {
        // The facade lets go of the document before it is destroyed, so it does not keep a pointer
        // to a freed object. host and log are fixture members and are still alive when the library
        // goes.
        library->setSceneManager(nullptr);
        SceneManager::destorySceneManager(doc);
        library.reset();
    }
    // A loaded document in edit mode with one current scene.
    SceneEditor* newDocument()
    {
        SceneEditor* s = doc->createScene(false, true, QSizeF(1920, 1080));
        // createScene does not make the new scene current, so this is done by hand. Without a
        // current scene, create() with no parent returns null.
        doc->setCurrentScene(s);
        doc->afterLoadScene();
        return s;
    }
    // Creates an object through the same property map a caller of the document would use. "init"
    // asks for a generated name, and a null parent means the current scene. The result is null for
    // an unknown kind or when no scene is current.
    BaseEditor* create(const char* kind, BaseEditor* parent = nullptr, int z = -1)
    {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("zindex", PropertyValue{PT_INT, z, QString()});
        return doc->createEditorObject(parent, kind, map, true, true, true);
    }
    UndoManager* undo() { return UndoManager::instance(); }

    // Declared first, so it is constructed before the other members and destroyed after them. The
    // grid numbers expected from the fixture's own Root follow from this size.
    StudioTest::Canvas canvas{1920, 1080};
    RecordingHost host;
    EventLog log;
    // Held by pointer so that SetUp and TearDown decide when the managers appear and vanish, not
    // the order of the members.
    std::unique_ptr<LibKinetStudio> library;
    SceneManager* doc = nullptr;
};

// Matches a whole generated name: 32 lowercase hex digits, four dashes and two braces, 38
// characters in all.
const QRegularExpression braced("^\\{[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}\\}$");

} // namespace

TEST_F(Document, FortySevenKindsRegisterInOrder)
{
    // Samples of the registry. Index and type are separate numberings: Scene has index 11 but type
    // 2, while Group has index 2 and type 3.
    const struct {
        int index;
        const char* name;
        int type;
    } cases[] = {{0, "", 0},           {1, "Root", 1},         {2, "Group", 3},        {3, "Multi Selection", 4},
                 {4, "Shape", 103},    {9, "Media", 100},      {11, "Scene", 2},       {12, "KeyframeManager", 300},
                 {15, "EffectKeyframe", 302}, {16, "BaseKeyframeEditor", 301}, {18, "CreatePath", 110},
                 {25, "AudioCapture", 201},   {31, "ScrollText", 213}, {32, "Size", 303},
                 {42, "ShapeParameter", 316}, {43, "TextPreset", 313}, {46, "LayerEffect", 317}};
    const auto factories = doc->getEditorObjectFactories();
    // An assertion, because the loop below reads 47 entries by position.
    ASSERT_EQ(factories.size(), 47);
    QList<int> indices;
    for (BaseEditorFactory* f : factories)
        indices.append(f->registrationIndex());
    // Sorting removes any dependence on the order in which the factories are returned. If the 47
    // sorted values equal 0 to 46, no index is missing or used twice.
    std::sort(indices.begin(), indices.end());
    for (int i = 0; i < 47; ++i)
        EXPECT_EQ(indices[i], i);
    for (const auto& c : cases) {
        BaseEditorFactory* f = doc->getEditorObjectFactory(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->registrationIndex(), c.index) << c.name;
        EXPECT_EQ(f->editorType(), c.type) << c.name;
    }
    // "easing" is defined for the keyframe kind Position but not for the layer kind Group, so a
    // null result here means that the kind lacks the property.
    EXPECT_NE(doc->getEditorObjectFactory("Position")->getPropertyDefinition("easing"), nullptr);
    EXPECT_EQ(doc->getEditorObjectFactory("Group")->getPropertyDefinition("easing"), nullptr);
    // One holder, no Root yet.
    EXPECT_EQ(doc->identityCount(), 1);
    EXPECT_TRUE(doc->holder()->childList().isEmpty());
    // The first definition of an id wins.
    const PropertyDef* visible = doc->getEditorObjectFactory("Text")->addPropertyDefinition("visible", "", "", PT_INT);
    EXPECT_EQ(visible->type, PT_BOOL);
}

TEST_F(Document, NewObjectsAndTheirIdentity)
{
    SceneEditor* s = newDocument();
    BaseEditor* g = create("Group");
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(braced.match(g->name()).hasMatch()) << g->name().toStdString();
    // A Group names itself only when the map also names it; other kinds take their kind's name.
    EXPECT_EQ(g->aliasName(), "");
    EXPECT_EQ(create("Text")->aliasName(), "Text");
    EXPECT_EQ(g->parentEditor(), s);
    EXPECT_TRUE(g->isVisible() && g->isSound() && g->isAlphaMasked() && g->isLoaded());
    EXPECT_FALSE(g->isSelected() || g->isLocked() || g->isMasked() || g->isExported());
    EXPECT_EQ(g->startFrame(), 0);
    // The second argument is an editor type. The Group is found with 0, with its own type 3, and
    // also with 319, which none of the sampled kinds has, so such a type does not hide the object.
    EXPECT_EQ(doc->findObjectName(g->name(), 0), g);
    EXPECT_EQ(doc->findObjectName(g->name(), 3), g);
    EXPECT_EQ(doc->findObjectName(g->name(), 317 + 2), g);
    EXPECT_EQ(doc->findObjectID(g->name()), g);

    // "init" wins over a given name; without it the map's name is kept.
    QMap<QString, PropertyValue> named;
    named.insert("name", PropertyValue{PT_STRING, QString("fixed"), QString()});
    BaseEditor* kept = doc->createEditorObject(nullptr, "Text", named, false, false, true);
    EXPECT_EQ(kept->name(), "fixed");
    named.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    named.insert("name", PropertyValue{PT_STRING, QString("other"), QString()});
    BaseEditor* fresh = doc->createEditorObject(nullptr, "Text", named, false, false, true);
    EXPECT_NE(fresh->name(), "other");
    // No name and no "init": a generated identifier.
    QMap<QString, PropertyValue> bare;
    BaseEditor* anon = doc->createEditorObject(nullptr, "Image", bare, false, false, true);
    EXPECT_TRUE(braced.match(anon->name()).hasMatch());
    EXPECT_EQ(doc->findObjectID(anon->name()), anon);

    // "parentnode" places an object under the named one.
    QMap<QString, PropertyValue> under;
    under.insert("parentnode", PropertyValue{PT_STRING, g->name(), QString()});
    // The parent argument is null, so without "parentnode" the object would go into the current
    // scene.
    BaseEditor* child = doc->createEditorObject(nullptr, "Text", under, false, false, true);
    EXPECT_EQ(child->parentEditor(), g);
    // A registered name cannot change: the tables keep their key.
    const QString old = g->name();
    g->setName("renamed");
    EXPECT_EQ(g->name(), old);

    // Unknown kinds and a missing current scene give null.
    EXPECT_EQ(create("NoSuchKind"), nullptr);
    doc->setCurrentScene(nullptr);
    EXPECT_EQ(create("Text"), nullptr);
    // Clone: a fresh name, the kind's alias.
    doc->setCurrentScene(s);
    // A changed alias shows the difference between the two ways of copying: cloneEditorObject
    // falls back to the kind's alias "Group", whereas duplicate() keeps the alias of its source.
    g->setAliasName("Mine");
    BaseEditor* clone = doc->cloneEditorObject(g, true);
    EXPECT_NE(clone->name(), g->name());
    EXPECT_EQ(clone->aliasName(), "Group");
    const int before = doc->getEditorObjectFactory("Group")->objectCount();
    // The name is copied out because clone must not be touched after the destroy call. The lookups
    // then show that both name tables and the factory's count have let go of it.
    const QString cloneName = clone->name();
    doc->destroyEditorObject(clone, false);
    EXPECT_EQ(doc->getEditorObjectFactory("Group")->objectCount(), before - 1);
    EXPECT_EQ(doc->findObjectName(cloneName, 0), nullptr);
    EXPECT_EQ(doc->findObjectID(cloneName), nullptr);
}

TEST_F(Document, TreeOrderAndZIndexing)
{
    newDocument();
    BaseEditor* top = create("Group", nullptr, 10);
    BaseEditor* a = create("Group", top);
    BaseEditor* b = create("Text", top);
    BaseEditor* a1 = create("Text", a);
    // New children come first.
    EXPECT_EQ(top->childList(), (QList<BaseLayer*>{b, a}));
    // Moves b from position 0 to position 1, which gives the order a, b that the numbering below
    // starts from.
    top->moveChild(0, 1);
    // Numbers the subtree depth first and counts down from the 10 that top was created with: a
    // gets 10, its child a1 gets 9, and only then b gets 8.
    top->zIndexing();
    EXPECT_EQ(a->zIndex(), 10);
    EXPECT_EQ(a1->zIndex(), 9);
    EXPECT_EQ(b->zIndex(), 8);
    // Higher z values come first, so a with 10 precedes b with 8.
    top->sort();
    EXPECT_EQ(top->childList(), (QList<BaseLayer*>{a, b}));
    // Moving between parents; to none only detaches.
    a1->setParent(b);
    EXPECT_TRUE(a->childList().isEmpty());
    EXPECT_EQ(b->childList().first(), a1);
    // The detached object stays alive, and the call that puts it back under a depends on that.
    a1->setParent(nullptr);
    EXPECT_TRUE(b->childList().isEmpty());
    a1->setParent(a);
    // Keyframe containers and their keyframes are no layers.
    BaseEditor* kf = create("KeyframeManager", a1);
    create("Opacity", kf);
    create("Mask", kf);
    // The result is a flat, depth-first list of descendants: a1 follows its parent a and comes
    // before b. The container under a1 and its two keyframes are left out.
    EXPECT_EQ(top->displayChildren(), (QList<BaseLayer*>{a, a1, b}));
    // Alias search stops below a match.
    a->setAliasName("Text");
    a1->setAliasName("Text");
    QList<BaseLayer*> found;
    top->findChildAlias(found, "Text");
    EXPECT_EQ(found, (QList<BaseLayer*>{a, b}));
    // Locking and hiding reach every descendant.
    top->setLocked(true);
    top->setVisible(false);
    // a1 is two levels below top, so this covers more than the direct children.
    EXPECT_TRUE(a1->isLocked());
    EXPECT_FALSE(a1->flags() & QGraphicsItem::ItemIsMovable);
    // The qualified call asks Qt's graphics item itself, which shows that hiding reached the item
    // and not just the editor's own property.
    EXPECT_FALSE(a1->QGraphicsItem::isVisible());
    // The saved map leaves out what is not saved.
    QMap<QString, PropertyValue> map;
    a->getPropertyMap(map);
    for (const char* id : {"parent", "modified", "loaded", "destroyed", "collapsed"})
        EXPECT_FALSE(map.contains(id)) << id;
    EXPECT_TRUE(map.contains("zindex"));
}

TEST_F(Document, ObjectsOutsideARootOrSceneFindNone)
{
    QMap<QString, PropertyValue> map;
    // Calling the factory directly skips the document's placement in the current scene, which
    // leaves an object with no parent at all.
    BaseEditor* loose = doc->getEditorObjectFactory("Text")->createObject(nullptr, map);
    EXPECT_EQ(loose->rootEditor(), nullptr);
    EXPECT_EQ(loose->sceneEditor(), nullptr);
    loose->setSelected(true); // no scene, no selection: only stored
    EXPECT_TRUE(loose->isSelected());
    // No tree holds this object, so the test has to destroy it itself, through the factory that
    // made it.
    loose->factory()->destroyObject(loose);
}

TEST_F(Document, RootGridAndGuides)
{
    // Lines lie strictly inside the canvas. For 1920 by 1080 with grid 80, verticals run from 80
    // to 1840, which is 23, and horizontals from 80 to 1040, which is 13. A height of 1081 still
    // has its middle at 540, because the half is cut off. A canvas of -1 or a grid of zero or less
    // gives no lines. Grid 1 on 100000 stops at 1000 lines per direction.
    const struct {
        int w, h, grid;
        int vertical, horizontal;
        double midY;
    } cases[] = {
        {1920, 1080, 80, 23, 13, 540}, {1920, 1081, 80, 23, 13, 540}, {-1, -1, 80, 0, 0, 0},
        {1920, 1080, 0, 0, 0, 540},    {1920, 1080, -5, 0, 0, 540},   {100000, 100000, 1, 1000, 1000, 50000},
    };
    for (const auto& c : cases) {
        // The Root takes its measures from the canvas, so this one must exist before the Root is
        // created.
        StudioTest::Canvas size(c.w, c.h);
        // Each case gets a manager of its own, since a document has one Root and rootEditor() is
        // expected to return exactly the one created here.
        auto* d = SceneManager::createSceneManager(false);
        QMap<QString, PropertyValue> map;
        map.insert("name", PropertyValue{PT_STRING, QString("root"), QString()});
        map.insert("gridSize", PropertyValue{PT_INT, c.grid, QString()});
        auto* root = dynamic_cast<RootEditor*>(d->createEditorObject(nullptr, "Root", map, false, false, false));
        ASSERT_NE(root, nullptr);
        EXPECT_EQ(d->rootEditor(), root);
        int v = 0, h = 0;
        for (const Guide& g : root->defaultGrid())
            (g.orientation == 2 ? v : h)++;
        EXPECT_EQ(v, c.vertical) << c.w << "x" << c.h << " grid " << c.grid;
        EXPECT_EQ(h, c.horizontal) << c.w << "x" << c.h << " grid " << c.grid;
        // An assertion, because the next lines read guides 1 and 2 by position.
        ASSERT_EQ(root->defaultGuides().size(), 6);
        EXPECT_EQ(root->defaultGuides()[1].position.y(), c.midY);
        EXPECT_EQ(root->defaultGuides()[2].position.y(), c.h);
        SceneManager::destorySceneManager(d);
    }
    // The fixture's document has no Root until this first request creates it. The second call has
    // to return the same object.
    RootEditor* root = doc->rootEditor();
    EXPECT_EQ(doc->rootEditor(), root);
    EXPECT_EQ(root->aliasName(), "Root");
    EXPECT_EQ(root->gridSize(), 80);
    EXPECT_EQ(root->timecode(), 1);
    EXPECT_EQ(root->createSize(), QSizeF(-1, -1));
    EXPECT_TRUE(root->isLoaded());
    EXPECT_EQ(root->defaultGrid().first().position.x(), 80);
    // Vertical lines come first in the list, so entry 22 is the 23rd vertical: 23 times 80 is
    // 1840.
    EXPECT_EQ(root->defaultGrid()[22].position.x(), 1840);
    root->setGridSize(40);
    // Still 23 plus 13 lines. Changing the grid size does not rebuild the default grid, which for
    // 40 would have 47 plus 26.
    EXPECT_EQ(root->defaultGrid().size(), 36);
    root->setSafeAreaGuides({Guide(), Guide()});
    // Safe area guides are added to the six standard ones and do not replace them.
    EXPECT_EQ(root->defaultGuides().size(), 8);
    QMap<QString, PropertyValue> saved;
    root->getPropertyMap(saved);
    for (const char* id : {"locked", "visible", "zindex", "parent"})
        EXPECT_FALSE(saved.contains(id)) << id;
    EXPECT_TRUE(log.objectStates.isEmpty()); // the Root is made silently
}

TEST_F(Document, ScenesAndLoadState)
{
    RootEditor* root = doc->rootEditor();
    QList<SceneEditor*> made;
    for (const char* name : {"b", "a", "C"}) {
        QMap<QString, PropertyValue> map;
        map.insert("name", PropertyValue{PT_STRING, QString(name), QString()});
        made.append(dynamic_cast<SceneEditor*>(doc->createEditorObject(nullptr, "Scene", map, false, false, true)));
    }
    // Child order is b, a, C only once each is put in front: make it so.
    for (SceneEditor* s : made) {
        // The scene is removed before size() is read, so the index is the end of the shortened
        // list. Doing this for each scene in turn yields b, a, C.
        root->removeChild(s);
        root->insertChild(root->childList().size(), s);
    }
    QStringList names;
    for (SceneEditor* s : doc->sceneList())
        names.append(s->name());
    // The manager and the Root report the same three scenes in different orders, so entries of the
    // two lists must not be matched by position.
    EXPECT_EQ(names, (QStringList{"C", "a", "b"}));
    EXPECT_EQ(root->sceneList(), (QStringList{"b", "a", "C"}));
    // The Root keeps the list exactly as given. The manager returns only scenes that the list
    // names, so b and C drop out although they still exist.
    root->setSceneList({"", "a"});
    EXPECT_EQ(doc->sceneList(), (QList<SceneEditor*>{made[1]}));
    EXPECT_EQ(root->sceneList(), (QStringList{"", "a"}));

    // Load state events only on change, only in edit mode.
    doc->setLoadState(LoadStateLoaded);
    doc->setLoadState(LoadStateLoaded);
    EXPECT_EQ(log.loadStates, (QList<int>{2}));
    SceneEditor* added = doc->createScene(true, true, QSizeF(1920, 1080));
    EXPECT_EQ(root->sceneList().count(added->name()), 1);
    EXPECT_EQ(doc->currentScene(), nullptr);
    doc->setCurrentScene(added->name());
    EXPECT_EQ(doc->currentScene(), added);
    EXPECT_NE(doc->getSelection(), nullptr);
    // Copied before destroyScene frees the object. Destroying a scene must clear three references
    // to it: the current scene, the Root's last scene and the entry in the scene list.
    const QString addedName = added->name();
    root->setLastScene(addedName);
    doc->destroyScene(added);
    EXPECT_EQ(doc->currentScene(), nullptr);
    EXPECT_TRUE(root->lastScene().isEmpty());
    EXPECT_FALSE(root->sceneList().contains(addedName));

    // Earlier steps may have sent undo events, so the log is emptied to leave just those of
    // terminateScene.
    log.undoEvents.clear();
    doc->terminateScene();
    EXPECT_EQ(log.loadStates, (QList<int>{2, 0}));
    EXPECT_EQ(log.undoEvents, (QList<QPair<int, bool>>{{0, false}, {1, false}}));
    EXPECT_EQ(doc->identityCount(), 1);
    EXPECT_TRUE(doc->holder()->childList().isEmpty());
    // Every factory must be back at zero objects. The exception is the kind with the empty name,
    // whose single object is the holder.
    for (BaseEditorFactory* f : doc->getEditorObjectFactories())
        EXPECT_EQ(f->objectCount(), f->getTypeName().isEmpty() ? 1 : 0) << f->getTypeName().toStdString();
    const int events = log.loadStates.size();
    // The state is already 0, so terminating again is allowed and sends nothing.
    doc->terminateScene();
    EXPECT_EQ(log.loadStates.size(), events);

    // Outside edit mode no event.
    auto* quiet = SceneManager::createSceneManager(false);
    quiet->setLoadState(LoadStateLoaded);
    EXPECT_EQ(log.loadStates.size(), events);
    SceneManager::destorySceneManager(quiet);
}

TEST_F(Document, GroupDeletionIsOneStepAndUndoKeepsOrder)
{
    newDocument();
    BaseEditor* g = create("Group", nullptr, 10);
    BaseEditor* c1 = create("Text", g, 9);
    BaseEditor* c2 = create("Text", g, 8);
    // Each new child was put in front, so the order was c2, c1. Sorting by z value, 9 before 8,
    // makes it c1, c2.
    g->sort();
    // The names must be saved now: g, c1 and c2 dangle once the group is deleted, and undo brings
    // back new objects under the old names.
    const QString gName = g->name(), n1 = c1->name(), n2 = c2->name();
    const int steps = undo()->size();
    doc->destroyEditorObject(g, true);
    ASSERT_EQ(undo()->size(), steps + 1);
    auto* step = dynamic_cast<UndoCollection*>(undo()->steps().last());
    ASSERT_NE(step, nullptr);
    EXPECT_EQ(step->caption, "Delete " + gName);
    ASSERT_EQ(step->records.size(), 3);
    // Records run from the last child to the group: c2, c1, group. A deletion cannot be undone
    // while its parent is missing, so undo has to start at the end of the list and restore the
    // group first.
    EXPECT_EQ(static_cast<ObjectDeletionUndo*>(step->records[0])->propertyValues["name"].value.toString(), n2);
    EXPECT_EQ(static_cast<ObjectDeletionUndo*>(step->records[2])->propertyValues["name"].value.toString(), gName);
    // Looks the group up by name on every call, because each undo creates it anew. If it is
    // missing, the empty list makes the comparison fail without following a null pointer.
    auto order = [&]() {
        BaseEditor* group = doc->findObjectName(gName, 0);
        QStringList names;
        if (group)
            for (BaseLayer* child : group->childList())
                names.append(child->name());
        return names;
    };
    // The second round checks that a redone deletion can be undone again with the same names and
    // the same child order.
    for (int round = 0; round < 2; ++round) {
        undo()->undo();
        EXPECT_EQ(order(), (QStringList{n1, n2})) << "round " << round;
        undo()->redo();
        EXPECT_EQ(doc->findObjectName(gName, 0), nullptr);
    }
}

TEST_F(Document, UndoHistoryContracts)
{
    SceneEditor* s = newDocument();
    BaseEditor* t = create("Text");
    // An empty collection leaves nothing and sends nothing.
    const int steps = undo()->size();
    log.undoEvents.clear();
    undo()->beginCollection("Nothing");
    EXPECT_EQ(undo()->endCollection(true, false), nullptr);
    EXPECT_EQ(undo()->size(), steps);
    EXPECT_TRUE(log.undoEvents.isEmpty());
    // Nesting folds into one step.
    undo()->beginCollection("Outer");
    t->setVisible(false);
    undo()->beginCollection("Inner");
    t->setSound(false);
    undo()->endCollection(true, false);
    undo()->endCollection(true, false);
    ASSERT_EQ(undo()->size(), steps + 1);
    // The inner collection is kept as a nested record and not flattened: the first record is the
    // visibility change, the second is the collection holding the sound change.
    auto* outer = static_cast<UndoCollection*>(undo()->steps().last());
    ASSERT_EQ(outer->records.size(), 2);
    EXPECT_NE(dynamic_cast<UndoCollection*>(outer->records[1]), nullptr);
    // A single undo has to go through both levels, so visibility and sound return together.
    undo()->undo();
    EXPECT_TRUE(t->isVisible() && t->isSound());
    EXPECT_EQ(undo()->getRedoString(), "Outer");
    // A new step cuts off redo.
    undo()->beginCollection("Set");
    t->setLocked(true);
    undo()->endCollection(true, false);
    EXPECT_FALSE(undo()->canRedo());
    // A step whose object is gone is dropped.
    doc->destroyEditorObject(t, false);
    // With position 4, for example, undo must leave both position and size at 3: the dead step
    // does not stay behind as something to redo.
    const int position = undo()->position();
    undo()->undo();
    EXPECT_EQ(undo()->position(), position - 1);
    EXPECT_EQ(undo()->size(), position - 1);
    // A deletion whose parent is gone fails instead of landing under the scene.
    BaseEditor* g = create("Group");
    BaseEditor* c = create("Text", g);
    // The record is taken while c and its parent still exist. Destroying g then takes c with it,
    // so applying the record finds no parent to restore into.
    ObjectDeletionUndo record(c);
    doc->destroyEditorObject(g, false);
    EXPECT_FALSE(record.apply());
    EXPECT_TRUE(s->childList().isEmpty());
    // Changes off the user-interface thread or while rendering are not recorded.
    BaseEditor* r = create("Text");
    undo()->beginCollection("Render");
    UndoManager::setRendering(true);
    r->setFeather(2.0);
    // Reset before the thread starts, so that the second change is left out because of its thread
    // alone and not because of the flag.
    UndoManager::setRendering(false);
    std::unique_ptr<QThread> worker(QThread::create([r] { r->setFeather(3.0); }));
    worker->start();
    // Waiting ensures that the setter has finished before the collection is closed and that r is
    // never used from two threads at once.
    worker->wait();
    // Null means the collection stayed empty, so neither of the two changes was recorded.
    EXPECT_EQ(undo()->endCollection(true, false), nullptr);
    // Clearing sends both sides, disabled.
    log.undoEvents.clear();
    undo()->clear();
    EXPECT_EQ(log.undoEvents, (QList<QPair<int, bool>>{{0, false}, {1, false}}));
}

TEST_F(Document, DuplicateCopiesTheSubtree)
{
    SceneEditor* s = newDocument();
    BaseEditor* g = create("Group", nullptr, 10);
    BaseEditor* inner = create("Group", g, 9);
    create("Text", inner, 8);
    g->setAliasName("Logo");
    const int steps = undo()->size();
    BaseEditor* copy = doc->duplicate(g, true);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(undo()->size(), steps + 1);
    EXPECT_EQ(undo()->getUndoString(), "Duplicate");
    // The copy becomes the first child of the scene, in front of its source.
    EXPECT_EQ(s->childList().first(), copy);
    EXPECT_EQ(copy->aliasName(), "Logo");
    EXPECT_NE(copy->name(), g->name());
    ASSERT_EQ(copy->childList().size(), 1);
    auto* copyInner = dynamic_cast<BaseEditor*>(copy->childList().first());
    ASSERT_EQ(copyInner->childList().size(), 1);
    // Names are generated again at every level of the copied tree, since the name tables need them
    // to be distinct.
    EXPECT_NE(copyInner->name(), inner->name());
    // A duplicated scene joins the scene list once.
    RootEditor* root = doc->rootEditor();
    const int listed = root->sceneList().size();
    BaseEditor* scene2 = doc->duplicate(s, false);
    EXPECT_EQ(root->sceneList().size(), listed + 1);
    // A copied scene is added at the end of the scene list, unlike a copied layer, which goes to
    // the front of its parent.
    EXPECT_EQ(root->sceneList().last(), scene2->name());
}

TEST_F(Document, SelectionContracts)
{
    SceneEditor* s = newDocument();
    MultiSelEditor* sel = s->getSelection();
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(s->getSelection(), sel);
    // The selection object belongs to the scene but is not one of its children, so it does not
    // appear among the layers.
    EXPECT_FALSE(s->childList().contains(sel));
    // With nothing selected, getAsSingle() returns the selection object itself, while
    // getFirstObject() returns null.
    EXPECT_EQ(sel->getAsSingle(), sel);
    EXPECT_EQ(sel->getFirstObject(), nullptr);
    BaseEditor* a = create("Text");
    BaseEditor* b = create("Text");
    BaseEditor* c = create("Text");
    // Creating the three objects may already have reached the host, so the record starts afresh
    // here.
    host.presented.clear();
    sel->add(a);
    sel->add(a);
    // Adding the same object twice presents it once. With a single object selected, the panel gets
    // that object and not the selection.
    EXPECT_EQ(host.presented, (QList<BaseEditor*>{a}));
    EXPECT_TRUE(a->isSelected());
    sel->setSelection(b);
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected());
    EXPECT_EQ(host.presented.last(), b);
    // The count covers both add calls and the setSelection call, and still there is only one
    // event.
    EXPECT_EQ(log.selectionChanges, 1);
    host.presented.clear();
    sel->setSelection(QList<BaseEditor*>{a, b, c});
    EXPECT_EQ(host.presented, (QList<BaseEditor*>{sel})) << "the panel shows the three once";
    EXPECT_TRUE(a->isSelected() && b->isSelected() && c->isSelected());
    EXPECT_EQ(sel->getSelection().size(), 3);
    EXPECT_EQ(log.selectionChanges, 2);
    sel->setSelection(QList<BaseEditor*>{});
    // An empty selection presents null, which tells the host to show no object.
    EXPECT_EQ(host.presented.last(), nullptr);
    EXPECT_EQ(log.selectionChanges, 3);
    // A group and its child selected: each destroyed once, one step.
    BaseEditor* g = create("Group");
    BaseEditor* child = create("Text", g);
    sel->setSelection(QList<BaseEditor*>{g, child});
    const int steps = undo()->size();
    // Deleting g already removes child, so the selection must not destroy child a second time. The
    // three Text objects from above are what remains in the scene.
    sel->deleteObjects();
    EXPECT_EQ(undo()->size(), steps + 1);
    EXPECT_EQ(undo()->getUndoString(), "Multi Object delete");
    EXPECT_TRUE(sel->isEmpty());
    EXPECT_EQ(s->childList().size(), 3);
    // Outside edit mode nothing changes.
    auto* quiet = SceneManager::createSceneManager(false);
    SceneEditor* qs = quiet->createScene(false, false, QSizeF(10, 10));
    quiet->setCurrentScene(qs);
    quiet->afterLoadScene();
    QMap<QString, PropertyValue> map;
    BaseEditor* x = quiet->createEditorObject(nullptr, "Text", map, false, true, false);
    qs->getSelection()->add(x);
    EXPECT_TRUE(qs->getSelection()->isEmpty());
    SceneManager::destorySceneManager(quiet);
}

// Uses no fixture, because the fixture would keep a second LibKinetStudio alive and the checks for
// null instances need there to be none.
TEST(StudioFacade, CreatesAndTearsDownItsManagers)
{
    // Declared outside the block so that the document outlives the facade it was registered with.
    SceneManager* kept = nullptr;
    {
        LibKinetStudio library;
        EXPECT_EQ(LibKinetStudio::instance(), &library);
        EXPECT_NE(EventManager::instance(), nullptr);
        EXPECT_NE(UndoManager::instance(), nullptr);
        EXPECT_EQ(library.sceneManager(), nullptr);
        EXPECT_EQ(library.systemManager(), nullptr);
        EXPECT_FALSE(library.internalMode());
        kept = SceneManager::createSceneManager(true);
        library.setSceneManager(kept);
    }
    EXPECT_EQ(LibKinetStudio::instance(), nullptr);
    EXPECT_EQ(EventManager::instance(), nullptr);
    EXPECT_EQ(UndoManager::instance(), nullptr);
    // The facade does not own the document. Even with the event and undo managers gone, the
    // document can still create its Root and be destroyed by the caller.
    EXPECT_NE(kept->rootEditor(), nullptr);
    SceneManager::destorySceneManager(kept);
    // The version is available without an instance and has three parts separated by spaces, the
    // first being the library's name.
    EXPECT_EQ(LibKinetStudio::moduleVersion().split(' ').size(), 3);
    EXPECT_TRUE(LibKinetStudio::moduleVersion().startsWith("libkinetstudio "));
}
