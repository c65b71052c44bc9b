/*
 * Runs the scene editor window in two forms, chosen by whether the constructor gets a parent.
 * Embedded, it draws through the program's engine; standalone, it has its own engine, codec and
 * streaming managers, updater and saved layout. The order of calls is constructor,
 * initializeGui(), initializeEngine() and, when standalone, initializeProject(); openScene() needs
 * the library that initializeEngine() makes. Showing the window attaches its graphics view to the
 * engine, and hiding the embedded one saves and releases the scene through closeScene(). Changes
 * to a scene the engine may be drawing are made under the canvas lock.
 */
#include "app/studio/KinetStudio.h"

#include "app/outputs/CodecManager.h"
#include "app/outputs/StreamingManager.h"
#include "app/common/Identity.h"
#include "app/studio/library/KinetListView.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/SceneThumbnail.h"
#include "app/studio/StudioChatHub.h"
#include "app/studio/canvas/DragDropManager.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/canvas/ViewManager.h"
#include "app/studio/dialogs/Preferences.h"
#include "app/studio/dialogs/ProjectSelect.h"
#include "app/studio/library/EffectView.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/properties/pages/FillUi.h"
#include "app/studio/library/SceneListView.h"
#include "app/studio/library/StylesView.h"
#include "app/studio/library/TemplateView.h"
#include "app/studio/strips/PlayWidget.h"
#include "app/studio/strips/StatusBarWidget.h"
#include "app/studio/strips/ToolsWidget.h"
#include "app/studio/timeline/TimeLine.h"
#include "app/updater/UpdateFeed.h"
#include "libcommon/constants/SharedConstants.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/events/EventManager.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/media/BaseKinet.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libupdater/check/Updater.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/containers/StatusBar.h"
#include "libwidgets/widgets/containers/TabWidget.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QClipboard>
#include <QDebug>
#include <QGLWidget>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMessageBox>
#include <QMutexLocker>

#include <algorithm>
#include <QScreen>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

// Saving and restoring the standalone layout share these keys; renaming one leaves the layout
// already stored under it unread.
const QString KinetStudio::kWindowGeometryKey = QStringLiteral("studio/windowGeometry");
const QString KinetStudio::kWindowStateKey = QStringLiteral("studio/windowState");
const QString KinetStudio::kMainSplitterKey = QStringLiteral("studio/mainSplitter");
const QString KinetStudio::kLeftSplitterKey = QStringLiteral("studio/leftSplitter");

namespace {
// The studio's copy of the project settings: a studio project, RGBA frames, and the decoder
// setting the studio does not use turned off.
void studioProcessing(ProjectPreset& preset)
{
    preset.projectInfo()->mode = 1;
    preset.videoOutput()->pixelFormat = EnumType::RGBA;
    preset.processing()->decoderUsage = 0;
}
} // namespace

KinetStudio::KinetStudio(QWidget* parent)
    : QMainWindow(parent), m_ui(new Ui_KinetStudio), m_embedded(parent != nullptr)
{
    // Lets QSettings store the splitter sizes, which are kept as QList<int>; without the stream
    // operators the lists could not be written or read back.
    qRegisterMetaTypeStreamOperators<QList<int>>("QList<int>");
    m_ui->setupUi(this);
    m_ui->mainToolBar->hide();
    fillFolders();
    // Inside the program, ProjectManager creates and deletes these two managers. The destructor
    // repeats this test, so the window deletes only the pair it made.
    if (!m_embedded) {
        new CodecManager(m_folders);
        new StreamingManager(m_folders);
    }
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &KinetStudio::clipboardChanged);
    setWindowTitle(m_embedded ? QStringLiteral("KinetStudio")
                              : QStringLiteral("KinetStudio %1 Beta").arg(Identity::version()));
    if (!m_embedded) {
        m_updater = new Updater(this);
        // The pointer is overwritten on the next line, so the pixmap it held is deleted first or
        // it would leak.
        delete m_updater->icon;
        m_updater->icon = new QPixmap(QStringLiteral(":/resources/appicons/appicon.png"));
        m_updater->feedUrl =
            UpdateFeed::address(UpdateFeed::configuredHost(), Identity::product(), UpdateFeed::machineDescription());
        m_updater->setPublicKey(UpdateFeed::configuredKey());
    }
}

