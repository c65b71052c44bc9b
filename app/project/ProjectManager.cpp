#include "app/project/ProjectManager.h"

#include "libcamctl/registry/PtzManager.h"
#include "app/config/NotifycationManager.h"
#include "app/control/CommandManager.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/NetworkManager.h"
#include "app/control/Variant.h"
#include "libingest/devices/DeviceManager.h"
#include "app/hotkeys/HotkeyManager.h"
#include "app/inputs/MediaManager.h"
#include "app/macro/MacroManager.h"
#include "app/midi/MidiManager.h"
#include "app/outputs/CodecManager.h"
#include "app/outputs/StreamingManager.h"
#include "app/project/ProjectDialog.h"
#include "app/shell/Identity.h"
#include "app/system/FileLogger.h"
#include "app/system/Zip.h"
#include "libtally/server/TallyManager.h"
#include "app/render/RenderViewGL.h"
#include "app/window/WindowManager.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSettings>

#ifndef TQ_RESOURCES_DIR
#define TQ_RESOURCES_DIR ""
#endif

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

bool ProjectManager::unpack(const QString& archive, const QString& destination)
{
    if (Zip::unCompress(archive, destination))
        return true;
    m_firstRunComplete = false;
    qCritical().noquote() << QStringLiteral("Could not unpack %1 into %2.").arg(archive, destination);
    return false;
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

QString ProjectManager::getResourcesPath()
{
    const QString configured = QStringLiteral(TQ_RESOURCES_DIR);
    if (!configured.isEmpty())
        return QDir(configured).absolutePath() + QLatin1Char('/');
    return QCoreApplication::applicationDirPath() + QStringLiteral("/../share/tornquil/");
}

bool ProjectManager::isBundledSample(const QString& path) const
{
    if (path.isEmpty())
        return false;
    const QString file = QFileInfo(path).canonicalFilePath();
    const QString templates = QFileInfo(m_contentsSettings.templatesPath).canonicalFilePath();
    return !file.isEmpty() && !templates.isEmpty() && QFileInfo(file).absolutePath() == templates;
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
