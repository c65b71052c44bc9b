// An engine made and destroyed on the window's context leaves nothing behind that the window's
// later drawing reaches: round after round an engine mixes a few frames and goes, the memory
// it gave back is handed out again (filled with ones, as later work would overwrite it), and
// the window's context then uploads a picture and draws it. An engine remade on the same window
// takes the contexts the one before left instead of making new ones.

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/EngineContext.h"
#include "libkinetengine/gpu/Deinterlace.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "libkinetengine/tests/EngineGpuSupport.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "testsupport/ImageCompare.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

namespace {

const int kW = 64;
const int kH = 36;

// Blocks of the sizes a context's state comes in, taken from the allocator and filled with ones
// while they are held. Enough is first taken and given back that what was freed just before
// has left the sanitizer's quarantine and can be handed out again.
class ReusedMemory {
public:
    ReusedMemory()
    {
        for (int i = 0; i < 80; ++i)
            std::unique_ptr<unsigned char[]> passing(new unsigned char[8 << 20]);
        for (size_t size = 16 << 10; size <= 256 << 10; size += 512) {
            for (int copy = 0; copy < 2; ++copy) {
                m_held.emplace_back(new unsigned char[size]);
                std::memset(m_held.back().get(), 0xff, size);
            }
        }
    }

private:
    std::vector<std::unique_ptr<unsigned char[]>> m_held;
};

// An engine on the shared test context mixes two frames of a solid source and goes.
void runAndDestroyEngine(const QColor& colour)
{
    enginetest::ReadBackView view;
    enginetest::NullOwner owner;
    std::unique_ptr<KinetEngine> engine;
    ProjectPreset preset = enginetest::runProject(320, 180, 25.0);
    const int kind = 128;
    enginetest::startEngine(
        engine, preset, kind,
        [colour](MediaPreset& p) -> Media* { return new enginetest::SolidSource(p, colour, 320, 180); }, view);
    ASSERT_TRUE(engine);
    MediaPreset p(preset);
    p.mediaInfo()->kind = kind;
    p.mediaInfo()->url = "solid-teardown";
    Media* source = engine->createMedia(&owner, p, false);
    ASSERT_NE(source, nullptr);
    engine->setProgram(0, source);
    engine->fadeToBlack(false, 0.04);
    EXPECT_TRUE(enginetest::tickEngine(*engine, view));
    EXPECT_TRUE(enginetest::tickEngine(*engine, view));
    enginetest::shutDownEngine(engine, view, owner, {source});
}

// A BGRA picture of one colour.
std::vector<unsigned char> solidBgra(const QColor& colour)
{
    std::vector<unsigned char> bytes(size_t(kW) * kH * 4);
    for (size_t i = 0; i < bytes.size(); i += 4) {
        bytes[i] = static_cast<unsigned char>(colour.blue());
        bytes[i + 1] = static_cast<unsigned char>(colour.green());
        bytes[i + 2] = static_cast<unsigned char>(colour.red());
        bytes[i + 3] = 255;
    }
    return bytes;
}

class EngineTeardown : public enginetest::EngineGpuTest {};

TEST_F(EngineTeardown, TheWindowsContextUploadsAndDrawsAfterEachEngineWent)
{
    const QColor colours[] = {Qt::red, Qt::green, Qt::blue, Qt::yellow, Qt::cyan, Qt::magenta};
    int keptAfterFirst = -1;
    for (const QColor& colour : colours) {
        SCOPED_TRACE(colour.name().toStdString());
        runAndDestroyEngine(colour);
        if (HasFatalFailure())
            return;
        if (keptAfterFirst < 0)
            keptAfterFirst = EngineContext::keptCount();
        EXPECT_GE(keptAfterFirst, 3) << "the contexts of an engine that went are kept for the next";
        EXPECT_EQ(EngineContext::keptCount(), keptAfterFirst) << "the next engine takes the kept contexts";

        ReusedMemory reused;
        tqtest::GLTestContext::shared()->makeCurrent();
        releaseGpuObjects();
        makeGpuObjects();
        if (HasFatalFailure())
            return;
        GLTexture texture;
        ASSERT_TRUE(texture.createFbo(kW, kH, nullptr, GL_RGBA, GL_RGBA));
        UploadTexture up(EnumType::BGRA, 1);
        std::vector<unsigned char> bytes = solidBgra(colour);
        up.enqueue(bytes.data(), int(bytes.size()), EnumType::BGRA, {kW * 4}, kW, kH, kW, kH);
        TimeStamp stamp;
        stamp.frameRate = 25.0;
        stamp.phase = 1;
        EXPECT_TRUE(Deinterlace::processing(&stamp, EnumType::DeinterlaceNone, EnumType::FieldOrderTopFirst,
                                            &texture, &up, true, false, false, false, false));
        const QColor shown = tqtest::readFramebuffer(textures->tempFbos(0)).pixelColor(kW / 2, kH / 2);
        EXPECT_NEAR(shown.red(), colour.red(), 8);
        EXPECT_NEAR(shown.green(), colour.green(), 8);
        EXPECT_NEAR(shown.blue(), colour.blue(), 8);
        expectNoGLError("upload after the engine went");
    }
}

} // namespace
