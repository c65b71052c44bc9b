#pragma once
// The background bus's transitions in the running program: CLIP 1 (quadrants, red top left) on
// program, CLIP 2 (magenta with a tone) on preview, a row of the background's transition panel
// chosen as the operator chooses it, AUTO pressed with the mouse.

#include "app/inputs/KinetTransition.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/switcher/TransitionItems.h"
#include "app/switcher/TransitionWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/tests/QuadrantClip.h"
#include "app/tests/SceneProgramFixture.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QMutexLocker>
#include <QPushButton>

namespace scenetest {

// The top-left quadrant's colour (red in CLIP 1, magenta in CLIP 2).
inline QColor topLeft(const QImage& p)
{
    return average(p, QRect(p.width() / 16, p.height() / 16, p.width() * 3 / 8, p.height() * 3 / 8));
}

inline bool isMagenta(const QImage& p)
{
    return near(average(p, p.rect().adjusted(8, 8, -8, -8)), 255, 0, 255);
}

// Red fading into magenta: only the blue rises, so a mix has a blue well inside the range.
inline bool isMix(const QColor& c)
{
    return c.red() > 200 && c.green() < 60 && c.blue() > 60 && c.blue() < 195;
}

class SceneTransitionTest : public SceneProgramTest {
protected:
    void startClips(const QSize& canvas = QSize(kW, kH), double rate = 25.0)
    {
        open(rate, {}, canvas);
        const QString quadrants = folder.filePath("quadrants.mp4");
        ASSERT_TRUE(apptest::makeQuadrantClip(quadrants, 20, canvas.width(), canvas.height()));
        const QString magenta = folder.filePath("magenta.mp4");
        ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", QString("color=c=magenta:s=%1x%2:r=25:d=20").arg(canvas.width()).arg(canvas.height()),
                                    "-f", "lavfi", "-i", "sine=f=1000:d=20:sample_rate=44100", "-c:v", "libx264",
                                    "-threads", "2", "-pix_fmt", "yuv420p", "-c:a", "aac", "-shortest", magenta}));
        ASSERT_TRUE(clipInSlot(0, quadrants));
        ASSERT_TRUE(clipInSlot(1, magenta));
        toProgram("CLIP 1");
        toPreview("CLIP 2");
        ASSERT_TRUE(programShows([](const QImage& p) { return near(topLeft(p), 255, 0, 0); }));
    }
    // The background panel's row of that name made current; its transition, on bus 0.
    KinetTransition* chooseRow(const QString& name)
    {
        TransitionWidget* panel = window->videoMixerWidget()->switcherMixerWidget()->transitionWidget();
        auto* rows = panel->form()->listWidget;
        for (int row = 0; row < rows->count(); ++row)
            if (rows->item(row)->text() == name) {
                panel->currentRowChange(row);
                return dynamic_cast<KinetTransition*>(TransitionItems::transitionOf(panel->currentItem()));
            }
        return nullptr;
    }
    // AUTO clicked; with clickedAfter, between two frames of the engine: the number of the
    // frame before the click lands there, and the next frame is the take's first.
    void pressAuto(qint64* clickedAfter = nullptr)
    {
        auto* button = window->videoMixerWidget()->findChild<QPushButton*>("switcher_auto_btn");
        ASSERT_NE(button, nullptr);
        // The panel takes the button again once the last take has ended.
        ASSERT_TRUE(apptest::waitUntil([&] { return button->isEnabled() && value(CommandType::SwitcherAuto)->strValue == "0"; }, 5000));
        if (!clickedAfter) {
            QTest::mouseClick(button, Qt::LeftButton);
            return;
        }
        QMutexLocker between(engine->canvasChangeMutex());
        *clickedAfter = engine->frameStamp().frame;
        QTest::mouseClick(button, Qt::LeftButton);
    }
    // No take under way on the background bus, nor one asked for (isTaking).
    bool takeEnded() const { return !engine->transition(0)->isTaking(); }
};

} // namespace scenetest
