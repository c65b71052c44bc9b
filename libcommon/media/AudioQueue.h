#pragma once
// One block of audio bytes handed between threads. Owns its bytes; not copyable. No locking:
// a block belongs to one thread at a time.

class AudioQueue {
public:
    // size zero-filled bytes, copied from src when it is given.
    AudioQueue(void* src, int size);
    ~AudioQueue();

    AudioQueue(const AudioQueue&) = delete;
    AudioQueue& operator=(const AudioQueue&) = delete;

    unsigned char* data() const { return m_data; }
    int size() const { return m_size; }

private:
    unsigned char* m_data = nullptr;
    int m_size = 0;
};
