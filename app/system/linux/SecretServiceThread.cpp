#include "app/system/linux/SecretServiceThread.h"

#include "app/system/linux/SessionBus.h"

#include <QCoreApplication>
#include <QMutex>
#include <QMutexLocker>
#include <QObject>
#include <QThread>

namespace {

// How long the application's end waits for the call the thread runs (a bus that takes the
// connection and never answers can hold it): the thread is then left to the process's end.
constexpr unsigned long kEndWaitMs = 3000;

struct Runner {
    QMutex mutex;
    QThread* thread = nullptr;
    // Lives on the thread: the calls are queued to it.
    QObject* receiver = nullptr;
    bool ended = false;
};

Runner& runner()
{
    static Runner r;
    return r;
}

// With the application object, from its destructor: the thread's loop ends after the call it
// runs. A job still waiting for the service stays as it is (undeleted, never answered: nothing
// runs the thread's GLib context any more).
void endThread()
{
    Runner& r = runner();
    QThread* thread = nullptr;
    {
        QMutexLocker lock(&r.mutex);
        r.ended = true;
        thread = r.thread;
        r.thread = nullptr;
    }
    if (!thread)
        return;
    thread->quit();
    if (thread->wait(kEndWaitMs))
        delete thread;
}

} // namespace

bool SecretServiceThread::post(std::function<void()> call)
{
    Runner& r = runner();
    QMutexLocker lock(&r.mutex);
    if (r.ended || !QCoreApplication::instance())
        return false;
    if (!r.thread) {
        r.thread = new QThread;
        r.thread->setObjectName(QStringLiteral("Secret service"));
        r.receiver = new QObject;
        r.receiver->moveToThread(r.thread);
        QObject::connect(r.thread, &QThread::finished, r.receiver, &QObject::deleteLater);
        r.thread->start();
        qAddPostRoutine(endThread);
    }
    return QMetaObject::invokeMethod(
        r.receiver,
        [call = std::move(call)] {
            SessionBus::keepFromEndingTheProgram();
            call();
        },
        Qt::QueuedConnection);
}
