// The operator changes the background's transitions while a take of one plays, in the running
// program with the engine drawing on its own pulse: OK in the transition browser, another row
// chosen during a stinger, File > Open and quitting. The switcher's panels stand disabled while a
// take plays, so these come as they come on air: the take from a hotkey or the remote control
// while the browser covers the switcher, the row from the control value a remote line or a MIDI
// control moves. The take goes on with the
// transition and the clip it started with (or, where the project goes, ends at once), the bus
// takes the new choice once the take has ended, and no transition is deleted while the engine or
// the audio mixer can still reach it (a sanitizer build reports any such use).
#include "app/switcher/StingerEditor.h"
#include "app/switcher/TransitionListWidget.h"
#include "app/tests/ListRowClick.h"
#include "app/tests/ProgramFrames.h"
#include "app/tests/SlowFile.h"
#include "app/tests/StingerFixture.h"
#include "app/tests/WindowPulse.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"
#include "testsupport/DialogAnswers.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSettings>
#include <QTabBar>
#include <QTabWidget>

#include <atomic>
#include <chrono>
#include <cstdio>

using namespace scenetest;

namespace {

// Long enough that every step of the operator's below comes while the take plays.
constexpr double kTakeSeconds = 8.0;

QColor whole(const QImage& p)
{
    return average(p, p.rect().adjusted(2, 2, -2, -2));
}

bool isCyan(const QColor& c)
{
    return near(c, 0, 255, 255);
}

class TransitionsOnAir : public StingerTest {
protected:
    TransitionWidget* panel() const { return window->videoMixerWidget()->switcherMixerWidget()->transitionWidget(); }
    GfxTransition* bus() const { return engine->transition(0); }
    ITransition* panelsTransition() const { return TransitionItems::transitionOf(panel()->currentItem()); }

    // The panel's rows set for the start: Fade, Stinger2 with stingClip() as its clip, then
    // the files of more. Returns the clip.
    QString panelRows(const QStringList& more = {})
    {
        const QString clip = stingClip();
        QSettings settings;
        settings.setValue("tq.stinger2.mediapath", clip);
        settings.setValue("ContentsList",
                          QVariantMap{{TransitionItems::panelKey(0),
                                       QStringList{":/resources/contents/transitions/Fade.ksprj",
                                                   ":/resources/contents/stinger/Stinger2.ksprj"}
                                           + more}});
        settings.sync();
        return clip;
    }

