// The direct road's conversion of a decoded 4:2:0 picture to the encoders' NV12, in ms a
// 1920x1080 frame: CpuConvert::yuv420ToNv12 on planar and NV12 pictures of three kinds (a
// picture the RGB cube holds, the program road benchmark's clip of BT.601-coded quadrants read
// as BT.709, three quarters of it outside the cube, and samples of every value), every way: the
// AVX-512 steps and the AVX2 steps (each where the processor has it; a way it lacks is skipped
// with an error) and the plain way, built without AVX2 (what a processor without AVX2 runs),
// and the way the processor takes (the label names it); beside the road through RGB it
// stands for (yuv420ToRgba then bgraToNv12, what the conversion cost when it took that road);
// and the whole take of DirectScale for a 1280x720 clip on a 1920x1080 canvas (held at its own
// size, then scaled) and for a 1920x1080 clip; and the monitors' picture of the 1920x1080 clip
// at the main window's tile (660x371, MonitorScale::take: sampled, then converted to RGBA),
// planar and NV12, from a picture in the caches and from pictures that are not, both ways (its
// AVX-512 column and RGBA steps where the processor has them, and a column at a time with the
// compiler's loop for the RGBA); and the studio canvas's picture of a lone clip on program
// (MonitorScale::take at the canvas's frame, larger or smaller than the clip). No GL display
// needed; never run by CTest.
// Arguments: Google Benchmark's.

#include "libkinetengine/gpu/CpuConvert.h"
#include "libkinetengine/gpu/DirectScale.h"
#include "libkinetengine/gpu/MonitorScale.h"

#include <QSize>

#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

enum class Kind { Inside, Quadrants, EveryValue };

const char* nameOf(Kind kind)
{
    return kind == Kind::Inside ? "inside the cube" : kind == Kind::Quadrants ? "BT.601 quadrants" : "every value";
}

// A planar 4:2:0 picture (Y, then Cb, then Cr).
Bytes picture(Kind kind, int w, int h)
{
    Bytes p(size_t(w) * size_t(h) * 3 / 2);
    std::uint8_t* y = p.data();
    std::uint8_t* cb = y + size_t(w) * size_t(h);
    std::uint8_t* cr = cb + size_t(w / 2) * size_t(h / 2);
    // The quadrants red, green, blue and white as the ffmpeg tool codes them by default.
    const std::uint8_t quadrant[4][3] = {{81, 90, 240}, {145, 54, 34}, {41, 240, 110}, {235, 128, 128}};
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            const size_t i = size_t(row) * size_t(w) + size_t(x);
            const int q = (row < h / 2 ? 0 : 2) + (x < w / 2 ? 0 : 1);
            y[i] = kind == Kind::Inside      ? std::uint8_t(60 + (x * 7 + row * 3) % 120)
                   : kind == Kind::Quadrants ? quadrant[q][0]
                                             : std::uint8_t(i * 37 + i / 7);
        }
    for (int row = 0; row < h / 2; ++row)
        for (int x = 0; x < w / 2; ++x) {
            const size_t i = size_t(row) * size_t(w / 2) + size_t(x);
            const int q = (row < h / 4 ? 0 : 2) + (x < w / 4 ? 0 : 1);
            cb[i] = kind == Kind::Inside      ? std::uint8_t(118 + x % 20)
                    : kind == Kind::Quadrants ? quadrant[q][1]
                                              : std::uint8_t(i * 53 + 11);
            cr[i] = kind == Kind::Inside      ? std::uint8_t(118 + row % 20)
                    : kind == Kind::Quadrants ? quadrant[q][2]
                                              : std::uint8_t(i * 91 + i / 5 + 3);
        }
    return p;
}

// The picture as NV12 when asked (its chroma interleaved into nv12), else planar.
CpuConvert::Yuv420 laid(const Bytes& planar, int w, int h, bool asNv12, Bytes& nv12)
{
    const size_t luma = size_t(w) * size_t(h), quarter = luma / 4;
    if (!asNv12)
        return {planar.data(), w, planar.data() + luma, planar.data() + luma + quarter, w / 2, 1};
    nv12.assign(planar.begin(), planar.begin() + std::ptrdiff_t(luma));
    nv12.resize(luma * 3 / 2);
    for (size_t i = 0; i < quarter; ++i) {
        nv12[luma + 2 * i] = planar[luma + i];
        nv12[luma + 2 * i + 1] = planar[luma + quarter + i];
    }
    return {nv12.data(), w, nv12.data() + luma, nv12.data() + luma + 1, w, 2};
}

