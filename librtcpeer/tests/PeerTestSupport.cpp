/*
 * Feeds known pictures and sound into a call and measures what comes out at the other end. The
 * Receiver's callbacks store frames and count audio blocks under one mutex, which its getters also
 * take, so a test can poll them through waitFor while the call runs. The stored frames then go to
 * decode, whose quadrant means can be compared with the lumas that quadrants painted.
 */
#include "PeerTestSupport.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

extern "C" {
#include <libavcodec/avcodec.h>
}

#include <cmath>
#include <cstdlib>

namespace peertest {

void Receiver::uncompressAudio(const unsigned char* data, int, int, int, int frames)
{
    const auto* s = reinterpret_cast<const short*>(data);
    long long energy = 0;
    for (int i = 0; i < frames * 2; ++i)
        energy += std::abs(int(s[i]));
    QMutexLocker lock(&mutex);
    ++audioBlocks;
    // Mean absolute sample value over both channels; the tone from sine, with its peak of 8000,
    // averages about 5090 and counts as loud, silence does not.
    if (energy / (frames * 2) > 300)
        ++loudBlocks;
}

void Receiver::compressVideo(int codecId, int, const unsigned char* data, int size, int, bool key)
{
    QMutexLocker lock(&mutex);
    ++videoCalls;
    // Delta frames before the first key frame are counted but not stored, so decoding can start at
    // frames[0]; keys stays index for index with frames.
    if (frames.empty() && !key)
        return;
    codec = codecId;
    frames.emplace_back(data, data + size);
    keys.push_back(key);
}

void Receiver::onUserName(const QString& n)
{
    QMutexLocker lock(&mutex);
    name = n;
}

int Receiver::frameCount() const
{
    QMutexLocker lock(&mutex);
    return int(frames.size());
}

int Receiver::videoCallCount() const
{
    QMutexLocker lock(&mutex);
    return videoCalls;
}

int Receiver::audioBlockCount() const
{
    QMutexLocker lock(&mutex);
    return audioBlocks;
}

int Receiver::loud() const
{
    QMutexLocker lock(&mutex);
    return loudBlocks;
}

std::vector<unsigned char> quadrants(int width, int height, int frame)
{
    // Filling with 128 leaves both chroma planes neutral grey; only luma is written below.
    std::vector<unsigned char> out(size_t(width) * height * 3 / 2, 128);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            int luma = (y < height / 2 ? 0 : 2) + (x < width / 2 ? 0 : 1);
            unsigned char v = static_cast<unsigned char>(40 + 60 * luma);
            // The bar is an 8x8 block that steps 8 pixels per frame and wraps: at width 320 there
            // are 40 positions, so frame 41 lights x 8 to 15. The width must be at least 8.
            if (y < 8 && (x / 8) == (frame % (width / 8)))
                v = 250;
            out[size_t(y) * width + x] = v;
        }
    }
    return out;
}

unsigned char* PictureRing::next(int width, int height, int frame)
{
    std::vector<unsigned char>& slot = m_pictures[m_next];
    m_next = (m_next + 1) % m_pictures.size();
    // The assignment replaces the slot's old picture, so a returned pointer holds only until the
    // 32nd call after it.
    slot = quadrants(width, height, frame);
    return slot.data();
}

std::vector<unsigned char> sine(int frames, long long start)
{
    std::vector<unsigned char> out(size_t(frames) * 4);
    auto* s = reinterpret_cast<short*>(out.data());
    for (int i = 0; i < frames; ++i) {
        // The phase comes from the absolute position, so blocks join without a click if start
        // advances by frames, such as 0, 480, 960.
        const short v = short(8000 * std::sin(2 * M_PI * 440.0 * double(start + i) / 48000.0));
        s[2 * i] = v;
        s[2 * i + 1] = v;
    }
    return out;
}

Decoded decode(int codecId, const std::vector<std::vector<unsigned char>>& frames)
{
    Decoded d;
    const AVCodec* codec = avcodec_find_decoder(AVCodecID(codecId));
    if (!codec)
        return d;
    AVCodecContext* ctx = avcodec_alloc_context3(codec);
    if (avcodec_open2(ctx, codec, nullptr) < 0) {
        avcodec_free_context(&ctx);
        return d;
    }
    AVPacket* packet = av_packet_alloc();
    AVFrame* picture = av_frame_alloc();
    auto mean = [&](int x0, int y0) {
        long long sum = 0;
        int n = 0;
        const int w = picture->width / 2, h = picture->height / 2;
        // Only the middle half of the quadrant is averaged, away from blurred edges and the moving
        // bar: at height 180, rows 22 to 66.
        for (int y = y0 + h / 4; y < y0 + h * 3 / 4; ++y) {
            for (int x = x0 + w / 4; x < x0 + w * 3 / 4; ++x) {
                sum += picture->data[0][y * picture->linesize[0] + x];
                ++n;
            }
        }
        return n ? int(sum / n) : -1;
    };
    for (const auto& f : frames) {
        av_new_packet(packet, int(f.size()));
        std::copy(f.begin(), f.end(), packet->data);
        // A packet the decoder refuses is skipped and the next one is tried.
        if (avcodec_send_packet(ctx, packet) == 0) {
            while (avcodec_receive_frame(ctx, picture) == 0) {
                ++d.pictures;
                d.width = picture->width;
                d.height = picture->height;
                d.topLeft = mean(0, 0);
                d.topRight = mean(picture->width / 2, 0);
                d.bottomLeft = mean(0, picture->height / 2);
                d.bottomRight = mean(picture->width / 2, picture->height / 2);
            }
        }
        av_packet_unref(packet);
    }
    av_frame_free(&picture);
    av_packet_free(&packet);
    avcodec_free_context(&ctx);
    return d;
}

bool waitFor(const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(2);
    }
    // Asked once more, so a condition met during the last pass still counts after the timeout.
    return done();
}

CodecPreset callPreset(int width, int height, int frameRate, int kbps)
{
    CodecPreset p;
    p.videoCodec()->width = width;
    p.videoCodec()->height = height;
    p.videoCodec()->frameRate = frameRate;
    p.videoCodec()->bitRate = kbps;
    return p;
}

} // namespace peertest
