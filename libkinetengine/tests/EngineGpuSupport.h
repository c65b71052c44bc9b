#pragma once
// A GL test with the engine-wide GPU objects in place: an effect library, a project preset and
// a texture manager registered as the engine's, on the test context.

#include "libcommon/presets/ProjectPreset.h"
#include "libeffect/core/LibEffect.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/sources/SourceCallbacks.h"
#include "testsupport/GLTestContext.h"

#include <QImage>
#include <QStringList>
#include <QtGlobal>
#include <atomic>
#include <memory>
#include <vector>

namespace enginetest {

class EngineGpuTest : public tqtest::GLTest {
protected:
    void SetUp() override;
    void TearDown() override;
    // The effect library and texture manager made on the test context and registered as the
    // engine's, and their release (a test may make them again, e.g. after an engine ran).
    void makeGpuObjects();
    void releaseGpuObjects();

    std::unique_ptr<LibEffect> effects;
    std::unique_ptr<TextureManager> textures;
    ProjectPreset preset;
};

// An owner of sources that counts the initialise calls and the textures made for it.
class CountingOwner : public InitializeCallback {
public:
    void initializeCallback() override { ++initialized; }
    void textureCreated(Media*) override { ++textures; }
    void formatChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    void connectionChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    int layoutType() override { return 0; }
    int layoutIndex() override { return 0; }
    std::atomic<int> initialized{0};
    std::atomic<int> textures{0};
};

// Expected RGB of one YUV sample (video range), HD = BT.709 else BT.601, each 0..255.
// Packed 4:2:2 pictures take an odd pixel's chroma halfway to the next pair's.
void yuvToRgb(double y, double u, double v, bool hd, int rgb[3]);

// A test frame of a pixel format, tightly packed, with the picture it should give
// (top-down RGBA8888 as read back from a frame-buffer) for the conversion's matrix.
struct Frame {
    std::vector<unsigned char> bytes;
    QImage expected;
};
Frame makeFrame(int format, int width, int height, int colorStandard, int seed);

} // namespace enginetest
