#include "libcommon/threads/ThreadCallback.h"

#include <QMutexLocker>

ThreadCallback::ThreadCallback(IThreadCallback* client)
    : callback(client)
{
}

ThreadCallback::~ThreadCallback()
{
    {
        QMutexLocker lock(&mutex);
        exitThread.store(true, std::memory_order_release);
        condition.wakeAll();
    }
    wait();
}

void ThreadCallback::run()
{
    if (callback)
        callback->threadCallback();
}

void ThreadCallback::sleep(int ms)
{
    if (ms > 0)
        QThread::msleep(static_cast<unsigned long>(ms));
}

bool ThreadCallback::waitThread(unsigned long ms)
{
    QMutexLocker lock(&mutex);
    // The exit flag is set under this mutex: checked here, a request that came after the
    // client's own check is never lost.
    if (exitThread.load(std::memory_order_relaxed))
        return true;
    return condition.wait(&mutex, ms);
}

void ThreadCallback::wakeThread()
{
    QMutexLocker lock(&mutex);
    condition.wakeOne();
}
