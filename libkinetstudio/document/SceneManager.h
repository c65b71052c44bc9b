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
#include "libkinetstudio/gl/PictureExchange.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QSet>
#include <QSizeF>
#include <QStringList>
#include <atomic>
#include <functional>
#include <map>
#include <vector>

class Media;
class QGLFramebufferObject;
class SourceSwap;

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
    // The factories of the kinds whose content comes from a source, a generator of their own or
    // the scene player: the media layer above registers its maker when the library loads. The
    // maker gives a kind name's factory, or null for the kinds that are not its own.
    using SourceFactoryMaker = BaseEditorFactory* (*)(SceneManager* manager, const QString& typeName);
    static void setSourceFactoryMaker(SourceFactoryMaker maker);
    BaseEditorFactory* getEditorObjectFactory(const QString& typeName) const;
    QMap<QString, BaseEditorFactory*> getEditorObjectFactories() const { return m_factories; }

    BaseEditor* createEditorObject(BaseEditor* parent, QString typeName, QMap<QString, PropertyValue>& properties,
                                   bool recordUndo, bool loadObject, bool notify);
    void destroyEditorObject(BaseEditor* object, bool recordUndo);
    BaseEditor* cloneEditorObject(BaseEditor* object, bool loadObject);
    BaseEditor* duplicate(BaseEditor* object, bool recordUndo);
    static void copyRecursive(ObjectCopyData* data, BaseEditor* object);
    // Opens in swap, before the canvas is taken, the sources that pasting data opens (the
    // files of its clips and pictures, its children's included).
    void openAhead(const ObjectCopyData& data, SourceSwap& swap) const;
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

    // The package the document was loaded from, readable as ":/project/..." while objects load
    // their media; each successful register is matched by one unregister.
    bool registerResource();
    bool unregisterResource();

    // Saves the document as a package at target (the loaded package when empty). False, with
    // lastError(), while the canvas size is not positive, for an empty target without a loaded
    // package or after a partial load, or when the package cannot be written; an existing file is
    // replaced only by a complete package. Media listed at load time that are neither inside the
    // loaded package nor added since are left out and listed by unpackedMedia().
    bool saveScene(QString target);
    // Loads a package or a bare scene file into the document; the scene reader's result (1 on
    // success). While the canvas size is not positive the file's own "createSize" sets it, and a
    // file without one is refused.
    int loadScene(QString path);
    // Adds a media file to the Root's "mediapath" for the next save, also one listed by the
    // loaded file (so that it is packed from disk). Refused for a path holding a comma, which
    // the list's saved form cannot carry.
    bool addMediaPath(const QString& path);
    // The kinds the last load could not make (sorted, each once); a load that left objects out
    // is partial, and a save to the loaded file then fails so it is not overwritten with less.
    const QStringList& failedTypes() const { return m_failedTypes; }
    bool isPartialLoad() const { return !m_failedTypes.isEmpty(); }
    // The objects the last load left out, each as its kind and its alias in quotes, for the user.
    const QStringList& leftOutObjects() const { return m_leftOut; }
    // Whether a save to target would write over the file a partial load came from (an empty
    // target saves there).
    bool keepsFile(const QString& target) const;
    // Media of "mediapath" the last save did not pack: not found, or listed by the loaded file
    // and not inside its package (the host asks before adding them with addMediaPath).
    const QStringList& unpackedMedia() const { return m_unpackedMedia; }
    const QString& lastError() const { return m_lastError; }

    // While a document is read whole, the update of a group after a change below it waits (held
    // under the group's depth below the Root) and is made once, deepest group first, when the
    // reading ends (GroupUpdateBatch): a chain of groups is not walked up for every object in it.
    bool holdsGroupUpdates() const { return m_groupHolds > 0; }
    void holdGroupUpdate(const QString& group, int depth)
    {
        m_heldGroups[depth].insert(group);
        m_heldNames.insert(group);
    }
    bool holdsGroupUpdate(const QString& group) const { return m_heldNames.contains(group); }
    void beginGroupHold() { ++m_groupHolds; }
    // The outermost end makes the held updates.
    void endGroupHold();
    // The deepest held group's name, taken from the held ones; empty when none is held.
    QString takeDeepestHeldGroup();

    // Undo re-creates objects in reverse; their parents sort their children again afterwards.
    void noteRecreatedParent(BaseEditor* parent);
    void sortRecreatedParents();

    // The scene player's own frame buffer (the engine's: drawn and read on its threads only).
    QGLFramebufferObject* sceneFrameBuffer = nullptr;
    // The pictures the scene player has drawn into sceneFrameBuffer, raised after each (on the
    // engine's processing thread): a canvas that shows the picture repaints when it moved.
    std::atomic<unsigned> sceneFramesDrawn{0};
    // Copies of that picture for the studio's window, which draws only these (PictureExchange),
    // offered with the count of pictures drawn as their serial.
    PictureExchange scenePicture;
    QString projectPath;

private:
    void makeHolder();
    void sendObjectState(BaseEditor* parent, BaseEditor* object, ObjectState state);
    void presentNothing();

    LoadState m_loadState = LoadStateNone;
    int m_groupHolds = 0;
    std::map<int, QSet<QString>, std::greater<int>> m_heldGroups;
    QSet<QString> m_heldNames;
    bool m_modified = false;
    QStringList m_failedTypes;
    QStringList m_leftOut;
    QStringList m_unpackedMedia;
    QStringList m_loadedMedia;
    QString m_lastError;
    int m_resourceDepth = 0;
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
