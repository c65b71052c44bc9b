/*
 * Sizes a packed picture from its pixel count and copies that many bytes, giving null when no size
 * results.
 */
#include "libencoder/core/HeldFrame.h"

#include "libencoder/resample/AVResampler.h"

int HeldFrame::pictureBytes(int width, int height, int format)
{
    if (width <= 0 || height <= 0)
        return 0;
    const long long pixels = (long long)width * height;
    // Bounds the count before it narrows to int; 16384 x 16384 is exactly the limit and passes.
    if (pixels > (1LL << 28))
        return 0;
    return AVResampler::dataSize(int(pixels), format);
}

FrameBytes HeldFrame::copyOf(const unsigned char* data, int width, int height, int format)
{
    const int size = pictureBytes(width, height, format);
    if (!data || size <= 0)
        return nullptr;
    return framebytes::copy(data, size_t(size));
}
