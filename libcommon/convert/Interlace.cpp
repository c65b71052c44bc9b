/*
 * Turns pairs of successive frames into single interlaced pictures. filterFrame checks each frame,
 * sets the object up again when format or size changes, and holds the first frame of a pair; the
 * second one makes copyPictureField weave lines of both into buffer. No frame serves in two pairs,
 * so two frames give one picture. That picture is overwritten by the next pair and freed by a new
 * set-up.
 */
#include "libcommon/convert/Interlace.h"

#include "libcommon/media/BytesPerPixel.h"
#include "libcommon/media/VideoQueue.h"

#include <QtGlobal>

extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

namespace {

double bytesPerPixel(int format)
{
    return BytesPerPixel::of(format, BytesPerPixel::Reader::Interlace);
}

// Bytes a picture of the format really spans: FFmpeg's layout rounds chroma up for odd sizes,
// and UYVA frames carry a one-byte-per-pixel alpha plane after width x height x 2 bytes.
long long spanBytes(int pixFmt, int colorSpace, int width, int height)
{
    if (pixFmt < 0 || width <= 0 || height <= 0)
        return 0;
    const int image = av_image_get_buffer_size(static_cast<AVPixelFormat>(pixFmt), width, height, 1);
    if (image < 0)
        return 0;
    // Taking the larger size covers both FFmpeg's plane layout and the length dataSize reports. A
    // 3x3 YUV420P picture needs 9 + 4 + 4 = 17 bytes, because each chroma plane is rounded up to
    // 2x2.
    long long bytes = std::max<long long>(image, Interlace::dataSize(width, height, colorSpace));
    if (colorSpace == EnumType::UYVA)
        bytes = std::max(bytes, static_cast<long long>(width) * height * 3);
    return bytes;
}

} // namespace

Interlace::Interlace() = default;

Interlace::~Interlace()
{
    dropFrames();
    std::free(buffer);
}

// Releases the held frames but not the output buffer, which initialize and the destructor free
// themselves.
void Interlace::dropFrames()
{
    delete previous;
    delete current;
    previous = nullptr;
    current = nullptr;
}

int Interlace::avFormat(int format)
{
    // Copying whole lines needs the right geometry, not the right colour meaning. So YV12 can
    // share YUV420P although its chroma planes are swapped, and UYVA passes as UYVY with its alpha
    // handled apart. Frames of formats that give -1 are refused by acceptable.
    switch (format) {
    case EnumType::YUV420P: return AV_PIX_FMT_YUV420P;
    case EnumType::YUVJ420P: return AV_PIX_FMT_YUVJ420P;
    case EnumType::YUV422P: return AV_PIX_FMT_YUV422P;
    case EnumType::YUV422P10: return AV_PIX_FMT_YUV422P10LE;
    case EnumType::YV12: return AV_PIX_FMT_YUV420P;
    case EnumType::NV12: return AV_PIX_FMT_NV12;
    case EnumType::UYVY: return AV_PIX_FMT_UYVY422;
    case EnumType::YUYV: return AV_PIX_FMT_YUYV422;
    case EnumType::UYVA: return AV_PIX_FMT_UYVY422;
    case EnumType::BGR24: return AV_PIX_FMT_BGR24;
    case EnumType::BGR32: return AV_PIX_FMT_RGBA;
    case EnumType::RGB24: return AV_PIX_FMT_BGR24;
    case EnumType::RGB32: return AV_PIX_FMT_BGRA;
    case EnumType::ARGB: return AV_PIX_FMT_ARGB;
    case EnumType::BGRA: return AV_PIX_FMT_BGRA;
    case EnumType::RGBA: return AV_PIX_FMT_RGBA;
    default: return -1;
    }
}

int Interlace::dataSize(int width, int height, int format)
{
    if (width <= 0 || height <= 0)
        return 0;
    // Computed in double, so a large width times height cannot overflow an int before the range
    // test.
    const double bytes = static_cast<double>(width) * height * bytesPerPixel(format);
    return bytes > INT_MAX ? 0 : static_cast<int>(bytes);
}

