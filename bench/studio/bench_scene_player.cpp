// The scene player's costs:
// - one engine frame of a 640 x 360 scene of pictures on program: the player's render into the
//   multisample scene frame-buffer and its flipped blit, measured as the frame's wall time and
//   the engine's own frame time; the player's texture is made once ("textures_made" stays 1);
// - decodeAudio of a scene showing 20 sound sources, 4096-byte blocks (target: well under
//   1 ms of the 21.3 ms block at 48 kHz).
#include "bench/engine/EngineBench.h"
#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/timing/RenderAnalysis.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/tests/ToneSource.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/media/BaseKinet.h"

#include <QImage>
#include <QTemporaryDir>

#include <algorithm>
#include <vector>

using namespace KStudio;

namespace {

// Builds an engine and a scene player, fills the player's scene with media objects and times
// either whole frames or the mixing of sound. The frame benchmark puts the player on program,
// steps the engine by hand and lets a few frames pass before it measures. The audio benchmark
// calls the player directly, after one render has published the sources. Each takes its player
// down in a set order at the end, because engine, player and sources refer to one another.
ProjectPreset project(int w, int h)
{
    ProjectPreset p;
    p.videoOutput()->width = w;
    p.videoOutput()->height = h;
    p.videoOutput()->frameRate = 25.0;
    p.processing()->meCount = 1;
    p.processing()->multiSamples = 4;
    return p;
}

// The engine for the preset; without one the benchmark is skipped with the reason.
std::unique_ptr<KinetEngine> makeEngine(benchmark::State& state, ProjectPreset& preset)
{
    auto engine = enginebench::makeEngine(preset);
    if (!engine)
        state.SkipWithError("no engine");
    // May be null. SkipWithError only marks the run and does not leave the function, so each
    // caller has to test the result and return.
    return engine;
}

// The kind is set before the player is built from the preset, and the new scene is made before
// addObject asks for it. The caller takes charge of the returned pointer.
BaseKinet* makePlayer(const ProjectPreset& preset)
{
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaScene;
    auto* player = new BaseKinet(p, false);
    player->newScene();
    return player;
}

BaseEditor* addObject(BaseKinet* player, const QString& kind, const MediaPreset& source, QPointF at)
{
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    map.insert("reference", PropertyValue{PT_BOOL, true, QString()});
    map.insert("mediaPreset", PropertyValue{PT_MEDIA_PRESET, QVariant::fromValue(source), QString()});
    BaseEditor* object = player->sceneManager()->createEditorObject(player->scene(), kind, map, false, true, true);
    // The cast gives null both for an editor that is not a node and for a failed creation, so the
    // position is then left alone.
    if (auto* node = dynamic_cast<NodeEditor*>(object))
        node->setPosition(at);
    return object;
}

void BM_PlayerFrame(benchmark::State& state)
{
    // Declared first so that it outlives the engine and the player.
    LibKinetStudio library;
    ProjectPreset preset = project(640, 360);
    auto engine = makeEngine(state, preset);
    if (!engine)
        return;
    QTemporaryDir dir;
    QImage picture(160, 90, QImage::Format_ARGB32);
    picture.fill(Qt::darkCyan);
    picture.save(dir.filePath("p.png"));
    BaseKinet* player = makePlayer(preset);
    for (int i = 0; i < int(state.range(0)); ++i) {
        MediaPreset source(preset);
        source.mediaInfo()->kind = EnumType::MediaImage;
        source.mediaInfo()->url = dir.filePath("p.png");
        // Spreads the pictures over the scene: i = 9 gives x = 80 + 333 = 413 and y = 45 + 207 =
        // 252. The remainders keep larger counts within x 80 to 559 and y 45 to 314.
        addObject(player, "Image", source, QPointF(80 + (i * 37) % 480, 45 + (i * 23) % 270));
    }
    engine->addMedia(player);
    engine->setProgram(0, player);
    engine->fadeToBlack(false, 0.04);
    enginebench::CountingView view;
    enginebench::startManualFrames(*engine, view);
    int done = 0;
    auto tick = [&] { return enginebench::renderNextFrame(*engine, view, done); };
    // Five untimed frames take the first-use costs. The texture is read only afterwards, so one
    // made during these frames counts as the first, not as a remake.
    for (int i = 0; i < 5; ++i)
        tick();
    GLTexture* texture = player->texture();
    int remade = 0;
    std::vector<double> frameMs;
    for (auto _ : state) {
        if (!tick()) {
            state.SkipWithError("frame did not finish");
            break;
        }
        // The new pointer is remembered, so each replacement is counted once and not again in
        // every later frame.
        if (player->texture() != texture) {
            ++remade;
            texture = player->texture();
        }
        frameMs.push_back(engine->renderAnalysis()->elapsedTime(0));
    }
    std::sort(frameMs.begin(), frameMs.end());
    // The median is the upper middle value: index 50 of 100 sorted frames. If the first tick
    // failed there are no values, and 0 is reported.
    state.counters["frame_ms_median"] = frameMs.empty() ? 0.0 : frameMs[frameMs.size() / 2];
    state.counters["textures_made"] = 1 + remade;
    // The player is taken off program and one more frame is run without it before endEngine
    // receives it.
    engine->setProgram(0, nullptr);
    tick();
    enginebench::endEngine(engine, nullptr, {player});
}
BENCHMARK(BM_PlayerFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(100);

void BM_DecodeAudio(benchmark::State& state)
{
    LibKinetStudio library;
    ProjectPreset preset = project(640, 360);
    auto engine = makeEngine(state, preset);
    if (!engine)
        return;
    // Plain pointers to the tones the creator makes, kept to prepare them below; this function
    // does not delete them.
    std::vector<tqtest::ToneSource*> tones;
    // Has to be set before the objects are added, so that their capture media come from this
    // creator as tones and no camera is needed.
    engine->registry()->setCreator(EnumType::MediaCapture, [&](MediaPreset& p) -> Media* {
        // The tone is not yet in the list, so its size is the new tone's index: twenty tones get
        // 440, 450 and so on up to 630.
        auto* tone = new tqtest::ToneSource(300, 440.0 + 10 * double(tones.size()));
        *tone->mediaPreset() = p;
        tones.push_back(tone);
        return tone;
    });
    BaseKinet* player = makePlayer(preset);
    for (int i = 0; i < int(state.range(0)); ++i) {
        MediaPreset source(preset);
        source.mediaInfo()->kind = EnumType::MediaCapture;
        source.videoDevice()->name = QString("cam%1").arg(i);
        addObject(player, "VideoCapture", source, QPointF(320, 180));
    }
    // Each tone decodes one block up front. The timed loop calls only the player, so the tones are
    // not driven from there.
    for (auto* tone : tones)
        tone->decodeAudio(4096);
    player->render(25.0, false); // publishes the scene's sound sources
    for (auto _ : state)
        player->decodeAudio(4096);
    // Should equal the argument, 20; a lower number means that the time covers fewer sources than
    // intended.
    state.counters["sources_mixed"] = player->mixedSources();
    delete player;
    // Reset by hand while tones still exists, because the creator captured it by reference. Left
    // to scope exit, tones would be destroyed before the engine, as it was declared later.
    engine.reset();
}
BENCHMARK(BM_DecodeAudio)->Arg(20)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return enginebench::benchMain(argc, argv, enginebench::runBenchmarks);
}
