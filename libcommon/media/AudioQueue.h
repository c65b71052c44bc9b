#pragma once
// One block of audio bytes handed between threads, with the moment it stands for. Owns its
// bytes; not copyable. No locking: a block belongs to one thread at a time.

#include <QtGlobal>

class AudioQueue {
public:
    // size zero-filled bytes, copied from src when it is given. micros: the moment the block's
    // first sample stands for (when the sound device asked for it), in microseconds on the
    // system's monotonic clock, the clock of the engine's frame ticks; 0 when not known.
    AudioQueue(void* src, int size, qint64 micros = 0);
    ~AudioQueue();

    AudioQueue(const AudioQueue&) = delete;
    AudioQueue& operator=(const AudioQueue&) = delete;

    unsigned char* data() const { return m_data; }
    int size() const { return m_size; }
    qint64 micros() const { return m_micros; }

private:
    unsigned char* m_data = nullptr;
    int m_size = 0;
    qint64 m_micros = 0;
};
