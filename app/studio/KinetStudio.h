#pragma once
// The studio editor window (titles, picture-in-picture layouts, virtual studios). With a
// parent it runs embedded in the live program. Until the studio is built it is an empty frame:
// initializeEngine() makes the studio library's entry so that the host interface has a place,
// and no scene is ever opened or saved.
//
// Thread: the user-interface thread. Owns the studio library's entry.

#include <QMainWindow>
#include <QString>
#include <QUrl>

#include <memory>

class DeviceManager;
class KinetListView;
class LibKinetStudio;
class StudioChatHub;
class ProjectPreset;

namespace KStudio {
class SceneManager;
}

class KinetStudio : public QMainWindow {
    Q_OBJECT
public:
    explicit KinetStudio(QWidget* parent = nullptr);
    ~KinetStudio() override;

    // Checks the OpenGL version and restores the studio's window layout.
    void initializeGui();
    // Adopts the running engine and the device list.
    void initializeEngine(const ProjectPreset& preset, DeviceManager* devices);
    // A new empty scene.
    virtual void newKinet();
    // The project's canvas size changed.
    virtual void canvasChange(int width, int height);
    // Shows a scene manager's scene.
    void openScene(KStudio::SceneManager* scene, QUrl url);
    // The document the studio works on, or null.
    KStudio::SceneManager* sceneManager() const;
    // The studio's list of camera views.
    KinetListView* kinetListView() const { return m_kinetList; }

signals:
    void sceneSaved(QString path);

private:
    std::unique_ptr<StudioChatHub> m_chatHub;
    std::unique_ptr<LibKinetStudio> m_library;
    KinetListView* m_kinetList;
};
