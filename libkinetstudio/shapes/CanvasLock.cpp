#include "libkinetstudio/shapes/CanvasLock.h"

#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/SourceSwap.h"

#include <QList>
#include <QMutex>

namespace KStudio {

namespace {

// This thread's CanvasLockers holding the mutex, and the work put off until they let go.
thread_local int t_holds = 0;
thread_local QList<std::function<void()>>* t_afterRelease = nullptr;

// The sources a change under the lock lets go are closed once it has let go of the lock.
const bool g_closeAfterCanvas = [] {
    SourceSwap::setAfterCanvas(&CanvasLock::afterRelease);
    return true;
}();

void runPutOff()
{
    while (t_holds == 0 && t_afterRelease && !t_afterRelease->isEmpty())
        t_afterRelease->takeFirst()();
    if (t_holds == 0 && t_afterRelease && t_afterRelease->isEmpty()) {
        delete t_afterRelease;
        t_afterRelease = nullptr;
    }
}

} // namespace

QMutex* CanvasLock::mutex()
{
    KinetEngine* engine = KinetEngine::instance();
    return engine ? engine->canvasChangeMutex() : nullptr;
}

bool CanvasLock::heldHere()
{
    return t_holds > 0;
}

void CanvasLock::afterRelease(std::function<void()> work)
{
    if (!work)
        return;
    if (t_holds == 0) {
        work();
        return;
    }
    if (!t_afterRelease)
        t_afterRelease = new QList<std::function<void()>>;
    t_afterRelease->append(std::move(work));
}

CanvasLocker::CanvasLocker() : m_mutex(CanvasLock::mutex())
{
    if (!m_mutex)
        return;
    m_mutex->lock();
    ++t_holds;
}

CanvasLocker::~CanvasLocker()
{
    unlock();
}

void CanvasLocker::unlock()
{
    if (!m_mutex)
        return;
    --t_holds;
    m_mutex->unlock();
    m_mutex = nullptr;
    runPutOff();
}

} // namespace KStudio
