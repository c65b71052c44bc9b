// T-bar strokes on the running program's switcher, as the operator moves the lever with the
// mouse: CLIP 1 (quadrants) on program, CLIP 2 (magenta) on preview, a row of the background's
// transition panel chosen. The lever is drawn part of the way in small moves and let go, then
// grabbed again and pushed home in one quick move (the first motion already past the end): the
// take goes on from where it was let go and ends on the incoming source, whichever way the lever
// travels.
#include "app/switcher/SwitcherSlider.h"
#include "app/tests/SceneTransitionFixture.h"
#include "app/window/Ui_WindowManager.h"

#include <QApplication>
#include <QMouseEvent>
#include <QScrollArea>
#include <QSplitter>

#include <cstdlib>
#include <ostream>

using namespace scenetest;

namespace {

struct StrokeCase {
    const char* name;
    const char* row; // the background panel's row
    int percent;     // how far the first stroke draws the take before it is let go
};

void PrintTo(const StrokeCase& c, std::ostream* out)
{
    *out << c.name;
}

class TBarStrokeTest : public SceneTransitionTest, public ::testing::WithParamInterface<StrokeCase> {
protected:
    // The lever given the height the window has, so that a pixel moves it by less than one.
    SwitcherSlider* showTBar()
    {
        SwitcherSlider* tbar = window->switcherSlider();
        window->form()->mainSplitter->setSizes({10000, 0});
        QCoreApplication::processEvents();
        if (auto* scroll = window->videoMixerWidget()->findChild<QScrollArea*>("scrollArea"))
            scroll->ensureWidgetVisible(tbar, 0, 0);
        const bool shown = apptest::waitUntil([&] { return tbar->isVisible() && tbar->height() > 150; }, 5000);
        return shown ? tbar : nullptr;
    }
    // A motion of the held mouse to y in the lever.
    static void moveTo(SwitcherSlider* tbar, int x, int y)
    {
        const QPoint at(x, y);
        QMouseEvent move(QEvent::MouseMove, at, tbar->mapToGlobal(at), Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tbar, &move);
    }
};

} // namespace

TEST_P(TBarStrokeTest, ALeverLetGoNearItsEndAndPushedHomeInOneMoveEndsOnTheIncomingSource)
{
    const StrokeCase c = GetParam();
    startClips();
    KinetTransition* effect = chooseRow(c.row);
    ASSERT_NE(effect, nullptr);
    GfxTransition* bus = engine->transition(0);
    ASSERT_EQ(bus->transition(), effect);
    SwitcherSlider* tbar = showTBar();
    ASSERT_NE(tbar, nullptr);
    const auto clip1 = [](const QImage& p) { return near(topLeft(p), 255, 0, 0); };
    struct Take {
        const char* to;
        MediaGroup* incoming;
        std::function<bool(const QImage&)> shows;
    } takes[] = {{"CLIP 2", slot(LayoutType::Clip, 1), isMagenta}, {"CLIP 1", slot(LayoutType::Clip, 0), clip1}};
    for (const Take& take : takes) {
        SCOPED_TRACE(take.to);
        ASSERT_TRUE(apptest::waitUntil([&] { return tbar->isEnabled(); }, 5000));
        const int rest = tbar->value();
        ASSERT_TRUE(rest == 0 || rest == 100) << rest;
        const int end = 100 - rest;
        const int up = end == 100 ? -1 : 1; // 100 is at the top
        const int target = rest == 0 ? c.percent : 100 - c.percent;

        // The first stroke: from rest a pixel a move, let go at the percent (never at the end).
        const QPoint grip = tbar->handleRect().center();
        QTest::mousePress(tbar, Qt::LeftButton, Qt::NoModifier, grip);
        int y = grip.y();
        for (int step = 0; step < 2 * tbar->height() && std::abs(tbar->value() - rest) < c.percent; ++step) {
            y += up;
            moveTo(tbar, grip.x(), y);
        }
        QTest::mouseRelease(tbar, Qt::LeftButton, Qt::NoModifier, QPoint(grip.x(), y));
        ASSERT_NEAR(tbar->value(), target, 1);
        ASSERT_NE(tbar->value(), end) << "let go short of the end";
        const int letGo = tbar->value();
        EXPECT_TRUE(bus->isSeekingActive()) << "the take under way at " << letGo;
        EXPECT_NE(bus->programMedia(), take.incoming) << "not taken yet at " << letGo;

        // The second stroke: the handle grabbed where it was let go and pushed home in one
        // quick move, its first motion already past the end.
        const QPoint held = tbar->handleRect().center();
        QTest::mousePress(tbar, Qt::LeftButton, Qt::NoModifier, held);
        const int beyond = end == 100 ? tbar->grooveRect().top() - 40 : tbar->grooveRect().bottom() + 40;
        moveTo(tbar, held.x(), beyond);
        QTest::mouseRelease(tbar, Qt::LeftButton, Qt::NoModifier, QPoint(held.x(), beyond));
        EXPECT_EQ(tbar->value(), end);

        EXPECT_TRUE(apptest::waitUntil([&] { return takeEnded() && bus->programMedia() == take.incoming; }, 5000))
            << "let go at " << letGo << ", the program is still the outgoing source";
        EXPECT_FALSE(bus->isSeekingActive());
        EXPECT_TRUE(programShows(take.shows, 5000))
            << qPrintable(take.to) << " on program: " << qPrintable(text(topLeft(program())));
        EXPECT_EQ(value(CommandType::SwitcherSlider)->strValue, QString::number(end));
        EXPECT_TRUE(apptest::waitUntil(
            [&] { return value(CommandType::SwitcherDirection)->strValue == (end == 100 ? "1" : "0"); }, 5000))
            << "the next stroke goes back";
    }
    bus->setTransition(nullptr);
}

INSTANTIATE_TEST_SUITE_P(Strokes, TBarStrokeTest,
                         ::testing::Values(StrokeCase{"Fade90", "Fade", 90}, StrokeCase{"Fade95", "Fade", 95},
                                           StrokeCase{"Fade99", "Fade", 99}, StrokeCase{"SlideRight90", "SlideRight", 90},
                                           StrokeCase{"SlideRight99", "SlideRight", 99}),
                         [](const ::testing::TestParamInfo<StrokeCase>& info) { return std::string(info.param.name); });
