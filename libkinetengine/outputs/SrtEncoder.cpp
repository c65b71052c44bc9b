#include "libkinetengine/outputs/SrtEncoder.h"

#include "libcommon/presets/CodecPreset.h"
#include "libcommon/threads/ThreadCallback.h"
#include "libkinetengine/outputs/EncoderMaker.h"

#include <QDebug>
#include <QMutexLocker>
#include <QUrl>

SrtEncoder::SrtEncoder() = default;

SrtEncoder::~SrtEncoder()
{
    {
        QMutexLocker lock(&m_mutex);
        if (m_encoder)
            m_encoder->abortMuxer(); // unblocks a connection in progress
    }
    delete m_thread; // sets the exit flag, wakes and joins
    m_thread = nullptr;
    QMutexLocker lock(&m_mutex);
    delete m_encoder;
    m_encoder = nullptr;
}

bool SrtEncoder::startOutput(CodecPreset* preset)
{
    QMutexLocker lock(&m_mutex);
    if (!preset || m_thread)
        return false;
    const QUrl url(preset->streaming()->url);
    if (!url.scheme().contains(QLatin1String("srt")) || url.host().isEmpty())
        return false;
    m_preset = preset;
    m_thread = new ThreadCallback(this);
    m_thread->start(QThread::InheritPriority);
    return true;
}

void SrtEncoder::stopOutput()
{
    QMutexLocker attempt(&m_attemptMutex);
    QMutexLocker lock(&m_mutex);
    m_running.store(false, std::memory_order_release);
    delete m_encoder;
    m_encoder = nullptr;
}

void SrtEncoder::enqueueVideo(unsigned char* data, int width, int height, int format)
{
    QMutexLocker lock(&m_mutex);
    if (m_encoder && m_running.load(std::memory_order_acquire))
        m_encoder->enqueueVideo(data, width, height, format);
}

void SrtEncoder::enqueueAudio(unsigned char* data, int size)
{
    QMutexLocker lock(&m_mutex);
    if (m_encoder && m_running.load(std::memory_order_acquire))
        m_encoder->enqueueAudio(data, size);
}

void SrtEncoder::threadCallback()
{
    while (!m_thread->isExitThread()) {
        while (!m_running.load(std::memory_order_acquire) && !m_thread->isExitThread()) {
            QMutexLocker attempt(&m_attemptMutex);
            IEncoder* encoder = nullptr;
            {
                QMutexLocker lock(&m_mutex);
                delete m_encoder;
                m_encoder = EncoderMaker::make();
                encoder = m_encoder;
            }
            m_attempts.fetch_add(1, std::memory_order_acq_rel);
            // The encoder is replaced only on this thread, and stopOutput() waits for the attempt.
            if (!encoder->initialize(this, m_preset, false)) {
                attempt.unlock();
                if (m_thread->isExitThread())
                    return;
                m_thread->sleep(m_retryMs);
                continue;
            }
            // A loss reported while the encoder starts must not be covered by the running flag.
            const int lostBefore = m_lost.load(std::memory_order_acquire);
            encoder->start();
            if (m_lost.load(std::memory_order_acquire) == lostBefore)
                m_running.store(true, std::memory_order_release);
        }
        // A wake given while this thread is not waiting is lost, so the wait is bounded and
        // the running flag is checked again after each one.
        m_thread->waitThread(static_cast<unsigned long>(m_retryMs));
    }
}

void SrtEncoder::ecodingStatus(IEncoder* encoder, EncoderResult result)
{
    if (result == -1) {
        m_lost.fetch_add(1, std::memory_order_acq_rel);
        m_running.store(false, std::memory_order_release);
        if (m_thread)
            m_thread->wakeThread();
    }
    qDebug() << "SrtEncoder::ecodingStatus" << static_cast<void*>(encoder) << result;
}
