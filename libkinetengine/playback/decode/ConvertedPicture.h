#pragma once
// A picture in main memory made by a colour conversion: up to four planes in one allocation,
// rows without padding (pitch = the plane's row bytes).

extern "C" {
#include <libavutil/pixfmt.h>
}

class ConvertedPicture {
public:
    ConvertedPicture() = default;
    ~ConvertedPicture() { release(); }
    ConvertedPicture(const ConvertedPicture&) = delete;
    ConvertedPicture& operator=(const ConvertedPicture&) = delete;

    // (Re)allocates for the size and format unless it already has them; false on failure.
    bool allocate(int width, int height, AVPixelFormat format);
    void release();

    bool isAllocated() const { return data[0] != nullptr; }

    unsigned char* data[4] = {nullptr, nullptr, nullptr, nullptr};
    int linesize[4] = {0, 0, 0, 0};
    int width = 0;
    int height = 0;
    AVPixelFormat format = AV_PIX_FMT_NONE;
};
