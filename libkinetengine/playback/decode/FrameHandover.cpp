/*
 * Describes the decoder's last picture to a VideoQueue as plane addresses, pitches and sizes, and
 * later packs such planes into one buffer. toVideoQueue hands over the frame's own planes where
 * their layout allows it, else a tight copy, else a converted picture, the last two held in the
 * caller's ConvertedPicture. Plane sizes include row padding, which is how tightBytes and
 * copyTight get the row count back from size and pitch.
 */
#include "libkinetengine/playback/decode/FrameHandover.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/VideoQueue.h"
#include "libkinetengine/playback/decode/Decoder.h"

#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
}

extern "C" {
#include <libavutil/frame.h>
}

namespace FrameHandover {

// Odd widths round the chroma row up: width 5 needs linesizes 5, 3 and 3.
bool isPackedYuv420(const int linesize[4], int width)
{
    const int chroma = (width + 1) / 2;
    return linesize[0] == width && linesize[1] == chroma && linesize[2] == chroma;
}

namespace {

void setPlanes(VideoQueue& queue, unsigned char* const data[4], const int linesize[4], int planes,
               const int rows[3])
{
    // Planes beyond the used ones are cleared, so none of an earlier picture's remain; the check
    // also keeps the index inside the three entries of rows.
    for (int i = 0; i < VideoQueue::PlaneCount; ++i) {
        const bool used = i < planes;
        queue.setData(i, used ? data[i] : nullptr);
        queue.setPitch(i, used ? linesize[i] : 0);
        queue.setSize(i, used ? rows[i] * linesize[i] : 0);
    }
}

// The picture's planes copied row by row into picture, so that every pitch is its row's width.
bool compact(const AVFrame* frame, ConvertedPicture& picture)
{
    const AVPixelFormat format = static_cast<AVPixelFormat>(frame->format);
    if (!picture.allocate(frame->width, frame->height, format))
        return false;
    av_image_copy(picture.data, picture.linesize, const_cast<const uint8_t**>(frame->data),
                  frame->linesize, format, frame->width, frame->height);
    return true;
}

// chromaWidth is in bytes, not samples, so that interleaved NV12 chroma fits the same test.
bool unpadded(const AVFrame* frame, int planes, int chromaWidth)
{
    if (frame->linesize[0] != frame->width)
        return false;
    for (int i = 1; i < planes; ++i)
        if (frame->linesize[i] != chromaWidth)
            return false;
    return true;
}

// Every row at least its own width after the last (padded or not; never read upwards).
bool rowsForward(const AVFrame* frame, int planes, int chromaWidth)
{
    // FFmpeg gives bottom-up pictures a negative linesize, which fails here; plane sizes therefore
    // stay positive.
    if (frame->linesize[0] < frame->width)
        return false;
    for (int i = 1; i < planes; ++i)
        if (frame->linesize[i] < chromaWidth)
            return false;
    return true;
}

} // namespace

bool toVideoQueue(Decoder& decoder, ConvertedPicture& picture, int width, int height,
                  VideoQueue& queue, RowPadding padding)
{
    AVFrame* frame = decoder.getFrame();
    // Returning here leaves the queue untouched, whereas a failed copy or conversion further down
    // comes after its width and height were set.
    if (!frame || !frame->data[0] || frame->width <= 0 || frame->height <= 0)
        return false;
    queue.setEndOfDelete(false);
    // Only the BGRA branch sets this address again; the planar formats are described by their
    // planes alone.
    queue.setData(nullptr);
    queue.setWidth(width);
    queue.setHeight(height);
    const int h = frame->height;
    const int half = (h + 1) / 2;

    // The uploader reads planes back to back: the planar formats it takes pass through only
    // without row padding, otherwise their rows are copied together first.
    const int halfWidth = (frame->width + 1) / 2;
    switch (frame->format) {
    case AV_PIX_FMT_YUV420P:
    case AV_PIX_FMT_NV12:
    case AV_PIX_FMT_YUVJ422P: {
        const bool nv12 = frame->format == AV_PIX_FMT_NV12;
        const bool full = frame->format == AV_PIX_FMT_YUVJ422P;
        const int planes = nv12 ? 2 : 3;
        // NV12 keeps both chroma samples of a pair in one row: width 1279 gives halfWidth 640 and
        // 1280 bytes.
        const int chromaWidth = nv12 ? 2 * halfWidth : halfWidth;
        const int rows[3] = {h, full ? h : half, nv12 ? 0 : (full ? h : half)};
        queue.setFormat(nv12 ? EnumType::NV12 : (full ? EnumType::YUV422P : EnumType::YUV420P));
        // A receiver that copies rows itself takes padded 4:2:0 pictures of even sides as they
        // lie (its row copy is the only one), where a tight copy here would be one more.
        const bool kept = padding == RowPadding::Kept && !full && frame->width % 2 == 0 && h % 2 == 0
                          && rowsForward(frame, planes, chromaWidth);
        // For 1920x1080 YUV420P with linesizes 2048, 1024 and 1024, Kept passes the frame's planes
        // with sizes 2211840, 552960 and 552960. Without Kept the rows are first copied together.
        if (kept || unpadded(frame, planes, chromaWidth)) {
            setPlanes(queue, frame->data, frame->linesize, planes, rows);
            return true;
        }
        if (!compact(frame, picture))
            return false;
        // The same rows still apply, as compact keeps the frame's format and height.
        setPlanes(queue, picture.data, picture.linesize, planes, rows);
        return true;
    }
    default:
        break;
    }

    if (!decoder.convertColorSpace(picture, false))
        return false;
    switch (picture.format) {
    case AV_PIX_FMT_BGRA: {
        const int rows[3] = {h, 0, 0};
        queue.setFormat(EnumType::BGRA);
        setPlanes(queue, picture.data, picture.linesize, 1, rows);
        // BGRA is given both as plane 0 and as a single buffer, with the same address and size.
        queue.setData(picture.data[0]);
        queue.setSize(h * picture.linesize[0]);
        return true;
    }
    case AV_PIX_FMT_YUV422P: {
        const int rows[3] = {h, h, h};
        queue.setFormat(EnumType::YUV422P);
        setPlanes(queue, picture.data, picture.linesize, 3, rows);
        return true;
    }
    default: {
        const int rows[3] = {h, half, half};
        queue.setFormat(EnumType::YUV420P);
        setPlanes(queue, picture.data, picture.linesize, 3, rows);
        return true;
    }
    }
}

// Bytes of real picture data in one row of a plane, without padding. Formats other than the three
// planar ones give 0, so for BGRA tightBytes returns 0 and copyTight writes nothing.
int rowBytes(const VideoQueue& queue, int plane)
{
    const int chroma = (queue.width() + 1) / 2;
    switch (queue.format()) {
    case EnumType::YUV420P:
    case EnumType::YUV422P:
        return plane == 0 ? queue.width() : (plane < 3 ? chroma : 0);
    case EnumType::NV12:
        return plane == 0 ? queue.width() : (plane == 1 ? 2 * chroma : 0);
    default:
        return 0;
    }
}

int tightBytes(const VideoQueue& queue)
{
    int bytes = 0;
    for (int plane = 0; plane < VideoQueue::PlaneCount; ++plane) {
        const int row = rowBytes(queue, plane);
        // As row is above 0, this test also rules out a division by a zero pitch. A luma size of
        // 2211840 at pitch 2048 is 1080 rows, which count 1920 bytes each, 2073600 in all.
        if (row > 0 && queue.pitch(plane) >= row)
            bytes += queue.size(plane) / queue.pitch(plane) * row;
    }
    return bytes;
}

// The buffer at to needs room for tightBytes(queue) bytes; the planes land there in order without
// gaps.
void copyTight(const VideoQueue& queue, unsigned char* to)
{
    for (int plane = 0; plane < VideoQueue::PlaneCount; ++plane) {
        const int row = rowBytes(queue, plane);
        const int pitch = queue.pitch(plane);
        if (row <= 0 || pitch < row || !queue.data(plane))
            continue;
        const int rows = queue.size(plane) / pitch;
        if (pitch == row)
            std::memcpy(to, queue.data(plane), size_t(row) * size_t(rows));
        else
            av_image_copy_plane(to, row, queue.data(plane), pitch, row, rows);
        // Advances by the bytes written, not by the padded plane size: in 1920x1080 YUV420P the
        // chroma planes start at 2073600 and 2592000.
        to += size_t(row) * size_t(rows);
    }
}

} // namespace FrameHandover
