/*
 * Hands frames from a producer to a consumer through a bounded deque and recycles their buffers.
 * push copies the data in and wakes the consumer; take moves the oldest frame out and puts the
 * consumer's previous buffer on the spare list for a later push. close ends both directions for
 * good.
 */
#include "libingest/output/OutputFrameQueue.h"

#include <QMutexLocker>

#include <algorithm>
#include <cstring>

OutputFrameQueue::OutputFrameQueue(int capacity) : m_capacity(std::max(1, capacity)) {}

void OutputFrameQueue::push(const unsigned char* data, int size, int width, int height, int format,
                            const TimeStamp* stamp)
{
    if (!data || size <= 0)
        return;
    QMutexLocker lock(&m_mutex);
    if (m_closed)
        return;
    Frame frame;
    if (int(m_frames.size()) >= m_capacity) {
        // With capacity 3 and A, B, C waiting, D takes over A's buffer; the queue becomes B, C, D
        // and the drop count rises by one.
        frame = std::move(m_frames.front());
        m_frames.pop_front();
        ++m_drops;
    } else if (!m_spare.empty()) {
        frame = std::move(m_spare.back());
        m_spare.pop_back();
    }
    frame.bytes.resize(size_t(size));
    std::memcpy(frame.bytes.data(), data, size_t(size));
    frame.width = width;
    frame.height = height;
    frame.format = format;
    frame.stamped = stamp != nullptr;
    frame.stamp = stamp ? *stamp : TimeStamp{};
    m_frames.push_back(std::move(frame));
    m_ready.wakeOne();
}

bool OutputFrameQueue::take(Frame& out, int timeoutMs)
{
    QMutexLocker lock(&m_mutex);
    // Waits once, not in a loop, so an early wake-up without a frame returns false and the caller
    // has to ask again.
    if (m_frames.empty() && !m_closed)
        m_ready.wait(&m_mutex, QDeadlineTimer(timeoutMs));
    // Frames still waiting at close are not delivered.
    if (m_closed || m_frames.empty())
        return false;
    if (!out.bytes.empty() && int(m_spare.size()) < m_capacity)
        m_spare.push_back(std::move(out));
    out = std::move(m_frames.front());
    m_frames.pop_front();
    return true;
}

void OutputFrameQueue::close()
{
    QMutexLocker lock(&m_mutex);
    m_closed = true;
    m_ready.wakeAll();
}

int OutputFrameQueue::size() const
{
    QMutexLocker lock(&m_mutex);
    return int(m_frames.size());
}

int64_t OutputFrameQueue::drops() const
{
    QMutexLocker lock(&m_mutex);
    return m_drops;
}
