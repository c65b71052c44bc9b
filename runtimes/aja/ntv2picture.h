#pragma once
// Pictures inside our board layer: what a signal output of the board carries (8-bit 4:2:2
// bytes, shared, never changed once made), and how a 4K picture is cut into four links and put
// back together, by square division (quadrants top-left, top-right, bottom-left, bottom-right)
// or by two-sample interleave (link (line % 2) * 2 + (sample pair % 2) carries those pairs).
//
// Threads: plain values; the board layer uses them under its lock.

#include "runtimes/aja/ntv2.h"

#include <memory>
#include <vector>

namespace ntv2pic {

enum class Layout { Whole, Square, Interleaved };

struct Picture {
    std::shared_ptr<const std::vector<unsigned char>> bytes; // UYVY, width * height * 2
    int width = 0, height = 0;
    NTV2VideoFormat format = 0;
    bool rgb = false; // the colour the signal is in (the bytes stay 4:2:2)
    Layout layout = Layout::Whole;
    bool valid() const { return bytes && width > 0 && height > 0; }
};

Picture make(std::vector<unsigned char>&& bytes, int width, int height, NTV2VideoFormat format);
// The four links of a 4K picture, each in the format of a link.
std::vector<Picture> split(const Picture& whole, Layout layout, NTV2VideoFormat linkFormat);
// The 4K picture of four links taken as the layout says (a picture in the wrong order or the
// wrong layout comes out scrambled, as on a board); invalid when a link is missing or of
// another size.
Picture join(const std::vector<Picture>& links, Layout layout, NTV2VideoFormat format);
// The layer's own picture of a format: red, green / blue, white quadrants.
Picture testPicture(NTV2VideoFormat format);
void fillTestPicture(unsigned char* out, ULWord size, int width, int height, NTV2FrameBufferFormat fbf);
void uyvyToBgra(const unsigned char* in, int pixels, unsigned char* out);

} // namespace ntv2pic
