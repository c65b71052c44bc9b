#pragma once
// Small rules of the video and audio decoders, kept apart so they can be checked alone.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixfmt.h>
#include <libavutil/samplefmt.h>
}

namespace DecoderRules {

// The format the decoder converts a software picture of this format into: BGRA for the
// formats with alpha or RGB order, YUV422P for 10-bit 4:2:2, YUV420P for everything else.
AVPixelFormat conversionTarget(AVPixelFormat source);

// The packed twin of a planar sample format the decoder asks for (S16P -> S16, FLTP -> FLT);
// AV_SAMPLE_FMT_NONE when nothing is requested.
AVSampleFormat requestedSampleFormat(AVSampleFormat codecFormat);

// Field order of a picture: 1 top field first, 2 bottom field first, 0 progressive/unknown.
int fieldOrder(bool interlaced, bool topFieldFirst, AVFieldOrder codecOrder);

// Only H.264 is decoded in hardware.
bool isSupportHWCodecID(int codecId);

} // namespace DecoderRules