void Interlace::initialize(int mode, EnumType::ColorSpace format, int w, int h, bool alpha)
{
    pixelFormat = avFormat(format);
    colorSpace = format;
    // Mode 0 treats whole frames as fields and doubles the height: two 540-line inputs give 1080
    // lines. Otherwise the height stays and the width picks the order: 720 gives LowerFieldFirst,
    // 1920 gives UpperFieldFirst.
    fieldMode = mode == 0 ? MergeFields : (w < 1280 ? LowerFieldFirst : UpperFieldFirst);
    dropFrames();
    frameCount = 0;
    width = w;
    height = mode == 0 ? h * 2 : h;
    alphaPlane = alpha && format == EnumType::UYVA;

    std::free(buffer);
    buffer = nullptr;
    std::memset(picture, 0, sizeof picture);
    std::memset(pictureLinesize, 0, sizeof pictureLinesize);
    alphaPicture = nullptr;
    alphaLinesize = 0;
    size = dataSize(width, height, format);
    const long long span = spanBytes(pixelFormat, format, width, height);
    if (size > 0 && span > 0 && span <= INT_MAX) {
        buffer = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(span), 1));
        av_image_fill_arrays(picture, pictureLinesize, buffer, static_cast<AVPixelFormat>(pixelFormat), width,
                             height, 1);
        if (alphaPlane) {
            // Alpha follows the two bytes per pixel of colour data: at 1920x1080 it starts at byte
            // 4147200.
            alphaPicture = buffer + static_cast<size_t>(width) * height * 2;
            alphaLinesize = width;
        }
    } else {
        size = 0;
    }
    // Set even when the size was unusable and no buffer was made; filterFrame tests buffer
    // separately and drops the frame.
    initialized = true;
}

bool Interlace::acceptable(const VideoQueue* frame) const
{
    const int pixFmt = avFormat(frame->format());
    if (pixFmt < 0) {
        qWarning("Interlace: unsupported frame format %d", frame->format());
        return false;
    }
    if (!frame->data() || frame->width() <= 0 || frame->height() <= 0) {
        qWarning("Interlace: frame without packed data");
        return false;
    }
    const long long needed = spanBytes(pixFmt, frame->format(), frame->width(), frame->height());
    if (needed <= 0 || frame->size() < needed) {
        qWarning("Interlace: frame of %d bytes is too small for %dx%d", frame->size(), frame->width(),
                 frame->height());
        return false;
    }
    return true;
}

