#pragma once
// A FIFO of owned entries guarded by its own mutex, held for one push, pop or count read.

#include <QDebug>
#include <QMutex>
#include <QMutexLocker>
#include <deque>

template <typename T>
class LockedFifo {
public:
    ~LockedFifo() { clear(); }

    void push(T* entry)
    {
        QMutexLocker lock(&m_mutex);
        m_items.push_back(entry);
    }
    // The oldest entry, now the caller's; null (and a log line) when empty.
    T* pop()
    {
        QMutexLocker lock(&m_mutex);
        if (m_items.empty()) {
            qWarning("SB Queue underflow !");
            return nullptr;
        }
        T* entry = m_items.front();
        m_items.pop_front();
        return entry;
    }
    int count() const
    {
        QMutexLocker lock(&m_mutex);
        return int(m_items.size());
    }
    // Calls f with every entry, oldest first, under the mutex (f must not use the FIFO).
    template <typename F>
    void forEach(F f) const
    {
        QMutexLocker lock(&m_mutex);
        for (const T* e : m_items)
            f(*e);
    }
    // Calls f with the entries, oldest first, under the mutex, until f returns false.
    template <typename F>
    void forEachWhile(F f) const
    {
        QMutexLocker lock(&m_mutex);
        for (const T* e : m_items)
            if (!f(*e))
                return;
    }
    void clear()
    {
        QMutexLocker lock(&m_mutex);
        for (T* e : m_items)
            delete e;
        m_items.clear();
    }

private:
    mutable QMutex m_mutex;
    std::deque<T*> m_items;
};
