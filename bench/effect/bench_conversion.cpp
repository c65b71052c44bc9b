// Upload and conversion to RGBA of one 1080p and one 720p frame per source layout, in frames
// per second, next to libswscale converting the same frame to RGBA on the CPU in the same
// process. Counters: gl_fps, sws_fps and gl_over_sws (the ratio).

#include "BenchContext.h"

#include "libcommon/constants/SharedConstants.h"
#include "libeffect/core/LibEffect.h"

#include <QElapsedTimer>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

namespace {

// Each row makes one synthetic frame, converts it repeatedly through the library with a GPU wait
// after each pass, then times libswscale on the same bytes. The layout table drives everything:
// its index and a height are the benchmark arguments, its code selects both how makeFrame sizes
// the planes and which library call convertOnce makes, and its pixel format configures libswscale.
// A new layout therefore needs matching cases in both switches unless the four-bytes-per-pixel
// default suits it.
LibEffect* g_lib = nullptr;

// Pairs the library's layout code with the libswscale format that reads the same bytes. The names
// need not agree: the RGB24 entry is read as BGR24, and UYVA as plain UYVY422, which leaves its
// extra bytes unread.
struct Layout {
    const char* name;
    int code;
    AVPixelFormat swsFormat;
};

const Layout kLayouts[] = {
    {"YUV420P", EnumType::YUV420P, AV_PIX_FMT_YUV420P}, {"YUV422P", EnumType::YUV422P, AV_PIX_FMT_YUV422P},
    {"NV12", EnumType::NV12, AV_PIX_FMT_NV12},          {"UYVY", EnumType::UYVY, AV_PIX_FMT_UYVY422},
    {"YUYV", EnumType::YUYV, AV_PIX_FMT_YUYV422},       {"UYVA", EnumType::UYVA, AV_PIX_FMT_UYVY422},
    {"RGB24", EnumType::RGB24, AV_PIX_FMT_BGR24},       {"BGRA", EnumType::BGRA, AV_PIX_FMT_BGRA},
    {"ARGB", EnumType::ARGB, AV_PIX_FMT_ARGB},          {"RGBA", EnumType::RGBA, AV_PIX_FMT_RGBA},
};

// Planes that a layout does not use stay empty with stride 0, and swsFps relies on that to pass
// null for them.
struct Frame {
    int w, h;
    std::vector<unsigned char> planes[3];
    int strides[3] = {0, 0, 0};
};

Frame makeFrame(const Layout& l, int w, int h)
{
    Frame f{w, h, {}, {}};
    auto fill = [](std::vector<unsigned char>& v, size_t n) {
        v.resize(n);
        for (size_t i = 0; i < n; ++i)
            v[i] = (unsigned char)((i * 31 + i / 977) & 0xff);
    };
    switch (l.code) {
    case EnumType::YUV420P:
        // Chroma is halved both ways, which is exact for the even sizes used here. At 1920x1080
        // the planes hold 2073600, 518400 and 518400 bytes.
        fill(f.planes[0], size_t(w) * h), fill(f.planes[1], size_t(w / 2) * (h / 2)), fill(f.planes[2], size_t(w / 2) * (h / 2));
        f.strides[0] = w, f.strides[1] = f.strides[2] = w / 2;
        break;
    case EnumType::YUV422P:
        fill(f.planes[0], size_t(w) * h), fill(f.planes[1], size_t(w / 2) * h), fill(f.planes[2], size_t(w / 2) * h);
        f.strides[0] = w, f.strides[1] = f.strides[2] = w / 2;
        break;
    case EnumType::NV12:
        fill(f.planes[0], size_t(w) * h), fill(f.planes[1], size_t(w) * (h / 2));
        f.strides[0] = f.strides[1] = w;
        break;
    case EnumType::UYVY:
    case EnumType::YUYV:
        fill(f.planes[0], size_t(w) * h * 2);
        f.strides[0] = w * 2;
        break;
    case EnumType::UYVA:
        // Two bytes per pixel are the packed picture that the stride describes, and one more per
        // pixel follows it. At 1280x720 that is 1843200 bytes and then 921600.
        fill(f.planes[0], size_t(w) * h * 3);
        f.strides[0] = w * 2;
        break;
    case EnumType::RGB24:
        fill(f.planes[0], size_t(w) * h * 3);
        f.strides[0] = w * 3;
        break;
    default:
        fill(f.planes[0], size_t(w) * h * 4);
        f.strides[0] = w * 4;
        break;
    }
    return f;
}

GLBuffer* unpackBuffer(const std::vector<unsigned char>& data)
{
    auto* b = new GLBuffer(QGLBuffer::PixelUnpackBuffer);
    b->create();
    b->bind();
    b->allocate(data.data(), int(data.size()));
    // While a pixel unpack buffer is bound, OpenGL takes texture upload pointers as offsets into
    // it, so it must be unbound before the layouts that upload from plain memory.
    b->release();
    return b;
}

void convertOnce(const Layout& l, Frame& f, GLFramebufferObject* target, GLBuffer* buffer)
{
    const QRect r(0, 0, f.w, f.h);
    switch (l.code) {
    case EnumType::YUV420P:
    case EnumType::YUV422P:
        g_lib->yuvPlanar_to_rgba(target, r, f.planes[0].data(), f.planes[1].data(), f.planes[2].data(), f.w, f.w, f.h,
                                 l.code, 0);
        break;
    case EnumType::NV12:
        g_lib->nv12_to_rgba(target, r, f.planes[0].data(), f.planes[1].data(), f.w, f.w, f.h, l.code, 1);
        break;
    case EnumType::UYVY:
        g_lib->uyvy_to_rgba(target, r, f.planes[0].data(), f.w * 2, f.w, f.h, l.code, 1);
        break;
    case EnumType::YUYV:
        g_lib->yuyv_to_rgba(target, r, f.planes[0].data(), f.w * 2, f.w, f.h, l.code, 1);
        break;
    case EnumType::UYVA:
        buffer->bind();
        // The write is part of the timed work, so the upload counts as it does for the layouts
        // passed by pointer. It fits because the buffer was allocated from this same plane.
        buffer->write(0, f.planes[0].data(), int(f.planes[0].size()));
        buffer->release();
        g_lib->uyva_to_rgba(target, r, buffer, f.w * 2, f.w, f.h, l.code, 1);
        break;
    default:
        buffer->bind();
        buffer->write(0, f.planes[0].data(), int(f.planes[0].size()));
        buffer->release();
        g_lib->bgra_to_rgba(target, r, buffer, f.strides[0], f.w, f.h, l.code, 0, false, true, false);
        break;
    }
}

double swsFps(const Layout& l, Frame& f)
{
    // Input and output have the same size, so only the conversion is measured. The context is
    // created before the timer starts and freed after it is read.
    SwsContext* ctx = sws_getContext(f.w, f.h, l.swsFormat, f.w, f.h, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr,
                                     nullptr, nullptr);
    std::vector<unsigned char> out(size_t(f.w) * f.h * 4);
    uint8_t* dst[4] = {out.data(), nullptr, nullptr, nullptr};
    int dstStride[4] = {f.w * 4, 0, 0, 0};
    const uint8_t* src[4] = {f.planes[0].data(), f.planes[1].empty() ? nullptr : f.planes[1].data(),
                             f.planes[2].empty() ? nullptr : f.planes[2].data(), nullptr};
    int srcStride[4] = {f.strides[0], f.strides[1], f.strides[2], 0};
    const int frames = 20;
    QElapsedTimer timer;
    timer.start();
    for (int i = 0; i < frames; ++i)
        sws_scale(ctx, src, srcStride, 0, f.h, dst, dstStride);
    const double seconds = timer.nsecsElapsed() / 1e9;
    sws_freeContext(ctx);
    return frames / seconds;
}

void BM_Convert(benchmark::State& state)
{
    const Layout& l = kLayouts[state.range(0)];
    const int h = int(state.range(1));
    // Multiplying first matters in integer arithmetic: 1080 * 16 / 9 gives 1920, whereas 16 / 9
    // alone would be 1.
    const int w = h * 16 / 9;
    Frame f = makeFrame(l, w, h);
    GLFramebufferObject target(w, h, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    GLBuffer* buffer = unpackBuffer(f.planes[0]);
    convertOnce(l, f, &target, buffer); // texture sets and programs warm
    glFinish();
    QElapsedTimer timer;
    timer.start();
    for (auto _ : state) {
        convertOnce(l, f, &target, buffer);
        glFinish();
    }
    const double glFps = state.iterations() / (timer.nsecsElapsed() / 1e9);
    // This runs after the loop, so the CPU conversion adds nothing to the row's own time.
    const double cpuFps = swsFps(l, f);
    delete buffer;
    state.SetLabel(std::string(l.name) + " " + std::to_string(w) + "x" + std::to_string(h));
    state.counters["gl_fps"] = glFps;
    state.counters["sws_fps"] = cpuFps;
    // A value above 1 means the GPU path was faster; 600 against 200 frames per second gives 3.
    state.counters["gl_over_sws"] = glFps / cpuFps;
}

void layouts(benchmark::internal::Benchmark* b)
{
    // The count comes from the table, so ten layouts at two heights give twenty rows. Arguments
    // {6, 720} become "RGB24 1280x720".
    for (int i = 0; i < int(sizeof(kLayouts) / sizeof(kLayouts[0])); ++i)
        for (int h : {1080, 720})
            b->Args({i, h});
}

BENCHMARK(BM_Convert)->Apply(layouts)->Unit(benchmark::kMillisecond)->UseRealTime();

bool setup()
{
    g_lib = new LibEffect();
    return g_lib->initialize(QSize(1920, 1080), 0);
}

void teardown()
{
    delete g_lib;
    g_lib = nullptr;
}

} // namespace

TQ_EFFECT_BENCH_MAIN(setup, teardown)