constexpr int kW = 1920;
constexpr int kH = 1080;

// Times scale sampling the w x h pictures froms, one after the other, to a picture of out.
void timeTakes(benchmark::State& state, MonitorScale& scale, const std::vector<CpuConvert::Yuv420>& froms, int w,
               int h, const QSize& out)
{
    Bytes rgba(size_t(out.width()) * size_t(out.height()) * 4);
    size_t turn = 0;
    for (auto _ : state) {
        scale.take(froms[turn], w, h, out.width(), out.height(), CpuConvert::Matrix::Bt709, rgba.data());
        benchmark::DoNotOptimize(rgba.data());
        benchmark::ClobberMemory();
        turn = (turn + 1) % froms.size();
    }
}

const char* nameOf(VectorSteps::Width steps)
{
    return steps == VectorSteps::Width::Avx512 ? "the AVX-512 steps"
           : steps == VectorSteps::Width::Avx2 ? "the AVX2 steps"
                                                  : "the plain way (built without AVX2)";
}

// The way argument: 0 the processor's own, else a width of VectorSteps::Width (its value plus one).
void BM_DirectConvert(benchmark::State& state)
{
    const Kind kind = Kind(state.range(0));
    const bool asNv12 = state.range(1) != 0, own = state.range(2) == 0;
    const VectorSteps::Width steps =
        own ? VectorSteps::widest() : VectorSteps::Width(state.range(2) - 1);
    const Bytes planar = picture(kind, kW, kH);
    Bytes nv12In;
    const CpuConvert::Yuv420 from = laid(planar, kW, kH, asNv12, nv12In);
    Bytes out(size_t(kW) * kH * 3 / 2);
    for (auto _ : state) {
        if (!CpuConvert::yuv420ToNv12Taking(steps, from, kW, kH, CpuConvert::Matrix::Bt709, out.data())) {
            state.SkipWithError("this processor lacks these steps");
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(nameOf(kind)) + (asNv12 ? ", NV12, " : ", planar, ") + nameOf(steps)
                   + (own ? " (this processor's way)" : ""));
}

// The same from pictures that are not in the caches, as a decoder's are by the time the road
// takes them: the quadrants, planar, from 16 copies (48 MB, more than the last level cache
// holds) in turn, into 16 outputs in turn.
void BM_DirectConvertUncached(benchmark::State& state)
{
    const VectorSteps::Width steps = VectorSteps::Width(state.range(0));
    constexpr int kCopies = 16;
    const Bytes planar = picture(Kind::Quadrants, kW, kH);
    std::vector<Bytes> ins(kCopies, planar), outs(kCopies, Bytes(planar.size()));
    int turn = 0;
    for (auto _ : state) {
        const Bytes& in = ins[size_t(turn)];
        const size_t luma = size_t(kW) * kH;
        const CpuConvert::Yuv420 from{in.data(), kW, in.data() + luma, in.data() + luma + luma / 4, kW / 2, 1};
        if (!CpuConvert::yuv420ToNv12Taking(steps, from, kW, kH, CpuConvert::Matrix::Bt709, outs[size_t(turn)].data())) {
            state.SkipWithError("this processor lacks these steps");
            break;
        }
        benchmark::DoNotOptimize(outs[size_t(turn)].data());
        benchmark::ClobberMemory();
        turn = (turn + 1) % kCopies;
    }
    state.SetLabel(std::string("BT.601 quadrants, planar, uncached, ") + nameOf(steps));
}

void BM_RoadThroughRgb(benchmark::State& state)
{
    const Kind kind = Kind(state.range(0));
    const bool asNv12 = state.range(1) != 0;
    const Bytes planar = picture(kind, kW, kH);
    Bytes nv12In;
    const CpuConvert::Yuv420 from = laid(planar, kW, kH, asNv12, nv12In);
    Bytes rgb(size_t(kW) * kH * 4), out(size_t(kW) * kH * 3 / 2);
    for (auto _ : state) {
        // The byte order differs from the read-back's; the cost does not.
        CpuConvert::yuv420ToRgba(from, kW, kH, CpuConvert::Matrix::Bt709, rgb.data(), kW * 4);
        CpuConvert::bgraToNv12(rgb.data(), kW, kH, CpuConvert::Matrix::Bt709, out.data());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::string(nameOf(kind)) + (asNv12 ? ", NV12" : ", planar"));
}

void BM_DirectTake(benchmark::State& state)
{
    const int w = int(state.range(0)), h = w * 9 / 16;
    const Bytes planar = picture(Kind::Quadrants, w, h);
    Bytes unused;
    const CpuConvert::Yuv420 from = laid(planar, w, h, false, unused);
    DirectScale scale;
    PictureBytes out;
    for (auto _ : state) {
        if (!scale.take(from, w, h, kW, kH, out)) {
            state.SkipWithError("no scaler");
            break;
        }
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h) + " BT.601 quadrants to 1920x1080");
}

