#pragma once
// A picture in the encoding library's queues. Producers hand in frames that live in rings of
// their own (the engine's read-back ring, a source's one-frame staging buffer), which they
// write again at their own pace; a queued frame must stay as it was until it is encoded,
// however long its output lags. So a frame is copied once where it enters the library (one
// that comes as a share of its bytes, which nobody writes again, is kept as it is), and
// every queue entry that refers to it (the facade's, each output's, the repeats of a frame
// the clock asks for twice) holds a share of that copy: the bytes go when the last entry does.
// TEXTURE frames carry a handle, not bytes, and are never copied.

#include "libcommon/media/FrameBytes.h"
#include "libcommon/media/VideoQueue.h"

class HeldFrame : public VideoQueue {
public:
    // A view of bytes (null: an entry without a picture), holding its share of them.
    HeldFrame(FrameBytes bytes, int width, int height, int format, TimeStamp* stamp)
        : VideoQueue(bytes ? const_cast<unsigned char*>(bytes->data()) : nullptr, width, height, format, false, stamp),
          m_bytes(std::move(bytes))
    {
    }
    // A TEXTURE handle or another picture that is not copied, as given.
    HeldFrame(unsigned char* data, int width, int height, int format, TimeStamp* stamp)
        : VideoQueue(data, width, height, format, false, stamp)
    {
    }

    const FrameBytes& bytes() const { return m_bytes; }

    // The bytes of a packed picture of the format (0 for a format without a packed layout).
    static int pictureBytes(int width, int height, int format);
    // A copy of the picture's bytes; null for a null picture or an unknown layout.
    static FrameBytes copyOf(const unsigned char* data, int width, int height, int format);

private:
    FrameBytes m_bytes;
};
