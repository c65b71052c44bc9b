/*
 * Allocates and fills the block once, at construction; a size of zero or less leaves data() null
 * and size() 0.
 */
#include "libcommon/media/AudioQueue.h"

#include <QtDebug>

#include <cstring>

AudioQueue::AudioQueue(void* src, int size, qint64 micros) : m_micros(micros)
{
    if (size < 0) {
        qWarning("AudioQueue: negative block size %d", size);
        size = 0;
    }
    m_size = size;
    if (size > 0) {
        m_data = new unsigned char[size_t(size)]();
        if (src)
            std::memcpy(m_data, src, size_t(size));
    }
}

AudioQueue::~AudioQueue()
{
    delete[] m_data;
}
