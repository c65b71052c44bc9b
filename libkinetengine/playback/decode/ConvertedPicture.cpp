/*
 * Allocates and frees the planes of a converted picture, keeping the existing memory when size and
 * format are unchanged.
 */
#include "libkinetengine/playback/decode/ConvertedPicture.h"

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/mem.h>
}

bool ConvertedPicture::allocate(int w, int h, AVPixelFormat f)
{
    if (isAllocated() && w == width && h == height && f == format)
        return true;
    release();
    if (w <= 0 || h <= 0 || f == AV_PIX_FMT_NONE)
        return false;
    if (av_image_alloc(data, linesize, w, h, f, 1) < 0) {
        release();
        return false;
    }
    width = w;
    height = h;
    format = f;
    return true;
}

void ConvertedPicture::release()
{
    // The planes lie in the one block starting at data[0], so freeing that pointer frees them
    // together.
    if (data[0])
        av_freep(&data[0]);
    for (int i = 0; i < 4; ++i) {
        data[i] = nullptr;
        linesize[i] = 0;
    }
    width = height = 0;
    format = AV_PIX_FMT_NONE;
}
