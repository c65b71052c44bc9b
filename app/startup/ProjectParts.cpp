// The project manager's making and ending: the main window it builds at start, the project
// dialog it runs, the slots it serves the studio library from, and the fixed order in which it
// stops the outputs and deletes the managers, the window and the engine. These reach every
// layer of the program, so they sit above them all while the manager itself (project/) sits
// below the code that reaches the project through it. Its engine start and project loading
// are beside this file.
#include "app/project/ProjectManager.h"

#include "libcamctl/registry/PtzManager.h"
#include "app/inputs/NotifycationManager.h"
#include "app/control/CommandManager.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/NetworkManager.h"
#include "app/control/Variant.h"
#include "app/hotkeys/HotkeyManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/macro/MacroManager.h"
#include "app/midi/MidiManager.h"
#include "app/outputs/CodecManager.h"
#include "app/outputs/StreamingManager.h"
#include "app/shell/ProjectDialog.h"
#include "app/common/Identity.h"
#include "app/system/FileLogger.h"
#include "libtally/server/TallyManager.h"
#include "app/render/RenderViewGL.h"
#include "app/window/WindowManager.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QSettings>

namespace {
void stopOutputs()
{
    ModelManager* model = ModelManager::instance();
    if (!model)
        return;
    for (int command : {CommandType::Streaming, CommandType::Recording, CommandType::IsoCorder, CommandType::Playout})
        model->commandChange(Model(command, LayoutType::System, 0, ValueType::Boolean, QStringLiteral("0")), false);
}

template <typename T> void deleteInstance()
{
    delete T::instance();
}
} // namespace

ProjectManager::ProjectManager() : QObject(nullptr)
{
    const QString appName = QCoreApplication::applicationName();
    m_contentsSettings = ContentsSettings::forHome(ContentsSettings::userFolder(appName));

    m_fileLogger = new FileLogger(LoggerSettings::program(m_contentsSettings.logsPath, appName), 0,
                                  QCoreApplication::instance());
    m_fileLogger->installMsgHandler();
    qInfo().noquote() << "Start" << appName;

    if (!QDir(m_contentsSettings.codecProfilesPath).exists())
        unpack(QStringLiteral(":/resources/CodecProfiles.zip"), m_contentsSettings.settingsPath);
    QSettings settings;
    if (settings.value(QStringLiteral("contentsVersion")).isNull()) {
        // Only a complete unpack counts: after a failure the next start tries again.
        if (unpack(QStringLiteral(":/resources/Contents.zip"), m_contentsSettings.homePath)) {
            settings.setValue(QStringLiteral("contentsVersion"), Identity::version());
            settings.sync();
        }
    } else if (!QDir(m_contentsSettings.contentsPath).exists()) {
        unpack(QStringLiteral(":/resources/Contents.zip"), m_contentsSettings.homePath);
    }
    if (!QDir(m_contentsSettings.templatesPath).exists())
        unpack(QStringLiteral(":/resources/Templates.zip"), m_contentsSettings.homePath);

    new WindowManager(nullptr);
}

ProjectManager::~ProjectManager()
{
    qDebug() << "destory start ProjectManager";
    {
        QSettings settings;
        WindowManager* window = WindowManager::instance();
        settings.setValue(QStringLiteral("fullscreen"), window ? window->isFullScreen() : false);
        settings.sync();
    }
    stopOutputs();
    if (m_engine) {
        m_engine->setInitialize(0);
        m_engine->clearTransition();
        m_engine->removeAllRender();
        // The buses hold the input slots' facades, which go with the media manager next.
        for (int bus = 0; bus < m_engine->transitions().size(); ++bus) {
            m_engine->setPreview(bus, nullptr, false);
            m_engine->setProgram(bus, nullptr);
        }
    }
    // The switcher view's display thread draws the input slots: it ends before they go.
    if (WindowManager* window = WindowManager::instance())
        if (RenderViewGL* view = window->renderer())
            view->stopDisplay();
    deleteInstance<MediaManager>();
    deleteInstance<MacroManager>();
    deleteInstance<HotkeyManager>();
    deleteInstance<MidiManager>();
    deleteInstance<WindowManager>();
    m_studio = nullptr;
    m_renderer = nullptr;
    delete PtzManager::m_instance;
    deleteInstance<CommandManager>();
    deleteInstance<ModelManager>();
    deleteInstance<CodecManager>();
    deleteInstance<StreamingManager>();
    deleteInstance<NotifycationManager>();
    deleteInstance<NetworkManager>();
    delete TallyManager::m_instance;
    TallyManager::m_instance = nullptr;

    delete m_projectDialog;
    m_projectDialog = nullptr;
    delete m_engine;
    m_engine = nullptr;
    delete m_deviceManager;
    m_deviceManager = nullptr;
    qDebug() << "destory end ProjectManager";
    qInfo().noquote() << "End" << QCoreApplication::applicationName() << "\n";
}

bool ProjectManager::initialize(const QString& projectPath)
{
    m_projectDialog = new ProjectDialog(nullptr, projectPath);
    QCoreApplication::processEvents();
    return m_projectDialog->exec() != 0;
}

Media* ProjectManager::media(int layout, int index)
{
    MediaManager* manager = MediaManager::instance();
    return manager ? manager->itemOfType(layout, index) : nullptr;
}

void ProjectManager::deckLinkDeviceRemove(QString)
{
    ModelManager* model = ModelManager::instance();
    if (!model)
        return;
    Variant* playout = model->variant(CommandType::Playout, LayoutType::System, 0);
    if (playout && playout->model().intValue() != 0)
        model->commandChange(Model(CommandType::Playout, LayoutType::System, 0, ValueType::Boolean, QStringLiteral("0")), false);
}
