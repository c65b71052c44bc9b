#pragma once
// What the pictures of a recording hold, as the file says it. The engine hands every output
// limited-range BT.709 YCbCr (its read-back converts with that matrix), and most codecs keep it
// so. Two take BT.601 by their own definition, whatever a container says: JPEG readers assume
// full-range BT.601 (JFIF), VP8 streams are BT.601 video range; their pictures are converted to
// that before they are encoded. QuickTime Animation carries RGB and no tags.

#include <cstdint>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct ColourTags {
    AVColorPrimaries primaries = AVCOL_PRI_UNSPECIFIED;
    AVColorTransferCharacteristic transfer = AVCOL_TRC_UNSPECIFIED;
    AVColorSpace matrix = AVCOL_SPC_UNSPECIFIED;
    AVColorRange range = AVCOL_RANGE_UNSPECIFIED;
};

// The tags of a stream of the FFmpeg codec id.
ColourTags colourTagsFor(int codecId);

// Limited-range BT.709 YUV420P to BT.601 YUV420P of the same size, full range (as JPEG holds
// it) or limited; the chroma of each 2x2 block goes into the luma of its four pixels. `out` may
// not be `in`.
void limited709To601(const unsigned char* in, unsigned char* out, int width, int height, bool fullRange);
