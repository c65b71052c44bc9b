#pragma once
// The studio editor window (titles, transitions, picture-in-picture layouts, virtual studios):
// the canvas in the middle, the scene and camera lists on the left, the property, effect,
// template and style panels on the right and the timeline at the bottom. It serves the studio
// library as its host (ISystemManager) and holds the studio's actions (IActions).
//
// Two run modes, fixed at construction. With a parent it runs embedded in the live program:
// it adopts the running engine, has no menu bar (its editing shortcuts are on the window), and
// edits the scene the program opens with openScene; hiding it stores the scene's thumbnail,
// saves it, releases it and emits sceneSaved. Without a parent it is the standalone editor:
// its own engine, its own scene player, menus, tool bars, the start dialog, the updater, and
// the window's layout kept in the settings under "studio/".
//
// Thread: the user-interface thread. Owns the studio library's entry, the view manager and the
// drag manager (deleted in that order), and in standalone mode its engine.

#include "app/project/ContentsSettings.h"
#include "app/studio/library/KinetListView.h"
#include "app/studio/library/SceneListView.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetstudio/facade/HostInterfaces.h"

#include <QMainWindow>
#include <QPointer>
#include <QSettings>
#include <QString>
#include <QUrl>

#include <memory>

class BaseKinet;
class DeviceManager;
class DragDropManager;
class GraphicsView;
class KinetEngine;
class LibKinetStudio;
class PlayWidget;
class Preferences;
class ProjectSelect;
class QGLWidget;
class StatusBarWidget;
class StudioChatHub;
class ToolsWidget;
class Ui_KinetStudio;
class Updater;
class ViewManager;

namespace KStudio {
class IEvent;
class SceneEditor;
class SceneManager;
class Text;
} // namespace KStudio

class KinetStudio : public QMainWindow, public ISystemManager, public IActions {
    Q_OBJECT
public:
    // The blend modes by their codes.
    static const char* const m_blendModeNames[26];
    // The standalone window's layout keys.
    static const QString kWindowGeometryKey;
    static const QString kWindowStateKey;
    static const QString kMainSplitterKey;
    static const QString kLeftSplitterKey;

    explicit KinetStudio(QWidget* parent = nullptr);
    ~KinetStudio() override;

    // Checks for OpenGL 2.1 and lays the panels out for the run mode; false without OpenGL 2.1.
    bool initializeGui();
    // Adopts the running engine (embedded) or starts its own (standalone), then makes the
    // library's entry, the view and drag managers, the actions and menus. False when the window
    // already has its own engine or its engine cannot start.
    bool initializeEngine(const ProjectPreset& preset, DeviceManager* devices);
    // The host's device catalogue, handed again when the host makes it anew; the window lets go
    // of one that is deleted.
    void setDeviceManager(DeviceManager* devices);
    // Standalone: plays the scene file at path (a new scene when empty or unreadable) and opens it.
    bool initializeProject(const QString& path);
    // Shows the current scene of manager, read from the file at url. A null manager changes
    // nothing.
    void openScene(KStudio::SceneManager* manager, QUrl url);
    // Embedded: stores the thumbnail, saves and releases the open scene and emits sceneSaved.
    void closeScene();
    // The document the studio works on, or null.
    KStudio::SceneManager* sceneManager() const;
    GraphicsView* graphicsView() const;
    // The hidden widget whose context shares the engine's: off-screen studio rendering on this
    // thread (exports, preview movies) makes it current.
    QGLWidget* contextWidget() const { return m_contextWidget; }
    QUrl sceneUrl() const { return m_sceneUrl; }
    bool isEmbedded() const { return m_embedded; }
    Ui_KinetStudio* form() const { return m_ui; }
    PlayWidget* playWidget() const { return m_playWidget; }
    ToolsWidget* toolsWidget() const { return m_toolsWidget; }
    StatusBarWidget* statusWidget() const { return m_statusWidget; }
    Updater* updater() const { return m_updater; }
    ProjectSelect* projectSelectDialog() const { return m_projectSelect; }
    const ProjectPreset& projectPreset() const { return m_preset; }
    BaseKinet* sceneMedia() const { return m_sceneMedia; }
    int savedLeftWidth() const { return m_savedLeftWidth; }
    int savedBottomHeight() const { return m_savedBottomHeight; }

