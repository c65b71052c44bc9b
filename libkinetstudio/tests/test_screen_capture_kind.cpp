// The screen-capture object on a running engine with a private X server of known colours: the
// object has no size until its source has seen the screen, then takes the screen's size,
// centred on its position; the same display with new options keeps the source.
#include "libkinetstudio/media/CaptureEditors.h"
#include "libkinetstudio/tests/SceneFileSupport.h"

#include "libcommon/constants/SharedConstants.h"
#include "libingest/screen/linux/ScreenCaptureX11.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "testsupport/LiveServers.h"

#include <gtest/gtest.h>

#include <memory>

using namespace KStudio;

namespace {

class ScreenObject : public enginetest::EngineRunTest {
protected:
    void SetUp() override
    {
        EngineRunTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        ASSERT_TRUE(server.running());
        ScreenCaptureX11::setDisplayName(server.display());
        doc = std::make_unique<StudioTest::Doc>(library);
        doc->newScene();
    }
    void TearDown() override
    {
        doc.reset();
        ScreenCaptureX11::setDisplayName(QString());
        EngineRunTest::TearDown();
    }

    tqtest::XServer server{{QSize(320, 180)}};
    LibKinetStudio library;
    std::unique_ptr<StudioTest::Doc> doc;
};

} // namespace

TEST_F(ScreenObject, TakesTheScreensSizeOnceItsSourceHasSeenIt)
{
    tqtest::QuadrantPainter painter(server.display());
    auto* screen = dynamic_cast<CaptureEditor*>(doc->create("ScreenCapture", doc->scene, "Screen"));
    ASSERT_NE(screen, nullptr);
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaDisplayCapture;
    p.screenCaptureInfo()->screenId = "0";
    p.screenCaptureInfo()->cursor = false;
    screen->setMediaPreset(p);
    Media* source = screen->media();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(source->refCount(), 1);

    ASSERT_TRUE(enginetest::waitFor([&] {
        painter.paint();
        tick(2000);
        return screen->isSized();
    }, 15000));
    EXPECT_EQ(screen->nativeRect(), QRectF(-160, -90, 320, 180));
    EXPECT_EQ(screen->mediaPreset().mediaInfo()->width, 320);

    p.screenCaptureInfo()->cursor = true;
    screen->setMediaPreset(p);
    EXPECT_EQ(screen->media(), source);
    EXPECT_TRUE(source->mediaPreset()->screenCaptureInfo()->cursor);
}
