/*
 * Generates pictures and sound whose content follows from a frame or sample number, and decodes
 * encoded packets or files back to 8-bit luma planes for comparison. One formula gives both the
 * luma drawn into a picture and the luma a decoded plane is measured against, so no reference
 * images are stored. Decoding a file only gathers its packets and configuration bytes, then goes
 * through the same packet decoder. Decoding problems show up as missing frames or an empty result,
 * so callers should check the frame count.
 */
#include "CodecTestSupport.h"

#include <cmath>
#include <cstring>
#include <random>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/pixdesc.h>
}

namespace enctest {

int patternLuma(int width, int height, int x, int y, int frame)
{
    // At 320x180 the box is 45 wide, starts at x = 4 * frame modulo 275 and covers rows 60 to 104;
    // frame 70 wraps round to x = 5. When the picture is no wider than the box, the modulus
    // becomes 1 and the box stays at x = 0.
    const int box = std::max(8, height / 4);
    const int bx = (frame * 4) % std::max(1, width - box);
    const int by = height / 3;
    if (x >= bx && x < bx + box && y >= by && y < by + box)
        return 235;
    // The ramp runs from 16 to at most 196, so the box at 235 stands out wherever it is.
    return 16 + (x * 180) / std::max(1, width - 1);
}

// Returns an empty vector for a format code without a case here.
std::vector<unsigned char> pattern(int width, int height, int format, int frame)
{
    std::vector<unsigned char> out;
    const size_t wh = size_t(width) * height;
    switch (format) {
    // Planar and interleaved chroma can share this branch: every chroma byte is the neutral 128,
    // so their order makes no difference.
    case 1:
    case 7: {
        out.assign(wh * 3 / 2, 128);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                out[size_t(y) * width + x] = uint8_t(patternLuma(width, height, x, y, frame));
        break;
    }
    case 4: {
        // Counted in 16-bit samples this is 2 * wh: wh of luma, then wh / 2 for each chroma plane.
        // Luma is shifted to 10 bits (235 becomes 940), and 512 is neutral chroma at that depth.
        out.assign(wh * 4, 0);
        uint16_t* p = reinterpret_cast<uint16_t*>(out.data());
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x)
                p[size_t(y) * width + x] = uint16_t(patternLuma(width, height, x, y, frame) << 2);
        for (size_t i = wh; i < wh * 2; ++i)
            p[i] = 512;
        break;
    }
    case 19:
    case 20: {
        out.assign(wh * 4, 255);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                // grey: luma of the limited-range value expanded to full range
                const int l = patternLuma(width, height, x, y, frame);
                // Integer division truncates here and again in decodeLuma(), so even a lossless
                // codec can be one step off: 196 becomes 209, which reads back as 195.
                const uint8_t g = uint8_t(std::clamp((l - 16) * 255 / 219, 0, 255));
                unsigned char* px = &out[(size_t(y) * width + x) * 4];
                px[0] = px[1] = px[2] = px[3] = g;
                if (format == 19)
                    px[0] = 255; // A first
                else
                    px[3] = 255; // BGRA: A last
            }
        break;
    }
    default: break;
    }
    return out;
}

std::vector<unsigned char> rateContent(RateContent content, int width, int height, int frame)
{
    if (content == RateContent::Still)
        return pattern(width, height, 1, 0);
    if (content == RateContent::Moving)
        return pattern(width, height, 1, frame);
    std::vector<unsigned char> out(size_t(width) * height * 3 / 2);
    // Seeding from the frame number gives each frame different noise while repeated runs get
    // identical pictures.
    std::mt19937 noise(uint32_t(frame) * 2654435761u + 1u);
    const int noiseRows = height / 4;
    for (int y = 0; y < height; ++y) {
        unsigned char* row = out.data() + size_t(y) * width;
        for (int x = 0; x < width; ++x)
            row[x] = y < noiseRows ? uint8_t(noise() >> 24) : uint8_t((x + 2 * y + 6 * frame) & 0xff);
    }
    const int cw = width / 2, ch = height / 2;
    unsigned char* u = out.data() + size_t(width) * height;
    unsigned char* v = u + size_t(cw) * ch;
    for (int y = 0; y < ch; ++y)
        for (int x = 0; x < cw; ++x) {
            // A chroma row covers two luma rows, hence the doubling; rows that start inside the
            // noise stay neutral.
            const bool grey = y * 2 < noiseRows;
            u[size_t(y) * cw + x] = grey ? 128 : uint8_t((x + 3 * frame) & 0xff);
            v[size_t(y) * cw + x] = grey ? 128 : uint8_t((y + 5 * frame) & 0xff);
        }
    return out;
}