// Teardown goes from whatever draws or listens to the scene towards whatever holds it: render and
// event connections, property panel, the own engine's scene, the library and its helpers, then the
// engine and managers. Moving a step up risks a draw or callback reaching something already
// deleted.
KinetStudio::~KinetStudio()
{
    qDebug() << "destroy Start KinetStudio";
    attachEngineRender(false);
    // The callbacks are bound to this window, so one left connected would be called on a destroyed
    // object. The three calls match the three connectEvent() calls in initializeEngine().
    if (KStudio::EventManager* events = KStudio::EventManager::instance()) {
        events->disconnectEvent(KStudio::EventManager::UNDOMANAGER_NOTIFICATION, this);
        events->disconnectEvent(KStudio::EventManager::CLIPBOARDMANAGER_NOTIFICATION, this);
        events->disconnectEvent(KStudio::EventManager::SELECTION_CHANGE, this);
    }
    // The property panel lets go of the objects and scenes it listens to before they go.
    if (PropertyView* properties = propertyView())
        properties->release();
    // The window's own engine draws the scene, with the editors' overlays, on its own thread:
    // it lets go of it before the tools and views those overlays reach go.
    // (Inside the program the slots' players free their documents before the window goes, and
    // hiding the window has let go of the selection already: only the window's own engine's
    // document is still here.)
    if (!m_embedded && m_ownEngine) {
        if (KStudio::SceneManager* manager = sceneManager())
            if (KStudio::SceneEditor* scene = manager->currentScene()) {
                // Holds off the engine's drawing while the editor flag and the selection change
                // under it.
                QMutexLocker lock(m_ownEngine->canvasChangeMutex());
                scene->editorOpen = false;
                if (KStudio::MultiSelEditor* selection = scene->getSelection())
                    selection->clearSelection();
            }
        m_ownEngine->setInitialize(0);
        m_ownEngine->clearTransition();
        {
            QMutexLocker lock(m_ownEngine->canvasChangeMutex());
            releaseScene();
            m_ownEngine->removeAllRender();
        }
        // Out of the engine's list under the canvas lock, closed after it.
        m_ownEngine->deleteMedia(nullptr, m_sceneMedia);
        m_sceneMedia = nullptr;
    }
    // Covers the paths that skipped the block above, such as the embedded window. After
    // releaseScene() it merely sets null again.
    if (m_library)
        m_library->setSceneManager(nullptr);
    m_ui->graphicsView->setGraphicsScene(nullptr);
    // The library was handed raw pointers to the view manager and the chat hub, so it must go
    // before both. The hub follows with the members, after this body.
    m_library.reset();
    m_viewManager.reset();
    m_dragDropManager.reset();
    if (!m_embedded) {
        if (m_ownEngine) {
            delete m_ownEngine;
            m_ownEngine = nullptr;
        }
        delete CodecManager::instance();
        delete StreamingManager::instance();
        // Reads the splitters through m_ui, so it has to come before m_ui is deleted.
        saveStandaloneLayout();
    }
    delete m_ui;
    setClipBoard(nullptr);
    qDebug() << "destroy End KinetStudio";
}

// Starts from an empty ContentsSettings, so a path not copied here keeps its default. Object
// templates and styles are placed under the contents folder; their names are appended without a
// separator, so contentsPath has to end with one.
void KinetStudio::fillFolders()
{
    const QString root = ContentsSettings::userFolder(QCoreApplication::applicationName());
    const ContentsSettings layout = ContentsSettings::forHome(root);
    m_folders = ContentsSettings();
    m_folders.homePath = layout.homePath;
    m_folders.contentsPath = layout.contentsPath;
    m_folders.settingsPath = layout.settingsPath;
    m_folders.logsPath = layout.logsPath;
    m_folders.objectTemplatesPath = layout.contentsPath + QStringLiteral("Templates");
    m_folders.stylesPath = layout.contentsPath + QStringLiteral("Styles");
    m_folders.titlesPath = layout.titlesPath;
    m_folders.transitionsPath = layout.transitionsPath;
    m_folders.pipsPath = layout.pipsPath;
    m_folders.virtualStudiosPath = layout.virtualStudiosPath;
    m_folders.codecProfilesPath = layout.codecProfilesPath;
    m_folders.streamingProfilesPath = layout.streamingProfilesPath;
}