    // The thumbnail of a scene as the hidden studio stores it, drawn on the studio's context that
    // shares the engine's (contextWidget), whose textures the scene's clips and pictures draw.
    // Takes the canvas while it draws the scene only (SceneThumbnail).
    QImage sceneThumbnail(KStudio::SceneEditor* scene) const;
    static constexpr int kThumbnailWidth = 140;
    static constexpr int kThumbnailHeight = 78;

    // ISystemManager.
    void presentPropertiesView(KStudio::BaseEditor* editor) override;
    void presentSceneView(KStudio::BaseEditor* editor) override;
    StudioContents contentsSettings() override;
    void setEnableAction(int which, bool on) override;
    QFont defaultFont() override;
    KStudio::FillStyle defaultFill() override;
    KStudio::StrokeStyle defaultStroke() override;
    LibEffect* libEffect() override;
    TextureManager* textureManager() override;
    bool internalMode() override { return m_embedded; }
    bool saveTemplate(const QString& path, const std::vector<KStudio::ObjectTemplateData>* objects,
                      const QString& clipPath) override;
    DeviceManager* deviceManager() override;
    void updateGroupCheck() override;
    void registerDragDropHandler(DragDropRegisterType type, void* key, KStudio::DragDropHandler* handler) override;
    SceneListView* sceneListView() override;
    // The studio's list of camera views (the live panel follows it).
    KinetListView* kinetListView() override;
    PropertyView* propertyView() override;
    TemplateView* templateView() override;
    StylesView* stylesView() override;
    EffectView* effectView() override;
    EffectStackView* effectStackView() override;
    IBaseTimeLine* timeLine() override;
    bool isPlay() override;
    void setCurrentFile(const QString& path) override;
    void canvasChange(int width, int height) override;
    bool isAltModifier() override;
    const QFont& uiFont() override;

    // The folders of the user's data as the studio keeps them.
    const ContentsSettings& folders() const { return m_folders; }
    // The studio's own text clipboard (owned), or null.
    void setClipBoard(KStudio::Text* text);
    KStudio::Text* clipBoard() const { return m_textClipboard; }

    void onUndoManagerNotification(KStudio::IEvent* event);
    void onClipboardManagerNotification(KStudio::IEvent* event);
    void onSelectionChange(KStudio::IEvent* event);

    // Actions and menus.
    void addActions();
    void addMenus(QMenuBar* bar);
    void setupStatusBar() {}
    void updateLoadTerminateActions(bool loaded);
    void updateRecentFiles();

signals:
    void sceneSaved(QString path);

public slots:
    void newKinet() override;
    void newTransition() override;
    void newPip() override;
    void newVirtualStudio() override;
    void openScene(QUrl url = QUrl());
    void saveScene();
    void saveSceneAs();
    void exportClip();
    void exportImage();

    void cmdUndo();
    void cmdRedo();
    void editCopy();
    void editCut();
    void editPaste();
    void editDelete();
    void editRename();
    void copyToTemplate();
    void copyToStyle();

