// Cost of the engine's small utilities: resampling one audio block, metering one block,
// one MJPEG frame and one thumbnail of a 1080p frame. No GL display needed.

#include "libcommon/presets/CodecPreset.h"
#include "libkinetengine/audio/AudioResample.h"
#include "libkinetengine/outputs/MjpegEncoder.h"
#include "libkinetengine/playback/decode/Thumbnail.h"
#include "libkinetengine/audio/VolumeMeter.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

extern "C" {
#include <libavutil/pixfmt.h>
#include <libswscale/swscale.h>
}

namespace {

// Fills one interleaved stereo block with a 1 kHz sine, the same sample left and right, at about
// half of the 16-bit range. At 48000 Hz one period takes 48 frames.
std::vector<int16_t> stereoTone(int frames, int rate)
{
    std::vector<int16_t> s(size_t(frames) * 2);
    for (int i = 0; i < frames; ++i)
        s[size_t(2 * i)] = s[size_t(2 * i + 1)] = int16_t(16000 * std::sin(2 * M_PI * 1000.0 * i / rate));
    return s;
}

// One 1024-frame stereo block; arguments: input rate, output rate.
void BM_ResampleBlock(benchmark::State& state)
{
    const int inRate = int(state.range(0)), outRate = int(state.range(1));
    AR::AudioResample r;
    // The output rate is passed before the input rate, the reverse of the benchmark's arguments:
    // Args({44100, 48000}) arrives here as 48000, 44100.
    r.av_audio_resample_initialize(2, 2, outRate, inRate, 1, 1, 16, 10, 0, 0.8);
    const std::vector<int16_t> in = stereoTone(1024, inRate);
    // Sized after the set-up above, since the bound depends on the rates; times 2 because a frame
    // holds two samples.
    std::vector<int16_t> out(size_t(r.maxOutputFrames(1024)) * 2);
    for (auto _ : state)
        benchmark::DoNotOptimize(r.audio_resample(out.data(), in.data(), 1024));
    // Counts input frames, so the reported rate divided by the input rate tells how many times
    // faster than real time it runs.
    state.SetItemsProcessed(state.iterations() * 1024);
}
BENCHMARK(BM_ResampleBlock)->Args({44100, 48000})->Args({48000, 44100})->Args({48000, 48000});

void BM_VolumeMeterBlock(benchmark::State& state)
{
    // One meter serves the whole run, so its construction is not timed; each iteration times the
    // peak pass and the read-out together.
    VolumeMeter m;
    const std::vector<int16_t> in = stereoTone(1024, 48000);
    float l, r, lp, rp;
    for (auto _ : state) {
        m.computeWavePeaks(in.data(), 16, 2, 1024);
        m.getVolumeMeter(l, r, lp, rp);
        benchmark::DoNotOptimize(l);
    }
}
BENCHMARK(BM_VolumeMeterBlock);

// One frame through the MJPEG encoder; arguments: width, height.
void BM_MjpegFrame(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    CodecPreset p;
    p.videoCodec()->width = w;
    p.videoCodec()->height = h;
    p.videoCodec()->frameRate = 25.0;
    p.videoCodec()->bitRate = 50000;
    MjpegEncoder enc;
    if (!enc.initialize(&p)) {
        state.SkipWithError("encoder did not open");
        return;
    }
    // Two bytes a pixel: 1280x720 takes 1843200 bytes.
    std::vector<unsigned char> frame(size_t(2 * w * h));
    // The shifted term changes every 512 bytes, so the pattern does not simply repeat along the
    // frame: byte 0 is 0, byte 512 is 1.
    for (size_t i = 0; i < frame.size(); ++i)
        frame[i] = static_cast<unsigned char>((i * 7) ^ (i >> 9));
    std::vector<unsigned char> dest(enc.maxPacketSize());
    for (auto _ : state) {
        // Set again for every frame, so nothing encode leaves in size carries over to the next
        // call.
        unsigned size = unsigned(dest.size()), flags;
        qint64 pts, dts;
        benchmark::DoNotOptimize(enc.encode(frame.data(), unsigned(frame.size()), dest.data(), size, flags, pts, dts));
    }
    state.SetItemsProcessed(state.iterations());
}
// Wall time is what counts here, so work done on other threads is not missed.
BENCHMARK(BM_MjpegFrame)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_Thumbnail1080p(benchmark::State& state)
{
    const int w = 1920, h = 1080;
    std::vector<uint8_t> yuv(size_t(w * h * 3 / 2), 128);
    // Offsets of the 4:2:0 planes in one buffer: luma at 0, then chroma at 2073600 and 2592000,
    // each a quarter of the luma.
    const uint8_t* planes[4] = {yuv.data(), yuv.data() + w * h, yuv.data() + w * h * 5 / 4, nullptr};
    const int lines[4] = {w, w / 2, w / 2, 0};
    for (auto _ : state) {
        // Built anew in each iteration, so its set-up and teardown are part of the measured cost.
        Thumbnail t;
        benchmark::DoNotOptimize(
            t.createThumbnail(planes, lines, w, h, AV_PIX_FMT_YUV420P, QSize(160, 120), AV_PIX_FMT_RGB24, SWS_BILINEAR));
    }
}
BENCHMARK(BM_Thumbnail1080p)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
