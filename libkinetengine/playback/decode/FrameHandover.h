#pragma once
// Hands a decoded picture to the engine as a VideoQueue that points into the picture (or into
// its conversion) without copying; the planes stay valid until the next decode.
//
// YUV420P, NV12 and full-range 4:2:2 pass through only when every pitch is its row's own
// width (w, w/2, w/2 for YUV420P): the uploader reads planes back to back, so a padded chroma
// plane would be read as colour. Padded pictures are first copied together row by row;
// formats the engine does not take are converted.

#include "libkinetengine/playback/decode/ConvertedPicture.h"

class Decoder;
class VideoQueue;
struct AVFrame;

namespace FrameHandover {

// True when a YUV420P picture of this width can be handed over as it is.
bool isPackedYuv420(const int linesize[4], int width);

// Fills queue from the decoder's last picture (converting into picture where needed), at
// width x height. False when there is no picture or the conversion failed.
bool toVideoQueue(Decoder& decoder, ConvertedPicture& picture, int width, int height,
                  VideoQueue& queue);

} // namespace FrameHandover
