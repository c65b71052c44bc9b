#pragma once
// What the engine benchmarks share: the programs' main with its hidden GL widget (the context
// the engine shares, current on the main thread), an engine made and ended on that widget, a
// source that uploads a BGRA picture every frame, and a view that counts finished frames.
// Everything here runs on the main thread but CountingView::mixingFinished, which the engine's
// download thread calls.

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/MediaPreset.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/engine/IVideoRender.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "libkinetengine/playback/player/MediaState.h"
#include "libkinetengine/sources/Media.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QGLWidget>
#include <QMutex>
#include <QThread>
#include <QWaitCondition>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <vector>

namespace enginebench {

// The hidden widget of main(); null before it.
inline QGLWidget*& contextWidget()
{
    static QGLWidget* widget = nullptr;
    return widget;
}

// A program's main: the application, the widget with its context current, then run(). Without
// a GL display it says so and returns 1. The sound output of an engine is the dummy driver.
inline int benchMain(int argc, char** argv, const std::function<int(int&, char**)>& run)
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
    contextWidget() = &widget;
    const int result = run(argc, argv);
    contextWidget() = nullptr;
    return result;
}

// The registered benchmarks of the program, for benchMain.
inline int runBenchmarks(int& argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

// An engine initialised on the widget's context for the preset; null if it refuses. The widget's
// context is current again afterwards.
inline std::unique_ptr<KinetEngine> makeEngine(ProjectPreset& preset)
{
    QGLWidget* widget = contextWidget();
    widget->makeCurrent();
    auto engine = std::make_unique<KinetEngine>();
    if (!engine->initialize(preset, widget->format(), *widget))
        return nullptr;
    widget->makeCurrent();
    return engine;
}

// Frames paced by hand (timerCallback), read by view.
inline void startManualFrames(KinetEngine& engine, IVideoRender& view)
{
    engine.addVideoRender(&view);
    engine.setManualPulse(true);
    engine.startRender();
    engine.setInitialize(1);
}

// Stops the frames, deletes the sources (owner as their creator) and the engine.
inline void endEngine(std::unique_ptr<KinetEngine>& engine, InitializeCallback* owner,
                      const std::vector<Media*>& sources)
{
    engine->setInitialize(0);
    contextWidget()->makeCurrent();
    engine->removeAllRender();
    for (Media* source : sources)
        engine->deleteMedia(owner, source);
    engine.reset();
    contextWidget()->makeCurrent();
}

// A playing source that uploads one BGRA picture per frame into temporary frame-buffer 0. Byte i
// of the picture is (i * step + offset) & 0xff.
class UploadedSource : public Media {
public:
    UploadedSource(const MediaPreset& preset, int width, int height, int step, int offset)
        : m_preset(preset), m_w(width), m_h(height), m_pixels(size_t(width) * height * 4)
    {
        for (size_t i = 0; i < m_pixels.size(); ++i)
            m_pixels[i] = static_cast<unsigned char>((i * size_t(step) + size_t(offset)) & 0xff);
        m_enableVideo = true;
        m_playState = EnumType::Playing;
        m_renderCropRect = QRect(0, 0, width, height);
    }
    // The default colour effects on or off (as made, each effect's own default).
    void enableEffects(bool on)
    {
        for (EffectModel& model : m_effectModels)
            model.setEnabled(on);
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

// Counts the frames the engine has finished; waitFor blocks until a count is reached.
class CountingView : public IVideoRender {
public:
    void mixing() override {}
    void mixingFinished() override
    {
        QMutexLocker lock(&mutex);
        ++finished;
        condition.wakeAll();
    }
    // False when 10 s pass without the next frame.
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

// One hand-paced frame: pulses the engine until it has rendered a frame (20 s at most), then
// waits for view to count it as finished frame number done + 1; done counts the frames rendered.
inline bool renderNextFrame(KinetEngine& engine, CountingView& view, int& done)
{
    const qint64 before = engine.framesRendered();
    QElapsedTimer clock;
    clock.start();
    while (engine.framesRendered() == before) {
        engine.timerCallback();
        for (int i = 0; i < 2000 && engine.framesRendered() == before; ++i)
            QThread::usleep(100);
        if (clock.elapsed() > 20000)
            return false;
    }
    return view.waitFor(++done);
}

} // namespace enginebench
