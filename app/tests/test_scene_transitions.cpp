// Scene transitions and stingers on the buses of the running program: CLIP 1 (quadrants) on
// program, CLIP 2 (magenta with a tone) on preview, the built-in packages on the background bus.
// AUTO through "Fade" records mixed frames and ends on CLIP 2; the T-bar at 50 % holds a steady
// mix; a stinger's clip shows over a take as long as the clip, twice (its yellow half, then its
// cyan half, in the engine's own frames), and is paused after each; "A" and "B" follow the bus's
// sources.
#include "app/inputs/KinetTransition.h"
#include "app/studio/library/MovieItem.h"
#include "app/switcher/DskWidget.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/switcher/SwitcherSlider.h"
#include "app/switcher/TransitionItems.h"
#include "app/switcher/TransitionWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/tests/ProgramFrames.h"
#include "app/tests/QuadrantClip.h"
#include "app/tests/SceneTransitionFixture.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/io/SceneSerializer.h"

#include "libwidgets/widgets/lists/ListWidget.h"

#include <QApplication>
#include <QDir>
#include <QFont>
#include <QCursor>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QPushButton>
#include <QRegularExpression>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <thread>
#include <vector>

using namespace scenetest;
using namespace KStudio;

TEST_F(SceneTransitionTest, FadeByAutoRecordsMixedFramesThenClip2)
{
    startClips();
    KinetTransition* fade = chooseRow("Fade");
    ASSERT_NE(fade, nullptr);
    ASSERT_EQ(engine->transition(0)->transition(), fade);
    value(CommandType::DskDuration)->setValue(20); // 2.0 s
    const QString recorded = record([&] {
        QTest::qWait(600);
        pressAuto();
        EXPECT_TRUE(apptest::waitUntil([&] { return fade->playState() == ITransition::Playing; }, 3000));
        EXPECT_TRUE(apptest::waitUntil([&] { return takeEnded() && fade->playState() == ITransition::Stopped; }, 10000));
        QTest::qWait(800);
    });
    EXPECT_TRUE(programShows(isMagenta)) << "CLIP 2 on program: " << qPrintable(text(topLeft(program())));
    EXPECT_EQ(engine->transition(0)->programMedia(), slot(LayoutType::Clip, 1));
    EXPECT_EQ(engine->transition(0)->previewMedia(), slot(LayoutType::Clip, 0));
    EXPECT_EQ(fade->currentFrame(), fade->startFrame()) << "reset for the next take";

    // The recording: quadrants, then frames between red and magenta, then magenta.
    ASSERT_FALSE(recorded.isEmpty());
    QString seen;
    int mixes = 0;
    bool ended = false;
    for (double t = 0.2; t < 4.0; t += 0.2) {
        const QImage frame = recordedFrame(recorded, t);
        if (frame.isNull())
            break;
        const QColor c = topLeft(frame);
        seen += text(c) + " ";
        if (isMix(c))
            ++mixes;
        ended = isMagenta(frame);
    }
    EXPECT_GE(mixes, 2) << qPrintable(seen);
    EXPECT_TRUE(ended) << qPrintable(seen);
}