// True means the frame completed a pair and the picture is ready; false covers both a frame held
// as the first half and one refused. Ownership passes here on every path, so the caller must not
// use or delete the frame afterwards.
int Interlace::filterFrame(VideoQueue* frame, bool alpha)
{
    if (!frame)
        return false;
    if (!acceptable(frame)) {
        delete frame;
        return false;
    }
    const int pixFmt = avFormat(frame->format());
    const bool wantAlpha = alpha && frame->format() == EnumType::UYVA;
    // A change of FFmpeg format restarts with the field order chosen by width, even after merging.
    // Codes that share an FFmpeg format, such as UYVY and UYVA, reach the second test instead,
    // which compares colorSpace and keeps merging if it was on.
    if (!initialized || pixFmt != pixelFormat) {
        initialize(-1, static_cast<EnumType::ColorSpace>(frame->format()), frame->width(), frame->height(), alpha);
    } else if (frame->width() != width || frame->height() != inputHeight() || wantAlpha != alphaPlane ||
               frame->format() != colorSpace) {
        // A new frame size: set up again in the same kind of mode, dropping the frame held.
        initialize(fieldMode == MergeFields ? 0 : -1, static_cast<EnumType::ColorSpace>(frame->format()),
                   frame->width(), frame->height(), alpha);
    }
    if (!buffer) {
        delete frame;
        return false;
    }
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(pixelFormat));
    if (fieldMode == MergeFields && desc && desc->log2_chroma_h > 0 && (frame->height() & 1)) {
        qWarning("Interlace: cannot merge fields of odd height %d with subsampled chroma", frame->height());
        delete frame;
        return false;
    }

    // previous may still hold the first frame of a finished pair. After the shift it is the
    // waiting frame, or null when this frame starts a new pair.
    delete previous;
    previous = current;
    current = frame;
    if (!previous)
        return false;

    const int srcHeight = inputHeight();
    uint8_t* prev[4] = {};
    uint8_t* cur[4] = {};
    int prevLs[4] = {};
    int curLs[4] = {};
    const AVPixelFormat fmt = static_cast<AVPixelFormat>(pixelFormat);
    av_image_fill_arrays(prev, prevLs, previous->data(), fmt, width, srcHeight, 1);
    av_image_fill_arrays(cur, curLs, current->data(), fmt, width, srcHeight, 1);

    // The earlier frame supplies the field that comes first. Merging puts all its lines on the
    // even output rows and those of the later frame on the odd rows; the other modes take
    // alternate lines from each frame and keep them at their own rows.
    auto weave = [&](uint8_t* const d[4], const int dLs[4], uint8_t* const p[4], const int pLs[4],
                     uint8_t* const c[4], const int cLs[4], int format) {
        switch (fieldMode) {
        case MergeFields:
            copyPictureField(d, dLs, p, pLs, format, srcHeight, AllLines, true, UpperField);
            copyPictureField(d, dLs, c, cLs, format, srcHeight, AllLines, true, LowerField);
            break;
        case UpperFieldFirst:
            copyPictureField(d, dLs, p, pLs, format, srcHeight, UpperField, true, UpperField);
            copyPictureField(d, dLs, c, cLs, format, srcHeight, LowerField, true, LowerField);
            break;
        default:
            copyPictureField(d, dLs, p, pLs, format, srcHeight, LowerField, true, LowerField);
            copyPictureField(d, dLs, c, cLs, format, srcHeight, UpperField, true, UpperField);
            break;
        }
    };
    weave(picture, pictureLinesize, prev, prevLs, cur, curLs, pixelFormat);

    if (alphaPlane && alphaPicture) {
        // The source offset uses the input height, whereas alphaPicture was placed by the output
        // height, which is double when merging.
        const size_t offset = static_cast<size_t>(width) * srcHeight * 2;
        uint8_t* const dstAlpha[4] = {alphaPicture, nullptr, nullptr, nullptr};
        const int dstAlphaLs[4] = {alphaLinesize, 0, 0, 0};
        uint8_t* const prevAlpha[4] = {previous->data() + offset, nullptr, nullptr, nullptr};
        uint8_t* const curAlpha[4] = {current->data() + offset, nullptr, nullptr, nullptr};
        const int alphaLs[4] = {width, 0, 0, 0};
        weave(dstAlpha, dstAlphaLs, prevAlpha, alphaLs, curAlpha, alphaLs, AV_PIX_FMT_GRAY8);
    }

    delete current;
    // Keeps this frame from starting the next pair. previous stays allocated until the next
    // accepted frame or dropFrames.
    current = nullptr;
    ++frameCount;
    return true;
}

void Interlace::copyPictureField(uint8_t* const dst[4], const int dstLinesize[4], uint8_t* const src[4],
                                 const int srcLinesize[4], int format, int srcHeight, int srcField,
                                 bool interleave, int dstField)
{
    const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(static_cast<AVPixelFormat>(format));
    if (!desc) {
        qWarning("not found format");
        return;
    }
    // Planes are counted by the highest index a component uses: NV12 has three components but two
    // planes.
    int planes = 0;
    for (int i = 0; i < desc->nb_components; ++i)
        planes = std::max(planes, desc->comp[i].plane + 1);
    for (int p = 0; p < planes && p < 4; ++p) {
        if (!dst[p] || !src[p])
            continue;
        int lines = srcHeight;
        // Negating around the shift rounds up: with a shift of 1, 5 lines become 3 rather than 2.
        if (p == 1 || p == 2)
            lines = -((-srcHeight) >> desc->log2_chroma_h);
        const int step = srcField == AllLines ? 1 : 2;
        // The upper field takes the extra line of an odd count: of 5 lines it gets 0, 2 and 4, the
        // lower field 1 and 3.
        const int count = (lines + (srcField == UpperField ? 1 : 0)) / step;
        const uint8_t* s = src[p] + (srcField == LowerField ? srcLinesize[p] : 0);
        uint8_t* d = dst[p] + (interleave && dstField == LowerField ? dstLinesize[p] : 0);
        // Interleaving steps over the other field's lines in the destination; without it the lines
        // are written one after another.
        const long long dstStride = interleave ? 2LL * dstLinesize[p] : dstLinesize[p];
        const size_t bytes = static_cast<size_t>(std::min(srcLinesize[p], dstLinesize[p]));
        for (int i = 0; i < count; ++i)
            std::memcpy(d + i * dstStride, s + static_cast<long long>(i) * step * srcLinesize[p], bytes);
    }
}
