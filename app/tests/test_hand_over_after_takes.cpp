// A transition chosen for the background about half a second into a short take (a 1.5 s CubeLeft,
// a 2.0 s SlideRight, the 1.5 s stinger), in the running program with the engine on its own pulse:
// by OK in the transition browser (opened with the gear, its row clicked) or by a remote client's
// value line ("30,1,<row>,13,0"). The take plays on with its own transition; once it has ended
// the bus takes the chosen one at rest: every program frame from the take's end shows the
// incoming source (CLIP 2), the lever stands where the take left it, and the next AUTO takes
// back to CLIP 1 with the chosen transition. The chosen transitions are as long as the takes or
// longer (the duration set for the take, kept for the row chosen after it; the 2.0 s dragged
// before the stinger; a 3 s stinger clip), while the lever follows the take by its own length.
#include "app/control/NetworkManager.h"
#include "app/switcher/StingerEditor.h"
#include "app/switcher/TransitionListWidget.h"
#include "app/tests/ListRowClick.h"
#include "app/tests/ProgramFrames.h"
#include "app/tests/RemoteClient.h"
#include "app/tests/StingerFixture.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"
#include "libwidgets/widgets/values/Slider.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>

#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace scenetest;

namespace {

enum class ChosenBy { Browser, RemoteLine };

struct HandOverCase {
    const char* name;
    ChosenBy by;
    const char* take;   // the row that takes
    int takeTenths;     // its length on the slider; 0 for the stinger (its clip's)
    const char* chosen; // the row chosen during the take
};

void PrintTo(const HandOverCase& c, std::ostream* out)
{
    *out << c.name;
}

// The background panel's rows, in this order.
const QStringList kRows{":/resources/contents/transitions/CubeLeft.ksprj",
                        ":/resources/contents/transitions/SlideRight.ksprj",
                        ":/resources/contents/transitions/Fade.ksprj",
                        ":/resources/contents/stinger/Stinger1.ksprj",
                        ":/resources/contents/stinger/Stinger2.ksprj",
                        ":/resources/contents/transitions/CubeRight.ksprj"};

struct Frame {
    QColor colour;
    quint64 steps; // the bus's take steps when it was drawn
};

class HandOverTest : public StingerTest, public ::testing::WithParamInterface<HandOverCase> {
protected:
    void SetUp() override
    {
        StingerTest::SetUp();
        setenv("TQ_REMOTE_HTTP_PORT", "0", 1);
        setenv("TQ_REMOTE_WS_PORT", "0", 1);
    }
    void TearDown() override
    {
        if (model)
            if (Variant* server = model->variant(CommandType::RunningServer, LayoutType::System, 0))
                server->setValue(false);
        unsetenv("TQ_REMOTE_HTTP_PORT");
        unsetenv("TQ_REMOTE_WS_PORT");
        StingerTest::TearDown();
    }
    TransitionWidget* panel() const { return window->videoMixerWidget()->switcherMixerWidget()->transitionWidget(); }
    GfxTransition* bus() const { return engine->transition(0); }
    ITransition* panelsTransition() const { return TransitionItems::transitionOf(panel()->currentItem()); }
    int rowOf(const QString& name) const
    {
        ListWidget* rows = panel()->form()->listWidget;
        for (int row = 0; row < rows->count(); ++row)
            if (rows->item(row)->text() == name)
                return row;
        return -1;
    }
    // The panel's duration slider dragged with the mouse to ticks (which the panel remembers).
    bool dragDuration(int ticks)
    {
        Slider* slider = panel()->form()->durationSlider;
        const int y = slider->height() / 2;
        QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, QPoint(2, y));
        for (int x = 0; x < slider->width() && slider->value() != ticks; ++x) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), slider->mapToGlobal(QPoint(x, y)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(slider, &move);
        }
        QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, QPoint(slider->width() / 2, y));
        return slider->value() == ticks && QSettings().value("tq.transition.duration").toInt() == ticks;
    }
    // The browser opened with the panel's gear and the row of name clicked in its tab.
    TransitionListWidget* browserWith(const QString& name)
    {
        QTest::mouseClick(panel()->form()->transitionSelect, Qt::LeftButton);
        auto* browser = window->findChild<TransitionListWidget*>("transitionList");
        if (!browser || !apptest::waitUntil([&] { return browser->isVisible(); }))
            return nullptr;
        auto* ui = browser->form();
        const bool stinger = name.startsWith("Stinger");
        QTabBar* tabs = ui->tabWidget->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(stinger ? 1 : 0).center());
        return apptest::clickRow(stinger ? ui->stingerList : ui->listWidget, name) ? browser : nullptr;
    }
};

