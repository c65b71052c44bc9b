/*
 * Loads the NDI runtime, publishes its function table and keeps a finder running over it.
 * initialize() resolves the library's entry point, starts the runtime, stores the table and only
 * then creates the finder. The finder's lists arrive in ndiChange(), which keeps the latest one
 * and passes it on.
 */
#include "libingest/ndi/NdiManager.h"

#include "libingest/ndi/NdiFinder.h"
#include "runtimes/ndi/NdiLib.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QtDebug>

NdiManager::NdiManager()
{
    // The finder emits from its own thread, and a queued connection can carry only argument types
    // that are registered.
    qRegisterMetaType<NdiInfo>("NdiInfo");
    qRegisterMetaType<QList<NdiInfo>>("QList<NdiInfo>");
}

NdiManager::~NdiManager()
{
    // The finder's thread calls through the table, so it has to be gone before the runtime is shut
    // down. The exchange makes ndiLib() return null before destroy() runs.
    delete m_finder;
    m_finder = nullptr;
    if (NDIlib_v4* lib = m_lib.exchange(nullptr))
        lib->destroy();
}

QString NdiManager::runtimePath()
{
    const QByteArray own = qgetenv("TQ_NDI_RUNTIME");
    if (!own.isEmpty())
        return QString::fromLocal8Bit(own);
    // applicationDirPath() needs an application object; without one the folder comes from the
    // resolved link to the running executable.
    const QString programDir = QCoreApplication::instance() ? QCoreApplication::applicationDirPath()
                                                            : QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    return programDir + QStringLiteral("/../lib/libndi.so.4");
}

bool NdiManager::initialize()
{
    const QString path = runtimePath();
    qDebug().noquote() << "NdiManager: runtime" << path;
    m_loader.setFileName(path);
    if (!m_loader.load()) {
        qWarning("ERROR: NDIlib_v4_load not found in loaded library");
        return false;
    }
    auto load = reinterpret_cast<NdiLoadFunction>(m_loader.resolve("NDIlib_v4_load"));
    NDIlib_v4* lib = load ? load() : m_lib.load();
    if (!lib) {
        qWarning("ERROR: NDIlib_v4_load not found in loaded library");
        return false;
    }
    qInfo("NDI runtime loaded successfully");
    qInfo().noquote() << (lib->version ? lib->version() : "");
    if (!lib->initialize()) {
        // A runtime that could not start must not be driven by anyone.
        m_lib.store(nullptr);
        qWarning("Cannot run NDIlib_initialize.");
        return false;
    }
    // Published only after the runtime has started, so a thread that reads a non-null table can
    // use it at once.
    m_lib.store(lib);
    resetFinder();
    return true;
}

void NdiManager::resetFinder()
{
    NDIlib_v4* lib = ndiLib();
    if (!lib)
        return;
    if (m_finder) {
        disconnect(m_finder, &NdiFinder::ndiChanged, this, &NdiManager::ndiChange);
        delete m_finder;
        m_finder = nullptr;
    }
    m_finder = new NdiFinder(lib, nullptr);
    // Connected before the finder's thread starts: its first pass may come at once, and a list
    // is emitted only when it differs from the last, so one emitted before would never come again.
    connect(m_finder, &NdiFinder::ndiChanged, this, &NdiManager::ndiChange, Qt::AutoConnection);
    m_finder->initialize();
}

void NdiManager::ndiChange(QList<NdiInfo> infos)
{
    // A list that already shares its data with the stored one needs no assignment.
    if (!m_infos.isSharedWith(infos))
        m_infos = infos;
    emit ndiChanged(m_infos);
}
