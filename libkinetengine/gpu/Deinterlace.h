#pragma once
// How a source brings its newest frame onto the GPU once per engine tick, removing interlacing
// on the way when the source asks for it. The picture always lands in the engine's temporary
// frame-buffer 0; an interlaced frame first goes into the texture's interlace frame-buffer and
// is deinterlaced from there by the effect library. At field rate (50 fps and more) the engine
// renders two ticks per frame: the first shows one field, the second the other.
//
// Runs on the processing thread with the engine's contexts current. The operations keep no
// state of their own; the second-field flag lives in the texture.

#include "libkinetengine/gpu/BaseUploader.h"
#include "libcommon/media/TimeStamp.h"

#include <QList>

#include <functional>

struct AVFrame;
class GLTexture;
class UploadTexture;

namespace EnumType {

// A source's deinterlacing setting (the media info's deinterlace value).
enum DeinterlaceType { DeinterlaceNone = 0, DeinterlaceDiscard = 1, DeinterlaceBlend = 2 };

// Field order of a source's frames. The effect library takes 2 as bottom field first and
// every other value as top field first.
enum FieldOrder { FieldOrderUnset = -1, FieldOrderProgressive = 0, FieldOrderTopFirst = 1, FieldOrderBottomFirst = 2 };

} // namespace EnumType

class Deinterlace {
public:
    // Draws the decoder's newest picture into one frame-buffer of the texture; false when it
    // had none. A movie source wraps its video decoder's updateTexture in this.
    using DecoderUpload = std::function<bool(GLTexture* texture, BaseUploader::TextureUsagesFlag usage)>;

    // Uploads the uploader's queued frame, deinterlacing it when type is not 0. The last four
    // flags go unchanged to UploadTexture::updateTexture. True when temporary frame-buffer 0
    // holds a new picture for this tick. skipFirstFrame: at field rate, the call that had to
    // make the interlace frame-buffer reports false although it ran.
    static bool processing(const TimeStamp* stamp, EnumType::DeinterlaceType type, EnumType::FieldOrder order,
                           GLTexture* texture, UploadTexture* uploader, bool skipFirstFrame, bool repeatLastFrame,
                           bool sourcePremultiplied, bool premultiplyOutput, bool flipVertical);
    // The same for a decoder's picture. At field rate the second tick shows the other field of
    // whatever the interlace frame-buffer holds.
    static bool processing(const TimeStamp* stamp, EnumType::DeinterlaceType type, EnumType::FieldOrder order,
                           GLTexture* texture, const DecoderUpload& decoder, bool skipFirstFrame);

    // Copies one field of a planar picture (format: shared pixel-format code) into dst, rows
    // one after another. lineSizes holds each plane's line size, for source and destination
    // alike: three entries for formats 1, 2, 3 and 6, two for 7, one for the others. Order 2
    // takes the bottom field (rows 1, 3, ...), other orders the top field. False (logged) for
    // null buffers, a height below 1 or a line-size list that does not fit the format.
    static bool copyPictureField(unsigned char* dst, const unsigned char* src, const QList<int>& lineSizes,
                                 int format, int height, EnumType::FieldOrder order);
    // Copies one field of the first plane of src into dst, width bytes per row, each side
    // with its own line size. False (logged) for frames without a first plane, or a width or
    // height that does not fit them.
    static bool copyPictureField(const AVFrame* src, AVFrame* dst, int width, int height,
                                 EnumType::FieldOrder order);

    // Rows of a field of a plane height rows high.
    static int fieldRows(int planeHeight, EnumType::FieldOrder order);

private:
    static bool upload(const TimeStamp* stamp, EnumType::DeinterlaceType type, EnumType::FieldOrder order,
                       GLTexture* texture, const DecoderUpload& upload, bool skipFirstFrame, bool alpha,
                       bool usePendingFlag);
};
