/*
 * Compresses raw planar 4:2:2 pictures to JPEG packets with libavcodec. initialize() sets up the
 * codec and a Matroska stream description, encode() takes one picture per call, and flush() is
 * called until it returns false to collect what is left. Both hand out packets through receive().
 * The codec may hold pictures back, so a packet can belong to an earlier picture than the one just
 * passed in. Once draining has started, encode() refuses input until initialize() is called again.
 */
#include "libkinetengine/outputs/MjpegEncoder.h"

#include "libcommon/threads/CodecThreads.h"

#include <QDebug>

#include <algorithm>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
}

namespace {

// 1/n for whole rates; 1001/(1000 n) for the NTSC rates (23.976, 29.97, 59.94 ...); other
// rates as the nearest fraction.
AVRational timeBaseFor(double rate)
{
    // Rounds to the nearest whole rate: 29.97 gives 30, fails the whole-rate test and matches
    // 30000/1001, so the result is 1001/30000.
    const int n = int(std::floor(rate + 0.5));
    // Must come first, because low whole rates also pass the next test: for 5, 5000/1001 is about
    // 4.995, within 0.01.
    if (n > 0 && std::fabs(rate - n) < 0.001)
        return AVRational{1, n};
    if (n > 0 && std::fabs(rate - n * 1000.0 / 1001.0) < 0.01)
        return AVRational{1001, 1000 * n};
    // Reached by rates such as 12.5, which gives 2/25. initialize() has already refused zero, so
    // the division is defined.
    return av_d2q(1.0 / rate, 1 << 20);
}

} // namespace

MjpegEncoder::MjpegEncoder() = default;

MjpegEncoder::~MjpegEncoder() { close(); }

void MjpegEncoder::close()
{
    if (codecContext && avcodec_is_open(codecContext)) {
        // let a frame-threaded encoder finish what it holds
        unsigned size = 0, flags = 0;
        qint64 pts = 0, dts = 0;
        // A null destination discards the packets; the loop ends when receive() has no more to
        // give.
        while (flush(nullptr, size, flags, pts, dts)) {
        }
    }
    av_packet_free(&packet);
    av_frame_free(&frame);
    delete[] copy;
    copy = nullptr;
    copySize = 0;
    avcodec_free_context(&codecContext);
    if (formatContext)
        avformat_free_context(formatContext);
    formatContext = nullptr;
    // The stream belonged to the format context and was freed with it.
    stream = nullptr;
    extraDataLength = 0;
    flushing = false;
}

// An upper bound for sizing the destination buffer, 0 while there is no codec. For 1920 x 1080 it
// gives 8,294,400 + 65,536 = 8,359,936 bytes.
unsigned MjpegEncoder::maxPacketSize() const
{
    if (!codecContext)
        return 0;
    // a JPEG of 4:2:2 at the worst quality stays far below raw size plus headers
    return unsigned(codecContext->width) * unsigned(codecContext->height) * 4u + 65536u;
}

