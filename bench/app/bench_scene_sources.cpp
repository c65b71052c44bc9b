// Scenes played by the program, on the real engine at 1920 x 1080 (target: a frame well inside
// the 16.7 ms of 60 fps; on llvmpipe only the relative costs mean much):
// - one engine frame of a scene in an M/E slot on program, static (drawn once, then only
//   checked) and animated (drawn every frame): the frame's wall time and the engine's own
//   frame time;
// - one frame of the built-in "Fade" transition drawn by its bus;
// - loading 8 M/E projects of 20 scenes each, as a project load does (target: well under a
//   second in all).
// Packages are made by kstudio-tool beside the benchmark.
#include "bench/app/BenchApp.h"
#include "bench/engine/EngineBench.h"
#include "app/inputs/Kinet.h"
#include "app/inputs/KinetTransition.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/timing/RenderAnalysis.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

namespace {

constexpr int W = 1920;
constexpr int H = 1080;

ProjectPreset project()
{
    // The engine and the media presets are built from this same project, so both agree on size and
    // frame rate.
    ProjectPreset p;
    p.videoOutput()->width = W;
    p.videoOutput()->height = H;
    p.videoOutput()->frameRate = 60.0;
    p.processing()->meCount = 1;
    p.processing()->multiSamples = 4;
    return p;
}


// Twelve rectangles and a text, keyed when animated.
QString sceneScript(bool animated)
{
    QString script;
    for (int i = 0; i < 12; ++i) {
        const QString name = QString("Box%1").arg(i);
        // Six columns 300 apart and two rows 400 apart: box 7 sits in column 1 of row 1, at 460,
        // 700. Each rectangle is centred on its position. The colour steps never carry from one
        // channel into the next, the last box getting 8ea9c4, so the hex text always has six
        // digits.
        script += QString("create RectangleShape - %1 {\"size\": [-120, -80, 240, 160], \"position\": [%2, %3], "
                          "\"fill\": {\"type\": 1, \"color\": \"#ff%4\"}}\n")
                      .arg(name)
                      .arg(160 + (i % 6) * 300)
                      .arg(300 + (i / 6) * 400)
                      .arg(QString::number(0x203040 + i * 0x0a0b0c, 16).right(6));
        // Position is keyed at frames 0 and 60, opacity at 60. The closing "frame 0" puts the
        // scene back at its start, so it is not saved standing at frame 60.
        if (animated)
            script += QString("frame 0\nkey @%1 Position\nframe 60\nset @%1 position [%2, 540]\nkey @%1 Position\n"
                              "set @%1 opacity 20\nkey @%1 Opacity\nframe 0\n")
                          .arg(name)
                          .arg(960 + (i % 3) * 100);
    }
    script += "create Text - Title {\"position\": [960, 900], \"text\": {\"lines\": [{\"formats\": [{\"text\": "
              "\"Evening news\", \"font\": {\"family\": \"Liberation Sans\", \"pointSize\": 72}}]}]}}\n";
    // Frames count from 0, so a duration of 90 ends on frame 89, well after the last key at 60.
    if (animated)
        script += "set @Scene duration 90\nset @Scene endSceneFrame 89\n";
    return script;
}

// One engine frame of a scene on program, static (range 0) or animated (1).
void BM_SceneFrame(benchmark::State& state)
{
    // Declared before the engine, so it is destroyed after it.
    LibKinetStudio library;
    library.setInternalMode(true);
    ProjectPreset preset = project();
    auto engine = enginebench::makeEngine(preset);
    if (!engine) {
        state.SkipWithError("no engine");
        return;
    }
    QTemporaryDir dir;
    const bool animated = state.range(0) != 0;
    const QString path = dir.filePath("scene.ksprj");
    if (!benchapp::editScenes("new\n" + sceneScript(animated) + "save " + path + "\n")) {
        state.SkipWithError("kstudio-tool failed");
        return;
    }
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaScene;
    p.mediaInfo()->url = path;
    auto* scene = new Kinet(p, false);
    // Until addMedia() the scene belongs to this function alone, so a failed load deletes it here.
    // Later it is handed to endEngine() instead.
    if (!scene->loadMedia(true)) {
        delete scene;
        state.SkipWithError("the package did not load");
        return;
    }
    engine->addMedia(scene);
    engine->setProgram(0, scene);
    engine->fadeToBlack(false, 0.04);
    scene->play(false);
    enginebench::CountingView view;
    enginebench::startManualFrames(*engine, view);
    int done = 0;
    // The counter is shared by all calls, so warm-up, timed and closing frames have to go through
    // this one lambda.
    auto tick = [&] { return enginebench::renderNextFrame(*engine, view, done); };
    // Five frames go untimed, to keep the work of the first ones out of the figures.
    for (int i = 0; i < 5; ++i)
        tick();
    std::vector<double> frameMs;
    for (auto _ : state) {
        // The 120 timed frames are more than the scene's 90. Without a restart the later ones
        // would measure a scene that has reached its end.
        if (animated && scene->scene()->currentSceneFrame() >= scene->scene()->endSceneFrame())
            scene->play(false); // from the start again
        if (!tick()) {
            state.SkipWithError("frame did not finish");
            break;
        }
        // The engine's own figure for the frame just drawn, kept apart from the wall time that the
        // benchmark loop measures.
        frameMs.push_back(engine->renderAnalysis()->elapsedTime(0));
    }
    std::sort(frameMs.begin(), frameMs.end());
    // For an even count this is the upper of the two middle values: with 120 samples, the 61st
    // smallest. If the first frame fails there are no samples and 0 is reported.
    state.counters["frame_ms_median"] = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2];
    // The scene is taken off program and one more frame is drawn before teardown, so the engine
    // has moved on from it when it is ended.
    engine->setProgram(0, nullptr);
    tick();
    enginebench::endEngine(engine, nullptr, {scene});
}
// Real time includes waiting for a frame to finish, which the CPU time of this thread would leave
// out.
BENCHMARK(BM_SceneFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);

