/*
 * Hands work to the application's thread through its event queue, with or without a wait; both
 * ways ask isCurrent() first, because a thread that queued to itself and then waited would block
 * its own work until the time-out.
 */
#include "libwebview/browser/GuiThread.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QSemaphore>
#include <QThread>
#include <QtDebug>

#include <atomic>
#include <memory>

namespace GuiThread {

namespace {
std::atomic<int> g_timeoutMs{kDefaultTimeoutMs};
}

int waitTimeoutMs()
{
    return g_timeoutMs.load();
}

void setWaitTimeoutMs(int ms)
{
    g_timeoutMs.store(ms > 0 ? ms : kDefaultTimeoutMs);
}

QThread* thread()
{
    QCoreApplication* app = QCoreApplication::instance();
    return app ? app->thread() : nullptr;
}

// Without an application object every thread counts as current, so work runs at once where it was
// called.
bool isCurrent()
{
    QThread* gui = thread();
    return !gui || QThread::currentThread() == gui;
}

void post(std::function<void()> work)
{
    if (isCurrent()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(work), Qt::QueuedConnection);
}

bool run(std::function<void()> work, const char* what, int timeoutMs)
{
    if (isCurrent()) {
        work();
        return true;
    }
    // Replaced because tryAcquire takes a negative limit as a wait without end.
    if (timeoutMs < 0)
        timeoutMs = waitTimeoutMs();
    // Shared, since late work still releases it after the caller has given up.
    auto done = std::make_shared<QSemaphore>();
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [work = std::move(work), done] {
            work();
            done->release();
        },
        Qt::QueuedConnection);
    if (done->tryAcquire(1, timeoutMs))
        return true;
    qWarning() << what << "did not finish on the user-interface thread within" << timeoutMs << "ms";
    return false;
}

} // namespace GuiThread
