#pragma once
// An FFmpeg input context whose read and seek callbacks go to a byte reader, so the
// demuxer can parse a file or an HTTP resource that a Reader delivers.

extern "C" {
#include <libavformat/avio.h>
}

class Reader;

namespace ReaderIOContext {

// A new context over the reader (not owned); null when FFmpeg cannot allocate one.
AVIOContext* create(Reader* reader, int bufferSize = 65536);
// Frees a context made by create() and its buffer; sets *context to null.
void destroy(AVIOContext** context);

// The callbacks, open for tests.
int readPacket(void* opaque, uint8_t* buffer, int size);
int64_t seek(void* opaque, int64_t offset, int whence);

} // namespace ReaderIOContext
