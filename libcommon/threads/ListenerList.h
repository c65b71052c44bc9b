#pragma once
// A list of listeners that other threads call: a source's picture, sound, play-status and owner
// listeners, a decoder's end-of-play listeners, a page's client, a guest call's link. It keeps
// one rule:
//
//   Once a removal made outside any call of that listener on its own thread (remove() or
//   clear()) has returned, no call to that listener is under way on another thread and none
//   will start: whoever removed it may free it at once.
//
// forEach(call) calls call(listener) for each listener still listed when its turn comes, in the
// order they were added; one removed while the pass runs (before its turn) is not called, nor
// is one removed and added again meanwhile (that is a new listing, which the next pass calls).
// Each turn is marked under the list's own mutex for as long as its call lasts.
//
// How a listener leaves:
// - From inside its own call (a turn of that listener under way on the remover's thread, in a
//   pass or a Call of this list): remove() takes it off and returns at once, waiting for no
//   call of it, neither its own caller's nor one on another thread. Calls of it that other
//   threads had begun go on; none begins afterwards. So leaving from inside a call never
//   waits, also when several threads are inside the listener's call at once and each makes it
//   leave. That removal does not make the object free to go: its final removal, made outside
//   any call of it (its release or destructor), waits for those calls as below, and the object
//   stays whole until that has returned.
// - Otherwise (outside any call of it on this thread): remove() takes it off, whether listed or
//   not, and waits until no other thread is in a turn of it. clear() takes every listener off
//   and waits for every turn on other threads, its own thread's left out.
//
// What callers and listeners must keep:
// - A removal that waits must not be made while holding a lock that a listener's call takes
//   (unless every call is made with that lock held already), nor from a thread that such a call
//   waits for (a blocking queued call, a wait for the user-interface thread), or the two threads
//   wait for each other. The engine's sources call on their own threads with only locks of
//   their own held (a movie's decoding and state locks, the mixer's lock, a camera's capture
//   lock), on the processing thread holding the engine's canvas-change mutex for the frame
//   (pictures, scene and ticker play status, texture made) or on the audio thread holding the
//   registry's audio mutex (sound listeners, an owner's slot, a clip's end). No listener takes
//   one of those inside its call, so a removal may be made under any of them (a call made with
//   it held cannot be under way meanwhile). Listeners hand their work to the user-interface
//   thread queued, never waiting for it (a call made on that thread does its work at once), or
//   only set a flag or a source's play state; they take no lock but their own (a dictation
//   row's recording lock, a browser source's picture lock, a guest call's session locks),
//   which no remover holds.
// - A call removes only its own listener, or listeners that no other thread calls: two calls
//   on two threads that each remove the other's listener wait for each other.
// - A listener that may leave from inside its call keeps its own state right when several
//   threads run its call at once (the first to leave does its work once).
// - A listener may be added at any time, also from inside a call: the pass under way leaves it
//   out, the next one calls it. Adding one that is listed already changes nothing.
// - Passes on several threads may call one listener at the same time (its own locking orders
//   them); none of them calls it after a waiting removal of it has returned.
// - The list must outlive every pass over it; its destructor clears it as clear() does.
//
// Cost: a pass over an empty list reads one atomic; otherwise it takes the mutex once for the
// pass and twice for each turn, uncontended, and allocates nothing (the pass walks a shared
// copy of the list, which is copied only when the list changes while a pass holds it).

#include <QList>
#include <QVector>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

// The untyped list; ListenerList gives it its listeners' type.
class ListenerListBase {
public:
    ListenerListBase(const ListenerListBase&) = delete;
    ListenerListBase& operator=(const ListenerListBase&) = delete;

    bool isEmpty() const { return m_count.load(std::memory_order_acquire) == 0; }
    int size() const { return m_count.load(std::memory_order_acquire); }
    // Takes every listener off, then waits for the calls under way on other threads.
    void clear();

protected:
    ListenerListBase() = default;
    ~ListenerListBase();

