#include "libkinetengine/gpu/WaitingPicture.h"

#include "libkinetengine/gpu/UploadTexture.h"

#include <QMutexLocker>

bool WaitingPicture::offer(UploadTexture& uploader, const unsigned char* data, int size, int format,
                           const QList<int>& pitches, int width, int height)
{
    if (!data || size <= 0)
        return false;
    QMutexLocker lock(&m_mutex);
    m_bytes.clear();
    if (uploader.enqueue(const_cast<unsigned char*>(data), size, format, pitches, width, height, width, height))
        return true;
    if (uploader.videoQueueSize() > 0)
        keep(data, size, format, pitches, width, height);
    return false;
}

void WaitingPicture::hold(const unsigned char* data, int size, int format, const QList<int>& pitches, int width,
                          int height)
{
    if (!data || size <= 0)
        return;
    QMutexLocker lock(&m_mutex);
    keep(data, size, format, pitches, width, height);
}

bool WaitingPicture::queueInto(UploadTexture& uploader)
{
    // The processing thread never waits here for a source's offer (which queues, so copies, its
    // picture under the lock): an offer under way queues a newer picture or keeps it in place
    // of this one, and a kept one is queued at the next frame.
    if (!m_mutex.tryLock())
        return true;
    if (!m_bytes.empty()
        && (uploader.enqueue(m_bytes.data(), int(m_bytes.size()), m_format, m_pitches, m_width, m_height, m_width,
                             m_height)
            || uploader.videoQueueSize() == 0))
        m_bytes.clear();
    const bool kept = !m_bytes.empty();
    m_mutex.unlock();
    return kept;
}

void WaitingPicture::clear()
{
    QMutexLocker lock(&m_mutex);
    m_bytes.clear();
}

bool WaitingPicture::isWaiting() const
{
    QMutexLocker lock(&m_mutex);
    return !m_bytes.empty();
}

void WaitingPicture::keep(const unsigned char* data, int size, int format, const QList<int>& pitches, int width,
                          int height)
{
    m_bytes.assign(data, data + size);
    m_pitches = pitches;
    m_format = format;
    m_width = width;
    m_height = height;
}
