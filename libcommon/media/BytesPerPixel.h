#pragma once
// The bytes one pixel of a colour space takes in a picture (planes together), for the three
// places that size pictures by it. They agree on every format but a few, and the differences
// are named here instead of living in three copies of the table. Pure functions; any thread.

namespace BytesPerPixel {

// Who asks: each counts a few formats its own way.
enum class Reader {
    Interlace,  // the weaver: YV12 as 4:2:0 like YUV420P; no BGRX; 0 for other formats
    VideoQueue, // the encoder's frame queue: BGRX as 4; no YV12; 0 for other formats
    Resampler,  // the scaler: YV12 and BGRX as the others; no UYVA; 1 for other formats
};

// Bytes per pixel of the colour-space code (EnumType::ColorSpace) as the reader counts it.
double of(int format, Reader reader);

} // namespace BytesPerPixel