// One frame of "Fade" held half way by the bus, over two scenes on preview and program.
void BM_TransitionFrame(benchmark::State& state)
{
    LibKinetStudio library;
    library.setInternalMode(true);
    ProjectPreset preset = project();
    auto engine = enginebench::makeEngine(preset);
    if (!engine) {
        state.SkipWithError("no engine");
        return;
    }
    QTemporaryDir dir;
    const QString a = dir.filePath("a.ksprj"), b = dir.filePath("b.ksprj");
    if (!benchapp::editScenes("new\n" + sceneScript(false) + "save " + a + "\n") ||
        !benchapp::editScenes("new\n" + sceneScript(false) + "save " + b + "\n")) {
        state.SkipWithError("kstudio-tool failed");
        return;
    }
    std::vector<Media*> scenes;
    for (const QString& path : {a, b}) {
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaScene;
        p.mediaInfo()->url = path;
        auto* scene = new Kinet(p, false);
        scene->loadMedia(true);
        engine->addMedia(scene);
        scenes.push_back(scene);
    }
    MediaPreset t(preset);
    t.mediaInfo()->kind = EnumType::MediaScene;
    // A path starting with ":/" is a Qt resource built into the program, so this package needs no
    // run of the tool.
    t.mediaInfo()->url = ":/resources/contents/transitions/Fade.ksprj";
    auto* fade = new KinetTransition(t);
    // The transition is not on the bus yet at this point, so after a failed load it can be deleted
    // directly.
    if (!fade->loadMedia(false)) {
        state.SkipWithError("Fade did not load");
        enginebench::endEngine(engine, nullptr, scenes);
        delete fade;
        return;
    }
    GfxTransition* bus = engine->transition(0);
    bus->setTransition(fade);
    bus->setTimeScale(1.0);
    engine->setProgram(0, scenes[0]);
    engine->setPreview(0, scenes[1], true);
    engine->fadeToBlack(false, 0.04);
    // Seeking to 0.5 instead of playing keeps the transition from running out, so every timed
    // frame mixes both scenes.
    engine->seekingTransition(false, 0, 0.5, 50);
    enginebench::CountingView view;
    enginebench::startManualFrames(*engine, view);
    int done = 0;
    auto tick = [&] { return enginebench::renderNextFrame(*engine, view, done); };
    for (int i = 0; i < 5; ++i)
        tick();
    std::vector<double> frameMs;
    for (auto _ : state) {
        if (!tick()) {
            state.SkipWithError("frame did not finish");
            break;
        }
        frameMs.push_back(engine->renderAnalysis()->elapsedTime(0));
    }
    std::sort(frameMs.begin(), frameMs.end());
    state.counters["frame_ms_median"] = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2];
    // The order matters: the seek is cleared, the bus lets go of the transition, program and
    // preview are emptied, and a frame is drawn with that state. Only then is the transition
    // deleted. It is not in the list given to endEngine(), so this function has to do it.
    engine->seekingTransitionClear(0);
    bus->setTransition(nullptr);
    engine->setProgram(0, nullptr);
    engine->setPreview(0, nullptr, false);
    tick();
    delete fade;
    enginebench::endEngine(engine, nullptr, scenes);
}
BENCHMARK(BM_TransitionFrame)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(120);

// Loading 8 M/E projects of 20 scenes each.
void BM_ProjectLoad(benchmark::State& state)
{
    LibKinetStudio library;
    ProjectPreset preset = project();
    auto engine = enginebench::makeEngine(preset);
    if (!engine) {
        state.SkipWithError("no engine");
        return;
    }
    QTemporaryDir dir;
    // The first scene comes from sceneScript() and the loop adds S1 to S19, which makes twenty.
    QString script = "new\n" + sceneScript(false);
    for (int i = 1; i < 20; ++i)
        script += QString("create Scene - S%1\ncreate RectangleShape @S%1 Box {\"size\": [-100, -100, 200, 200], "
                          "\"position\": [960, 540]}\n")
                      .arg(i);
    const QString path = dir.filePath("twenty.ksprj");
    if (!benchapp::editScenes(script + "save " + path + "\n")) {
        state.SkipWithError("kstudio-tool failed");
        return;
    }
    for (auto _ : state) {
        std::vector<Kinet*> projects;
        for (int i = 0; i < 8; ++i) {
            // Eight copies, as eight M/E slots would hold eight projects.
            const QString copy = dir.filePath(QString("me%1.ksprj").arg(i));
            state.PauseTiming();
            // QFile::copy() does not overwrite, so the copy left by the previous iteration has to
            // go first. Both file operations run with the timer paused.
            QFile::remove(copy);
            QFile::copy(path, copy);
            state.ResumeTiming();
            MediaPreset p(preset);
            p.mediaInfo()->kind = EnumType::MediaScene;
            p.mediaInfo()->url = copy;
            auto* scene = new Kinet(p, false);
            // Construction and loading are the timed part. These projects are never added to the
            // engine, so they are simply deleted below, again with the timer paused.
            scene->loadMedia(true);
            projects.push_back(scene);
        }
        state.PauseTiming();
        qDeleteAll(projects);
        state.ResumeTiming();
    }
    engine.reset();
}
// One iteration loads all eight projects, so the reported time is for the whole set and not for
// one project.
BENCHMARK(BM_ProjectLoad)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

} // namespace

int main(int argc, char** argv)
{
    return enginebench::benchMain(argc, argv, enginebench::runBenchmarks);
}
