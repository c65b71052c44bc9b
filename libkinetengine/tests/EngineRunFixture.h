#pragma once
// A running engine on a small canvas with its frames driven by hand: solid-colour sources made
// through the registry, a view that reads the mix frame-buffers back, and tick() for one frame
// through both the processing and the download thread.

#include "libcommon/presets/CodecPreset.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/SourceCallbacks.h"
#include "libkinetengine/tests/EngineTestSupport.h"
#include "testsupport/GLTestContext.h"

#include <QCoreApplication>
#include <QGLWidget>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace enginetest {

class NullOwner : public InitializeCallback {
public:
    void initializeCallback() override {}
    void textureCreated(Media*) override {}
    void formatChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    void connectionChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    int layoutType() override { return 0; }
    int layoutIndex() override { return 0; }
};

inline ProjectPreset runProject(int width, int height, double rate)
{
    ProjectPreset preset;
    preset.videoOutput()->width = width;
    preset.videoOutput()->height = height;
    preset.videoOutput()->frameRate = rate;
    preset.processing()->meCount = 1;
    preset.processing()->multiSamples = 4;
    preset.processing()->downloadUsage = 1; // OpenGL read-back
    return preset;
}

// A recording profile: H.264 in MP4 at width x height and 25 fps, kbps kbit/s, without sound,
// into folder with its files named by tag ("rec %C"). The engine it is added to owns it.
inline CodecPreset* mp4Profile(const QString& folder, int width, int height, const QString& tag, int kbps = 2000)
{
    auto* p = new CodecPreset;
    *p->container() = "mp4";
    p->videoCodec()->codec = "H264";
    p->videoCodec()->width = width;
    p->videoCodec()->height = height;
    p->videoCodec()->frameRate = 25.0;
    p->videoCodec()->bitRate = kbps;
    p->audioCodec()->enabled = false;
    p->videoOutput()->frameRate = 25.0;
    p->videoOutput()->width = width;
    p->videoOutput()->height = height;
    p->local()->enabled = true;
    p->local()->path = folder;
    p->local()->fileTag = tag;
    p->presetName = "Engine";
    return p;
}

// Polls cond, handling queued events, until it holds or timeoutMs passes.
inline bool waitFor(const std::function<bool()>& cond, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

// One pulse by hand: the frame is rendered, read back by the view and its download pass done,
// within timeoutMs (frames that rebuild the canvas take far longer than ordinary ones, above
// all in the sanitizer build).
inline bool tickEngine(KinetEngine& engine, ReadBackView& view, int timeoutMs = 10000)
{
    const qint64 before = engine.framesRendered();
    const int finished = view.finished();
    QElapsedTimer clock;
    clock.start();
    while (engine.framesRendered() == before) {
        engine.timerCallback(); // a wake given before the thread waits is lost: retry
        for (int i = 0; i < 100 && engine.framesRendered() == before; ++i)
            QThread::msleep(2);
        if (clock.elapsed() > timeoutMs)
            return false;
    }
    return view.waitFinished(finished + 1, timeoutMs);
}

// Makes a test's engine for the preset on the shared GL widget and starts it: sources of kind
// come from creator, view reads the mix frame-buffers back, the pulse is driven by hand (tick)
// and the engine runs. A refused start is a fatal failure of the calling test.
inline void startEngine(std::unique_ptr<KinetEngine>& engine, ProjectPreset& preset, int kind,
                        MediaRegistry::Creator creator, ReadBackView& view)
{
    setenv("SDL_AUDIODRIVER", "dummy", 1); // an output paced like a device, without sound
    QGLWidget* widget = tqtest::GLTestContext::shared()->widget();
    engine = std::make_unique<KinetEngine>();
    ASSERT_TRUE(engine->initialize(preset, widget->format(), *widget));
    tqtest::GLTestContext::shared()->makeCurrent();
    engine->registry()->setCreator(kind, std::move(creator));
    engine->setManualPulse(true);
    engine->addVideoRender(&view);
    engine->startRender();
    engine->setInitialize(1);
}

// Ends a test's engine: the solid sources give their textures back on one last frame, are
// deleted, and the engine goes.
inline void shutDownEngine(std::unique_ptr<KinetEngine>& engine, ReadBackView& view, InitializeCallback& owner,
                           const std::vector<Media*>& sources)
{
    if (!engine)
        return;
    if (!sources.empty()) {
        for (Media* owned : sources) {
            auto* solid = static_cast<SolidSource*>(owned);
            solid->setAlways(true);
            solid->releaseTextureAtNextFrame();
        }
        engine->setInitialize(1);
        tickEngine(*engine, view);
    }
    engine->setInitialize(0);
    for (Media* owned : sources)
        engine->deleteMedia(&owner, owned);
    engine.reset();
}

class EngineRunTest : public tqtest::GLTest {
protected:
    static constexpr int kKind = 128;
    static constexpr int kW = 320;
    static constexpr int kH = 180;

    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        preset = runProject(kW, kH, 25.0);
        startEngine(engine, preset, kKind,
                    [this](MediaPreset& p) -> Media* { return new SolidSource(p, nextColour, kW, kH); }, view);
    }

    void TearDown() override
    {
        shutDownEngine(engine, view, owner, sources);
        tqtest::GLTest::TearDown();
    }

    // A solid source of the colour, made and kept for TearDown, on no bus.
    SolidSource* solidSource(const QColor& colour)
    {
        nextColour = colour;
        MediaPreset p(preset);
        p.mediaInfo()->kind = kKind;
        p.mediaInfo()->url = QString("solid-%1").arg(sources.size());
        Media* media = engine->createMedia(&owner, p, false);
        EXPECT_NE(media, nullptr);
        sources.push_back(media);
        return static_cast<SolidSource*>(media);
    }

    // A solid source cut to program with the fade already done.
    SolidSource* programSource(const QColor& colour)
    {
        SolidSource* source = solidSource(colour);
        engine->setProgram(0, source);
        engine->fadeToBlack(false, 0.04);
        return source;
    }

    bool tick(int timeoutMs = 10000) { return tickEngine(*engine, view, timeoutMs); }

    ProjectPreset preset;
    std::unique_ptr<KinetEngine> engine;
    ReadBackView view;
    NullOwner owner;
    std::vector<Media*> sources;
    QColor nextColour = Qt::red;
};

} // namespace enginetest
