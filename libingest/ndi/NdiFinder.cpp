/*
 * Runs NDI discovery as a loop on its own thread, which starts only once the runtime has made a
 * finder. Each pass waits for a change, copies the runtime's source list into Qt strings, groups
 * it by host and compares the result with the last list sent out. That last list belongs to the
 * loop alone, so it needs no lock.
 */
#include "libingest/ndi/NdiFinder.h"

#include "libcommon/threads/ThreadCallback.h"
#include "runtimes/ndi/NdiLib.h"

#include <QtDebug>

NdiFinder::NdiFinder(NDIlib_v4* lib, QObject* parent) : QObject(parent), m_lib(lib) {}

NdiFinder::~NdiFinder()
{
    // The thread goes first because its loop still calls the runtime with m_finder.
    delete m_thread;
    m_thread = nullptr;
    if (m_finder)
        m_lib->find_destroy(m_finder);
    qInfo("NdiFinder destory...");
}

bool NdiFinder::initialize()
{
    if (!m_lib)
        return false;
    NDIlib_find_create_t settings{true, nullptr, nullptr};
    m_finder = m_lib->find_create_v2(&settings);
    if (!m_finder)
        return false;
    m_thread = new ThreadCallback(this);
    m_thread->start(QThread::InheritPriority);
    qInfo("NdiFinder initialize...");
    return true;
}

void NdiFinder::threadCallback()
{
    do {
        m_lib->find_wait_for_sources(m_finder, 100);
        uint32_t count = 0;
        const NDIlib_source_t* sources = m_lib->find_get_current_sources(m_finder, &count);
        QStringList names, addresses;
        for (uint32_t i = 0; sources && i < count; ++i) {
            // Names and addresses grow together, a null becoming an empty string, so the same
            // index means the same source in both.
            names.append(QString::fromUtf8(sources[i].name ? sources[i].name : ""));
            addresses.append(QString::fromUtf8(sources[i].address ? sources[i].address : ""));
        }
        const QList<NdiInfo> infos = ndiSourceGroups(names, addresses);
        if (!(infos == m_infos)) {
            m_infos = infos;
            emit ndiChanged(m_infos);
        }
    } while (!m_thread->isExitThread());
}
