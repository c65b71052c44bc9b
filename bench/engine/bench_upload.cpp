// Frame upload cost per pixel format and size: one enqueue (the producer's copy into the
// ring) and one draw into the texture (pixel-unpack buffers or memory, then the conversion),
// finished with glFinish so the GPU work is counted.

#include "bench/engine/EngineBench.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libeffect/core/LibEffect.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "libkinetengine/gpu/UploadTextureGL.h"

#include <memory>
#include <vector>

namespace {

// Shared state: main registers these objects with EngineServices before the benchmarks run, and
// BM_Upload changes the preset between cases.
ProjectPreset g_preset;
std::unique_ptr<LibEffect> g_effects;
std::unique_ptr<TextureManager> g_textures;

// Times enqueue and draw as a pair, so each iteration draws the frame it has just queued.
void BM_Upload(benchmark::State& state)
{
    const int format = int(state.range(0));
    const int width = int(state.range(1));
    // Sizes are 16:9: a width of 1280 gives 720 lines, 1920 gives 1080.
    const int height = width * 9 / 16;
    // This is the preset registered with EngineServices, so code that looks it up there sees the
    // case's upload mode. It is set before the uploader is constructed.
    g_preset.processing()->uploadUsage = int(state.range(2));
    std::vector<unsigned char> frame(size_t(UploadTextureGL::frameBytes(format, width, height)), 100);
    GLTexture texture;
    texture.createFbo(width, height, nullptr, GL_RGBA, GL_RGBA);
    UploadTexture up(format, 1);
    for (auto _ : state) {
        up.enqueue(frame.data(), int(frame.size()), format, {}, width, height, width, height);
        // A false result means nothing was drawn; the case ends with an error, since its time
        // would not describe an upload.
        if (!up.updateTexture(&texture, BaseUploader::TextureFbo, false, false, false, false, false)) {
            state.SkipWithError("no frame drawn");
            break;
        }
        // OpenGL calls may return before the GPU has done the work, so the time would otherwise
        // cover little more than submission.
        glFinish();
    }
    state.SetLabel(g_preset.processing()->uploadUsage ? "memory" : "pixel buffers");
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(frame.size()));
}

// Four formats, two widths and two upload modes give 16 cases.
void cases(benchmark::internal::Benchmark* b)
{
    using namespace EnumType;
    for (int format : {YUV420P, NV12, UYVY, BGRA})
        for (int width : {1280, 1920})
            for (int usage : {0, 1})
                b->Args({format, width, usage});
}

BENCHMARK(BM_Upload)->Apply(cases)->Unit(benchmark::kMillisecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    // The services must be registered before the benchmarks and withdrawn before their objects are
    // destroyed, or EngineServices would hold dangling pointers. The explicit resets end both
    // objects inside this callback; as globals they would otherwise live until after main.
    return enginebench::benchMain(argc, argv, [](int& count, char** args) {
        g_effects = std::make_unique<LibEffect>();
        g_textures = std::make_unique<TextureManager>(4);
        if (!g_effects->initialize(QSize(1920, 1080), 0) || !g_textures->initialize(1920, 1080))
            return 1;
        EngineServices::setLibEffect(g_effects.get());
        EngineServices::setTextureManager(g_textures.get());
        EngineServices::setProjectPreset(&g_preset);
        enginebench::runBenchmarks(count, args);
        EngineServices::setProjectPreset(nullptr);
        EngineServices::setTextureManager(nullptr);
        EngineServices::setLibEffect(nullptr);
        g_textures.reset();
        g_effects.reset();
        return 0;
    });
}