    // The transition browser opened from the panel's gear button, as the operator opens it.
    TransitionListWidget* openBrowser()
    {
        QTest::mouseClick(panel()->form()->transitionSelect, Qt::LeftButton);
        auto* browser = window->findChild<TransitionListWidget*>("transitionList");
        if (!browser || !apptest::waitUntil([&] { return browser->isVisible(); }))
            return nullptr;
        return browser;
    }
    // OK, and the chosen file read and put into the panel.
    bool clickOk(TransitionListWidget* browser)
    {
        QAbstractButton* ok = browser->form()->okCancel->button(QDialogButtonBox::Ok);
        QTest::mouseClick(ok, Qt::LeftButton);
        return apptest::waitUntil([&] { return !browser->isVisible() && !browser->isReading(); }, 20000);
    }
    // Stinger2 with clip chosen in the browser's stinger tab, OK: the panel's row and the bus's
    // transition, its take as long as the clip.
    KinetTransition* chooseStingerInBrowser(const QString& clip)
    {
        TransitionListWidget* browser = openBrowser();
        if (!browser)
            return nullptr;
        auto* ui = browser->form();
        QTabBar* tabs = ui->tabWidget->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
        if (!apptest::clickRow(ui->stingerList, "Stinger2"))
            return nullptr;
        ui->stingerEditor->clipUrl->addItem(clip);
        ui->stingerEditor->clipUrl->setFileName(clip);
        if (!clickOk(browser))
            return nullptr;
        // On the bus once its clip is open.
        auto* stinger = dynamic_cast<KinetTransition*>(panelsTransition());
        if (!stinger ||
            !apptest::waitUntil([&] { return bus()->transition() == stinger && stinger->stingerPath() == clip; }, 20000))
            return nullptr;
        if (!apptest::waitUntil([&] { return stinger->stingerDuration() > 0.0; }, 10000))
            return nullptr;
        const double seconds = int(stinger->stingerDuration() * 10 + 0.5) / 10.0;
        value(CommandType::DskDuration)->setValue(qRound(seconds * 10), true);
        bus()->setTimeScale(seconds);
        return stinger;
    }
    // AUTO clicked, or through its control value where the browser covers the switcher.
    void pressAutoOrByValue(bool byValue)
    {
        if (byValue)
            autoByValue();
        else
            pressAuto();
    }
    // AUTO as a hotkey, a MIDI control or a remote line gives it: through its control value.
    void autoByValue()
    {
        ASSERT_TRUE(apptest::waitUntil([&] { return value(CommandType::SwitcherAuto)->strValue == "0"; }, 5000));
        value(CommandType::SwitcherAuto)->setValue(true);
    }
    // A long Fade on the bus (chosen on the panel), AUTO given: the take plays.
    KinetTransition* playLongFade(bool byValue = false)
    {
        KinetTransition* fade = chooseRow("Fade");
        if (!fade || bus()->transition() != fade)
            return nullptr;
        bus()->setTimeScale(kTakeSeconds);
        if (!apptest::waitUntil([&] { return !bus()->isPreparePending(); }))
            return nullptr;
        if (byValue)
            autoByValue();
        else
            pressAuto();
        if (!apptest::waitUntil([&] { return fade->playState() == ITransition::Playing; }, 5000))
            return nullptr;
        return fade;
    }
    // A clip of seconds: yellow for the first half, then cyan.
    QString halvesClip(double seconds)
    {
        const QString path = folder.filePath("halves.mp4");
        const QString size = QString("%1x%2").arg(kW).arg(kH);
        const QString half = QString::number(seconds / 2);
        EXPECT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "color=c=yellow:s=" + size + ":r=25:d=" + half, "-f", "lavfi", "-i",
                                    "color=c=cyan:s=" + size + ":r=25:d=" + half, "-filter_complex",
                                    "[0][1]concat=n=2:v=1:a=0,format=yuv420p[v]", "-map", "[v]", "-c:v", "libx264", path}));
        return path;
    }
};

// A stinger chosen whose clip's file is slow to open (held 1.5 s, as a clip on a share), from
// the panel's row or by the browser's OK.
struct SlowClipCase {
    const char* name;
    bool browser;
};

void PrintTo(const SlowClipCase& c, std::ostream* out)
{
    *out << c.name;
}

class SlowStingerClip : public TransitionsOnAir, public ::testing::WithParamInterface<SlowClipCase> {};

// A quit while the take plays: the fixture's project goes at the end of the test, with the take
// still under way; the buses are not emptied first, as the window's quit does not empty them.
class QuitDuringATake : public TransitionsOnAir {
protected:
    void TearDown() override {}
};

} // namespace

TEST_F(TransitionsOnAir, OkInTheBrowserDuringATakeLetsItEndWithItsTransitionThenTakesTheNewOne)
{
    startClips();
    TransitionListWidget* browser = openBrowser();
    ASSERT_NE(browser, nullptr);
    KinetTransition* fade = playLongFade(true);
    ASSERT_NE(fade, nullptr);
    ASSERT_TRUE(apptest::clickRow(browser->form()->listWidget, "CubeLeft"));
    ASSERT_EQ(fade->playState(), ITransition::Playing) << "the take plays when OK is pressed";
    ASSERT_TRUE(clickOk(browser));
    EXPECT_EQ(panel()->currentItem()->text(), "CubeLeft");
    ITransition* cube = panelsTransition();
    ASSERT_NE(cube, nullptr);
    EXPECT_NE(cube, static_cast<ITransition*>(fade));

    // The take goes on with its Fade: the program shows the two clips mixed after OK.
    EXPECT_EQ(bus()->transition(), static_cast<ITransition*>(fade));
    EXPECT_TRUE(programShows([](const QImage& p) { return isMix(topLeft(p)); }, 5000)) << "the take goes on mixing";
    EXPECT_TRUE(apptest::waitUntil([&] { return takeEnded(); }, int(kTakeSeconds * 1000) + 20000));
    EXPECT_TRUE(programShows(isMagenta)) << "CLIP 2 on program at the take's end";
    EXPECT_TRUE(apptest::waitUntil([&] { return bus()->transition() == cube; })) << "the new choice on the bus";

    // The next take plays the new one.
    pressAuto();
    EXPECT_TRUE(apptest::waitUntil([&] { return cube->playState() == ITransition::Playing || takeEnded(); }, 5000));
    EXPECT_TRUE(apptest::waitUntil([&] { return takeEnded() && cube->playState() != ITransition::Playing; }, 20000));
    EXPECT_TRUE(programShows([](const QImage& p) { return near(topLeft(p), 255, 0, 0); })) << "CLIP 1 back";
}