TEST_P(HandOverTest, TheChosenTransitionTakesTheBusAtRestAfterTheTakeAndTheNextAutoPlaysIt)
{
    const HandOverCase c = GetParam();
    // The stingers' clips.
    QSettings settings;
    settings.setValue("tq.stinger1.mediapath", stingClip());
    settings.setValue("tq.stinger2.mediapath", [&] {
        const QString path = folder.filePath("long sting.mp4");
        EXPECT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", QString("color=c=yellow:s=%1x%2:r=25:d=3").arg(kW).arg(kH),
                                    "-c:v", "libx264", "-pix_fmt", "yuv420p", path}));
        return path;
    }());
    settings.setValue("ContentsList", QVariantMap{{TransitionItems::panelKey(0), kRows}});
    settings.sync();
    startClips();
    ASSERT_EQ(panel()->form()->listWidget->count(), kRows.size());

    // The transitions that are no stingers remember 2.0 s: the slider dragged there on one.
    value(CommandType::DskSelectTransition)->setValue(rowOf("CubeRight"));
    ASSERT_TRUE(dragDuration(20));

    // The take's row and length (set on the slider without the mouse, which the panel keeps for
    // the rows chosen after it).
    const int takeRow = rowOf(c.take);
    ASSERT_GE(takeRow, 0);
    value(CommandType::DskSelectTransition)->setValue(takeRow);
    ITransition* take = panelsTransition();
    ASSERT_NE(take, nullptr);
    ASSERT_TRUE(apptest::waitUntil([&] { return bus()->transition() == take; }, 10000));
    if (c.takeTenths > 0)
        panel()->form()->durationSlider->setValue(c.takeTenths);
    else
        ASSERT_TRUE(apptest::waitUntil([&] { return take->stingerDuration() > 0.0; }, 10000));
    ASSERT_TRUE(apptest::waitUntil([&] { return !bus()->isPreparePending(); }, 5000));

    // The chosen one made ready as the operator does: the browser open with its row clicked, or
    // a client on the control port.
    TransitionListWidget* browser = nullptr;
    remotetest::Client client;
    const int chosenRow = rowOf(c.chosen);
    if (c.by == ChosenBy::Browser) {
        browser = browserWith(c.chosen);
        ASSERT_NE(browser, nullptr);
    } else {
        ASSERT_GE(chosenRow, 0);
        value(CommandType::RunningServer, LayoutType::System)->setValue(true);
        NetworkManager* network = NetworkManager::instance();
        ASSERT_TRUE(network && network->isRunning());
        ASSERT_TRUE(client.open(QUrl(QString("ws://127.0.0.1:%1/").arg(network->webSocketPort())), 20000));
    }

    apptest::ProgramFrames<Frame> frames(engine, [&](const QImage& p) {
        return Frame{average(p, p.rect().adjusted(2, 2, -2, -2)), bus()->takeSteps()};
    });
    // The lever as it follows the take.
    QList<int> lever;
    auto follow = std::make_unique<QObject>();
    QObject::connect(value(CommandType::SwitcherSlider), qOverload<int>(&Variant::valueChanged), follow.get(),
                     [&](int v) { lever << v; });
    const quint64 before = bus()->takeSteps();
    // AUTO as a hotkey or a remote line gives it: the browser covers the switcher.
    ASSERT_TRUE(apptest::waitUntil([&] { return value(CommandType::SwitcherAuto)->strValue == "0"; }, 5000));
    value(CommandType::SwitcherAuto)->setValue(true);
    ASSERT_TRUE(apptest::waitUntil([&] { return take->playState() == ITransition::Playing; }, 5000));
    // About half a second into the take (a third of its frames).
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return take->playState() != ITransition::Playing || take->currentFrame() >= take->endFrame() / 3; },
        10000));
    if (browser) {
        QAbstractButton* ok = browser->form()->okCancel->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
    } else {
        client.socket.sendTextMessage(QString("30,1,%1,13,0").arg(chosenRow));
    }
    ASSERT_TRUE(apptest::waitUntil([&] { return panel()->currentItem() && panel()->currentItem()->text() == c.chosen; },
                                   10000))
        << "the panel shows the row chosen";
    // The take's start and end each count a step. (The browser's row took the take's place: the
    // take's transition goes once the bus has let go of it.)
    const bool chosenDuringTheTake = bus()->takeSteps() < before + 2;
    take = nullptr;
    ITransition* chosen = panelsTransition();
    ASSERT_NE(chosen, nullptr);

    // The take ends with its own transition; the chosen one is on the bus at rest.
    ASSERT_TRUE(apptest::waitUntil([&] { return bus()->takeSteps() >= before + 2; }, 20000));
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return bus()->transition() == chosen && !bus()->isPreparePending() && value(CommandType::SwitcherSlider)->strValue == "100"; },
        10000))
        << "the chosen transition on the bus";
    const size_t settled = frames.count();
    ASSERT_TRUE(apptest::waitUntil([&] { return frames.count() >= settled + 25; }, 20000));
    EXPECT_EQ(value(CommandType::SwitcherSlider)->strValue, "100") << "the lever where the take left it";
    follow.reset();
    QStringList steps;
    bool back = false;
    for (int i = 0; i < lever.size(); ++i) {
        steps << QString::number(lever[i]);
        back = back || (i > 0 && lever[i] < lever[i - 1]);
    }
    EXPECT_FALSE(back) << "the lever went back during the take: " << qPrintable(steps.join(' '));
    EXPECT_EQ(value(CommandType::SwitcherDirection)->strValue, "1");
    EXPECT_FALSE(bus()->isSeekingActive()) << "the bus at rest, not at the lever";
    EXPECT_EQ(bus()->state(), GfxTransition::Idle);
    frames.stop();
    int after = 0, wrong = 0;
    QColor first;
    for (const Frame& f : frames.frames()) {
        if (f.steps < before + 2)
            continue;
        ++after;
        if (!near(f.colour, 255, 0, 255) && wrong++ == 0)
            first = f.colour;
    }
    std::printf("%s: chosen %s the take; %d of %d program frames after it showed another picture than CLIP 2\n",
                c.name, chosenDuringTheTake ? "during" : "after", wrong, after);
    EXPECT_GT(after, 25);
    EXPECT_EQ(wrong, 0) << "PROGRAM left the incoming source after the take, first " << qPrintable(text(first));
    if (c.by == ChosenBy::RemoteLine) {
        EXPECT_TRUE(client.heard.filter("ERROR").isEmpty()) << qPrintable(client.heard.join(" | "));
    }

    // The next AUTO takes back to CLIP 1 with the chosen transition.
    const quint64 next = bus()->takeSteps();
    bool played = false;
    value(CommandType::SwitcherAuto)->setValue(true);
    EXPECT_TRUE(apptest::waitUntil(
        [&] {
            played = played || chosen->playState() == ITransition::Playing;
            return bus()->takeSteps() >= next + 2 && takeEnded() && chosen->playState() != ITransition::Playing;
        },
        20000))
        << "the next take ends";
    EXPECT_TRUE(played) << "the next take plays the chosen transition";
    EXPECT_TRUE(programShows([](const QImage& p) { return near(topLeft(p), 255, 0, 0); })) << "CLIP 1 back on program";
}

INSTANTIATE_TEST_SUITE_P(
    Takes, HandOverTest,
    ::testing::Values(HandOverCase{"OkFadeDuringCubeLeft", ChosenBy::Browser, "CubeLeft", 15, "Fade"},
                      HandOverCase{"OkStingerDuringSlideRight", ChosenBy::Browser, "SlideRight", 20, "Stinger2"},
                      HandOverCase{"OkCubeLeftDuringTheStinger", ChosenBy::Browser, "Stinger1", 0, "CubeLeft"},
                      HandOverCase{"LineFadeDuringCubeLeft", ChosenBy::RemoteLine, "CubeLeft", 15, "Fade"},
                      HandOverCase{"LineStingerDuringSlideRight", ChosenBy::RemoteLine, "SlideRight", 20, "Stinger2"},
                      HandOverCase{"LineCubeLeftDuringTheStinger", ChosenBy::RemoteLine, "Stinger1", 0, "CubeLeft"}),
    [](const ::testing::TestParamInfo<HandOverCase>& info) { return std::string(info.param.name); });

} // namespace