    void openRecentFile();
    void zoomChanged(int index);
    void zoomLabelUpdate(qreal factor);
    void leftCollapsible(bool checked);
    void bottomCollapsible(bool checked);
    void projectSelect();
    void showAbout();
    void showPreferences();
    // The tracking progress window, run modally; its result.
    int showTrackingDialog();
    // Standalone, a scene with edits not yet saved is first saved or let go (or the exit is
    // called off) through the save question.
    void exitApp();
    void updateCheck();
    void clipboardChanged();

public:
    // Standalone: whether the scene has edits since it was opened or last saved.
    bool hasUnsavedEdits() const;
    // Standalone: the save question for a scene with unsaved edits ("Save", "Don't Save",
    // "Cancel"); true when the program may end (saved, or the edits let go).
    bool maybeSaveBeforeQuit();
    // Standalone, the system ends the program: a scene with a file of its own is saved
    // without a question.
    void saveBeforeSystemQuit();

protected:
    void showEvent(QShowEvent* event) override;
    // Embedded: the window's own hide (its close) closes the scene (closeScene); one the window
    // system makes (a minimise) keeps it open with its history.
    void hideEvent(QHideEvent* event) override;
    // Standalone: closing the window ends the program, after the save question.
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    // Undo (back) or Redo one step of the history.
    void historyStep(bool back);
    // The Undo (undoSide) or Redo action as the history stands: enabled with the tip "Undo " or
    // "Redo " and the step's caption, or disabled without a tip. One form whatever changed it.
    void showHistorySide(bool undoSide, bool enabled, const QString& caption);
    void fillFolders();
    void restoreStandaloneLayout();
    void saveStandaloneLayout();
    // The shared start and end of the four new-scene commands; false when the command ends.
    bool beginNewScene(const char* command);
    void endNewScene(int sceneType);
    // Writes the document to path; a refusal is told in a box and false.
    bool saveDocument(KStudio::SceneManager* document, const QString& path);
    // Saves the scene to path; once written, path is the scene's file from then on.
    bool saveSceneTo(const QString& path);
    // The status bar and (standalone) the window title name the scene's file.
    void showSceneFile();
    // Names in a box the objects that the load of the scene's file left out; the file is kept.
    void tellLeftOut(KStudio::SceneManager* document, const QString& path);
    // The history's place now counts as saved.
    void markSaved();
    void releaseScene();
    void attachEngineRender(bool on);
    // Shows the pages of the object (the selection, an effect) in the property, effect and style
    // panels, or none.
    void showPropertiesView(KStudio::BaseEditor* editor);
    // Pages asked for while a change held the engine's canvas (a command, the canvas's pointer
    // handling, the scene's own events) are shown once the change has let go of it: showing
    // them would keep the engine's frame waiting. Only the last request is shown (the scene's
    // pages in place of an object gone by then); a request that is not put off replaces a
    // waiting one.
    void presentWaitingPages();
    unsigned m_pagesAsked = 0;
    KStudio::BaseEditor* m_waitingPages = nullptr;
    std::shared_ptr<const bool> m_waitingPagesAlive;
    QAction* makeAction(const QString& text, const QString& tip, const char* slot = nullptr);

    Ui_KinetStudio* m_ui;
    // The history's place when the scene was opened or last saved: its length there and its
    // last step.
    int m_savedUndoPosition = 0;
    const void* m_savedUndoStep = nullptr;
    PlayWidget* m_playWidget = nullptr;
    ToolsWidget* m_toolsWidget = nullptr;
    QGLWidget* m_contextWidget = nullptr;
    StatusBarWidget* m_statusWidget = nullptr;
    QUrl m_sceneUrl;
    ProjectPreset m_preset;
    KinetEngine* m_ownEngine = nullptr;
    ProjectSelect* m_projectSelect = nullptr;
    Preferences* m_preferences = nullptr;
    ContentsSettings m_folders;
    QSettings m_settings;
    Updater* m_updater = nullptr;
    KStudio::Text* m_textClipboard = nullptr;
    int m_savedLeftWidth = -1;
    int m_savedBottomHeight = -1;
    // The host's devices; they may go before the window does.
    QPointer<DeviceManager> m_devices;
    BaseKinet* m_sceneMedia = nullptr;
    int m_keyModifiers = 0;
    bool m_embedded;
    bool m_renderAttached = false;
    std::unique_ptr<StudioChatHub> m_chatHub;
    std::unique_ptr<LibKinetStudio> m_library;
    std::unique_ptr<ViewManager> m_viewManager;
    std::unique_ptr<DragDropManager> m_dragDropManager;
};
