#pragma once
// A GL test with the engine-wide GPU objects in place: an effect library, a project preset and
// a texture manager registered as the engine's, on the test context.

#include "libcommon/presets/ProjectPreset.h"
#include "libeffect/core/LibEffect.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "testsupport/GLTestContext.h"

#include <QImage>
#include <QStringList>
#include <QtGlobal>
#include <memory>
#include <vector>

namespace enginetest {

class EngineGpuTest : public tqtest::GLTest {
protected:
    void SetUp() override;
    void TearDown() override;

    std::unique_ptr<LibEffect> effects;
    std::unique_ptr<TextureManager> textures;
    ProjectPreset preset;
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
