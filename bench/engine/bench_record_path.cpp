// The whole program-to-file path: a 1280x720 source uploaded every frame on program, the engine
// paced at 25 fps by the wall clock, the program read back as NV12 and recorded to H.264/MP4
// through the engine's recording encoder. Reports the process's CPU seconds per second of
// recording and the frames the encoder dropped (target: none). Run under xvfb-run; never run by
// CTest.

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/interfaces/AVSync.h"
#include "libcommon/presets/CodecPreset.h"
#include "libcommon/presets/MediaPreset.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "libkinetengine/sources/Media.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGLWidget>
#include <QTemporaryDir>
#include <QThread>
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <vector>

namespace {

QGLWidget* g_widget = nullptr;

class PictureSource : public Media {
public:
    PictureSource(const MediaPreset& preset, int width, int height)
        : m_preset(preset), m_w(width), m_h(height), m_pixels(size_t(width) * height * 4)
    {
        for (size_t i = 0; i < m_pixels.size(); ++i)
            m_pixels[i] = static_cast<unsigned char>((i * 13) & 0xff);
        m_enableVideo = true;
        m_playState = 2;
        m_renderCropRect = QRect(0, 0, width, height);
    }
    ~PictureSource() override { delete m_uploader; }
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

class FinishedView : public IVideoRender {
public:
    void mixing() override {}
    void mixingFinished() override { finished.fetch_add(1); }
    std::atomic<int> finished{0};
};

double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

void BM_RecordProgram(benchmark::State& state)
{
    const int width = 1280;
    const int height = 720;
    const int seconds = int(state.range(0));
    ProjectPreset preset;
    preset.videoOutput()->width = width;
    preset.videoOutput()->height = height;
    preset.videoOutput()->frameRate = 25.0;
    preset.processing()->downloadUsage = 1;
    g_widget->makeCurrent();
    auto engine = std::make_unique<KinetEngine>();
    if (!engine->initialize(preset, g_widget->format(), *g_widget)) {
        state.SkipWithError("engine initialization failed");
        return;
    }
    g_widget->makeCurrent();
    MediaPreset media(preset);
    media.mediaInfo()->kind = EnumType::MediaImage;
    auto* source = new PictureSource(media, width, height); // the registry deletes it
    engine->addMedia(source);
    engine->setProgram(0, source);
    FinishedView view;
    engine->addVideoRender(&view);
    engine->setManualPulse(true);
    engine->startRender();
    engine->setInitialize(1);

    QTemporaryDir dir;
    for (auto _ : state) {
        auto* profile = new CodecPreset;
        *profile->container() = "mp4";
        profile->videoCodec()->codec = "H264";
        profile->videoCodec()->width = width;
        profile->videoCodec()->height = height;
        profile->videoCodec()->frameRate = 25.0;
        profile->videoCodec()->bitRate = 4000;
        profile->audioCodec()->enabled = false;
        profile->videoOutput()->width = width;
        profile->videoOutput()->height = height;
        profile->videoOutput()->frameRate = 25.0;
        profile->local()->enabled = true;
        profile->local()->path = dir.path();
        profile->local()->fileTag = "bench %C";
        engine->addRecordingProfile(profile);
        if (!engine->startRecording()) {
            state.SkipWithError("recording did not start");
            break;
        }
        QElapsedTimer wait;
        wait.start();
        while (!engine->isRecording() && wait.elapsed() < 10000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        const int frames = seconds * 25;
        const double cpuStart = processCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        for (int f = 0; f < frames; ++f) {
            const qint64 due = qint64(f) * 40;
            while (clock.elapsed() < due)
                QThread::usleep(500);
            engine->timerCallback();
        }
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        const double cpu = processCpuSeconds() - cpuStart;
        uint64_t drops = 0;
        uint64_t in = 0;
        for (IEncoder* e : engine->libEncoder()->encoders()) {
            drops += e->getSyncInfo()->inputDrops + e->getSyncInfo()->outputDrops;
            in += e->getSyncInfo()->videoFramesIn;
        }
        engine->stopRecording();
        state.counters["cpu_s_per_s"] = wall > 0 ? cpu / wall : 0.0;
        state.counters["dropped"] = double(drops);
        state.counters["frames_in"] = double(in);
        state.counters["pulses"] = frames;
        state.counters["rendered"] = double(engine->framesRendered());
    }

    engine->setInitialize(0);
    g_widget->makeCurrent();
    engine->removeAllRender();
    engine->deleteMedia(nullptr, source);
    engine.reset();
}

BENCHMARK(BM_RecordProgram)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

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
    return 0;
}