TEST_F(SceneTransitionTest, TheTBarHeldAtHalfHoldsASteadyMix)
{
    startClips();
    KinetTransition* fade = chooseRow("Fade");
    ASSERT_NE(fade, nullptr);
    // The operator grabs the T-bar's handle and moves it half way, holding it there.
    SwitcherSlider* tbar = window->switcherSlider();
    ASSERT_NE(tbar, nullptr);
    ASSERT_TRUE(tbar->isVisible());
    const QPoint grab = tbar->handleRect().center();
    QTest::mousePress(tbar, Qt::LeftButton, Qt::NoModifier, grab);
    for (int step = 1; step < 2 * tbar->height() && std::abs(tbar->value() - 50) > 8; ++step) {
        // Along the groove, one way and then the other, until the lever stands at 50.
        const int y = step < tbar->height() ? grab.y() + step : grab.y() - (step - tbar->height());
        QMouseEvent move(QEvent::MouseMove, QPointF(grab.x(), y), tbar->mapToGlobal(QPoint(grab.x(), y)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(tbar, &move);
    }
    ASSERT_NEAR(tbar->value(), 50, 8);
    const int held = tbar->value();
    QList<QColor> samples;
    EXPECT_TRUE(programShows([](const QImage& p) { return isMix(topLeft(p)); })) << qPrintable(text(topLeft(program())));
    for (int i = 0; i < 5; ++i) {
        QTest::qWait(200);
        samples << topLeft(program());
    }
    for (const QColor& c : samples) {
        EXPECT_TRUE(isMix(c)) << qPrintable(text(c));
        EXPECT_NEAR(c.blue(), samples.first().blue(), 12) << "steady";
    }
    EXPECT_EQ(fade->playState(), ITransition::Stopped) << "the T-bar positions it, nothing plays";
    EXPECT_NEAR(fade->currentFrame(), fade->endFrame() * held / 100.0, 1.5);
    QTest::mouseRelease(tbar, Qt::LeftButton, Qt::NoModifier, tbar->mapFromGlobal(QCursor::pos()));
}

// A still title on program, another previewed, "Fade" on the background bus: BKGD pressed arms
// the bus (the T-bar's rest position goes to the transition), which holds it without mixing a
// frame or drawing a scene picture while nothing changes, with the program as it was. Each
// T-bar move, and a new picture of the program's title, is mixed at once.
TEST_F(SceneTransitionTest, ABusArmedByBkgdHoldsAStillProgramWithoutMixing)
{
    open(25.0);
    const QString red = package("red", "create RectangleShape - Plate {" + placed(0, 0, kW, kH) + ", " +
                                           flat("#ffff0000") + "}");
    const QString blue = package("blue", "create RectangleShape - Plate {" + placed(0, 0, kW, kH) + ", " +
                                             flat("#ff0000ff") + "}");
    Kinet* title = sceneInSlot(0, red);
    ASSERT_NE(title, nullptr);
    ASSERT_NE(sceneInSlot(1, blue), nullptr);
    toProgram("M/E 1");
    toPreview("M/E 2");
    const auto inner = [](const QImage& p) { return average(p, p.rect().adjusted(p.width() / 8, p.height() / 8,
                                                                               -p.width() / 8, -p.height() / 8)); };
    ASSERT_TRUE(programShows([&](const QImage& p) { return near(inner(p), 255, 0, 0); }));

    auto* bkgd = window->videoMixerWidget()->findChild<QPushButton*>("switcher_bkgd_btn");
    ASSERT_NE(bkgd, nullptr);
    ASSERT_EQ(value(CommandType::SwitcherBkgd)->strValue, "1");
    QTest::mouseClick(bkgd, Qt::LeftButton); // BKGD off: choosing a row arms nothing
    ASSERT_EQ(value(CommandType::SwitcherBkgd)->strValue, "0");
    KinetTransition* fade = chooseRow("Fade");
    ASSERT_NE(fade, nullptr);
    GfxTransition* bus = engine->transition(0);
    ASSERT_EQ(bus->transition(), fade);
    ASSERT_FALSE(bus->isSeekingActive());
    // Frames counted and mixed, and the transition's scene pictures, over a wait.
    struct Counts {
        qint64 rendered, mixed;
        unsigned drawn;
    };
    const auto counts = [&] {
        return Counts{engine->framesRendered(), engine->framesMixed(), fade->sceneManager()->sceneFramesDrawn.load()};
    };
    const auto over = [&](int ms) {
        const Counts start = counts();
        QTest::qWait(ms);
        const Counts end = counts();
        return Counts{end.rendered - start.rendered, end.mixed - start.mixed, end.drawn - start.drawn};
    };
    // The frames in flight after a change are mixed; then a window of 300 ms mixes nothing.
    const auto settled = [&] { return apptest::waitUntil([&] { return over(300).mixed == 0; }, 10000); };
    ASSERT_TRUE(settled()) << "the still program settles";
    const QImage before = program();
    ASSERT_FALSE(before.isNull());

    QTest::mouseClick(bkgd, Qt::LeftButton); // BKGD on: the bus is armed at rest
    ASSERT_EQ(value(CommandType::SwitcherBkgd)->strValue, "1");
    ASSERT_TRUE(bus->isSeekingActive()) << "armed";
    ASSERT_TRUE(settled()) << "armed at rest, the mixing stops";
    const Counts held = over(1500);
    EXPECT_GE(held.rendered, 10) << "frames go on";
    EXPECT_EQ(held.mixed, 0) << "armed at rest, nothing changing: no frame mixed";
    EXPECT_EQ(held.drawn, 0u) << "the transition draws no new picture at rest";
    EXPECT_TRUE(bus->isSeekingActive());
    const QImage armed = program();
    EXPECT_EQ(armed, before) << "the program as before the arming: " << qPrintable(text(inner(armed)));

    // Each T-bar move is mixed at once, the mix of the two titles; held, nothing more.
    for (int position : {30, 50}) {
        SCOPED_TRACE(position);
        const Counts start = counts();
        value(CommandType::SwitcherSlider)->setValue(position);
        EXPECT_TRUE(apptest::waitUntil([&] { return engine->framesMixed() > start.mixed; }, 2000)) << "mixed at once";
        EXPECT_TRUE(programShows([&](const QImage& p) {
            const QColor c = inner(p);
            return c.red() > 40 && c.blue() > 40 && c.green() < 40;
        })) << qPrintable(text(inner(program())));
        EXPECT_TRUE(settled()) << "the lever held, the mixing stops";
        const Counts still = over(1000);
        EXPECT_EQ(still.mixed, 0) << "the lever held";
        EXPECT_EQ(still.drawn, 0u);
    }

    // Back at rest; the program's title gets a new picture: mixed at once, then held again.
    value(CommandType::SwitcherSlider)->setValue(0);
    ASSERT_TRUE(programShows([&](const QImage& p) { return near(inner(p), 255, 0, 0); }));
    ASSERT_TRUE(settled());
    QList<BaseLayer*> found;
    title->scene()->findChildAlias(found, "Plate");
    auto* plate = found.isEmpty() ? nullptr : dynamic_cast<ShapeEditor*>(found.first());
    ASSERT_NE(plate, nullptr);
    {
        QMutexLocker lock(engine->canvasChangeMutex());
        plate->setFill(FillStyle(FillStyle::Solid, Qt::green));
    }
    title->mediaPreset()->updateRequest()[0] = 1;
    EXPECT_TRUE(programShows([&](const QImage& p) { return near(inner(p), 0, 255, 0); })) << "the new picture mixed";
    EXPECT_TRUE(settled()) << "and then held";
    EXPECT_EQ(over(1000).mixed, 0) << "and then held";
    EXPECT_TRUE(bus->isSeekingActive()) << "still armed";
}

TEST_F(SceneTransitionTest, TheVirtualTexturesShowAndHideAAndB)
{
    open(25.0);
    std::unique_ptr<ITransition> owned(TransitionItems::createTransition(":/resources/contents/transitions/Fade.ksprj"));
    auto* fade = dynamic_cast<KinetTransition*>(owned.get());
    ASSERT_NE(fade, nullptr);
    EXPECT_FALSE(fade->isStinger());
    auto shape = [&](const char* alias) {
        QList<BaseLayer*> found;
        fade->scene()->findChildAlias(found, alias);
        return found.isEmpty() ? nullptr : dynamic_cast<ShapeEditor*>(found.first());
    };
    ShapeEditor* a = shape("A");
    ShapeEditor* b = shape("B");
    ASSERT_TRUE(a && b);
    struct Case {
        int index;
        MediaGroup* source;
        int aType, aIndex, bType, bIndex;
        bool aVisible, bVisible;
    } cases[] = {
        {0, slot(LayoutType::Clip, 0), LayoutType::Clip, 0, -1, -1, true, true},
        {1, slot(LayoutType::Cam, 2), LayoutType::Clip, 0, LayoutType::Cam, 2, true, true},
        {2, slot(LayoutType::Still, 1), LayoutType::Clip, 0, LayoutType::Cam, 2, true, true}, // no such texture
        {0, nullptr, -1, -1, LayoutType::Cam, 2, false, true},
        {1, nullptr, -1, -1, -1, -1, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        fade->setVirtualTexture(c.index, c.source);
        EXPECT_EQ(a->virtualPreset().layoutType, c.aType);
        EXPECT_EQ(a->virtualPreset().layoutIndex, c.aIndex);
        EXPECT_EQ(b->virtualPreset().layoutType, c.bType);
        EXPECT_EQ(b->virtualPreset().layoutIndex, c.bIndex);
        EXPECT_EQ(a->isVisible(), c.aVisible);
        EXPECT_EQ(b->isVisible(), c.bVisible);
    }
}

TEST_F(SceneTransitionTest, AStingerShowsItsClipOverATakeOfTheClipsLengthAndPausesItAfter)
{
    startClips();
    // 2.35 s at 20 fps with a tone: yellow for 1.2 s, then cyan; its bottom eighth is grey, at
    // five levels a frame: the frame's number.
    const QString sting = folder.filePath("sting.mp4");
    const QString band = "if(gte(Y,H*7/8),N*5,%1(X,Y))";
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", QString("color=c=yellow:s=%1x%2:r=20:d=1.2").arg(kW).arg(kH), "-f",
                                "lavfi", "-i", QString("color=c=cyan:s=%1x%2:r=20:d=1.15").arg(kW).arg(kH),
                                "-f", "lavfi", "-i", "sine=f=440:d=2.35:sample_rate=44100", "-filter_complex",
                                "[0][1]concat=n=2:v=1:a=0,format=rgb24,geq=r='" + band.arg("r") + "':g='" + band.arg("g") +
                                    "':b='" + band.arg("b") + "',format=yuv420p[v]",
                                "-map", "[v]", "-map", "2:a", "-c:v", "libx264", "-c:a", "aac", "-shortest", sting}));
    const QString package = ":/resources/contents/stinger/Stinger1.ksprj";
    EXPECT_TRUE(KinetTransition::isStingerScene(package));
    EXPECT_FALSE(KinetTransition::isStingerScene(":/resources/contents/transitions/Fade.ksprj"));
    std::unique_ptr<ITransition> owned(TransitionItems::createTransition(package));
    auto* stinger = dynamic_cast<KinetTransition*>(owned.get());
    ASSERT_NE(stinger, nullptr);
    EXPECT_TRUE(stinger->isStinger());
    EXPECT_DOUBLE_EQ(stinger->stingerDuration(), 0.0) << "no clip yet";
    ASSERT_TRUE(stinger->setStingerPath(sting));
    ASSERT_TRUE(apptest::waitUntil([&] { return stinger->stingerDuration() > 0.0; }, 10000));
    EXPECT_NEAR(stinger->stingerDuration(), 2.35, 0.03);
    // The clip is open and shows its first picture.
    QList<BaseLayer*> found;
    stinger->scene()->findChildAlias(found, "STINGER");
    auto* clip = dynamic_cast<BaseEditor*>(found.value(0));
    ASSERT_NE(clip, nullptr);
    ASSERT_TRUE(apptest::waitUntil([&] {
        Media* source = clip->media();
        return source && source->texture() && source->texture()->textureFbo() && source->playState() == ITransition::Paused;
    }, 10000));

    // As the transition panel does for a stinger: the bus's duration is the clip's, in tenths.
    ASSERT_TRUE(engine->transition(0)->setTransition(stinger));
    engine->transition(0)->setTimeScale(int(stinger->stingerDuration() * 10) / 10.0);

    // Every frame of the program with the periods it stands for and what it shows: the clip's
    // yellow ('Y') or cyan ('C') over the picture above the band, or anything else ('-'), and
    // the clip frame's number.
    struct Traced {
        qint64 frame;
        int passed;
        char shown;
        int number;
    };
    apptest::ProgramFrames<Traced> drawn(engine, [&](const QImage& picture) {
        const QImage p = ImageOps::converted(picture, QImage::Format_RGB32);
        const QColor clipColour = average(p, QRect(2, 2, 60, 28));
        const char shown = near(clipColour, 255, 255, 0) ? 'Y' : near(clipColour, 0, 255, 255) ? 'C' : '-';
        return Traced{engine->frameStamp().frame, int(engine->frameStamp().framesPassed), shown,
                      qRound(average(p, QRect(4, 33, 56, 2)).green() / 5.0)};
    });
    // The clip's frame of a time in the take, in periods from its first frame.
    const auto clipFrameAt = [](int periods) { return int(std::floor(periods / 25.0 * 20 + 0.5)); };
    const auto letters = [](const std::vector<Traced>& frames, size_t from) {
        QString out;
        for (size_t i = from; i < frames.size(); ++i)
            out += QLatin1Char(frames[i].shown);
        return out;
    };
    // The clip's first cyan picture is its 24th, at 1.2 s: the frame whose time in the take is
    // within half a clip frame of it shows it.
    const int cyanDue = int(std::ceil((1.2 - 0.5 / 20) * 25));
    for (const char* take : {"first", "second"}) {
        SCOPED_TRACE(take);
        qint64 clickedAfter = -1;
        pressAuto(&clickedAfter);
        EXPECT_TRUE(apptest::waitUntil([&] { return stinger->playState() == ITransition::Playing; }, 3000));
        EXPECT_TRUE(apptest::waitUntil([&] { return takeEnded() && stinger->playState() == ITransition::Stopped; }, 20000));
        // The take's frames in the record, from the frame after the click, and the first one
        // after them.
        size_t first = 0;
        const auto recorded = [&] {
            const std::vector<Traced> frames = drawn.frames();
            first = size_t(std::find_if(frames.begin(), frames.end(), [&](const Traced& t) { return t.frame > clickedAfter; }) -
                           frames.begin());
            return QRegularExpression("[YC]+-").match(letters(frames, first)).hasMatch();
        };
        ASSERT_TRUE(apptest::waitUntil(recorded, 20000))
            << "the clip shows over the take and goes with it: " << qPrintable(letters(drawn.frames(), first));
        EXPECT_EQ(clip->media()->playState(), ITransition::Paused) << "paused after the take";
        EXPECT_EQ(stinger->currentFrame(), stinger->startFrame());
        EXPECT_NEAR(stinger->endFrame() + 1, qRound(2.3 * 25), 1) << "the take lasts the clip's length";

        const std::vector<Traced> frames = drawn.frames();
        ASSERT_EQ(frames[first].frame, clickedAfter + 1) << "the take's first frame recorded";
        for (size_t i = first + 1; i < frames.size(); ++i)
            ASSERT_EQ(frames[i].frame, frames[i - 1].frame + 1) << "every frame recorded";
        const QString shown = letters(frames, first);
        const int ends = int(shown.indexOf('-', shown.indexOf(QRegularExpression("[YC]"))));
        // Each frame of the take with the periods from the take's first frame to it.
        // Each frame of the take with the periods from the take's first frame to it and the clip
        // frame it shows: never one ahead of its time, nor more than two behind the time of the
        // frame before it.
        QString periods;
        int at = 0;
        int cyanAt = -1;
        int longest = 1;
        int off = 0;
        for (int i = 0; i < ends; ++i) {
            const Traced& t = frames[first + size_t(i)];
            const int before = at;
            if (i > 0) {
                at += t.passed;
                longest = std::max(longest, t.passed);
            }
            periods += QString(" %1%2:%3").arg(QLatin1Char(t.shown)).arg(at).arg(t.number);
            if (cyanAt < 0 && t.shown == 'C')
                cyanAt = at;
            if (t.shown != '-')
                off += t.number > clipFrameAt(at) + 1 || t.number < clipFrameAt(before) - 2 ? 1 : 0;
        }
        SCOPED_TRACE(qPrintable("the take's frames (what shows, periods from its first:clip frame):" + periods));
        EXPECT_TRUE(QRegularExpression("^-*Y+C+$").match(shown.left(ends)).hasMatch())
            << "the clip's yellow half, then its cyan half: the clip moves on during the take";
        EXPECT_EQ(off, 0) << "frames whose clip picture is off the take's time";
        EXPECT_GE(cyanAt, cyanDue - 1) << "the cyan half not before its time";
        EXPECT_LE(cyanAt, cyanDue + longest) << "the cyan half at its time";
    }
    drawn.stop();
    EXPECT_TRUE(programShows([](const QImage& p) { return near(topLeft(p), 255, 0, 0); })) << "CLIP 1 back on program";
    engine->transition(0)->setTransition(nullptr);
}

