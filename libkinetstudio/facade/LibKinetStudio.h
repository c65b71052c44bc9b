#pragma once
// The studio library's entry: the open document and the host's interfaces, reached by library
// code through the one instance. Creating it creates the event bus, the undo history and the
// clipboard; deleting it deletes them in reverse order. It owns no document and no host object.
// Its construction is in LibKinetStudioParts.cpp at the library's root, above the folders of what
// it creates.
//
// One instance (Singleton), owned by the host's studio window. Thread: the user-interface thread.

#include "libcommon/core/Singleton.h"

#include <QString>
#include <memory>

class IActions;
class IBaseTimeLine;
class IChatHub;
class IGraphicsView;
class ISystemManager;
class ITornquil;
class IViewManager;

namespace KStudio {
class ClipboardManager;
class EventManager;
class SceneManager;
class UndoManager;
} // namespace KStudio

class LibKinetStudio : public Singleton<LibKinetStudio> {
public:
    LibKinetStudio();
    virtual ~LibKinetStudio();

    KStudio::SceneManager* sceneManager() const { return m_sceneManager; }
    void setSceneManager(KStudio::SceneManager* manager) { m_sceneManager = manager; }
    IGraphicsView* graphicsView() const { return m_graphicsView; }
    void setGraphicsView(IGraphicsView* view) { m_graphicsView = view; }
    IViewManager* viewManager() const { return m_viewManager; }
    void setViewManager(IViewManager* manager) { m_viewManager = manager; }
    ISystemManager* systemManager() const { return m_systemManager; }
    void setSystemManager(ISystemManager* manager) { m_systemManager = manager; }
    IBaseTimeLine* timeLine() const { return m_timeLine; }
    void setTimeLine(IBaseTimeLine* timeLine) { m_timeLine = timeLine; }
    ITornquil* tornquil() const { return m_tornquil; }
    void setTornquil(ITornquil* host) { m_tornquil = host; }
    // The program's streaming chats; null while the program has none.
    IChatHub* chatHub() const { return m_chatHub; }
    void setChatHub(IChatHub* hub) { m_chatHub = hub; }
    bool internalMode() const { return m_internalMode; }
    void setInternalMode(bool on) { m_internalMode = on; }

    static QString moduleVersion();

    // The studio window's action set; the host writes and reads it.
    IActions* actions = nullptr;

private:
    KStudio::SceneManager* m_sceneManager = nullptr;
    IGraphicsView* m_graphicsView = nullptr;
    IViewManager* m_viewManager = nullptr;
    ISystemManager* m_systemManager = nullptr;
    IBaseTimeLine* m_timeLine = nullptr;
    ITornquil* m_tornquil = nullptr;
    IChatHub* m_chatHub = nullptr;
    bool m_internalMode = false;
    std::unique_ptr<KStudio::EventManager> m_events;
    std::unique_ptr<KStudio::UndoManager> m_undo;
    std::unique_ptr<KStudio::ClipboardManager> m_clipboard;
};