// Another row chosen during a stinger: the take keeps its clip to its end (the clip moves on
// into its cyan half on program after the choice), then the bus takes the row chosen and the
// stinger lets go of its clip.
TEST_F(TransitionsOnAir, AnotherRowChosenDuringAStingerLeavesTheClipToTheTakesEnd)
{
    startClips();
    const QString clip = halvesClip(4.0);
    KinetTransition* stinger = chooseStingerInBrowser(clip);
    ASSERT_NE(stinger, nullptr);
    ASSERT_TRUE(apptest::waitUntil([&] { return !bus()->isPreparePending(); }, 5000));

    struct Frame {
        QColor colour;
        bool chosen;
        bool playing;
    };
    std::atomic<bool> chosen{false};
    apptest::ProgramFrames<Frame> frames(engine, [&](const QImage& p) {
        return Frame{whole(p), chosen.load(), stinger->playState() == ITransition::Playing};
    });
    pressAuto();
    ASSERT_TRUE(apptest::waitUntil([&] { return stinger->playState() == ITransition::Playing; }, 5000));
    // The stinger took the row of the Fade: the next one is chosen.
    ListWidget* rows = panel()->form()->listWidget;
    const int nextRow = rows->currentRow() + 1;
    ASSERT_LT(nextRow, rows->count());
    value(CommandType::DskSelectTransition)->setValue(nextRow);
    ASSERT_EQ(rows->currentRow(), nextRow);
    chosen = true;
    EXPECT_EQ(stinger->stingerPath(), clip) << "the take keeps its clip";
    EXPECT_EQ(bus()->transition(), static_cast<ITransition*>(stinger));
    ASSERT_TRUE(apptest::waitUntil([&] { return takeEnded() && stinger->playState() != ITransition::Playing; }, 30000));
    frames.stop();

    bool cyanAfterChoice = false;
    int playedAfterChoice = 0;
    for (const Frame& f : frames.frames())
        if (f.chosen && f.playing) {
            ++playedAfterChoice;
            cyanAfterChoice = cyanAfterChoice || isCyan(f.colour);
        }
    EXPECT_GT(playedAfterChoice, 0);
    EXPECT_TRUE(cyanAfterChoice) << "the clip moves on after the choice";

    ITransition* next = panelsTransition();
    ASSERT_NE(next, nullptr);
    EXPECT_FALSE(next->isStinger());
    EXPECT_TRUE(apptest::waitUntil([&] { return bus()->transition() == next; })) << "the row chosen on the bus";
    EXPECT_TRUE(stinger->stingerPath().isEmpty()) << "the stinger off the bus lets go of its clip";
    EXPECT_TRUE(programShows(isMagenta)) << "CLIP 2 on program after the stinger";
}