void BM_MonitorPicture(benchmark::State& state)
{
    const bool asNv12 = state.range(0) != 0, uncached = state.range(2) != 0;
    const auto steps = VectorSteps::Width(state.range(1));
    if (!VectorSteps::takes(steps)) {
        state.SkipWithError("this processor lacks these steps");
        return;
    }
    // Uncached: 16 copies of the picture (more than the last level cache holds) in turn.
    const Bytes planar = picture(Kind::Quadrants, kW, kH);
    std::vector<Bytes> copies(uncached ? 16 : 1, planar), nv12Copies(copies.size());
    std::vector<CpuConvert::Yuv420> froms;
    for (size_t i = 0; i < copies.size(); ++i)
        froms.push_back(laid(copies[i], kW, kH, asNv12, nv12Copies[i]));
    MonitorScale scale(steps);
    timeTakes(state, scale, froms, kW, kH, QSize(660, 371));
    state.SetLabel(std::string(asNv12 ? "NV12" : "planar") + " to 660x371, "
                   + (steps == VectorSteps::Width::Avx512 ? "the AVX-512 steps" : "a column at a time, the compiler's loop")
                   + (uncached ? ", uncached" : ""));
}

// The studio canvas's picture of a lone clip on program (the program on the CPU): a 960x540 or
// a 1920x1080 planar clip sampled to a 1134x638 frame, from pictures not in the caches, the
// processor's own steps.
void BM_CanvasPicture(benchmark::State& state)
{
    const int w = int(state.range(0)), h = w * 9 / 16;
    const Bytes planar = picture(Kind::Quadrants, w, h);
    std::vector<Bytes> copies(16, planar), nv12Copies(copies.size());
    std::vector<CpuConvert::Yuv420> froms;
    for (size_t i = 0; i < copies.size(); ++i)
        froms.push_back(laid(copies[i], w, h, false, nv12Copies[i]));
    MonitorScale scale;
    timeTakes(state, scale, froms, w, h, QSize(1134, 638));
    state.SetLabel(std::to_string(w) + "x" + std::to_string(h) + " to 1134x638, uncached");
}

void kinds(benchmark::internal::Benchmark* b)
{
    for (int kind : {int(Kind::Inside), int(Kind::Quadrants), int(Kind::EveryValue)})
        for (int nv12 : {0, 1})
            b->Args({kind, nv12});
}

// The conversion every way: the processor's own, then the plain way, the AVX2 steps and the
// AVX-512 steps.
void kindsEveryWay(benchmark::internal::Benchmark* b)
{
    for (int kind : {int(Kind::Inside), int(Kind::Quadrants), int(Kind::EveryValue)})
        for (int way : {0, 1 + int(VectorSteps::Width::Plain), 1 + int(VectorSteps::Width::Avx2),
                        1 + int(VectorSteps::Width::Avx512)})
            for (int nv12 : {0, 1})
                b->Args({kind, nv12, way});
}

BENCHMARK(BM_DirectConvert)->Apply(kindsEveryWay)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_DirectConvertUncached)
    ->Arg(int(VectorSteps::Width::Avx2))
    ->Arg(int(VectorSteps::Width::Avx512))
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_RoadThroughRgb)->Apply(kinds)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_MonitorPicture)
    ->ArgsProduct({{0, 1}, {int(VectorSteps::Width::Avx512), int(VectorSteps::Width::Plain)}, {0, 1}})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(0.5);
BENCHMARK(BM_DirectTake)->Arg(1280)->Arg(1920)->Unit(benchmark::kMillisecond)->MinTime(0.5);
BENCHMARK(BM_CanvasPicture)->Arg(960)->Arg(1920)->Unit(benchmark::kMillisecond)->MinTime(0.5);

} // namespace

BENCHMARK_MAIN();