const char* rateContentName(RateContent content)
{
    switch (content) {
    case RateContent::Still: return "still";
    case RateContent::Moving: return "moving";
    case RateContent::Busy: return "busy";
    }
    return "?";
}

std::vector<unsigned char> tone(int frames, int rate, long long start, int channels)
{
    std::vector<unsigned char> out(size_t(frames) * channels * 2);
    int16_t* s = reinterpret_cast<int16_t*>(out.data());
    for (int i = 0; i < frames; ++i) {
        // The phase comes from the absolute sample index, so a block starting where the previous
        // one ended continues the wave without a jump. At 48000 Hz a period is 48 samples.
        const double t = double(start + i) / rate;
        const int16_t v = int16_t(10000 * std::sin(2 * M_PI * 1000 * t));
        for (int c = 0; c < channels; ++c)
            s[i * channels + c] = v;
    }
    return out;
}

// width and height are inputs as well as outputs: the QTRLE and ProRes setup reads them before
// decoding, and each decoded frame then overwrites them. They keep the caller's values if the
// decoder can't be found or opened.
std::vector<std::vector<uint8_t>> decodeLuma(int codecId, const std::vector<std::vector<unsigned char>>& packets,
                                             const std::vector<unsigned char>& extra, int& width, int& height)
{
    std::vector<std::vector<uint8_t>> frames;
    const AVCodec* dec = avcodec_find_decoder(AVCodecID(codecId));
    if (!dec)
        return frames;
    AVCodecContext* ctx = avcodec_alloc_context3(dec);
    if (!extra.empty()) {
        // The context takes ownership and releases this buffer in avcodec_free_context(), so it
        // must come from FFmpeg's allocator. The zeroed padding is there because bitstream readers
        // may read past the end of the data.
        ctx->extradata = static_cast<uint8_t*>(av_mallocz(extra.size() + AV_INPUT_BUFFER_PADDING_SIZE));
        std::memcpy(ctx->extradata, extra.data(), extra.size());
        ctx->extradata_size = int(extra.size());
    }
    if (codecId == AV_CODEC_ID_QTRLE || codecId == AV_CODEC_ID_PRORES) {
        ctx->bits_per_coded_sample = 32;
        ctx->width = width;
        ctx->height = height;
    }
    ctx->thread_count = 1;
    if (avcodec_open2(ctx, dec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return frames;
    }
    AVPacket* pkt = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    // Takes every frame that is ready and stops at the first non-zero result, whether that means
    // more input is needed, the stream has ended or decoding failed.
    auto drain = [&]() {
        while (avcodec_receive_frame(ctx, frame) == 0) {
            width = frame->width;
            height = frame->height;
            std::vector<uint8_t> luma(size_t(width) * height);
            const AVPixelFormat f = AVPixelFormat(frame->format);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // linesize can exceed the visible width because of alignment, so rows are
                    // addressed through it, while the stored plane is packed without gaps.
                    const uint8_t* row = frame->data[0] + y * frame->linesize[0];
                    int v;
                    // Each branch undoes the scaling that pattern() or the pixel format applied,
                    // so results are comparable with patternLuma(). In the packed formats byte 2
                    // is a colour byte, never alpha, and the grey patterns hold one value in all
                    // three colours.
                    if (f == AV_PIX_FMT_YUV422P10LE || f == AV_PIX_FMT_YUV444P10LE)
                        v = reinterpret_cast<const uint16_t*>(row)[x] >> 2;
                    else if (f == AV_PIX_FMT_ARGB || f == AV_PIX_FMT_RGB32 || f == AV_PIX_FMT_BGRA)
                        v = 16 + row[x * 4 + 2] * 219 / 255; // green channel back to limited range
                    else if (f == AV_PIX_FMT_YUVJ420P || frame->color_range == AVCOL_RANGE_JPEG)
                        v = 16 + (row[x] * 219 + 127) / 255; // full-range luma (JPEG) back to limited
                    else
                        v = row[x];
                    luma[size_t(y) * width + x] = uint8_t(v);
                }
            frames.push_back(std::move(luma));
        }
    };
    for (const auto& p : packets) {
        av_new_packet(pkt, int(p.size()));
        std::memcpy(pkt->data, p.data(), p.size());
        // Emptying the decoder after each packet leaves room for the next one. A rejected packet
        // is skipped, so later frames may sit at a lower index than their frame number.
        if (avcodec_send_packet(ctx, pkt) == 0)
            drain();
        av_packet_unref(pkt);
    }
    // A null packet starts the flush, which releases frames the decoder still holds back for
    // reordering.
    avcodec_send_packet(ctx, nullptr);
    drain();
    av_frame_free(&frame);
    av_packet_free(&pkt);
    avcodec_free_context(&ctx);
    return frames;
}

