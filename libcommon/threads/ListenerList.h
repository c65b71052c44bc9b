#pragma once
// A list of listeners that other threads call: a source's picture, sound, play-status and owner
// listeners, a decoder's end-of-play listeners, a page's client. It keeps one rule:
//
//   Once remove() (or clear()) has returned, no call to that listener is under way on another
//   thread and none will start: whoever removed it may free it at once.
//
// forEach(call) calls call(listener) for each listener still listed when its turn comes, in the
// order they were added: one removed while the pass runs (before its turn) is not called. Each
// turn is marked under the list's own mutex for as long as its call lasts; remove() takes the
// listener off and then waits until no other thread is in a turn of it.
//
// What callers and listeners must keep:
// - A listener may remove itself, or any other listener, from inside its own call: a turn under
//   way on the remover's own thread is not waited for (it is the remover's own caller, which
//   goes on without it once the call returns), so that never dead-locks.
// - remove() and clear() wait for calls on other threads: they must not be made while holding a
//   lock that a listener's call takes (unless every call is made with that lock held already),
//   nor from a thread that such a call waits for (a blocking queued call, a wait for the
//   user-interface thread), or the two threads wait for each other. The engine's sources call
//   on their own threads with only locks of their own held (a movie's decoding lock, a camera's
//   capture lock), on the processing thread holding the engine's canvas-change mutex for the
//   frame (pictures, scene and ticker play status, texture made) or on the audio thread holding
//   the registry's audio mutex (sound listeners, an owner's slot); no call made off the
//   user-interface thread takes the canvas-change, download or audio mutex, so a removal may be
//   made under any of them. Their listeners hand their work to the user-interface thread queued,
//   never waiting for it, and take no lock but their own (a dictation row's recording lock),
//   which no remover holds. The program removes its listeners on the user-interface thread,
//   whose own calls (which may take the canvas-change mutex, a scene object sizing itself at
//   once) a removal there never waits for.
// - Two calls on two threads that each remove the other's listener wait for each other: a call
//   removes only itself, or listeners that no other thread calls.
// - A listener may be added at any time, also from inside a call: the pass under way leaves it
//   out, the next one calls it. Adding one that is listed already changes nothing.
// - Passes on several threads may call one listener at the same time (its own locking orders
//   them); none of them calls it after its removal has returned.
// - The list must outlive every pass over it; its destructor clears it as clear() does.
//
// Cost: a pass over an empty list reads one atomic; otherwise it takes the mutex once for the
// pass and twice for each turn, uncontended, and allocates nothing (the pass walks a shared
// copy of the list, which is copied only when the list changes while a pass holds it).

#include <QList>
#include <QVector>

#include <atomic>
#include <condition_variable>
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

    // One listener's turn in a pass, under way from begin() to end().
    struct Turn {
        const void* listener = nullptr;
        std::thread::id thread;
        Turn* next = nullptr;
    };

    // False when listed already.
    bool addEntry(const void* listener);
    // Whether it was listed; waits for its calls under way on other threads in any case.
    bool removeEntry(const void* listener);
    bool containsEntry(const void* listener) const;
    // The listeners now (a shared copy, which a pass walks).
    QVector<const void*> entries() const;
    // Marks the turn under way when the listener is still listed; false (nothing marked) when
    // it is not.
    bool begin(Turn& turn, const void* listener);
    void end(Turn& turn);

private:
    bool calledElsewhere(const void* listener, std::thread::id self) const;
    void waitForOthers(std::unique_lock<std::mutex>& lock, const void* listener);

    mutable std::mutex m_mutex;
    std::condition_variable m_turnEnded;
    QVector<const void*> m_listeners;
    Turn* m_turns = nullptr; // turns under way, on every thread
    int m_waiting = 0;       // removals waiting for a turn to end
    std::atomic<int> m_count{0};
};

template <class Listener> class ListenerList : public ListenerListBase {
public:
    ListenerList() = default;

    // False when listener is null or listed already.
    bool add(Listener* listener) { return listener && addEntry(listener); }
    // Takes listener off and returns once no other thread calls it; whether it was listed.
    bool remove(Listener* listener) { return removeEntry(listener); }
    bool contains(Listener* listener) const { return containsEntry(listener); }
    // The listeners now, in order.
    QList<Listener*> listeners() const
    {
        QList<Listener*> out;
        for (const void* entry : entries())
            out.append(cast(entry));
        return out;
    }

    // Calls call(listener) for each listener still listed when its turn comes.
    template <class Call> void forEach(Call&& call)
    {
        if (isEmpty())
            return;
        const QVector<const void*> listed = entries();
        for (const void* entry : listed) {
            Turn turn;
            if (!begin(turn, entry))
                continue;
            const TurnEnd ending{this, turn};
            call(cast(entry));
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
            if (listener && list.begin(m_turn, listener))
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
