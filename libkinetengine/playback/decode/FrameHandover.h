#pragma once
// Hands a decoded picture to the engine as a VideoQueue that points into the picture (or into
// its conversion) without copying; the planes stay valid until the next decode.
//
// YUV420P, NV12 and full-range 4:2:2 pass through only when every pitch is its row's own
// width (w, w/2, w/2 for YUV420P): the uploader reads planes back to back, so a padded chroma
// plane would be read as colour. Padded pictures are first copied together row by row, unless
// the receiver copies the rows itself (RowPadding::Kept: YUV420P and NV12 of even sides then
// pass through with their pitches, and the receiver's own copy is the picture's only one);
// formats the engine does not take are converted.

#include "libkinetengine/playback/decode/ConvertedPicture.h"

class Decoder;
class VideoQueue;
struct AVFrame;

namespace FrameHandover {

// Whether a handed-over planar picture's rows may keep the decoder's padding.
enum class RowPadding {
    Removed, // every pitch is its row's width: the planes can be read back to back
    Kept,    // YUV420P and NV12 of even sides keep the decoder's pitches
};

// True when a YUV420P picture of this width can be handed over as it is.
bool isPackedYuv420(const int linesize[4], int width);

// Fills queue from the decoder's last picture (converting into picture where needed), at
// width x height. False when there is no picture or the conversion failed.
bool toVideoQueue(Decoder& decoder, ConvertedPicture& picture, int width, int height,
                  VideoQueue& queue, RowPadding padding = RowPadding::Removed);

// The bytes of one row of a handed-over plane's own pixels, without its padding; 0 for a
// plane the queue's format does not have (packed formats included).
int rowBytes(const VideoQueue& queue, int plane);
// The bytes of a handed-over planar picture's rows laid back to back; 0 for a packed format
// (a plane whose pitch is below its row's bytes counts none).
int tightBytes(const VideoQueue& queue);
// The planar picture's rows laid back to back at to, tightBytes(queue) bytes.
void copyTight(const VideoQueue& queue, unsigned char* to);

} // namespace FrameHandover