// A plane of the wrong size yields a huge error instead of being indexed, so a threshold check
// fails on it. Otherwise a result of 2.0 means pixels are off by two 8-bit steps on average.
double lumaError(const std::vector<uint8_t>& luma, int width, int height, int frame)
{
    if (luma.size() != size_t(width) * height)
        return 1e9;
    double sum = 0;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            sum += std::abs(int(luma[size_t(y) * width + x]) - patternLuma(width, height, x, y, frame));
    return sum / (double(width) * height);
}

OutputSettings smallProfile(const QString& videoCodec, const QString& audioCodec, int width, int height, double fps)
{
    OutputSettings s;
    s.container = "mov";
    s.video.codec = videoCodec;
    s.video.width = width;
    s.video.height = height;
    s.video.frameRate = fps;
    s.video.bitRate = 1500;
    s.audio.codec = audioCodec;
    s.audio.sampleRate = 48000;
    // The same rate goes into the video and the project settings, so the two agree.
    s.project.frameRate = fps;
    return s;
}

} // namespace enctest

extern "C" {
#include <libavformat/avformat.h>
}

namespace enctest {

std::vector<std::vector<uint8_t>> decodeFileLuma(const QString& path, int maxFrames, int& width, int& height)
{
    std::vector<std::vector<uint8_t>> frames;
    AVFormatContext* fmt = nullptr;
    if (avformat_open_input(&fmt, path.toUtf8().constData(), nullptr, nullptr) < 0)
        return frames;
    avformat_find_stream_info(fmt, nullptr);
    const int index = av_find_best_stream(fmt, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (index < 0) {
        avformat_close_input(&fmt);
        return frames;
    }
    std::vector<std::vector<unsigned char>> packets;
    AVPacket* pkt = av_packet_alloc();
    // Only packets of the chosen stream count towards the limit. Up to eight more than maxFrames
    // are read, since reordered frames may need later packets; for 10 frames that is 18 packets,
    // with the surplus cut off below. A packet read just as the limit ends the loop is released by
    // av_packet_free().
    while (av_read_frame(fmt, pkt) >= 0 && int(packets.size()) < maxFrames + 8) {
        if (pkt->stream_index == index)
            packets.emplace_back(pkt->data, pkt->data + pkt->size);
        av_packet_unref(pkt);
    }
    av_packet_free(&pkt);
    AVCodecParameters* par = fmt->streams[index]->codecpar;
    std::vector<unsigned char> extra(par->extradata, par->extradata + par->extradata_size);
    // The size is set before decodeLuma() because some codecs need it as input. Everything taken
    // from par is copied before the close, which frees it.
    width = par->width;
    height = par->height;
    const AVCodecID id = par->codec_id;
    avformat_close_input(&fmt);
    // the decoder of decodeLuma() takes the container's configuration bytes
    frames = decodeLuma(id, packets, extra, width, height);
    if (int(frames.size()) > maxFrames)
        frames.resize(size_t(maxFrames));
    return frames;
}

} // namespace enctest
