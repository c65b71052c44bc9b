/*
 * Sleep, wake and exit share one mutex, so neither a wake nor the exit can slip in between a
 * waiter's check and its sleep.
 */
#include "libencoder/core/EncoderThreads.h"

#include <QMutexLocker>

EncoderThread::~EncoderThread()
{
    stopAndWait();
}

void EncoderThread::stopAndWait()
{
    {
        QMutexLocker lock(&m_mutex);
        m_exit.store(true);
        m_condition.wakeAll();
    }
    // Outside the lock, since a sleeping body needs the mutex to return from its wait.
    wait();
}

void EncoderThread::run()
{
    setPriority(QThread::HighestPriority);
    body();
}

void EncoderThread::wakeThread()
{
    QMutexLocker lock(&m_mutex);
    m_woken = true;
    m_condition.wakeOne();
}

void EncoderThread::waitThread(unsigned long ms)
{
    QMutexLocker lock(&m_mutex);
    if (!m_exit.load() && !m_woken)
        m_condition.wait(&m_mutex, ms);
    m_woken = false;
}