bool MjpegEncoder::initialize(const CodecPreset* source)
{
    close();
    frameCount = 0;
    if (!source) {
        qDebug() << "MjpegEncoder: no preset";
        return false;
    }
    preset = *source;
    const CodecModel::VideoCodec* vc = preset.videoCodec();
    // An odd width is refused because each 4:2:2 chroma line holds half as many samples as a luma
    // line. The negated comparison also catches a NaN rate.
    if (vc->width <= 0 || vc->height <= 0 || (vc->width % 2) != 0 || !(vc->frameRate > 0.0)) {
        qDebug() << "MjpegEncoder: unusable picture" << vc->width << "x" << vc->height << "at" << vc->frameRate;
        return false;
    }

    // The name only selects the Matroska format by its extension; no file is opened.
    const AVOutputFormat* format = av_guess_format(nullptr, "file.mkv", nullptr);
    if (!format) {
        qDebug() << "FFMPEG: Could not find suitable output format\n";
        return false;
    }
    formatContext = avformat_alloc_context();
    if (!formatContext) {
        qDebug() << "FFMPEG: avformat_alloc_context error";
        return false;
    }
    formatContext->oformat = format;
    stream = avformat_new_stream(formatContext, nullptr);
    if (!stream) {
        qDebug() << "FFMPEG: Could not alloc video stream";
        close();
        return false;
    }
    stream->id = 0;

    const AVCodec* codec = avcodec_find_encoder(AV_CODEC_ID_MJPEG);
    if (!codec) {
        close();
        return false;
    }
    codecContext = avcodec_alloc_context3(codec);
    if (!codecContext) {
        close();
        return false;
    }
    codecContext->codec_type = AVMEDIA_TYPE_VIDEO;
    codecContext->codec_id = AV_CODEC_ID_MJPEG;
    codecContext->pix_fmt = AV_PIX_FMT_YUVJ422P;
    // The preset's rate counts thousands of bits per second. It is widened first because 3,000,000
    // x 1000 would overflow a 32-bit int.
    codecContext->bit_rate = int64_t(vc->bitRate) * 1000;
    codecContext->width = vc->width;
    codecContext->height = vc->height;
    codecContext->time_base = timeBaseFor(vc->frameRate);
    codecContext->framerate = av_inv_q(codecContext->time_base);
    switch (vc->field) {
    case 0: fieldOrder = AV_FIELD_PROGRESSIVE; break;
    case 1: fieldOrder = AV_FIELD_TT; break;
    case 2: fieldOrder = AV_FIELD_BB; break;
    default: fieldOrder = AV_FIELD_UNKNOWN; break;
    }
    codecContext->field_order = AVFieldOrder(fieldOrder);
    if (format->flags & AVFMT_GLOBALHEADER)
        codecContext->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    // Frame threading is preferred where the codec has it. It delays packets, so encode() can
    // return false without an error.
    if (codec->capabilities & AV_CODEC_CAP_FRAME_THREADS)
        codecContext->thread_type = FF_THREAD_FRAME;
    else if (codec->capabilities & AV_CODEC_CAP_SLICE_THREADS)
        codecContext->thread_type = FF_THREAD_SLICE;
    codecContext->thread_count = CodecThreads::count();

    if (avcodec_open2(codecContext, codec, nullptr) < 0) {
        close();
        return false;
    }
    // Copied after opening, when the codec has filled in its own parameters and header data.
    avcodec_parameters_from_context(stream->codecpar, codecContext);
    stream->time_base = codecContext->time_base;
    if (codecContext->extradata && codecContext->extradata_size > 0) {
        // the header data is kept only up to the buffer's size
        extraDataLength = std::min(codecContext->extradata_size, int(sizeof extraDataBuffer));
        std::memcpy(extraDataBuffer, codecContext->extradata, size_t(extraDataLength));
    }
    frame = av_frame_alloc();
    packet = av_packet_alloc();
    if (!frame || !packet) {
        close();
        return false;
    }
    return true;
}

bool MjpegEncoder::receive(unsigned char* destination, unsigned& destinationSize, unsigned& flags, qint64& pts,
                           qint64& dts)
{
    const unsigned capacity = destinationSize;
    // Needing more input, end of stream and real errors all count as no packet.
    if (avcodec_receive_packet(codecContext, packet) < 0)
        return false;
    // The oversized packet is released here and cannot be fetched by a later call; destinationSize
    // keeps the capacity.
    if (destination && unsigned(packet->size) > capacity) {
        qWarning() << "MjpegEncoder: a packet of" << packet->size << "bytes does not fit into" << capacity;
        av_packet_unref(packet);
        return false;
    }
    destinationSize = unsigned(packet->size);
    flags = unsigned(packet->flags);
    pts = packet->pts;
    dts = packet->dts;
    if (destination)
        std::memcpy(destination, packet->data, size_t(packet->size));
    av_packet_unref(packet);
    return true;
}

