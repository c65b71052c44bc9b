#pragma once
// The program's window, inputs, dispatcher and control model over a running engine whose frames
// are rendered by hand under Xvfb (a small canvas, solid-colour sources of their own colour),
// with private settings and a delegate that hears every value sent to peers. TearDown() takes
// the sources off the buses and shuts the engine down; quiet() stops a test's own engine work
// first.

#include "app/control/CommandManager.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/tests/ControlFixture.h"
#include "app/window/WindowManager.h"
#include "libkinetengine/tests/EngineRunFixture.h"

#include <QColor>
#include <QCoreApplication>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace apptest {

class EngineWindowTest : public tqtest::GLTest {
protected:
    static constexpr int kKind = 128;
    static constexpr int kW = 160;
    static constexpr int kH = 90;

    // The engine and the program's managers; the window is not laid out further.
    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(settingsDir.isValid());
        privateSettings(settingsDir);
        preset = enginetest::runProject(kW, kH, 25.0);
        enginetest::startEngine(
            engine, preset, kKind,
            [this](MediaPreset& p) -> Media* { return new enginetest::SolidSource(p, nextColour, kW, kH); }, view);
        if (HasFatalFailure())
            return;
        window = std::make_unique<WindowManager>();
        inputs = std::make_unique<MediaManager>();
        dispatcher = std::make_unique<CommandManager>();
        model = std::make_unique<ModelManager>();
    }

    void TearDown() override
    {
        if (dispatcher)
            dispatcher->removeNetworkDelegate(&heard);
        if (engine) {
            quiet();
            for (int bus = 0; bus < engine->transitions().size(); ++bus) {
                engine->setPreview(bus, nullptr, false);
                engine->setProgram(bus, nullptr);
            }
            tick();
        }
        model.reset();
        dispatcher.reset();
        inputs.reset();
        window.reset();
        enginetest::shutDownEngine(engine, view, owner, sources);
        tqtest::GLTest::TearDown();
    }

    // What a test started on the engine, stopped before the buses are cleared.
    virtual void quiet() {}

    // A solid source of its own colour in an input slot.
    void source(int layoutType, int index, const QColor& colour)
    {
        nextColour = colour;
        MediaPreset p(preset);
        p.mediaInfo()->kind = kKind;
        p.mediaInfo()->url = QString("solid-%1").arg(sources.size());
        Media* media = engine->createMedia(&owner, p, false);
        ASSERT_NE(media, nullptr);
        sources.push_back(media);
        inputs->itemOfType(layoutType, index)->setMedia(media);
    }

    // One frame, then the engine's queued reports.
    bool tick()
    {
        const bool ok = enginetest::tickEngine(*engine, view);
        QCoreApplication::processEvents();
        return ok;
    }

    QTemporaryDir settingsDir;
    ProjectPreset preset;
    std::unique_ptr<KinetEngine> engine;
    enginetest::ReadBackView view;
    enginetest::NullOwner owner;
    std::vector<Media*> sources;
    QColor nextColour = Qt::red;
    std::unique_ptr<WindowManager> window;
    std::unique_ptr<MediaManager> inputs;
    std::unique_ptr<CommandManager> dispatcher;
    std::unique_ptr<ModelManager> model;
    RecordingDelegate heard;
};

} // namespace apptest