bool KinetStudio::initializeGui()
{
    // Tested before the strips are made and the form is arranged; on false, none of that has
    // happened.
    if (!(QGLFormat::openGLVersionFlags() & QGLFormat::OpenGL_Version_2_1)) {
        QMessageBox::critical(nullptr, Identity::product(),
                              tr("OpenGL features missing",
                                 "OpenGL version 2.1 or higher is required to run this program.\nThe program will now exit."),
                              QMessageBox::Ok);
        return false;
    }
    m_ui->mediaTab->setTabBarWidth(80);
    m_ui->propertyTab->setTabBarWidth(80);

    m_playWidget = new PlayWidget(this);
    // Handle 1 is the bar between the first and second panes, since Qt keeps handle 0 hidden. The
    // play strip therefore sits on the divider itself and moves with it; the stretch holds it at
    // the top.
    if (QSplitterHandle* handle = m_ui->mainSplitter->handle(1)) {
        auto* box = new QVBoxLayout(handle);
        box->setSpacing(0);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(m_playWidget);
        box->addStretch(1);
    }
    m_toolsWidget = new ToolsWidget(this);
    m_toolsWidget->setMinimumSize(100, 400);
    if (QSplitterHandle* handle = m_ui->leftSplitter->handle(1)) {
        auto* box = new QHBoxLayout(handle);
        box->setSpacing(0);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(m_toolsWidget);
        box->addStretch(1);
    }
    m_ui->propertyFrame->setFixedWidth(340);

    if (m_embedded) {
        // A size of 0 collapses a pane: here the second of the main splitter and the first of the
        // left one.
        m_ui->mainSplitter->setSizes({100, 0});
        m_ui->leftSplitter->setSizes({0, 900});
        // The embedded form never initialises these two views, so their tabs are removed rather
        // than shown empty.
        m_ui->mediaTab->removeTab(m_ui->mediaTab->indexOf(m_ui->sceneListView));
        m_ui->propertyTab->removeTab(m_ui->propertyTab->indexOf(m_ui->templateView));
        // The timeline keeps its track area beside the layer list, as in the studio of its own:
        // the operator scrubs, moves bars and sets a layer's frames here too.
        m_savedLeftWidth = 120;
        m_savedBottomHeight = 180;
        m_toolsWidget->ui->collapsible->setChecked(true);
        m_playWidget->ui.collapsible->setChecked(true);
        const QSize size(1430, 663);
        // Stands in when there is no primary screen.
        QRect area(0, 0, 1920, 1080);
        if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        // A window of its own rather than a tool window: a tool window takes its parent window's
        // shortcuts too, so the program's hotkeys (F2 among them) would clash with the studio's
        // keys and could switch the show while the operator edits.
        setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowMaximizeButtonHint | Qt::CustomizeWindowHint |
                       Qt::WindowCloseButtonHint);
        // Centres the window in the available area. With the 1920 x 1080 fallback, the centre is
        // (959, 539); less half the size (715, 331), that puts the top-left corner at (244, 208).
        setGeometry(QRect(area.center() - QPoint(size.width() / 2, size.height() / 2), size));
    } else {
        restoreStandaloneLayout();
    }
    return true;
}

