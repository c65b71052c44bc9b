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

int ListenerListBase::indexOf(const void* listener) const
{
    for (int i = 0; i < m_listeners.size(); ++i)
        if (m_listeners.at(i).listener == listener)
            return i;
    return -1;
}

bool ListenerListBase::addEntry(const void* listener)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (indexOf(listener) >= 0)
        return false;
    m_listeners.append(Entry{listener, ++m_listings});
    m_count.store(m_listeners.size(), std::memory_order_release);
    return true;
}

bool ListenerListBase::removeEntry(const void* listener)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    const int index = indexOf(listener);
    if (index >= 0)
        m_listeners.remove(index);
    m_count.store(m_listeners.size(), std::memory_order_release);
    // Leaving from inside its own call: the listener lives at least until that call returns,
    // and its final removal, made outside any call of it, waits for the calls on other threads.
    if (calledHere(listener, std::this_thread::get_id()))
        return index >= 0;
    // Also when it was not listed: it may have left from inside a call, or another thread's
    // removal may have taken it off, while a call to it still runs.
    waitForOthers(lock, listener);
    return index >= 0;
}

bool ListenerListBase::containsEntry(const void* listener) const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return indexOf(listener) >= 0;
}

QVector<ListenerListBase::Entry> ListenerListBase::entries() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_listeners;
}

bool ListenerListBase::begin(Turn& turn, const Entry& entry)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const int index = indexOf(entry.listener);
        if (index < 0 || (entry.listing != 0 && m_listeners.at(index).listing != entry.listing))
            return false;
        turn.listener = entry.listener;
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

bool ListenerListBase::calledHere(const void* listener, std::thread::id self) const
{
    for (const Turn* turn = m_turns; turn; turn = turn->next) {
        if (turn->thread == self && turn->listener == listener)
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
