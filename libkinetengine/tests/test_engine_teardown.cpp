// An engine made and destroyed on the window's context leaves nothing behind that the window's
// later drawing reaches: round after round an engine mixes a few frames, with the window's
// context uploading through the engine's effect library between two of them, and goes; the
// memory freed is handed out again and overwritten, and the window's context then uploads a
// picture with effect objects of its own and draws it. An engine remade on the same window
// takes the contexts the one before left instead of making new ones.

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/EngineContext.h"
#include "libkinetengine/engine/EngineServices.h"
#include "libkinetengine/gpu/Deinterlace.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "libkinetengine/tests/EngineGpuSupport.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "testsupport/ImageCompare.h"

#include <gtest/gtest.h>

#include <malloc.h>
#include <cstring>
#include <memory>
#include <vector>

// The sanitizer's allocator, where the program is built with it.
extern "C" void __sanitizer_purge_allocator() __attribute__((weak));

namespace {

const int kW = 64;
const int kH = 36;

// The memory freed so far handed out again, as later work would have it: the allocator first
// lets go of what it holds back after a free (the sanitizer's quarantine, the C library's free
// lists), then blocks of about the size of a context's state are taken and filled with ones,
// and held while the object lives.
class FreedMemoryReused {
public:
    FreedMemoryReused()
    {
        if (__sanitizer_purge_allocator)
            __sanitizer_purge_allocator();
        else
            malloc_trim(0);
        for (size_t size = 32 << 10; size <= 64 << 10; size += 256) {
            for (int copy = 0; copy < 2; ++copy) {
                m_held.emplace_back(new unsigned char[size]);
                std::memset(m_held.back().get(), 0xff, size);
            }
        }
    }

private:
    std::vector<std::unique_ptr<unsigned char[]>> m_held;
};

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

// Uploads a BGRA picture of the colour in the current context through the registered effect
// library and texture manager, and tells what the frame-buffer it was drawn into shows.
QColor uploadAndDraw(const QColor& colour)
{
    GLTexture texture;
    EXPECT_TRUE(texture.createFbo(kW, kH, nullptr, GL_RGBA, GL_RGBA));
    UploadTexture up(EnumType::BGRA, 1);
    std::vector<unsigned char> bytes = solidBgra(colour);
    up.enqueue(bytes.data(), int(bytes.size()), EnumType::BGRA, {kW * 4}, kW, kH, kW, kH);
    TimeStamp stamp;
    stamp.frameRate = 25.0;
    stamp.phase = 1;
    EXPECT_TRUE(Deinterlace::processing(&stamp, EnumType::DeinterlaceNone, EnumType::FieldOrderTopFirst, &texture,
                                        &up, true, false, false, false, false));
    return tqtest::readFramebuffer(EngineServices::textureManager()->tempFbos(0)).pixelColor(kW / 2, kH / 2);
}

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
    // Between two frames the window's context uploads through the engine's effect library and
    // texture manager, as a source fed on the user-interface thread does (what that shows is the
    // engine's conversion path's, judged by its own tests).
    tqtest::GLTestContext::shared()->makeCurrent();
    (void)uploadAndDraw(colour);
    EXPECT_TRUE(enginetest::tickEngine(*engine, view));
    enginetest::shutDownEngine(engine, view, owner, {source});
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

        FreedMemoryReused reused;
        tqtest::GLTestContext::shared()->makeCurrent();
        releaseGpuObjects();
        makeGpuObjects();
        if (HasFatalFailure())
            return;
        const QColor shown = uploadAndDraw(colour);
        EXPECT_NEAR(shown.red(), colour.red(), 8);
        EXPECT_NEAR(shown.green(), colour.green(), 8);
        EXPECT_NEAR(shown.blue(), colour.blue(), 8);
        expectNoGLError("upload after the engine went");
    }
}

} // namespace