bool MjpegEncoder::encode(const unsigned char* source, unsigned sourceSize, unsigned char* destination,
                          unsigned& destinationSize, unsigned& flags, qint64& pts, qint64& dts)
{
    if (!codecContext || !frame) {
        qWarning() << "MjpegEncoder: encode without an open encoder";
        return false;
    }
    if (flushing) {
        qWarning() << "MjpegEncoder: encode after the stream was drained";
        return false;
    }
    const int w = codecContext->width, h = codecContext->height;
    // Two bytes per pixel: 1920 x 1080 needs 4,147,200, made of 2,073,600 for luma and 1,036,800
    // for each of two chroma planes.
    const unsigned frameBytes = unsigned(2 * w * h);
    if (!source || !destination) {
        qWarning() << "MjpegEncoder: encode without a source or destination";
        return false;
    }
    if (sourceSize < frameBytes) {
        qWarning() << "MjpegEncoder: a frame needs" << frameBytes << "bytes, got" << sourceSize;
        return false;
    }
    if (copySize < sourceSize) {
        delete[] copy;
        copy = new unsigned char[sourceSize];
        copySize = sourceSize;
    }
    std::memcpy(copy, source, sourceSize);

    // Resets the reused frame to defaults, so its fields have to be set again for each picture.
    av_frame_unref(frame);
    frame->width = w;
    frame->height = h;
    frame->format = codecContext->pix_fmt;
    frame->interlaced_frame = fieldOrder != AV_FIELD_PROGRESSIVE;
    frame->top_field_first = fieldOrder == AV_FIELD_TT;
    frame->quality = 0;
    frame->pict_type = AV_PICTURE_TYPE_I;
    // Counts in time base units, one per picture: at 1001/30000, picture 30 lies at 1.001 seconds.
    frame->pts = frameCount;

    const bool is420 = codecContext->pix_fmt == AV_PIX_FMT_YUV420P || codecContext->pix_fmt == AV_PIX_FMT_YUVJ420P;
    const size_t lumaBytes = size_t(w) * size_t(h);
    const size_t chromaBytes = is420 ? lumaBytes / 4 : lumaBytes / 2;
    // The planes lie one after another without line padding, which fixes the line sizes at w and w
    // / 2.
    frame->data[0] = copy;
    frame->data[1] = copy + lumaBytes;
    frame->data[2] = copy + lumaBytes + chromaBytes;
    frame->linesize[0] = w;
    frame->linesize[1] = w / 2;
    frame->linesize[2] = w / 2;
    ++frameCount;

    const unsigned capacity = destinationSize;
    bool got = false;
    int sent = avcodec_send_frame(codecContext, frame);
    if (sent == AVERROR(EAGAIN)) {
        // a packet is waiting to be taken before the encoder accepts more
        got = receive(destination, destinationSize, flags, pts, dts);
        // Taking a packet makes room for the second try. If that packet was delivered, the one for
        // this picture stays in the encoder for a later call.
        sent = avcodec_send_frame(codecContext, frame);
    }
    // the frame's planes point into the copy, which the encoder has copied
    frame->data[0] = frame->data[1] = frame->data[2] = nullptr;
    if (sent < 0)
        qWarning() << "MjpegEncoder: the encoder refused frame" << frameCount - 1;
    if (got || sent < 0)
        return got;
    destinationSize = capacity;
    return receive(destination, destinationSize, flags, pts, dts);
}

bool MjpegEncoder::flush(unsigned char* destination, unsigned& destinationSize, unsigned& flags, qint64& pts,
                         qint64& dts)
{
    if (!codecContext || !avcodec_is_open(codecContext))
        return false;
    if (!flushing) {
        // A null frame starts draining and is sent once; later calls only fetch what remains.
        avcodec_send_frame(codecContext, nullptr);
        flushing = true;
    }
    return receive(destination, destinationSize, flags, pts, dts);
}
