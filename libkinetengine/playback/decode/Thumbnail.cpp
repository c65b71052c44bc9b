/*
 * Fits a source picture into a box and scales it into one malloc'ed block that the object owns.
 * createThumbnail() drops the old picture, checks its input, gets the size from
 * calculateDimensions() and lets the scaler write straight into the new block. Width, height and
 * size are set only once the picture is there, so they stay 0 after a failure past release().
 */
#include "libkinetengine/playback/decode/Thumbnail.h"

#include <QDebug>

#include <algorithm>
#include <cstdlib>
#include <cstring>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/imgutils.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

namespace {

// 5 becomes 5 + (4 - 1) = 8, and 8 stays as it is.
int roundUp4(int v) { return (v % 4) ? v + (4 - v % 4) : v; }

} // namespace

Thumbnail::Thumbnail() = default;

Thumbnail::Thumbnail(int w, int h, const unsigned char* bytes, int byteCount)
{
    // Bad arguments or a failed allocation leave an empty thumbnail, with size 0 and null data.
    if (w <= 0 || h <= 0 || !bytes || byteCount <= 0)
        return;
    data = static_cast<unsigned char*>(std::malloc(size_t(byteCount)));
    if (!data)
        return;
    std::memcpy(data, bytes, size_t(byteCount));
    width = w;
    height = h;
    size = byteCount;
}

Thumbnail::~Thumbnail() { release(); }

// Leaves sourceSize alone, so originSize() outlasts the picture.
void Thumbnail::release()
{
    std::free(data);
    data = nullptr;
    width = height = size = 0;
}

bool Thumbnail::calculateDimensions(const QSize& maxSize, int sourceWidth, int sourceHeight, int& w, int& h)
{
    w = h = 0;
    if (maxSize.width() <= 0 || maxSize.height() <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return false;
    const double sourceAspect = double(sourceWidth) / double(sourceHeight);
    const double boxAspect = double(maxSize.width()) / double(maxSize.height());
    // A source wider in shape than the box is limited by the width, any other by the height. 1000
    // x 500 in 100 x 100 has aspect 2 against 1, so the scale is 0.1 and the height 50, which
    // rounds up to 52.
    if (sourceAspect > boxAspect) {
        w = maxSize.width();
        const float scale = float(maxSize.width()) / float(sourceWidth);
        h = int(float(sourceHeight) * scale);
    } else {
        const float scale = float(maxSize.height()) / float(sourceHeight);
        w = int(float(sourceWidth) * scale);
        h = maxSize.height();
    }
    // a very thin source still gets a picture
    w = roundUp4(std::max(w, 1));
    // For a 4000 x 2 source in a 100 x 100 box the height truncates to 0, is raised to 1 and ends
    // as 4.
    h = roundUp4(std::max(h, 1));
    return true;
}

bool Thumbnail::createThumbnail(const AVFrame* source, const QSize& maxSize, int targetFormat, int scalerFlags)
{
    if (!source) {
        qWarning() << "Thumbnail: no source frame";
        return false;
    }
    return createThumbnail(source->data, source->linesize, source->width, source->height, source->format,
                           maxSize, targetFormat, scalerFlags);
}

bool Thumbnail::createThumbnail(const uint8_t* const sourceData[], const int sourceLinesize[], int sourceWidth,
                                int sourceHeight, int sourceFormat, const QSize& maxSize, int targetFormat,
                                int scalerFlags)
{
    release();
    // Set before the checks, so the size asked for is known even when they fail.
    sourceSize = QSize(sourceWidth, sourceHeight);
    if (!sourceData || !sourceLinesize || !sourceData[0]
        || !av_pix_fmt_desc_get(AVPixelFormat(sourceFormat)) || !av_pix_fmt_desc_get(AVPixelFormat(targetFormat))) {
        qWarning() << "Thumbnail: bad source picture or pixel format" << sourceFormat << targetFormat;
        return false;
    }
    int w = 0, h = 0;
    if (!calculateDimensions(maxSize, sourceWidth, sourceHeight, w, h)) {
        qWarning() << "Thumbnail: empty source" << sourceWidth << "x" << sourceHeight << "or box" << maxSize;
        return false;
    }
    // Alignment 1 means rows without padding. The av_image_fill_arrays call below must use the
    // same alignment, or the planes would not match the block's size.
    const int bytes = av_image_get_buffer_size(AVPixelFormat(targetFormat), w, h, 1);
    if (bytes <= 0)
        return false;

    SwsContext* sws = sws_getContext(sourceWidth, sourceHeight, AVPixelFormat(sourceFormat), w, h,
                                     AVPixelFormat(targetFormat), scalerFlags, nullptr, nullptr, nullptr);
    if (!sws) {
        qWarning() << "Thumbnail: the scaler refuses" << sourceFormat << "to" << targetFormat;
        return false;
    }
    // The block must come from malloc because release() frees it with std::free.
    data = static_cast<unsigned char*>(std::malloc(size_t(bytes)));
    if (!data) {
        sws_freeContext(sws);
        return false;
    }
    uint8_t* planes[4] = {};
    int linesize[4] = {};
    av_image_fill_arrays(planes, linesize, data, AVPixelFormat(targetFormat), w, h, 1);
    sws_scale(sws, sourceData, sourceLinesize, 0, sourceHeight, planes, linesize);
    sws_freeContext(sws);
    width = w;
    height = h;
    size = bytes;
    return true;
}
