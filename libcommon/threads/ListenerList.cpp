#include "libcommon/threads/ListenerList.h"

#include "libcommon/threads/GapWidening.h"

namespace {
// In a test build a thread may be held here a random short while, inside the turn: before the
// call, where another thread's removal or call meets it, and after it (GapWidening.h).
inline void widenTurn()
{
#if TQ_GAP_WIDENING
    GapWidening::at(MeetingPoint::ListenerCall);
#endif
}
} // namespace

ListenerListBase::~ListenerListBase()
{
    clear();
}

void ListenerListBase::clear()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_listeners.clear();
    m_count.store(0, std::memory_order_release);
    waitForOthers(lock, nullptr);
}

bool ListenerListBase::addEntry(const void* listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_listeners.contains(listener))
        return false;
    m_listeners.append(listener);
    m_count.store(m_listeners.size(), std::memory_order_release);
    return true;
}

bool ListenerListBase::removeEntry(const void* listener)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const bool listed = m_listeners.removeAll(listener) > 0;
    m_count.store(m_listeners.size(), std::memory_order_release);
    // Also when it was not listed: another thread's removal may have taken it off while a
    // call to it still runs.
    waitForOthers(lock, listener);
    return listed;
}

bool ListenerListBase::containsEntry(const void* listener) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_listeners.contains(listener);
}

QVector<const void*> ListenerListBase::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_listeners;
}

bool ListenerListBase::begin(Turn& turn, const void* listener)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_listeners.contains(listener))
            return false;
        turn.listener = listener;
        turn.thread = std::this_thread::get_id();
        turn.next = m_turns;
        m_turns = &turn;
    }
    widenTurn();
    return true;
}

void ListenerListBase::end(Turn& turn)
{
    widenTurn();
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Turn** link = &m_turns; *link; link = &(*link)->next) {
        if (*link == &turn) {
            *link = turn.next;
            break;
        }
    }
    if (m_waiting > 0)
        m_turnEnded.notify_all();
}

bool ListenerListBase::calledElsewhere(const void* listener, std::thread::id self) const
{
    for (const Turn* turn = m_turns; turn; turn = turn->next) {
        if (turn->thread != self && (!listener || turn->listener == listener))
            return true;
    }
    return false;
}

void ListenerListBase::waitForOthers(std::unique_lock<std::mutex>& lock, const void* listener)
{
    // A turn of this thread is the remover's own caller: it is not waited for.
    const std::thread::id self = std::this_thread::get_id();
    if (!calledElsewhere(listener, self))
        return;
    ++m_waiting;
    m_turnEnded.wait(lock, [&] { return !calledElsewhere(listener, self); });
    --m_waiting;
}