void KinetStudio::restoreStandaloneLayout()
{
    const QVariant geometry = m_settings.value(kWindowGeometryKey);
    const QVariant state = m_settings.value(kWindowStateKey);
    // Geometry and state are applied only as a pair; with either missing, as on a first start, the
    // window keeps its default placement.
    if (geometry.isValid() && state.isValid()) {
        restoreGeometry(geometry.toByteArray());
        restoreState(state.toByteArray(), 0);
    }
    const QList<int> mainSizes = m_settings.value(kMainSplitterKey).value<QList<int>>();
    const QList<int> leftSizes = m_settings.value(kLeftSplitterKey).value<QList<int>>();
    if (mainSizes.isEmpty() && leftSizes.isEmpty()) {
        // QSplitter treats these as weights when they don't add up to its real size: 100 to 900
        // gives the first pane about a tenth, as far as minimum sizes allow.
        m_ui->leftSplitter->setSizes({100, 900});
        m_ui->mainSplitter->setSizes({700, 230});
    } else {
        m_ui->mainSplitter->setSizes(mainSizes);
        m_ui->leftSplitter->setSizes(leftSizes);
    }
}

void KinetStudio::saveStandaloneLayout()
{
    m_settings.setValue(kWindowGeometryKey, saveGeometry());
    // The version 0 has to match the one passed to restoreState(), which refuses a state saved
    // under another number.
    m_settings.setValue(kWindowStateKey, saveState(0));
    m_settings.setValue(kMainSplitterKey, QVariant::fromValue(m_ui->mainSplitter->sizes()));
    m_settings.setValue(kLeftSplitterKey, QVariant::fromValue(m_ui->leftSplitter->sizes()));
    m_settings.sync();
}

// The pointer is borrowed: this window never deletes the device manager.
void KinetStudio::setDeviceManager(DeviceManager* devices)
{
    m_devices = devices;
}

