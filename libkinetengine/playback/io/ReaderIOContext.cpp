/*
 * Translates between FFmpeg's I/O callbacks and a Reader, which travels as the opaque pointer and
 * must outlive the context. create() ties the two together, FFmpeg then calls readPacket() and
 * seek(), and destroy() releases the context but not the reader.
 */
#include "libkinetengine/playback/io/ReaderIOContext.h"

#include "libkinetengine/playback/io/Reader.h"

#include <cstdio>
#include <cstring>

extern "C" {
#include <libavutil/error.h>
#include <libavutil/mem.h>
}

namespace ReaderIOContext {

int readPacket(void* opaque, uint8_t* buffer, int size)
{
    auto* reader = static_cast<Reader*>(opaque);
    if (!reader || !buffer || size <= 0)
        return AVERROR(EINVAL);
    const QByteArray data = reader->read(size);
    // FFmpeg expects an error code, not 0, when there is no data; any empty read therefore counts
    // as the end.
    if (data.isEmpty())
        return AVERROR_EOF;
    const int n = qMin(size, data.size());
    std::memcpy(buffer, data.constData(), static_cast<size_t>(n));
    return n;
}

int64_t seek(void* opaque, int64_t offset, int whence)
{
    auto* reader = static_cast<Reader*>(opaque);
    if (!reader)
        return AVERROR(EINVAL);
    // A query for the size, which must not move the position.
    if (whence & AVSEEK_SIZE) {
        const long long size = reader->getSize();
        return size >= 0 ? size : AVERROR(ENOSYS);
    }
    // The force flag is combined with whence and would match no case below.
    whence &= ~AVSEEK_FORCE;
    long long target;
    switch (whence) {
    case SEEK_SET: target = offset; break;
    case SEEK_CUR: target = reader->getPosition() + offset; break;
    // The offset is signed here: -100 in 1000 bytes gives 900.
    case SEEK_END: target = reader->getSize() + offset; break;
    default: return AVERROR(EINVAL);
    }
    if (target < 0)
        return AVERROR(EINVAL);
    // The reader measures seeks from the start by the absolute offset.
    if (!reader->seek(target, 0))
        return AVERROR(EIO);
    return reader->getPosition();
}

AVIOContext* create(Reader* reader, int bufferSize)
{
    auto* buffer = static_cast<unsigned char*>(av_malloc(static_cast<size_t>(bufferSize)));
    if (!buffer)
        return nullptr;
    AVIOContext* context = avio_alloc_context(buffer, bufferSize, 0, reader, &readPacket,
                                              nullptr, &seek);
    if (!context) {
        av_free(buffer);
        return nullptr;
    }
    // Decided once, so the reader should be open by now; an HttpReader learns its size from the
    // response.
    context->seekable = reader && reader->canSeek() ? AVIO_SEEKABLE_NORMAL : 0;
    return context;
}

void destroy(AVIOContext** context)
{
    if (!context || !*context)
        return;
    // Freeing the context leaves its buffer alone. FFmpeg may have replaced the buffer, so the
    // pointer is taken from the context.
    av_freep(&(*context)->buffer);
    avio_context_free(context);
}

} // namespace ReaderIOContext
