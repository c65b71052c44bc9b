#include "librtcpeer/media/AudioCapturer.h"

#include "librtcpeer/peer/IWebrtcReciveInterface.h"
#include "libcommon/timing/PulseTimer.h"

#include <QMutexLocker>

#include <cstring>

AudioCapturer::AudioCapturer(IWebrtcReciveAudio* receiver)
    : m_receiver(receiver)
    , m_recordBuffer(kBytesPer10ms, 0)
{
    m_ring.allocate(kRingBytes);
    m_playout.allocate(kRingBytes);
}

AudioCapturer::~AudioCapturer()
{
    stop();
    m_receiver = nullptr;
}

void AudioCapturer::start()
{
    if (m_pulseTimer)
        return;
    m_pulseTimer = std::make_unique<PulseTimer>();
    m_pulseTimer->initialize2(this, 100000); // 10 ms in units of 100 ns
    m_pulseTimer->start(QThread::TimeCriticalPriority);
}

void AudioCapturer::stop()
{
    if (m_pulseTimer) {
        m_pulseTimer->shutdown();
        m_pulseTimer.reset();
    }
}

void AudioCapturer::onIncomingData(const unsigned char* data, unsigned long size)
{
    if (!data || size == 0 || size > static_cast<unsigned long>(kRingBytes))
        return;
    QMutexLocker lock(&m_mutex);
    m_ring.append(data, int(size)); // a block that does not fit is dropped whole
}

void AudioCapturer::onPlayoutData(const unsigned char* data, unsigned long size)
{
    if (!data || size == 0 || size > static_cast<unsigned long>(kRingBytes))
        return;
    QMutexLocker lock(&m_mutex);
    m_playout.append(data, int(size));
}

bool AudioCapturer::takeBlock(CircuitQueue<unsigned char>& ring, unsigned char* out, int size)
{
    if (ring.count() < size)
        return false;
    const int first = std::min(size, ring.contiguous());
    std::memcpy(out, ring.readPointer(), size_t(first));
    ring.drop(first);
    if (first < size) {
        std::memcpy(out + first, ring.readPointer(), size_t(size - first));
        ring.drop(size - first);
    }
    return true;
}

void AudioCapturer::timerCallback()
{
    // The blocks are taken under the mutex and handed on outside it: the record sink may
    // release the last hold on a call's pipeline, whose stopping waits for the streaming
    // thread that hands us the guest's sound (onPlayoutData, which takes the mutex).
    unsigned long long tick = 0;
    bool record = false;
    bool play = false;
    unsigned char playout[kBytesPer10ms];
    {
        QMutexLocker lock(&m_mutex);
        tick = m_ticks++;
        record = takeBlock(m_ring, m_recordBuffer.data(), kBytesPer10ms);
        play = m_receiver && takeBlock(m_playout, playout, kBytesPer10ms);
    }
    if (record && m_recordSink)
        m_recordSink(m_recordBuffer.data(), kBytesPer10ms, tick);
    if (play)
        m_receiver->uncompressAudio(playout, 16, kSampleRate, kChannels, kSamplesPer10ms);
}

int AudioCapturer::recordQueued() const
{
    QMutexLocker lock(&m_mutex);
    return m_ring.count();
}

int AudioCapturer::playoutQueued() const
{
    QMutexLocker lock(&m_mutex);
    return m_playout.count();
}