// Builds what an open scene needs, in order of dependence: GL context, engine, view manager and
// actions, library, canvas and lists, event connections, property panel. In the standalone form it
// returns false when an engine already exists or the new one fails to initialise.
bool KinetStudio::initializeEngine(const ProjectPreset& preset, DeviceManager* devices)
{
    if (m_ownEngine)
        return false;
    m_devices = devices;
    m_preset = preset;
    studioProcessing(m_preset);
    // The size is set through the class, not on one scene, so it has to be right before a scene is
    // opened. canvasChange() and showEvent() set it again when the size may have changed.
    KStudio::GraphicsScene::setCanvasSize(QSize(m_preset.videoOutput()->width, m_preset.videoOutput()->height));

    QGLFormat format = QGLFormat::defaultFormat();
    format.setSampleBuffers(false);
    format.setSamples(m_preset.processing()->multiSamples);
    format.setSwapInterval(m_preset.processing()->enableVsync);

    KinetEngine* host = KinetEngine::instance();
    if (m_embedded) {
        // Sharing with the engine's widget lets this context use the engine's textures, which
        // sceneThumbnail() relies on. With no engine running, the widget gets a context that
        // shares with nothing.
        m_contextWidget = new QGLWidget(format, this, host ? host->sharedWidget() : nullptr);
    } else {
        m_contextWidget = new QGLWidget(format, this);
    }
    m_contextWidget->setAttribute(Qt::WA_DontShowOnScreen);
    m_contextWidget->resize(0, 0);
    m_contextWidget->hide();
    if (!m_embedded) {
        // Forces the native window to exist, because a widget that is never shown would not get
        // one by itself, and the engine is about to use its context.
        m_contextWidget->winId();
        m_ownEngine = new KinetEngine(nullptr);
        if (!m_ownEngine->initialize(m_preset, format, *m_contextWidget))
            return false;
        m_ownEngine->startRender();
        m_ownEngine->startAudio();
        m_ownEngine->setInitialize(1);
    }

    m_viewManager = std::make_unique<ViewManager>();
    m_viewManager->initialize(m_ui->graphicsView);
    addActions();
    if (m_embedded) {
        // A shortcut works only while its action belongs to a widget. The embedded window gets no
        // menus from addMenus(), so the actions are attached to the window itself; a new action
        // with a shortcut has to be added here too.
        const QList<QAction*> shortcuts = {
            actionUndo, actionRedo, actionCut, actionCopy, actionPaste, actionDelete, actionRename,
            actionAddToTemplate, actionAddToStyles, actionGroup, actionUnGroup, actionConvertToPath,
            actionConvertToRasterize, actionBringToFront, actionBringForward, actionSendBackward, actionSendToBack,
            actionAlignLeft, actionAlignHCenter, actionAlignRight, actionAlignTop, actionAlignVCenter,
            actionAlignBottom};
        // The class name is needed: this class has an addActions() of its own, which hides the
        // base's.
        QMainWindow::addActions(shortcuts);
        QMainWindow::addActions(blendModeGroup->actions());
        QMainWindow::addActions({actionTimeReverse, actionTimeStretch, actionVisible, actionSound, actionLock,
                                 actionExported, actionSelectAll});
        QMainWindow::addActions(toolGroup->actions());
        QMainWindow::addActions({actionDecklinkOutput, actionNdiOutput, actionRemoteOutput, actionShowSafeArea,
                                 actionShowRuler, actionShowGuides, actionDynamicGuides, actionShowGrid, actionSnap,
                                 actionLockGuides, actionClearGuides});
    } else {
        addMenus(m_ui->menubar);
    }
    setupStatusBar();
    // Switched back by the call with true once the property panel is ready. An early return placed
    // between the two would leave the actions in the loading state.
    updateLoadTerminateActions(false);

    m_library = std::make_unique<LibKinetStudio>();
    m_chatHub = std::make_unique<StudioChatHub>();
    m_library->setChatHub(m_chatHub.get());
    m_library->setGraphicsView(m_ui->graphicsView);
    m_library->setViewManager(m_viewManager.get());
    m_library->setSystemManager(this);
    m_library->actions = static_cast<IActions*>(this);
    m_library->setTimeLine(m_ui->timeline);
    m_library->setInternalMode(m_embedded);

    m_dragDropManager = std::make_unique<DragDropManager>(this);
    m_ui->timeline->initialize();
    m_ui->graphicsView->initialize(format, m_contextWidget, m_preset.processing()->multiSamples);
    if (!m_embedded)
        m_ui->templateView->initialize();
    m_ui->styleView->initialize();
    m_ui->effectView->initialize();

    KStudio::EventManager* events = KStudio::EventManager::instance();
    // Each connection made here needs its disconnectEvent() in the destructor.
    events->connectEvent(KStudio::EventManager::UNDOMANAGER_NOTIFICATION, this, true, nullptr, true, nullptr,
                         KStudio::event_callback::from<KinetStudio, &KinetStudio::onUndoManagerNotification>(this));
    events->connectEvent(KStudio::EventManager::CLIPBOARDMANAGER_NOTIFICATION, this, true, nullptr, true, nullptr,
                         KStudio::event_callback::from<KinetStudio, &KinetStudio::onClipboardManagerNotification>(this));
    // Group and UnGroup follow the selection.
    events->connectEvent(KStudio::EventManager::SELECTION_CHANGE, this, true, nullptr, true, nullptr,
                         KStudio::event_callback::from<KinetStudio, &KinetStudio::onSelectionChange>(this));

    m_ui->propertyView->initialize();
    updateLoadTerminateActions(true);

    if (!m_embedded) {
        m_projectSelect = new ProjectSelect(this, this, m_folders);
        connect(m_ui->graphicsView, &GraphicsView::thumbnail, m_ui->sceneListView, &SceneListView::thumbnail);
    }
    m_statusWidget = new StatusBarWidget(this);
    m_statusWidget->ui.rendererName->setText(m_preset.deviceInfo()->renderer);
    m_ui->statusbar->addPermanentWidget(m_statusWidget, 1);
    m_preferences = new Preferences(this);
    m_preferences->initialize(m_preset);
    return true;
}

