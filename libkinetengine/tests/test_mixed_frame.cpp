// Each mixed frame carries the buses' state it was begun and done on. A cut is made on the
// user-interface thread whenever the operator clicks, so it can land while a frame is drawn:
// such a frame, counted after the cut, may show the program as it was, and its stamp says the
// buses changed under it; the next frame, begun on the cut, shows it and is steady again.
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/mix/GfxTransition.h"

#include <QColor>
#include <QImage>

#include <atomic>

namespace {

using enginetest::EngineRunTest;
using enginetest::SolidSource;

class MixedFrames : public EngineRunTest {
protected:
    // The centre of the program as the view read it back from the frame just mixed.
    QColor program() const
    {
        const QImage image = view.image(engine->programFramebuffer());
        return image.isNull() ? QColor(1, 2, 3) : image.pixelColor(image.width() / 2, image.height() / 2);
    }
};

bool reddish(const QColor& c) { return c.red() > 200 && c.green() < 40 && c.blue() < 40; }
bool bluish(const QColor& c) { return c.blue() > 200 && c.red() < 40 && c.green() < 40; }

TEST_F(MixedFrames, AFrameSaysWhenACutLandedWhileItWasDrawn)
{
    SolidSource* red = programSource(Qt::red);
    SolidSource* blue = solidSource(Qt::blue);
    red->setAlways(true); // a live source: every frame is mixed
    engine->setPreview(0, blue, true);
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(tick());
    const MixedFrame before = engine->lastMixedFrame();
    EXPECT_EQ(before.mixed, engine->framesMixed());
    EXPECT_TRUE(before.steady());
    ASSERT_TRUE(reddish(program()));

    // A cut between two frames: the next frame is begun on it and shows it.
    engine->startProgram(0, true);
    ASSERT_TRUE(tick());
    const MixedFrame cut = engine->lastMixedFrame();
    EXPECT_EQ(cut.mixed, before.mixed + 1);
    EXPECT_TRUE(cut.steady());
    EXPECT_NE(cut.busesBefore, before.busesBefore);
    EXPECT_TRUE(bluish(program()));

    // A cut that lands once the frame has drawn its program (a grab is served after that, on the
    // processing thread, before the frame is counted): the frame shows the program as it was.
    std::atomic<bool> cutOnGrab{true};
    QObject guard;
    QObject::connect(engine.get(), &KinetEngine::grabChanged, &guard,
                     [&](Snapshot, QImage) {
                         if (cutOnGrab.exchange(false))
                             engine->startProgram(0, true);
                     },
                     Qt::DirectConnection);
    Snapshot grab;
    grab.type = Snapshot::Program;
    engine->snapshots({grab});
    ASSERT_TRUE(tick());
    ASSERT_FALSE(cutOnGrab.load()) << "the grab was served";
    const MixedFrame landed = engine->lastMixedFrame();
    EXPECT_EQ(landed.mixed, cut.mixed + 1);
    EXPECT_TRUE(bluish(program())) << "drawn before the cut";
    EXPECT_FALSE(landed.steady()) << "the buses changed while the frame was drawn";
    EXPECT_EQ(landed.busesBefore, cut.busesBefore);

    ASSERT_TRUE(tick());
    const MixedFrame after = engine->lastMixedFrame();
    EXPECT_EQ(after.mixed, landed.mixed + 1);
    EXPECT_TRUE(reddish(program())) << "the frame begun on the cut shows it";
    EXPECT_TRUE(after.steady());
    EXPECT_EQ(after.busesBefore, landed.busesAfter);

    engine->setPreview(0, nullptr, false);
    engine->setProgram(0, nullptr);
}

} // namespace
