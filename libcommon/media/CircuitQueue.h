#pragma once
// A byte (or element) ring of fixed capacity under a recursive mutex that guards every field.
// Whole blocks are appended or refused: an append that does not fit in the free space writes
// nothing. Readers take a pointer at the read position and drop what they consumed; a writer
// may fill the space at the write position in place.

#include <QMutex>
#include <QRecursiveMutex>

#include <algorithm>
#include <cstring>

template <typename T>
class CircuitQueue {
public:
    CircuitQueue() = default;
    virtual ~CircuitQueue() { delete[] m_storage; }
    CircuitQueue(const CircuitQueue&) = delete;
    CircuitQueue& operator=(const CircuitQueue&) = delete;

    // New storage of capacity elements (the old storage and its contents are dropped).
    void allocate(int capacity)
    {
        QMutexLocker lock(&m_mutex);
        delete[] m_storage;
        m_storage = capacity > 0 ? new T[capacity] : nullptr;
        m_capacity = capacity > 0 ? capacity : 0;
        m_count = m_read = m_write = 0;
    }

    // Copies length elements at the write position with wrap-around; false with nothing
    // written when they do not fit. A null data pointer advances without copying.
    bool append(const T* data, int length)
    {
        QMutexLocker lock(&m_mutex);
        if (length < 0 || !m_storage || m_capacity - m_count < length)
            return false;
        if (data) {
            const int first = std::min(length, m_capacity - m_write);
            std::memcpy(m_storage + m_write, data, sizeof(T) * size_t(first));
            if (length > first)
                std::memcpy(m_storage, data + first, sizeof(T) * size_t(length - first));
        }
        m_write = (m_write + length) % m_capacity;
        m_count += length;
        return true;
    }

    // Where length elements can be written in one piece at the write position (for a writer
    // that fills the ring in place, then calls append(nullptr, length)); null when they do not
    // fit there. Hold mutex() from this call to the append.
    T* writeSpace(int length)
    {
        QMutexLocker lock(&m_mutex);
        if (length < 0 || !m_storage || m_capacity - m_count < length || m_capacity - m_write < length)
            return nullptr;
        return m_storage + m_write;
    }

    int count() const
    {
        QMutexLocker lock(&m_mutex);
        return m_count;
    }
    int capacity() const
    {
        QMutexLocker lock(&m_mutex);
        return m_capacity;
    }
    int readPosition() const
    {
        QMutexLocker lock(&m_mutex);
        return m_read;
    }
    int writePosition() const
    {
        QMutexLocker lock(&m_mutex);
        return m_write;
    }

    // Elements readable in one piece from the read position.
    int contiguous() const
    {
        QMutexLocker lock(&m_mutex);
        if (m_write > m_read)
            return m_write - m_read;
        if (m_write < m_read)
            return m_capacity - m_read;
        return m_count > 0 ? m_capacity - m_read : 0;
    }

    void clear()
    {
        QMutexLocker lock(&m_mutex);
        m_count = m_read = m_write = 0;
    }

    // The storage at the read position (null without storage).
    T* readPointer()
    {
        QMutexLocker lock(&m_mutex);
        return m_storage ? m_storage + m_read : nullptr;
    }

    // Advances the read position by length when at least that much is stored; false otherwise.
    bool drop(int length)
    {
        QMutexLocker lock(&m_mutex);
        if (length < 0 || m_count < length || m_capacity == 0)
            return false;
        m_read = (m_read + length) % m_capacity;
        m_count -= length;
        return true;
    }

    QRecursiveMutex* mutex() const { return &m_mutex; }

    // The storage and its size in bytes, for whoever makes its pages ready before it is written
    // (prefault::pages, which never changes them): valid until the next allocate() or the end of
    // the ring.
    void* storage(size_t* bytes) const
    {
        QMutexLocker lock(&m_mutex);
        *bytes = sizeof(T) * size_t(m_capacity);
        return m_storage;
    }

private:
    T* m_storage = nullptr;
    int m_count = 0;
    int m_capacity = 0;
    int m_read = 0;
    int m_write = 0;
    mutable QRecursiveMutex m_mutex;
};