// Opens the standalone window's first scene, from the file or as a new one when the path is empty
// or loading fails. A failed load still returns true; false means only that there is no engine of
// its own, so initializeEngine() has to succeed first.
bool KinetStudio::initializeProject(const QString& path)
{
    if (!m_ownEngine)
        return false;
    MediaPreset media;
    // The scene is played (and its file read) at the studio's canvas size.
    *media.videoOutput() = *m_preset.videoOutput();
    media.mediaInfo()->kind = EnumType::MediaScene;
    media.mediaInfo()->url = path;
    m_sceneMedia = new BaseKinet(media, false);
    bool loaded = false;
    if (!path.isEmpty()) {
        loaded = m_sceneMedia->loadMedia(true);
        if (!loaded) {
            // The failed object is replaced rather than reused, so nothing half-read from the file
            // gets into the new scene.
            delete m_sceneMedia;
            m_sceneMedia = new BaseKinet(media, false);
        }
    }
    if (!loaded)
        m_sceneMedia->newScene();
    {
        // The engine is already running, so its media list is changed only under its mutex.
        QMutexLocker lock(m_ownEngine->canvasChangeMutex());
        m_ownEngine->addMedia(m_sceneMedia);
    }
    // A scene that did not come from the file is not saved over it.
    openScene(m_sceneMedia->sceneManager(), loaded ? QUrl::fromLocalFile(path) : QUrl());
    m_ownEngine->studioMode = true;
    m_ui->sceneListView->initialize();
    return true;
}

// Makes a document the one being edited. The library gets the manager first, because
// sceneManager() and the code that goes through it ask the library. Before initializeEngine()
// there is no library and the call does nothing.
void KinetStudio::openScene(KStudio::SceneManager* manager, QUrl url)
{
    if (!manager || !m_library)
        return;
    m_sceneUrl = url;
    m_library->setSceneManager(manager);
    KStudio::SceneEditor* scene = manager->currentScene();
    if (scene) {
        // Keeps the scene drawing while it is edited; closeScene() and the destructor clear it
        // again.
        scene->editorOpen = true;
        m_ui->graphicsView->setGraphicsScene(scene->graphicsScene());
        // The field shows the scene's own length (it would write its value into the scene).
        m_ui->timeline->durationChange(scene->duration());
    } else {
        m_ui->graphicsView->setGraphicsScene(nullptr);
    }
    presentPropertiesView(nullptr);
    // The panel is the last window's: a new scene's starts at its top.
    m_ui->propertyView->scrollToTop();
    markSaved();
    m_viewManager->changedGuides();
    m_viewManager->updateSafeGuides();
    m_ui->kinetListView->initialize();
    m_ui->graphicsView->fitInWindow(true);
    showSceneFile();
    // An empty URL, as for a new scene or one whose file failed to load, is not a local file, so
    // nothing is reported for it.
    if (url.isLocalFile())
        tellLeftOut(manager, url.toLocalFile());
}

// Null before initializeEngine() and whenever no scene is open, so callers have to check.
KStudio::SceneManager* KinetStudio::sceneManager() const
{
    return m_library ? m_library->sceneManager() : nullptr;
}

GraphicsView* KinetStudio::graphicsView() const
{
    return m_ui->graphicsView;
}

QImage KinetStudio::sceneThumbnail(KStudio::SceneEditor* scene) const
{
    // Drawn where the engine's textures are (the scene's clips and pictures draw them): the
    // canvas's contexts are a share group of their own.
    SceneThumbnail thumbnail(m_contextWidget, QSize(kThumbnailWidth, kThumbnailHeight));
    {
        // The lock covers the drawing only and ends with the block, before the picture is fetched.
        // closeScene() takes its own lock after this method has returned.
        KStudio::CanvasLocker lock;
        thumbnail.draw(scene);
    }
    return thumbnail.picture();
}