// File > Open during a take: the project's transitions are rebuilt with the take ended at once,
// and the engine goes on drawing the project opened (a canvas the project dialog takes).
TEST_F(TransitionsOnAir, FileOpenDuringATakeEndsItAndTheOpenedProjectRuns)
{
    startClips(QSize(640, 360));
    QMenu* file = apptest::openMenuByClick(window->menuBar(), "File");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(apptest::clickMenuItem(file, "Save"));
    const QString project = manager.projectFile();
    ASSERT_TRUE(QFileInfo::exists(project));

    KinetTransition* fade = playLongFade();
    ASSERT_NE(fade, nullptr);
    apptest::ProgramFrames<int> frames(engine, [](const QImage&) { return 0; });

    const tqtest::DialogAnswer chosen =
        tqtest::answerFileDialog(QFileInfo(project).fileName(), QFileInfo(project).absolutePath());
    // The save question comes last before the project goes: the take still plays then.
    bool playingAtTheQuestion = false;
    apptest::answerNext<QMessageBox>([&](QMessageBox* box) {
        playingAtTheQuestion = fade->playState() == ITransition::Playing;
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "Don't Save") {
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "told " << qPrintable(box->text());
        box->reject();
    });
    bool loading = false;
    QObject guard;
    QObject::connect(&manager, &ProjectManager::progressRangeChanged, &guard, [&] { loading = true; });
    file = apptest::openMenuByClick(window->menuBar(), "File");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(apptest::clickMenuItem(file, "Open..."));
    ASSERT_TRUE(chosen.answered());
    EXPECT_TRUE(playingAtTheQuestion) << "the take plays when the project goes";
    ASSERT_TRUE(apptest::waitUntil([&] { return loading && !manager.isLoadingItems(); }, 30000));

    EXPECT_TRUE(takeEnded());
    ITransition* current = panelsTransition();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(bus()->transition(), current) << "the rebuilt row's transition on the bus";
    const size_t before = frames.count();
    EXPECT_TRUE(apptest::waitUntil([&] { return frames.count() > before + 5; }, 20000)) << "the engine draws on";

    // A take of the rebuilt transition plays through.
    toProgram("CLIP 1");
    toPreview("CLIP 2");
    bus()->setTimeScale(0.5);
    ASSERT_TRUE(apptest::waitUntil([&] { return !bus()->isPreparePending(); }));
    pressAuto();
    EXPECT_TRUE(apptest::waitUntil([&] { return takeEnded() && current->playState() != ITransition::Playing; }, 20000));
}

TEST_F(QuitDuringATake, TheProjectGoesWhileATakePlays)
{
    startClips();
    KinetTransition* fade = playLongFade();
    ASSERT_NE(fade, nullptr);
    // An audio block and frames run on as the project goes at the end of the test.
    ASSERT_EQ(fade->playState(), ITransition::Playing);
}

// The stinger's clip is opened on a reader thread: while its file keeps its open waiting 1.5 s,
// the engine draws every program frame on time and the window answers; the bus keeps the
// transition it has meanwhile and takes the stinger, with its clip, once the file is open.
TEST_P(SlowStingerClip, AStingerWhoseClipIsSlowToOpenKeepsTheProgramAndTheWindowGoing)
{
    constexpr int kSlowMs = 1500;
    const SlowClipCase c = GetParam();
    const QString clip = panelRows();
    startClips();
    ITransition* before = panelsTransition();
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(bus()->transition(), before);
    TransitionListWidget* browser = nullptr;
    if (c.browser) {
        browser = openBrowser();
        ASSERT_NE(browser, nullptr);
        auto* ui = browser->form();
        QTabBar* tabs = ui->tabWidget->tabBar();
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(1).center());
        ASSERT_TRUE(apptest::clickRow(ui->stingerList, "Stinger2"));
    }

    // Every program frame's time, on the frame loop's thread.
    apptest::ProgramFrames<qint64> frames(engine, [](const QImage&) {
        return qint64(std::chrono::duration_cast<std::chrono::milliseconds>(
                          std::chrono::steady_clock::now().time_since_epoch())
                          .count());
    });
    ASSERT_TRUE(apptest::waitUntil([&] { return frames.count() > 5; }, 10000));
    apptest::SlowFile slow(kSlowMs, false);
    ASSERT_TRUE(slow.start(clip));
    apptest::WindowPulse pulse;
    if (browser)
        ASSERT_TRUE(clickOk(browser));
    else
        ASSERT_TRUE(apptest::clickRow(panel()->form()->listWidget, "Stinger2"));
    ASSERT_TRUE(apptest::waitUntil([&] { return slow.slowedOpens() > 0; }, 20000)) << "the clip's open waited";
    auto* stinger = dynamic_cast<KinetTransition*>(panelsTransition());
    ASSERT_NE(stinger, nullptr);
    ASSERT_TRUE(stinger->isStinger());
    EXPECT_TRUE(slow.readerWaits() ? bus()->transition() == before : true)
        << "the bus keeps its transition while the clip opens";
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return bus()->transition() == stinger && stinger->stingerPath() == clip && stinger->stingerDuration() > 0.0; },
        20000))
        << "the stinger on the bus with its clip";
    const size_t taken = frames.count();
    ASSERT_TRUE(apptest::waitUntil([&] { return frames.count() > taken + 10; }, 10000));
    pulse.stop();
    frames.stop();
    qint64 longest = 0;
    const std::vector<qint64> stamps = frames.frames();
    for (size_t i = 1; i < stamps.size(); ++i)
        longest = std::max(longest, stamps[i] - stamps[i - 1]);
    std::printf("%s: clip open held %d ms; longest PROGRAM frame gap %lld ms, window unanswered %lld ms at most\n",
                c.name, kSlowMs, static_cast<long long>(longest), static_cast<long long>(pulse.longestMs()));
    EXPECT_LT(longest, kSlowMs / 2) << "PROGRAM stood still while the clip opened";
    EXPECT_LT(pulse.longestMs(), kSlowMs / 2) << "the window waited for the clip's open";

    // The stinger takes with its clip.
    pressAutoOrByValue(browser != nullptr);
    EXPECT_TRUE(apptest::waitUntil([&] { return stinger->playState() == ITransition::Playing; }, 5000));
    EXPECT_TRUE(apptest::waitUntil([&] { return takeEnded() && stinger->playState() != ITransition::Playing; }, 20000));
    EXPECT_TRUE(programShows(isMagenta)) << "CLIP 2 on program after the stinger";
}