// Sources changed and T-bar moves come from the user-interface thread while the frame loop draws
// the scene under the canvas-change mutex: they wait for it.
TEST_F(SceneTransitionTest, UserInterfaceChangesWaitForTheFrameBeingDrawn)
{
    open(25.0);
    std::unique_ptr<ITransition> owned(TransitionItems::createTransition(":/resources/contents/transitions/Fade.ksprj"));
    auto* fade = dynamic_cast<KinetTransition*>(owned.get());
    ASSERT_NE(fade, nullptr);
    MediaGroup* source = slot(LayoutType::Clip, 0);
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"setVirtualTexture", [&] { fade->setVirtualTexture(0, source); }},
        {"seeking", [&] { fade->seeking(0.4, 50); }},
        {"resetFrame", [&] { fade->resetFrame(); }},
    };
    for (const auto& [name, operation] : operations) {
        SCOPED_TRACE(name);
        std::atomic<bool> held{false}, release{false}, done{false};
        std::thread frame([&] {
            QMutexLocker lock(engine->canvasChangeMutex());
            held = true;
            while (!release)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
        });
        while (!held)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        std::thread change([&] {
            operation();
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_FALSE(done.load()) << "changed the scene while a frame was drawn";
        release = true;
        frame.join();
        change.join();
        EXPECT_TRUE(done.load());
    }
    EXPECT_EQ(fade->currentFrame(), fade->startFrame());
}

// A keyer takes its key off air by playing its transition backwards.
TEST_F(SceneTransitionTest, AKeyerTakesItsKeyOffByPlayingTheTransitionInReverse)
{
    startClips();
    // The key in M/E 1 (the keyer's default source): a green box in the bottom right quarter.
    const QString box = package("key", "create RectangleShape - Box {" + placed(kW / 2, kH / 2, kW / 2, kH / 2) + ", " +
                                           flat("#ff00ff00") + "}");
    ASSERT_NE(sceneInSlot(0, box), nullptr);
    auto corner = [](const QImage& p) {
        return average(p, QRect(p.width() * 5 / 8, p.height() * 5 / 8, p.width() / 4, p.height() / 4));
    };
    value(CommandType::DskTake, LayoutType::Dsk, 0)->setValue(true);
    ASSERT_TRUE(programShows([&](const QImage& p) { return near(corner(p), 0, 255, 0); })) << "the key on air";

    TransitionWidget* panel = window->videoMixerWidget()->dskWidgets().value(0) ? window->videoMixerWidget()->dskWidgets().value(0)->ui.dskTransitionList : nullptr;
    ASSERT_NE(panel, nullptr);
    panel->currentRowChange(0);
    auto* fade = dynamic_cast<KinetTransition*>(TransitionItems::transitionOf(panel->currentItem()));
    ASSERT_NE(fade, nullptr);
    ASSERT_EQ(engine->transition(1)->transition(), fade);
    value(CommandType::DskDuration, LayoutType::Dsk, 0)->setValue(20);
    value(CommandType::DskAuto, LayoutType::Dsk, 0)->setValue(true);
    ASSERT_TRUE(apptest::waitUntil([&] { return fade->playState() == ITransition::Playing; }, 3000));
    EXPECT_TRUE(fade->reverse());
    std::vector<int> frames;
    bool faded = false;
    while (fade->playState() == ITransition::Playing && frames.size() < 200) {
        frames.push_back(fade->currentFrame());
        const QColor c = corner(program());
        // Green going, the quadrants' white coming back: a mix of both.
        faded = faded || (c.green() > 150 && c.red() > 70 && c.red() < 190);
        QTest::qWait(50);
    }
    ASSERT_GE(frames.size(), 3u);
    EXPECT_TRUE(std::is_sorted(frames.rbegin(), frames.rend())) << "the frames count down";
    EXPECT_GT(frames.front(), frames.back());
    EXPECT_TRUE(faded) << "the key fades out";
    EXPECT_TRUE(programShows([&](const QImage& p) { return near(corner(p), 255, 255, 255); })) << "CLIP 1 alone again";
    EXPECT_EQ(engine->transition(1)->programMedia(), nullptr);
}

// Every built-in transition and stinger is a package with a still of its middle frame (the
// outgoing blue and the incoming orange) and a preview movie; the stingers hold their clip.
TEST_F(SceneTransitionTest, TheBuiltInPackagesCarryTheirStillAndPreviewMovie)
{
    open(25.0);
    QStringList packages;
    for (const char* folder : {":/resources/contents/transitions", ":/resources/contents/stinger"})
        for (const QString& name : QDir(folder).entryList({"*.ksprj"}, QDir::Files))
            packages << QString(folder) + "/" + name;
    ASSERT_EQ(packages.size(), 29 + 6);
    for (const QString& path : packages) {
        SCOPED_TRACE(qPrintable(path));
        EXPECT_EQ(KinetTransition::isStingerScene(path), path.contains("/stinger/"));
        const QByteArray movie =
            KStudio::SceneSerializer::extractParam(path, "Scene", "thumbnailClip").toByteArray();
        EXPECT_EQ(movie.mid(4, 4), "ftyp") << "a preview movie";
        std::unique_ptr<MovieItem> item(TransitionItems::loadItem(path, {140, 78}, QFont()));
        ASSERT_NE(item, nullptr);
        const QImage icon = ImageOps::converted(item->icon().pixmap(140, 78).toImage(), QImage::Format_RGB32);
        // The icon's checkerboard is grey: coloured pixels are the still's.
        int coloured = 0, incoming = 0;
        for (int y = 0; y < icon.height(); ++y)
            for (int x = 0; x < icon.width(); ++x) {
                const QColor c = icon.pixelColor(x, y);
                const int spread = std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()});
                coloured += spread > 40 ? 1 : 0;
                incoming += spread > 40 && c.red() > 100 ? 1 : 0;
            }
        EXPECT_GT(coloured, 140 * 78 / 3) << "the still shows the scene";
        EXPECT_GT(incoming, 0) << "B on its way in";
    }
}
