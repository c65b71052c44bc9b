#pragma once
// One scene document: its object kinds, its tree below a hidden holder (the Root, the scenes
// and their layers), the tables that find objects by name, its scenes and its load state, and
// the operations that create, destroy, clone and duplicate objects with undo records and
// object-state events.
//
// Owned by whoever creates it. Thread: the one working on the document at the time; no lock.

#include "libkinetstudio/document/ObjectCopyData.h"
#include "libkinetstudio/document/ObjectTypes.h"
#include "libkinetstudio/events/EventStates.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSizeF>
#include <QStringList>
#include <vector>

class Media;
class QGLFramebufferObject;

namespace KStudio {

class BaseEditor;
class BaseEditorFactory;
class MultiSelEditor;
class RootEditor;
class SceneEditor;

class SceneManager {
public:
    static constexpr int MaxKinds = 128;

    explicit SceneManager(bool editMode);
    virtual ~SceneManager();
    SceneManager(const SceneManager&) = delete;
    SceneManager& operator=(const SceneManager&) = delete;

    static SceneManager* createSceneManager(bool editMode);
    static void destorySceneManager(SceneManager* manager);

    void registerAllEditorObjects();
    void registerEditorFactory(BaseEditorFactory* factory);
    BaseEditorFactory* getEditorObjectFactory(const QString& typeName) const;
    QMap<QString, BaseEditorFactory*> getEditorObjectFactories() const { return m_factories; }

    BaseEditor* createEditorObject(BaseEditor* parent, QString typeName, QMap<QString, PropertyValue>& properties,
                                   bool recordUndo, bool loadObject, bool notify);
    void destroyEditorObject(BaseEditor* object, bool recordUndo);
    BaseEditor* cloneEditorObject(BaseEditor* object, bool loadObject);
    BaseEditor* duplicate(BaseEditor* object, bool recordUndo);
    void copyRecursive(ObjectCopyData* data, BaseEditor* object);
    BaseEditor* paste(ObjectCopyData* data, BaseEditor* parent);
    BaseEditor* pasteRecursive(ObjectCopyData* data, BaseEditor* parent);
    // The document's Root, made on first use.
    RootEditor* rootEditor();
    BaseEditor* holder() const { return m_holder; }
    // The highest z-index below the current scene; -1 without one.
    int genIndex();
    void clearEditors();

    void registerObjectName(const QString& name, BaseEditor* object);
    void unRegisterObjectName(const QString& name, BaseEditor* object);
    BaseEditor* findObjectName(const QString& name, unsigned kind) const;
    void getObjectList(unsigned kind, QList<BaseEditor*>& out);
    static QString createUniqueID();
    QString getUniqueObjectID(BaseEditor* object);
    void addObjectID(const QString& id, BaseEditor* object);
    void removeObjectID(const QString& id);
    BaseEditor* findObjectID(const QString& id) const;
    int identityCount() const { return m_identities.size(); }

    // Scenes.
    QList<SceneEditor*> sceneList();
    SceneEditor* scene(const QString& name);
    SceneEditor* currentScene() const { return m_currentScene; }
    void setCurrentScene(BaseEditor* scene);
    void setCurrentScene(const QString& name);
    SceneEditor* createScene(bool recordUndo, bool notify, const QSizeF& canvasSize);
    void destroyScene(BaseEditor* scene);
    MultiSelEditor* getSelection();
    LoadState getLoadState() const { return m_loadState; }
    LoadState loadState() const { return m_loadState; }
    void setLoadState(LoadState state);
    bool afterLoadScene();
    bool terminateScene();

    bool isEditMode() const { return m_editMode; }
    bool isSceneModified() const { return m_modified; }
    void setSceneModified(bool on) { m_modified = on; }
    Media* sceneMedia() const { return m_sceneMedia; }
    void setSceneMedia(Media* media) { m_sceneMedia = media; }

    // The package the document was loaded from, readable while objects load their media.
    void registerResource() {}
    void unregisterResource() {}

    // Undo re-creates objects in reverse; their parents sort their children again afterwards.
    void noteRecreatedParent(BaseEditor* parent);
    void sortRecreatedParents();

    QGLFramebufferObject* sceneFrameBuffer = nullptr;
    QString projectPath;

private:
    void makeHolder();
    void sendObjectState(BaseEditor* parent, BaseEditor* object, ObjectState state);
    void presentNothing();

    LoadState m_loadState = LoadStateNone;
    bool m_modified = false;
    SceneEditor* m_currentScene = nullptr;
    BaseEditor* m_holder = nullptr;
    QMap<QString, BaseEditorFactory*> m_factories;
    QHash<QString, BaseEditor*> m_names;
    QMap<QString, BaseEditor*> m_identities;
    std::vector<QHash<QString, BaseEditor*>> m_typeTables;
    std::vector<QHash<QString, BaseEditor*>> m_indexTables;
    bool m_editMode;
    Media* m_sceneMedia = nullptr;
    quint32 m_registrationCounter = 0;
    QStringList m_recreatedParents;
};

} // namespace KStudio
