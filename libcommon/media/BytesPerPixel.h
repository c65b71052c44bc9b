#pragma once
// The bytes one pixel of a colour space takes in a picture (planes together), for the four
// places that size pictures by it. They agree on every format they count, but each leaves a few
// formats out; those are named here instead of living in four copies of the table. Pure
// functions; any thread.

namespace BytesPerPixel {

// Who asks: each leaves a few formats out.
enum class Reader {
    Interlace,  // the weaver: no BGRX or RGBX; 0 for the formats it leaves out
    VideoQueue, // the encoder's frame queue: no YV12 or RGBX; 0 for the formats it leaves out
    Resampler,  // the scaler: no UYVA or RGBX; 1 for the formats it leaves out
    Upload,     // the texture uploader's frame size: no YUVJ420P, YUV422P10, BGR24 or BGR32;
                // 0 for the formats it leaves out
};

// Bytes per pixel of the colour-space code (EnumType::ColorSpace) as the reader counts it.
double of(int format, Reader reader);

} // namespace BytesPerPixel