// Ends an embedded editing session: thumbnail, panels and undo history, detaching from the engine,
// deselecting, saving, releasing, then sceneSaved(). The standalone window returns at once, since
// its scene stays open until the destructor.
void KinetStudio::closeScene()
{
    if (!m_embedded)
        return;
    KStudio::SceneManager* manager = sceneManager();
    // Makes a repeated hide harmless: the first run leaves both the manager and the URL empty, so
    // the second neither saves nor emits.
    if (!manager && m_sceneUrl.isEmpty())
        return;
    KStudio::SceneEditor* scene = manager ? manager->currentScene() : nullptr;
    // An animated scene keeps the thumbnail it has: its first frame need not show what it is.
    if (scene && !scene->isAnimation()) {
        // Drawn before the lock below is taken, as sceneThumbnail() locks for itself.
        const QImage thumbnail = sceneThumbnail(scene);
        KStudio::CanvasLocker lock;
        scene->setThumbnail(thumbnail);
    }
    presentPropertiesView(nullptr);
    // The history is shared through one instance, so steps left in it would be offered against the
    // next scene opened.
    if (KStudio::UndoManager* undo = KStudio::UndoManager::instance())
        undo->clear();
    attachEngineRender(false);
    if (scene) {
        // A still scene is drawn again only when asked: the slot draws the edits of the last
        // frames once more now that the editor no longer keeps it drawing. What the cleared
        // selection sets off in the panels runs once the lock is let go.
        KStudio::CanvasLocker lock;
        scene->editorOpen = false;
        // Raises the count without lowering it: 0 becomes 2, while 5 stays 5.
        scene->pendingRenders = std::max(scene->pendingRenders, 2);
        if (KStudio::MultiSelEditor* selection = scene->getSelection())
            selection->clearSelection();
    }
    // Copied before the URL is cleared, because the signal carries it. For a scene without a local
    // file the path is empty: saving is skipped, yet sceneSaved() is still emitted.
    const QString path = m_sceneUrl.toLocalFile();
    if (manager && !path.isEmpty())
        saveDocument(manager, path);
    // Comes after saving, since from here on sceneManager() returns null.
    releaseScene();
    m_sceneUrl.clear();
    emit sceneSaved(path);
}

// Makes the library and the canvas drop their pointers without deleting the document, which
// belongs to the media that loaded it. The destructor calls this under the engine's mutex.
void KinetStudio::releaseScene()
{
    if (m_library)
        m_library->setSceneManager(nullptr);
    m_ui->graphicsView->setGraphicsScene(nullptr);
}

// Adds or removes the canvas as one of the engine's renders. The flag keeps repeated shows from
// adding it twice, and it is set only when an engine exists, so a call made without one leaves a
// later attach possible.
void KinetStudio::attachEngineRender(bool on)
{
    KinetEngine* engine = KinetEngine::instance();
    if (!engine || on == m_renderAttached)
        return;
    m_renderAttached = on;
    if (on)
        engine->addVideoRender(m_ui->graphicsView);
    else
        engine->removeVideoRender(m_ui->graphicsView);
}

// Takes over a new canvas size. In the embedded form ProjectManager has already changed the
// program's engine, so only the canvas's own buffers are rebuilt; the standalone window passes the
// whole preset to its own engine instead.
void KinetStudio::canvasChange(int width, int height)
{
    m_preset.videoOutput()->width = width;
    m_preset.videoOutput()->height = height;
    KStudio::GraphicsScene::setCanvasSize(QSize(width, height));
    if (m_embedded || !m_ownEngine)
        m_ui->graphicsView->createResource(m_preset.processing()->multiSamples);
    else
        m_ownEngine->canvasChange(m_preset, true);
}

void KinetStudio::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // The size is read from the engine at each show, because the project's canvas may have changed
    // while the window was hidden. It is set before the canvas is attached, so drawing starts at
    // the right size.
    if (KinetEngine* engine = KinetEngine::instance()) {
        m_preset.videoOutput()->width = engine->projectPreset()->videoOutput()->width;
        m_preset.videoOutput()->height = engine->projectPreset()->videoOutput()->height;
        KStudio::GraphicsScene::setCanvasSize(QSize(m_preset.videoOutput()->width, m_preset.videoOutput()->height));
    }
    attachEngineRender(true);
}

void KinetStudio::closeEvent(QCloseEvent* event)
{
    // An ignored event leaves the window open with its scene. An accepted one hides it, and the
    // embedded scene is then closed from hideEvent().
    if (!maybeSaveBeforeQuit()) {
        event->ignore();
        return;
    }
    QMainWindow::closeEvent(event);
}

void KinetStudio::hideEvent(QHideEvent* event)
{
    QMainWindow::hideEvent(event);
    // An open menu or drop-down list is a window of its own and would stay on screen after this
    // one has gone.
    if (QWidget* popup = QApplication::activePopupWidget())
        popup->close();
    // The window system's hide (minimised, on another desktop) keeps the title open with its
    // history: the restore shows it again. Only the window's own hide (its close) closes it.
    if (event->spontaneous())
        return;
    closeScene();
}