    // One listing of a listener: a listener taken off and added again is listed anew.
    struct Entry {
        const void* listener = nullptr;
        std::uint64_t listing = 0; // 0 (in a Call): whichever listing is current
    };

    // One listener's turn in a pass, under way from begin() to end().
    struct Turn {
        const void* listener = nullptr;
        std::thread::id thread;
        Turn* next = nullptr;
    };

    // False when listed already.
    bool addEntry(const void* listener);
    // Whether it was listed. Waits for its calls under way on other threads, unless made from
    // inside a turn of it on this thread.
    bool removeEntry(const void* listener);
    bool containsEntry(const void* listener) const;
    // The listings now (a shared copy, which a pass walks).
    QVector<Entry> entries() const;
    // Marks the turn under way when the entry is still listed; false (nothing marked) when it
    // is not.
    bool begin(Turn& turn, const Entry& entry);
    void end(Turn& turn);

private:
    int indexOf(const void* listener) const;
    bool calledElsewhere(const void* listener, std::thread::id self) const;
    bool calledHere(const void* listener, std::thread::id self) const;
    void waitForOthers(std::unique_lock<std::mutex>& lock, const void* listener);

    mutable std::mutex m_mutex;
    std::condition_variable m_turnEnded;
    QVector<Entry> m_listeners;
    std::uint64_t m_listings = 0; // the last listing given
    Turn* m_turns = nullptr;      // turns under way, on every thread
    int m_waiting = 0;            // removals waiting for a turn to end
    std::atomic<int> m_count{0};
};

template <class Listener> class ListenerList : public ListenerListBase {
public:
    ListenerList() = default;

    // False when listener is null or listed already.
    bool add(Listener* listener) { return listener && addEntry(listener); }
    // Takes listener off; whether it was listed. From inside a call of it on this thread it
    // returns at once; otherwise once no other thread calls it.
    bool remove(Listener* listener) { return removeEntry(listener); }
    bool contains(Listener* listener) const { return containsEntry(listener); }
    // The listeners now, in order.
    QList<Listener*> listeners() const
    {
        QList<Listener*> out;
        for (const Entry& entry : entries())
            out.append(cast(entry.listener));
        return out;
    }

    // Calls call(listener) for each listener still listed when its turn comes.
    template <class Call> void forEach(Call&& call)
    {
        if (isEmpty())
            return;
        const QVector<Entry> listed = entries();
        for (const Entry& entry : listed) {
            Turn turn;
            if (!begin(turn, entry))
                continue;
            const TurnEnd ending{this, turn};
            call(cast(entry.listener));
        }
    }

    // One listener's turn taken outside a pass, for as long as the object lives (a link to one
    // owner that its callbacks cross): it holds the listener when that was listed as it began,
    // nothing otherwise, and counts as a call under way until it ends. Made and ended on one
    // thread; never copied or moved (made where it is used: Call c(list, l), or returned as
    // a temporary).
    class Call {
    public:
        Call(ListenerList& list, Listener* listener) : m_list(list)
        {
            if (listener && list.begin(m_turn, Entry{listener, 0}))
                m_listener = listener;
        }
        ~Call()
        {
            if (m_listener)
                m_list.end(m_turn);
        }
        Call(const Call&) = delete;
        Call& operator=(const Call&) = delete;

        explicit operator bool() const { return m_listener != nullptr; }
        Listener* operator->() const { return m_listener; }
        Listener* get() const { return m_listener; }

    private:
        ListenerList& m_list;
        Turn m_turn;
        Listener* m_listener = nullptr;
    };

private:
    struct TurnEnd {
        ListenerList* list;
        Turn& turn;
        ~TurnEnd() { list->end(turn); }
    };
    static Listener* cast(const void* entry) { return static_cast<Listener*>(const_cast<void*>(entry)); }
};
