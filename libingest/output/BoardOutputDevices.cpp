/*
 * Plays pictures out on one thread per device. enqueueVideo copies a frame into the bounded queue,
 * run takes it out and hands it to playFrame, and the NDI device implements that by passing the
 * frame to its sender. Audio skips the queue and reaches the sender on the caller's thread. For
 * the NDI device initialize has to succeed before start, because it opens and starts the sender
 * while start only launches the thread.
 */
#include "libingest/output/BoardOutputDevices.h"

#include "libingest/ndi/NdiManager.h"
#include "libingest/ndi/NdiOutput.h"

#include "libencoder/resample/AVResampler.h"

#include <QMutexLocker>
#include <QtDebug>

QueuedOutputDevice::QueuedOutputDevice() = default;

QueuedOutputDevice::~QueuedOutputDevice()
{
    shutdown();
}

void QueuedOutputDevice::shutdown()
{
    // The flag is cleared before the queue closes, so a thread woken out of take finds it false
    // and leaves run. A second call finds nothing to join.
    m_running.store(false);
    m_queue.close();
    if (m_thread.joinable())
        m_thread.join();
}

bool QueuedOutputDevice::start()
{
    if (m_running.exchange(true))
        return true;
    m_thread = std::thread([this] { run(); });
    return true;
}

bool QueuedOutputDevice::stop()
{
    shutdown();
    return true;
}

void QueuedOutputDevice::run()
{
    // Kept across turns so that take can recycle its buffer.
    OutputFrameQueue::Frame frame;
    while (m_running.load()) {
        if (!m_queue.take(frame, 100))
            continue;
        playFrame(frame);
        ++m_played;
    }
}

void QueuedOutputDevice::enqueueVideo(unsigned char* data, int width, int height, int format)
{
    enqueueVideo(data, width, height, format, nullptr);
}

void QueuedOutputDevice::enqueueVideo(unsigned char* data, int width, int height, int format, TimeStamp* stamp)
{
    if (!data || width <= 0 || height <= 0)
        return;
    const int size = AVResampler::dataSize(width * height, format);
    if (size <= 0)
        return;
    m_queue.push(data, size, width, height, format, stamp);
}

const AVSync* QueuedOutputDevice::sync() const
{
    QMutexLocker lock(&m_syncMutex);
    m_sync.outputDrops = int32_t(m_queue.drops());
    m_sync.deckOutputVideo() = int32_t(m_played.load());
    return &m_sync;
}

NdiOutputDevice* NdiOutputDevice::create()
{
    NdiManager* manager = NdiManager::instance();
    if (!manager || !manager->library())
        return nullptr;
    return new NdiOutputDevice(new NdiOutput(manager->library()));
}

NdiOutputDevice::NdiOutputDevice(NdiOutput* sender) : m_sender(sender) {}

NdiOutputDevice::~NdiOutputDevice()
{
    // The thread has to be joined while playFrame and m_sender still exist; the base destructor
    // would run too late for both.
    shutdown();
    delete m_sender;
}

bool NdiOutputDevice::initialize(ProjectPreset* preset, const OutputInfo& info)
{
    m_info = info;
    return m_sender->initialize(preset, info) && m_sender->start();
}

void NdiOutputDevice::enqueueAudio(unsigned char* data, int size)
{
    m_sender->enqueueAudio(data, size);
}

void NdiOutputDevice::playFrame(const OutputFrameQueue::Frame& frame)
{
    // With the engine's stamp the sender pairs the fields of an interlaced project.
    unsigned char* data = const_cast<unsigned char*>(frame.bytes.data());
    if (frame.stamped) {
        // The sender takes a mutable stamp pointer and the frame is const, so it gets a local
        // copy.
        TimeStamp stamp = frame.stamp;
        m_sender->enqueueVideo(data, frame.width, frame.height, frame.format, &stamp);
    } else {
        m_sender->enqueueVideo(data, frame.width, frame.height, frame.format);
    }
}
