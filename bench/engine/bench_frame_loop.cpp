// Frame loop cost per frame: the engine renders frames paced by hand (one pulse, wait for the
// views' mixingFinished) with 1, 4 and 8 playing sources that upload a BGRA picture every
// frame, on program, preview and the keyers, with and without the default colour effects.
// Reports the engine's own frame timer (median and p99 ms) and the wall time per pulse, and
// prints a table at the end. Run under xvfb-run; never run by CTest.

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/MediaPreset.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libcommon/timing/RenderAnalysis.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "libkinetengine/sources/Media.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGLWidget>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

QGLWidget* g_widget = nullptr;

// A playing source that uploads one BGRA picture per frame into temporary frame-buffer 0.
class UploadedSource : public Media {
public:
    UploadedSource(const MediaPreset& preset, int width, int height, int seed, bool effects)
        : m_preset(preset), m_w(width), m_h(height), m_pixels(size_t(width) * height * 4)
    {
        for (size_t i = 0; i < m_pixels.size(); ++i)
            m_pixels[i] = static_cast<unsigned char>((i * 7 + seed * 31) & 0xff);
        m_enableVideo = true;
        m_playState = 2;
        m_renderCropRect = QRect(0, 0, width, height);
        for (EffectModel& model : m_effectModels)
            model.setEnabled(effects);
    }
    ~UploadedSource() override { delete m_uploader; }
    bool loadMedia(bool) override { return true; }
    MediaPreset* mediaPreset() override { return &m_preset; }
    int width() override { return m_w; }
    int height() override { return m_h; }
    double fps() override { return 25.0; }
    bool decodeVideo(const TimeStamp*) override
    {
        if (!m_texture) {
            m_texture = new GLTexture;
            if (!m_texture->createFbo(m_w, m_h, nullptr, GL_RGBA, GL_RGBA))
                return false;
            m_texture->setEnableTexture(true);
            m_uploader = new UploadTexture(EnumType::BGRA, 1);
        }
        m_uploader->enqueue(m_pixels.data(), int(m_pixels.size()), EnumType::BGRA, {m_w * 4}, m_w, m_h, m_w, m_h);
        return m_uploader->updateTexture(m_texture, BaseUploader::TempTextureFbo, false, false, false, false, false);
    }

private:
    MediaPreset m_preset;
    int m_w;
    int m_h;
    std::vector<unsigned char> m_pixels;
    UploadTexture* m_uploader = nullptr;
};

class CountingView : public IVideoRender {
public:
    void mixing() override {}
    void mixingFinished() override
    {
        QMutexLocker lock(&mutex);
        ++finished;
        condition.wakeAll();
    }
    bool waitFor(int count)
    {
        QMutexLocker lock(&mutex);
        while (finished < count) {
            if (!condition.wait(&mutex, 10000))
                return false;
        }
        return true;
    }
    QMutex mutex;
    QWaitCondition condition;
    int finished = 0;
};

struct Row {
    int width, height, sources;
    bool effects;
    double median, p99, wallMedian;
};
std::vector<Row> g_rows;

double percentile(std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(p * double(values.size() - 1) + 0.5));
    return values[index];
}

void BM_FrameLoop(benchmark::State& state)
{
    const int width = int(state.range(0));
    const int height = width * 9 / 16;
    const int count = int(state.range(1));
    const bool effects = state.range(2) != 0;

    ProjectPreset preset;
    preset.videoOutput()->width = width;
    preset.videoOutput()->height = height;
    preset.videoOutput()->frameRate = 25.0;
    preset.processing()->meCount = 4;
    g_widget->makeCurrent();
    auto engine = std::make_unique<KinetEngine>();
    if (!engine->initialize(preset, g_widget->format(), *g_widget)) {
        state.SkipWithError("engine initialization failed");
        return;
    }
    g_widget->makeCurrent();
    std::vector<UploadedSource*> sources; // the registry deletes them
    for (int i = 0; i < count; ++i) {
        MediaPreset media(preset);
        media.mediaInfo()->kind = EnumType::MediaImage;
        sources.push_back(new UploadedSource(media, width, height, i, effects));
        engine->addMedia(sources.back());
    }
    // Program and preview of the background first, then the keyers' programs and previews.
    for (int i = 0; i < count; ++i) {
        Media* m = sources[size_t(i)];
        if (i == 0)
            engine->setProgram(0, m);
        else if (i == 1)
            engine->setPreview(0, m, true);
        else if (i < 6)
            engine->setProgram(i - 1, m);
        else
            engine->setPreview(i - 5, m, true);
    }
    CountingView view;
    engine->addVideoRender(&view);
    engine->setManualPulse(true);
    engine->startRender();
    engine->setInitialize(1);

    std::vector<double> frameMs;
    std::vector<double> wallMs;
    int done = 0;
    auto tick = [&]() -> bool {
        const qint64 before = engine->framesRendered();
        QElapsedTimer clock;
        clock.start();
        while (engine->framesRendered() == before) {
            engine->timerCallback();
            for (int i = 0; i < 2000 && engine->framesRendered() == before; ++i)
                QThread::usleep(100);
            if (clock.elapsed() > 20000)
                return false;
        }
        ++done;
        const bool ok = view.waitFor(done);
        wallMs.push_back(double(clock.nsecsElapsed()) / 1e6);
        return ok;
    };
    for (int i = 0; i < 3; ++i) // warm-up: textures, shaders
        tick();
    wallMs.clear();
    for (auto _ : state) {
        if (!tick()) {
            state.SkipWithError("frame did not finish");
            break;
        }
        frameMs.push_back(engine->renderAnalysis()->elapsedTime(0));
    }
    const double median = percentile(frameMs, 0.5);
    const double p99 = percentile(frameMs, 0.99);
    state.counters["median_ms"] = median;
    state.counters["p99_ms"] = p99;
    state.counters["fps_held"] = median > 0.0 ? std::min(25.0, 1000.0 / percentile(wallMs, 0.5)) : 0.0;
    g_rows.push_back({width, height, count, effects, median, p99, percentile(wallMs, 0.5)});

    engine->setInitialize(0);
    g_widget->makeCurrent();
    engine->removeAllRender();
    for (auto& s : sources)
        engine->deleteMedia(nullptr, s);
    engine.reset();
    g_widget->makeCurrent();
    sources.clear();
}

void cases(benchmark::internal::Benchmark* b)
{
    for (int width : {1280, 1920})
        for (int count : {1, 4, 8})
            for (int effects : {0, 1})
                b->Args({width, count, effects});
}

BENCHMARK(BM_FrameLoop)->Apply(cases)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(60);

} // namespace

int main(int argc, char** argv)
{
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    QApplication app(argc, argv);
    QGLFormat format;
    format.setProfile(QGLFormat::CompatibilityProfile);
    format.setDoubleBuffer(false);
    format.setAlpha(true);
    QGLWidget widget(format);
    widget.resize(16, 16);
    widget.setAttribute(Qt::WA_DontShowOnScreen);
    widget.winId();
    widget.makeCurrent();
    if (!widget.isValid() || !QGLContext::currentContext()) {
        std::fprintf(stderr, "no OpenGL context (run under xvfb-run)\n");
        return 1;
    }
    g_widget = &widget;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\n%-11s %7s %8s %10s %8s %12s\n", "canvas", "sources", "effects", "median ms", "p99 ms",
                "wall/pulse ms");
    for (const Row& r : g_rows)
        std::printf("%4dx%-6d %7d %8s %10.2f %8.2f %12.2f\n", r.width, r.height, r.sources, r.effects ? "on" : "off",
                    r.median, r.p99, r.wallMedian);
    return 0;
}