INSTANTIATE_TEST_SUITE_P(Choices, SlowStingerClip,
                         ::testing::Values(SlowClipCase{"PanelRow", false}, SlowClipCase{"BrowserOk", true}),
                         [](const ::testing::TestParamInfo<SlowClipCase>& info) { return std::string(info.param.name); });

// Another row chosen while the stinger's clip is still opening (its file held): the bus takes that
// row at once, the open is let go of, and once the file answers the stinger takes no clip and
// the bus keeps the row chosen.
TEST_F(TransitionsOnAir, AnotherRowChosenWhileAStingersClipOpensTakesTheBusAndTheClipIsLetGo)
{
    const QString clip = panelRows({":/resources/contents/transitions/SlideRight.ksprj"});
    startClips();
    apptest::SlowFile slow(60000, false);
    ASSERT_TRUE(slow.start(clip));
    ASSERT_TRUE(apptest::clickRow(panel()->form()->listWidget, "Stinger2"));
    auto* stinger = dynamic_cast<KinetTransition*>(panelsTransition());
    ASSERT_NE(stinger, nullptr);
    ASSERT_TRUE(apptest::waitUntil([&] { return slow.readerWaits(); }, 20000)) << "the clip's open waits";
    EXPECT_TRUE(stinger->isOpeningClip());
    ASSERT_TRUE(apptest::clickRow(panel()->form()->listWidget, "SlideRight"));
    ITransition* slide = panelsTransition();
    EXPECT_EQ(bus()->transition(), slide) << "the row chosen on the bus at once";
    EXPECT_FALSE(stinger->isOpeningClip()) << "the stinger's open let go of";
    slow.stop();
    // The reader gets its file and goes; a few frames later nothing of it reached the stinger.
    ASSERT_TRUE(apptest::waitUntil([&] { return !slow.readerWaits(); }, 5000));
    apptest::ProgramFrames<int> frames(engine, [](const QImage&) { return 0; });
    ASSERT_TRUE(apptest::waitUntil([&] { return frames.count() > 25; }, 10000));
    EXPECT_TRUE(stinger->stingerPath().isEmpty()) << qPrintable(stinger->stingerPath());
    EXPECT_DOUBLE_EQ(stinger->stingerDuration(), 0.0);
    EXPECT_EQ(bus()->transition(), slide);
    pressAuto();
    EXPECT_TRUE(apptest::waitUntil([&] { return takeEnded() && slide->playState() != ITransition::Playing; }, 20000));
    EXPECT_TRUE(programShows(isMagenta)) << "CLIP 2 on program after the take";
}
