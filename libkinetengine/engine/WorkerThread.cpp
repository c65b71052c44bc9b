#include "libkinetengine/engine/WorkerThread.h"

#include <QMutexLocker>

// Each thread carries its body's name (set before the start, which gives it to the system's
// thread), so a profile, the hang watchdog's stacks and the road benchmarks' CPU by thread tell
// the engine's threads apart.
WorkerThread::WorkerThread(const char* name) : QThread(nullptr) { setObjectName(QLatin1String(name)); }

WorkerThread::WorkerThread(IUploadThread* body) : WorkerThread("upload") { m_upload = body; }
WorkerThread::WorkerThread(IDownloadThread* body) : WorkerThread("download") { m_download = body; }
WorkerThread::WorkerThread(IProcessingThread* body) : WorkerThread("processing") { m_processing = body; }
WorkerThread::WorkerThread(IEncoderThread* body) : WorkerThread("encoding") { m_encoder = body; }
WorkerThread::WorkerThread(IThumbnailThread* body) : WorkerThread("thumbnail") { m_thumbnail = body; }
WorkerThread::WorkerThread(IDisplayThread* body) : WorkerThread("display") { m_display = body; }
WorkerThread::WorkerThread(IVideoDecodingThread* body) : WorkerThread("video decoding") { m_videoDecoding = body; }
WorkerThread::WorkerThread(IAudioDecodingThread* body) : WorkerThread("audio decoding") { m_audioDecoding = body; }

WorkerThread::~WorkerThread()
{
    {
        QMutexLocker lock(&m_mutex);
        m_exitRequested.store(true, std::memory_order_release);
        m_condition.wakeOne();
    }
    wait();
}

void WorkerThread::run()
{
    if (m_upload)
        m_upload->uploadThread();
    if (m_download)
        m_download->downloadThread();
    if (m_processing)
        m_processing->processingThread();
    if (m_encoder)
        m_encoder->encoderThread();
    if (m_thumbnail)
        m_thumbnail->thumbnailThread();
    if (m_display)
        m_display->displayThread();
    if (m_videoDecoding)
        m_videoDecoding->videoDecodingThread();
    if (m_audioDecoding)
        m_audioDecoding->audioDecodingThread();
}

void WorkerThread::wakeThread()
{
    QMutexLocker lock(&m_mutex);
    m_wakeKept = m_keepsWakes;
    m_woken = true;
    m_condition.wakeOne();
}

bool WorkerThread::waitThread(unsigned long ms)
{
    QMutexLocker lock(&m_mutex);
    if (m_exitRequested.load(std::memory_order_acquire)) {
        m_waitEnded = std::chrono::steady_clock::now();
        return true;
    }
    if (m_wakeKept) {
        m_wakeKept = false;
        m_waitEnded = std::chrono::steady_clock::now();
        return true;
    }
    // Told under the mutex: a wake given after the time ran out but before this thread has the
    // mutex again ended the wait too.
    m_woken = false;
    m_condition.wait(&m_mutex, ms);
    m_wakeKept = false;
    m_waitEnded = std::chrono::steady_clock::now();
    return m_woken || m_exitRequested.load(std::memory_order_acquire);
}

void WorkerThread::sleep(int ms)
{
    QThread::msleep(static_cast<unsigned long>(ms < 0 ? 0 : ms));
}
