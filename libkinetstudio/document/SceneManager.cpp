/*
 * Creates, finds, copies and destroys the objects of one document. Factories registered by type
 * name build the objects, which are then filed by name, type id, typeID() and identity and hung
 * into a tree below a hidden holder. Edits that change the tree open source files first, then take
 * the canvas lock, and afterwards report to the undo manager and the event manager when in edit
 * mode. The load state steers this: undo steps for creation and deletion are recorded only once
 * the state is LoadStateLoaded.
 */
#include "libkinetstudio/document/SceneManager.h"

#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetengine/sources/SourceSwap.h"

#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/BaseEditorFactory.h"
#include "libkinetstudio/editors/EffectEditor.h"
#include "libkinetstudio/editors/KindEditorFactory.h"
#include "libkinetstudio/editors/ParametricShapeEditors.h"
#include "libkinetstudio/editors/ParticleEditor.h"
#include "libkinetstudio/editors/TransitionEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/GeneratorEditor.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SvgEditor.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/editors/CreatePathEditor.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QDebug>
#include <QUuid>
#include <algorithm>

namespace KStudio {

namespace {

const QString Init = QStringLiteral("init");

// Keeps the maker in a function-local static, so it is initialised on first use, whatever the
// order in which other static objects are built.
SceneManager::SourceFactoryMaker& sourceFactoryMaker()
{
    static SceneManager::SourceFactoryMaker maker = nullptr;
    return maker;
}

BaseEditorFactory* createSourceFactory(SceneManager* manager, const QString& typeName)
{
    return sourceFactoryMaker() ? sourceFactoryMaker()(manager, typeName) : nullptr;
}

} // namespace

// The maker is consulted while a SceneManager is being constructed, so it has to be set before
// that; a manager that already exists keeps the factories it has.
void SceneManager::setSourceFactoryMaker(SourceFactoryMaker maker)
{
    sourceFactoryMaker() = maker;
}

// The factories come first because makeHolder() needs the one registered under the empty type
// name. The type table vector gets 318 entries, one for each id from 0 to 317.
SceneManager::SceneManager(bool editMode)
    : m_typeTables(EditorTypeCount), m_indexTables(MaxKinds), m_editMode(editMode)
{
    registerAllEditorObjects();
    makeHolder();
}

// The load state is set directly, not through setLoadState(), so no event goes out during
// teardown. clearEditors() ends by making a fresh holder, which therefore has to be destroyed here
// too. The factories go last, after the objects they made.
SceneManager::~SceneManager()
{
    m_loadState = LoadStateNone;
    m_currentScene = nullptr;
    m_sceneMedia = nullptr;
    clearEditors();
    for (auto& table : m_typeTables)
        table.clear();
    if (m_holder) {
        m_holder->destroy(false);
        m_holder = nullptr;
    }
    m_identities.clear();
    for (BaseEditorFactory* factory : m_factories)
        delete factory;
    m_factories.clear();
    qDebug() << "destory SceneManager";
}

SceneManager* SceneManager::createSceneManager(bool editMode)
{
    return new SceneManager(editMode);
}

void SceneManager::destorySceneManager(SceneManager* manager)
{
    delete manager;
}

// The holder is the top of the tree and is created without a parent. It gets an identity but is
// not put in the name or type tables.
void SceneManager::makeHolder()
{
    QMap<QString, PropertyValue> none;
    BaseEditorFactory* base = getEditorObjectFactory(QString());
    m_holder = base->createObject(nullptr, none);
    addObjectID(createUniqueID(), m_holder);
}

// The order of the calls matters twice: it sets each factory's registration index, and when two
// factories share a type name the earlier one stays. A kind registered by hand near the top
// therefore wins over a row of the kind table with the same name.
void SceneManager::registerAllEditorObjects()
{
    m_registrationCounter = 0;
    registerEditorFactory(new BaseEditorFactory(this));
    registerEditorFactory(new RootEditorFactory(this));
    const QList<KindTraits>& kinds = kindTraits();
    // Text has a factory of its own. For another name the source maker is tried first and the
    // generic factory is the fallback, which needs the name to be present in the kind table.
    auto kind = [&](const char* name) {
        if (qstrcmp(name, "Text") == 0) {
            registerEditorFactory(new TextEditorFactory(this));
            return;
        }
        BaseEditorFactory* source = createSourceFactory(this, QString::fromLatin1(name));
        registerEditorFactory(source ? source : new KindEditorFactory(this, *findKindTraits(name)));
    };
    registerEditorFactory(new NodeEditorFactory(this));
    registerEditorFactory(new MultiSelEditorFactory(this));
    registerEditorFactory(new ShapeEditorFactory(this));
    registerEditorFactory(new RectangleShapeEditorFactory(this));
    registerEditorFactory(new EllipseShapeEditorFactory(this));
    registerEditorFactory(new PolygonShapeEditorFactory(this));
    for (const char* name : {"Text", "Media"})
        kind(name);
    registerEditorFactory(new SvgEditorFactory(this));
    registerEditorFactory(new SceneEditorFactory(this));
    // The rest in the order of the kind table, from the keyframe container on.
    bool started = false;
    // Rows before the keyframe container are skipped. From there on, the special kinds are matched
    // by id, then a keyframe factory is tried, then a source factory, and a row none of them takes
    // gets the generic factory.
    for (const KindTraits& t : kinds) {
        started = started || t.editorType == EditorKeyframeManager;
        if (!started)
            continue;
        if (t.editorType == 102)
            registerEditorFactory(new GeneratorEditorFactory(this));
        else if (t.editorType == EditorCreatePath)
            registerEditorFactory(new CreatePathEditorFactory(this));
        else if (t.editorType == EditorEffect)
            registerEditorFactory(new EffectEditorFactory(this));
        else if (t.editorType == 109)
            registerEditorFactory(new ParticleEditorFactory(this));
        else if (t.editorType == 111)
            registerEditorFactory(new TransitionEditorFactory(this));
        else if (BaseEditorFactory* keyframes = createKeyframeFactory(this, QString::fromLatin1(t.typeName)))
            registerEditorFactory(keyframes);
        else if (BaseEditorFactory* media = createSourceFactory(this, QString::fromLatin1(t.typeName)))
            registerEditorFactory(media);
        else
            registerEditorFactory(new KindEditorFactory(this, t));
    }
    // Runs as a separate pass so that the whole factory table is filled before the first
    // onRegistered() call.
    for (BaseEditorFactory* factory : m_factories)
        factory->onRegistered();
}

// Takes ownership of the factory, including one it rejects. The counter moves only on success, so
// the indexes run from 0 without gaps and stay below MaxKinds, the size of m_indexTables.
void SceneManager::registerEditorFactory(BaseEditorFactory* factory)
{
    if (!factory)
        return;
    if (m_factories.contains(factory->getTypeName()) || m_registrationCounter >= quint32(MaxKinds)) {
        // Only the first factory of a name is kept.
        delete factory;
        return;
    }
    factory->setRegistrationIndex(int(m_registrationCounter++));
    m_factories.insert(factory->getTypeName(), factory);
}

BaseEditorFactory* SceneManager::getEditorObjectFactory(const QString& typeName) const
{
    return m_factories.value(typeName, nullptr);
}

// The event lives on the stack for the length of this call, so a receiver must not keep a pointer
// to it.
void SceneManager::sendObjectState(BaseEditor* parent, BaseEditor* object, ObjectState state)
{
    if (EventManager* events = EventManager::instance()) {
        ObjectStateEvent event(parent, object, state);
        events->sendEvent(this, nullptr, &event);
    }
}

void SceneManager::presentNothing()
{
    if (LibKinetStudio* library = LibKinetStudio::instance())
        if (ISystemManager* host = library->systemManager())
            host->presentPropertiesView(nullptr);
}

// Settles the parent, builds the object through its factory, gives it a name and an identity, and
// links it into the tree. Null comes back when no parent, no factory or no object is obtained. The
// load, undo and event steps depend on the flags.
BaseEditor* SceneManager::createEditorObject(BaseEditor* parent, QString typeName,
                                             QMap<QString, PropertyValue>& properties, bool recordUndo,
                                             bool loadObject, bool notify)
{
    // A parent passed in wins. Otherwise the property may name one, and if that name is unknown
    // the lookup yields null and the defaults by type apply.
    if (!parent) {
        auto it = properties.constFind(QStringLiteral("parentnode"));
        if (it != properties.constEnd())
            parent = m_names.value(it->value.toString(), nullptr);
    }
    // A Root goes under the holder, a Scene under the Root (made on demand), anything else under
    // the current scene, which may be null.
    if (!parent) {
        if (typeName == QLatin1String("Root"))
            parent = m_holder;
        else if (typeName == QLatin1String("Scene"))
            parent = rootEditor();
        else
            parent = m_currentScene;
    }
    if (!parent)
        return nullptr;
    BaseEditorFactory* factory = getEditorObjectFactory(typeName);
    if (!factory)
        return nullptr;
    // The processing thread walks the object tree for every frame of a playing scene: the tree
    // changes only between frames. The object's file is opened before (a clip on a network
    // share, a slow disk), and only the new object goes in under the lock.
    SourceSwap swap;
    factory->openAhead(properties, swap);
    // Declared after swap and so destroyed before it: the lock is released first, and swap is
    // cleaned up outside it.
    CanvasLocker canvas;
    BaseEditor* object = factory->createObject(&parent, properties);
    if (!object)
        return nullptr;
    // A name that came with the properties also becomes the identity. Without one, a new id is
    // generated and serves as both, so either way the two are equal at creation.
    const QString name = object->name();
    if (!name.isEmpty()) {
        addObjectID(name, object);
    } else {
        object->setName(getUniqueObjectID(object));
    }
    registerObjectName(object->name(), object);
    parent->addChild(object);
    if (loadObject)
        object->load(true);
    // The undo manager starts listening after the load above, so property changes made by that
    // load do not reach it through this listener. The creation step itself is left out while a
    // document is still loading.
    if (notify && m_editMode) {
        if (UndoManager* undo = UndoManager::instance()) {
            object->getProperties()->addListener(undo);
            if (m_loadState == LoadStateLoaded && recordUndo)
                undo->addUndo(new ObjectCreationUndo(object));
        }
        sendObjectState(parent, object, ObjectCreated);
    }
    m_modified = true;
    return object;
}

// Detaches the object from the selection and the properties view, unloads it and records its
// deletion, then destroys it. The undo and name steps need the object intact, so they come before
// beforeDestroy() and destroy().
void SceneManager::destroyEditorObject(BaseEditor* object, bool recordUndo)
{
    if (!object)
        return;
    // The files of the sources the object and its children let go are closed after the lock.
    SourceSwap swap;
    CanvasLocker canvas;
    // The selection and the properties view must let go of the object before it is destroyed, or
    // they would still refer to it.
    if (m_editMode) {
        if (m_currentScene)
            if (MultiSelEditor* selection = m_currentScene->getSelection())
                selection->remove(object);
        if (object->isDisplayType())
            presentNothing();
    }
    if (m_editMode && m_loadState == LoadStateLoaded) {
        UndoManager* undo = recordUndo ? UndoManager::instance() : nullptr;
        if (undo)
            undo->beginCollection(QStringLiteral("Delete ") + object->name());
        // The names are collected before anything is unloaded and worked through from the back; a
        // name no longer in m_names is passed over. All the deletion steps fall into one
        // collection, so they belong to a single undo entry.
        QStringList names;
        object->getNameList(names);
        for (int i = names.size() - 1; i >= 0; --i) {
            BaseEditor* found = m_names.value(names[i], nullptr);
            if (!found)
                continue;
            found->unLoad();
            if (undo)
                undo->addUndo(new ObjectDeletionUndo(found));
        }
        if (undo)
            undo->endCollection(true, false);
    }
    object->beforeDestroy();
    object->destroy(true);
    m_modified = true;
}

// The copy is made by the object's own factory and placed under the same parent. An object without
// a parent cannot be cloned and gives null.
BaseEditor* SceneManager::cloneEditorObject(BaseEditor* object, bool loadObject)
{
    BaseEditor* parent = object ? object->parentEditor() : nullptr;
    if (!parent)
        return nullptr;
    SourceSwap swap;
    ObjectCopyData copied;
    // This copied data serves only to find the files to open before the lock; the clone is built
    // from the object itself.
    copyRecursive(&copied, object);
    openAhead(copied, swap);
    CanvasLocker canvas;
    BaseEditor* copy = object->factory()->cloneObject(&parent, object);
    if (!copy)
        return nullptr;
    copy->setName(getUniqueObjectID(copy));
    registerObjectName(copy->name(), copy);
    parent->addChild(copy);
    if (loadObject) {
        // The group hold postpones group updates until the whole subtree is loaded; the matching
        // endGroupHold() then runs them.
        beginGroupHold();
        copy->load(true);
        copy->loadAllChildren(true);
        endGroupHold();
    }
    if (m_editMode) {
        if (UndoManager* undo = UndoManager::instance()) {
            copy->getProperties()->addListener(undo);
            if (m_loadState == LoadStateLoaded)
                undo->addUndo(new ObjectCreationUndo(copy));
        }
        sendObjectState(nullptr, copy, ObjectCloned);
    }
    m_modified = true;
    return copy;
}

// Fills data depth first with values taken from the live tree. The result holds no object
// pointers, so it stays usable after the originals are gone. Children that are not BaseEditor
// objects are left out.
void SceneManager::copyRecursive(ObjectCopyData* data, BaseEditor* object)
{
    data->animationTypes = quint32(int(object->animationTypes()));
    data->name = object->name();
    data->typeName = object->typeName();
    object->getPropertyMap(data->properties);
    for (BaseLayer* child : object->childList()) {
        if (auto* e = dynamic_cast<BaseEditor*>(child)) {
            ObjectCopyData childData;
            copyRecursive(&childData, e);
            data->children.append(childData);
        }
    }
}

// Visits the subtree even below a type name that has no factory, so the files of deeper objects
// are still opened.
void SceneManager::openAhead(const ObjectCopyData& data, SourceSwap& swap) const
{
    if (BaseEditorFactory* factory = getEditorObjectFactory(data.typeName))
        factory->openAhead(data.properties, swap);
    for (const ObjectCopyData& child : data.children)
        openAhead(child, swap);
}

// The lock is held across the whole tree, while createEditorObject() takes it again for each
// object, so this relies on CanvasLocker being able to nest.
BaseEditor* SceneManager::paste(ObjectCopyData* data, BaseEditor* parent)
{
    // A pasted tree goes in whole between two frames, its files opened before.
    SourceSwap swap;
    if (data)
        openAhead(*data, swap);
    CanvasLocker canvas;
    BaseEditor* top = pasteRecursive(data, parent);
    if (parent)
        for (BaseLayer* child : parent->childList())
            child->sort();
    return top;
}

// Creates the object before its children, since each child needs it as parent. If one object
// cannot be created its own subtree is dropped, but its siblings are still pasted.
BaseEditor* SceneManager::pasteRecursive(ObjectCopyData* data, BaseEditor* parent)
{
    QMap<QString, PropertyValue> values = data->properties;
    // A name in use is replaced by a fresh id: duplicating beside the original gives new names,
    // while pasting after the original was deleted keeps the old ones. The change goes into a
    // local copy, so the same data can be pasted again.
    if (m_names.contains(data->name))
        values.insert(QStringLiteral("name"), PropertyValue{PT_STRING, createUniqueID(), QString()});
    BaseEditor* object = createEditorObject(parent, data->typeName, values, true, false, true);
    if (!object)
        return nullptr;
    object->load(true);
    for (ObjectCopyData& child : data->children)
        pasteRecursive(&child, object);
    return object;
}

// Copies the subtree into plain data and pastes it under the original's parent. The creation steps
// of the pasted objects fall inside the collection opened here, if there is one.
BaseEditor* SceneManager::duplicate(BaseEditor* object, bool recordUndo)
{
    if (!object)
        return nullptr;
    ObjectCopyData data;
    UndoManager* undo = recordUndo ? UndoManager::instance() : nullptr;
    if (undo)
        undo->beginCollection(QStringLiteral("Duplicate"));
    // The resource is released only if this call registered it, so a registration already made by
    // a caller stays in place.
    const bool registered = registerResource();
    copyRecursive(&data, object);
    BaseEditor* copy = paste(&data, object->parentEditor());
    if (registered)
        unregisterResource();
    if (undo)
        undo->endCollection(true, false);
    // A copied scene must also enter the Root's scene list, because sceneList() goes by that list
    // once it has entries.
    if (copy && copy->editorType() == EditorScene)
        if (RootEditor* root = rootEditor()) {
            QStringList list = root->sceneList();
            list.append(copy->name());
            root->setSceneList(list);
        }
    return copy;
}

// Looks for the Root below the holder and creates it if there is none, so a plain query can change
// the tree and set m_modified. The creation is silent: no undo step and no event.
RootEditor* SceneManager::rootEditor()
{
    for (BaseLayer* child : m_holder->childList())
        if (child->editorType() == EditorRoot)
            return dynamic_cast<RootEditor*>(child);
    QMap<QString, PropertyValue> map;
    map.insert(Init, PropertyValue{PT_STRING, QString(), QString()});
    return dynamic_cast<RootEditor*>(createEditorObject(m_holder, QStringLiteral("Root"), map, false, false, false));
}

// Gives the highest z index in use in the current scene, not the next free one; -1 stands for no
// scene or no layers.
int SceneManager::genIndex()
{
    if (!m_currentScene)
        return -1;
    QList<BaseLayer*> all;
    m_currentScene->recursiveChildren(all);
    int highest = -1;
    bool any = false;
    for (BaseLayer* layer : all) {
        // The first layer sets the value outright, so negative indexes count: layers at -5 and -3
        // give -3, where a plain maximum starting from -1 would give -1.
        highest = any ? std::max(highest, layer->zIndex()) : layer->zIndex();
        any = true;
    }
    return any ? highest : -1;
}

// Empties the document but leaves the manager usable: objects are unloaded, the tree is destroyed,
// the tables are cleared and a new holder is made. rootEditor() reads m_holder without a check, so
// the holder has to be there again at the end.
void SceneManager::clearEditors()
{
    // Runs from the highest type id to the lowest, so keyframes (301 to 317) unload before their
    // containers (300), effects (108) before groups (3), and scenes (2) before the Root (1).
    // values() yields a separate list, so the table may change during the loop.
    for (int type = EditorTypeCount - 1; type >= 1; --type)
        for (BaseEditor* object : QList<BaseEditor*>(m_typeTables[size_t(type)].values()))
            object->unLoad();
    if (m_holder)
        m_holder->destroy(false);
    m_holder = nullptr;
    m_modified = false;
    m_names.clear();
    m_identities.clear();
    for (BaseEditorFactory* factory : m_factories)
        factory->resetObjectCount();
    for (auto& table : m_typeTables)
        table.clear();
    for (auto& table : m_indexTables)
        table.clear();
    // Must follow the clearing of m_identities, as it enters the new holder's identity there.
    makeHolder();
}

// Files the object in up to three tables under the same name. A later object with that name
// replaces the earlier entry in m_names.
void SceneManager::registerObjectName(const QString& name, BaseEditor* object)
{
    if (!object)
        return;
    m_names.insert(name, object);
    const int type = object->editorType();
    if (type >= 0 && type < EditorTypeCount)
        m_typeTables[size_t(type)].insert(name, object);
    const int index = object->typeID();
    if (index >= 0 && index < MaxKinds)
        m_indexTables[size_t(index)].insert(name, object);
}

void SceneManager::unRegisterObjectName(const QString& name, BaseEditor* object)
{
    m_names.remove(name);
    if (!object)
        return;
    const int type = object->editorType();
    if (type >= 0 && type < EditorTypeCount)
        m_typeTables[size_t(type)].remove(name);
    const int index = object->typeID();
    if (index >= 0 && index < MaxKinds)
        m_indexTables[size_t(index)].remove(name);
}

// One number selects the table: 0 means all names, 1 to 317 a type id, and from 318 on a typeID().
BaseEditor* SceneManager::findObjectName(const QString& name, unsigned kind) const
{
    if (kind == 0)
        return m_names.value(name, nullptr);
    if (kind < unsigned(EditorTypeCount))
        return m_typeTables[kind].value(name, nullptr);
    // Kind 318 gives 318 - 317 = 1, so typeID() 1 is the first one reachable here and typeID() 0
    // cannot be asked for. The largest accepted kind maps to MaxKinds - 1, the last table.
    if (kind < unsigned(EditorTypeCount) + unsigned(MaxKinds) - 1)
        return m_indexTables[kind - (EditorTypeCount - 1)].value(name, nullptr);
    return nullptr;
}

// Uses the numbering of findObjectName() except for 1 to 4. Kind 1 asks rootEditor(), which may
// create the Root, kinds 2 and 3 ask the holder, and 4 leaves the list empty.
void SceneManager::getObjectList(unsigned kind, QList<BaseEditor*>& out)
{
    out.clear();
    switch (kind) {
    case 0:
        out = m_names.values();
        return;
    case 1:
        out.append(rootEditor());
        return;
    case 2:
        m_holder->getSceneList(out);
        return;
    case 3:
        m_holder->getNodeList(out);
        return;
    case 4:
        return;
    default:
        if (kind < unsigned(EditorTypeCount))
            out = m_typeTables[kind].values();
        else if (kind < unsigned(EditorTypeCount) + unsigned(MaxKinds) - 1)
            out = m_indexTables[kind - (EditorTypeCount - 1)].values();
    }
}

// A random UUID as text, in Qt's form with braces.
QString SceneManager::createUniqueID()
{
    return QUuid::createUuid().toString();
}

QString SceneManager::getUniqueObjectID(BaseEditor* object)
{
    const QString id = createUniqueID();
    addObjectID(id, object);
    return id;
}

void SceneManager::addObjectID(const QString& id, BaseEditor* object)
{
    m_identities.insert(id, object);
}

void SceneManager::removeObjectID(const QString& id)
{
    if (!id.isEmpty())
        m_identities.remove(id);
}

BaseEditor* SceneManager::findObjectID(const QString& id) const
{
    return m_identities.value(id, nullptr);
}

QList<SceneEditor*> SceneManager::sceneList()
{
    QList<SceneEditor*> out;
    RootEditor* root = rootEditor();
    if (!root)
        return out;
    QStringList names = root->sceneList();
    names.removeAll(QString());
    auto scenesOfRoot = [root]() {
        QList<SceneEditor*> scenes;
        for (BaseLayer* child : root->childList())
            if (child->editorType() == EditorScene)
                if (auto* s = dynamic_cast<SceneEditor*>(child))
                    scenes.append(s);
        return scenes;
    };
    if (names.isEmpty()) {
        out = scenesOfRoot();
        QStringList stored;
        for (SceneEditor* s : out)
            stored.append(s->name());
        root->setSceneList(stored);
        std::sort(out.begin(), out.end(), [](SceneEditor* a, SceneEditor* b) {
            return QString::compare(a->name(), b->name(), Qt::CaseSensitive) < 0;
        });
        return out;
    }
    const QList<SceneEditor*> scenes = scenesOfRoot();
    // The stored list decides order and membership: with B, A, X stored and scenes A, B, C
    // present, the result is B, A. X has no scene, and C is not listed.
    for (const QString& name : names)
        for (SceneEditor* s : scenes)
            if (s->name() == name)
                out.append(s);
    return out;
}

SceneEditor* SceneManager::scene(const QString& name)
{
    for (SceneEditor* s : sceneList())
        if (s->name() == name)
            return s;
    return nullptr;
}

// Null, or an object that is not a scene, leaves no current scene.
void SceneManager::setCurrentScene(BaseEditor* scene)
{
    m_currentScene = dynamic_cast<SceneEditor*>(scene);
}

// Unlike the overload above, an unknown name keeps the current scene as it is.
void SceneManager::setCurrentScene(const QString& name)
{
    if (SceneEditor* s = scene(name))
        m_currentScene = s;
}

// Creates the scene under the Root and appends its name to the Root's list, without which
// sceneList() would leave it out as soon as other names are stored. The new scene does not become
// the current one.
SceneEditor* SceneManager::createScene(bool recordUndo, bool notify, const QSizeF& canvasSize)
{
    QMap<QString, PropertyValue> map;
    map.insert(Init, PropertyValue{PT_STRING, QString(), QString()});
    map.insert(QStringLiteral("canvasSize"), PropertyValue{PT_SIZE, canvasSize, QString()});
    RootEditor* root = rootEditor();
    auto* s = dynamic_cast<SceneEditor*>(
        createEditorObject(root, QStringLiteral("Scene"), map, recordUndo, false, notify));
    if (s && root) {
        QStringList list = root->sceneList();
        list.append(s->name());
        root->setSceneList(list);
    }
    return s;
}

// The name leaves the Root's list first, while the scene can still be asked for it. Clearing
// m_currentScene before the destruction keeps it from pointing at a destroyed scene.
void SceneManager::destroyScene(BaseEditor* s)
{
    if (!s)
        return;
    presentNothing();
    RootEditor* root = rootEditor();
    if (root) {
        QStringList list = root->sceneList();
        list.removeAll(s->name());
        root->setSceneList(list);
    }
    m_currentScene = nullptr;
    destroyEditorObject(s, true);
    if (root)
        root->setLastScene(QString());
}

MultiSelEditor* SceneManager::getSelection()
{
    return m_currentScene ? m_currentScene->getSelection() : nullptr;
}

// The member changes before the event is sent, so a receiver that asks the manager sees the new
// state. Setting the same state again sends nothing.
void SceneManager::setLoadState(LoadState state)
{
    if (state == m_loadState)
        return;
    m_loadState = state;
    if (m_editMode)
        if (EventManager* events = EventManager::instance()) {
            LoadStateChangeEvent event(state);
            events->sendEvent(this, nullptr, &event);
        }
}

// The state becomes LoadStateLoaded only after everything is loaded, so objects created along the
// way record no undo steps. m_modified is reset last, because creating objects sets it.
bool SceneManager::afterLoadScene()
{
    beginGroupHold();
    m_holder->load(true);
    m_holder->loadAllChildren(true);
    endGroupHold();
    setLoadState(LoadStateLoaded);
    m_modified = false;
    return true;
}

// The undo history is cleared before the objects, since its entries were made from them. A second
// call finds LoadStateNone and returns at once.
bool SceneManager::terminateScene()
{
    if (m_loadState == LoadStateNone)
        return true;
    m_currentScene = nullptr;
    setLoadState(LoadStateNone);
    if (m_editMode) {
        presentNothing();
        if (UndoManager* undo = UndoManager::instance())
            undo->clear();
    }
    clearEditors();
    return true;
}

// Remembers each parent once, and by name instead of by pointer, so one that is destroyed before
// the sort is simply not found.
void SceneManager::noteRecreatedParent(BaseEditor* parent)
{
    if (parent && !m_recreatedParents.contains(parent->name()))
        m_recreatedParents.append(parent->name());
}

// The list is copied and emptied first, so a parent noted while sorting waits for the next call
// and does not disturb this loop.
void SceneManager::sortRecreatedParents()
{
    const QStringList names = m_recreatedParents;
    m_recreatedParents.clear();
    for (const QString& name : names)
        if (BaseEditor* parent = findObjectID(name))
            parent->sort();
}

// Holds nest, and only the end of the outermost one updates the groups. That update runs while the
// count is still 1, so the hold is in force until it finishes. A surplus call leaves the count at
// 0.
void SceneManager::endGroupHold()
{
    if (m_groupHolds == 1)
        NodeEditor::updateHeldGroups(this);
    if (m_groupHolds > 0)
        --m_groupHolds;
}

// Takes one name from the first entry of m_heldGroups, so the map's order has to put the deepest
// level first. Empty levels are erased on the way, and the name leaves m_heldNames too, which
// keeps both in step. An empty string means nothing is held.
QString SceneManager::takeDeepestHeldGroup()
{
    while (!m_heldGroups.empty()) {
        auto deepest = m_heldGroups.begin();
        if (deepest->second.isEmpty()) {
            m_heldGroups.erase(deepest);
            continue;
        }
        auto it = deepest->second.begin();
        const QString name = *it;
        deepest->second.erase(it);
        if (deepest->second.isEmpty())
            m_heldGroups.erase(deepest);
        m_heldNames.remove(name);
        return name;
    }
    return QString();
}

} // namespace KStudio
