// The clip, still and audio browsers in the running program: file kinds by suffix, the
// position bar's times, the time-scale dialog, the project's "MEDIA" lists loaded and written
// back, files imported through Qt's own file dialog and dropped by kind, and an entry clicked
// into its slot and played from the transport bar. Sources are real: clips with four coloured
// quadrants, B-frames and 44.1 kHz sound, a still and a sound file made by ffmpeg. Files that
// cannot be read (random bytes, a cut-off clip, a scene file that is none) are not listed and
// are named with their reason in the window.
#include "app/common/SharedTables.h"
#include "app/control/Model.h"
#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/media/GfxListWidget.h"
#include "app/media/MediaListWidget.h"
#include "app/media/MePropertyWidget.h"
#include "app/media/MediaSlider.h"
#include "app/media/MediaTimeSetting.h"
#include "app/project/ProjectManager.h"
#include "app/render/NormalRenderer.h"
#include "app/render/RenderViewGL.h"
#include "app/studio/library/MovieItem.h"
#include "app/switcher/TransitionItems.h"
#include "app/switcher/TransitionListWidget.h"
#include "app/switcher/TransitionWidget.h"
#include "app/common/TimecodeDisplay.h"
#include "app/contents/ContentsListDialog.h"
#include "app/contents/ContentsListSetting.h"
#include "app/system/CredentialStore.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/AnswerTimer.h"
#include "app/tests/HeldFile.h"
#include "app/tests/SlowFile.h"
#include "app/tests/WindowPulse.h"
#include "app/tests/StudioTestSupport.h"
#include "app/tests/ProgramPicture.h"
#include "app/tests/ProjectWindowFixture.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/WindowManager.h"
#include "app/window/RefusedFilesList.h"
#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/tests/EngineTestSupport.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"
#include "libwidgets/widgets/values/RangeSlider.h"
#include "libwidgets/widgets/values/SpinBox.h"
#include "testsupport/MediaFixtures.h"
#include "testsupport/DialogAnswers.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using apptest::showTab;
using apptest::TempHome;
using apptest::waitUntil;

namespace {

constexpr int kW = 320;
constexpr int kH = 180;

// Four coloured quadrants (red, green / blue, white), 25 fps.
QStringList quadrantInputs(double seconds)
{
    QStringList args;
    for (const char* colour : {"0xFF0000", "0x00FF00", "0x0000FF", "0xFFFFFF"})
        args << "-f" << "lavfi" << "-i"
             << QString("color=c=%1:s=%2x%3:r=25:d=%4").arg(colour).arg(kW / 2).arg(kH / 2).arg(seconds);
    return args << "-filter_complex" << "[0][1]hstack[t];[2][3]hstack[b];[t][b]vstack,format=yuv420p[v]";
}

bool makeClip(const QString& path, double seconds)
{
    QStringList args = quadrantInputs(seconds);
    args << "-f" << "lavfi" << "-i" << QString("sine=f=1000:r=44100:d=%1").arg(seconds) << "-map" << "4:a"
         << "-c:a" << "aac" << "-map" << "[v]" << "-c:v" << "libx264" << "-bf" << "2" << "-g" << "25" << path;
    return tqtest::ffmpeg(args);
}

bool makeStill(const QString& path)
{
    QStringList args = quadrantInputs(1);
    args << "-map" << "[v]" << "-frames:v" << "1" << path;
    return tqtest::ffmpeg(args);
}

bool makeSound(const QString& path)
{
    return tqtest::ffmpeg({"-f", "lavfi", "-i", "sine=f=440:r=44100:d=1", "-c:a", "libmp3lame", path}) ||
           tqtest::ffmpeg({"-f", "lavfi", "-i", "sine=f=440:r=44100:d=1", path});
}

QStringList paths(QListWidget* list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out << static_cast<MovieItem*>(list->item(row))->mediaPath();
    return out;
}

} // namespace

TEST(MediaKinds, SuffixListsAndKindsOfFiles)
{
    EXPECT_EQ(MediaFileExtensionList.size(), 82);
    EXPECT_EQ(MediaFileExtensionList.first(), "avi");
    EXPECT_EQ(MediaFileExtensionList.last(), "webp");
    struct Case {
        const char* file;
        MovieItem::Kind kind;
    };
    const Case cases[] = {{"a.mp2", MovieItem::Audio}, {"a.mp2v", MovieItem::Movie}, {"a.MoV", MovieItem::Movie},
                          {"a.PNG", MovieItem::Image}, {"a.ksprj", MovieItem::Scene}, {"a.gz", MovieItem::NoKind},
                          {"noSuffix", MovieItem::NoKind}};
    for (const Case& c : cases)
        EXPECT_EQ(MovieItem::kindOf(c.file), c.kind) << c.file;
}

TEST(MediaSliderTimes, RangeAndPositionLabelsAtTwentyFiveFrames)
{
    MediaSlider bar;
    bar.initialize();
    bar.setFrameRate(25);
    bar.slider()->setRange(0, 300);
    EXPECT_EQ(bar.elapsedLabel()->text(), "00:00:00");
    EXPECT_EQ(bar.remainingLabel()->text(), "-00:00:12");
    EXPECT_EQ(bar.slider()->mainValue(), 0);
    EXPECT_EQ(bar.slider()->minimumValue(), 0);
    EXPECT_EQ(bar.slider()->maximumValue(), 300);
    bar.mainValueChange(290);
    EXPECT_EQ(bar.elapsedLabel()->text(), "00:00:11");
    EXPECT_EQ(bar.remainingLabel()->text(), "-00:00:00");
    // Hidden after the first update: positions change nothing.
    bar.mainValueChange(25);
    EXPECT_EQ(bar.elapsedLabel()->text(), "00:00:11");
    bar.show();
    bar.mainValueChange(400);
    EXPECT_EQ(bar.elapsedLabel()->text(), "00:00:12") << "beyond the end shows the end";
    EXPECT_EQ(bar.remainingLabel()->text(), "-00:00:00");
    bar.deInitialize();
    bar.slider()->setRange(0, 50);
    EXPECT_EQ(bar.remainingLabel()->text(), "-00:00:00") << "a cleared bar no longer follows";
}

class MediaBrowsersTest : public apptest::ProjectWindowTest {
protected:
    MediaListWidget* browser(int type, int index = 0) const { return window->mediaListWidget(type, index); }
    QString value(int command, int type, int index = 0) const
    {
        Variant* v = model->variant(command, type, index);
        return v ? v->strValue : QString();
    }

    // The background's panel and the transition browser of a window shown with a copy of
    // CubeUp named name among the browser's files (its path in scene).
    struct TransitionChoice {
        QString scene;
        TransitionWidget* background = nullptr;
        TransitionListWidget* browser = nullptr;
        ListWidget* choices = nullptr;
    };
    void showTransitionFile(const QString& name, TransitionChoice& c)
    {
        c.scene = file(name);
        ASSERT_TRUE(QFile::copy(":/resources/contents/transitions/CubeUp.ksprj", c.scene));
        ASSERT_TRUE(QFile::setPermissions(c.scene, QFile::ReadOwner | QFile::WriteOwner));
        QSettings().setValue("ContentsList", QVariantMap{{"Transition", QStringList{c.scene}}});
        ASSERT_NO_FATAL_FAILURE(start());
        window->resize(1650, 876);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        c.background = window->findChild<TransitionWidget*>("bkgdTransitionWidget");
        c.browser = window->findChild<TransitionListWidget*>("transitionList");
        ASSERT_TRUE(c.background && c.browser);
        c.choices = c.browser->form()->listWidget;
        ASSERT_TRUE(waitUntil([&] { return paths(c.choices).contains(c.scene); }));
    }
};

TEST_F(MediaBrowsersTest, TheProjectListsLoadDropWhatIsMissingAndWriteBack)
{
    ASSERT_TRUE(makeClip(file("one.mp4"), 1.0));
    ASSERT_TRUE(makeStill(file("still.png")));
    ASSERT_TRUE(makeSound(file("tone.mp3")) || makeSound(file("tone.wav")));
    const QString sound = QFile::exists(file("tone.mp3")) ? file("tone.mp3") : file("tone.wav");
    const QJsonObject section{
        {"CLIP 1", QJsonArray{QJsonObject{{file("one.mp4"), 0}}, QJsonObject{{file("gone.mp4"), 0}}, QJsonObject{}}},
        {"STILL 1", QJsonArray{QJsonObject{{file("still.png"), 7.5}}, QJsonObject{{file("still.png"), 0}}}},
        {"AUDIO 1", QJsonArray{QJsonObject{{sound, 0}}}},
        {"CLIP 9", QJsonArray{QJsonObject{{"/elsewhere.mp4", 0}}}}};
    const QJsonObject effects{{"CLIP 1", QJsonObject{{file("gone.mp4"), QJsonObject{{"MarkIn", 1.0}}},
                                                     {file("one.mp4"), QJsonObject{{"MarkIn", 0.5}}}}}};
    // Progress: one step per element that names a file.
    document.insert("MEDIA", section);
    manager.setJsonObject(document);
    ASSERT_TRUE(manager.initializeEngine(preset));
    media = MediaManager::instance();
    model = ModelManager::instance();
    window = WindowManager::instance();
    QJsonObject withEffects = manager.jsonObject();
    withEffects.insert("MEDIA_EFFECT", effects);
    manager.setJsonObject(withEffects);
    QSignalSpy clipSteps(browser(LayoutType::Clip), &MediaListWidget::loaded);
    EXPECT_EQ(browser(LayoutType::Clip)->itemCount(), 3);
    manager.projectLoad(home.path() + "/browsers.tqprj", preset, true);
    EXPECT_EQ(clipSteps.count(), 2) << "one step per element, none for an empty one";
    EXPECT_EQ(clipSteps.first().at(0).toInt(), LayoutType::Clip);

    EXPECT_EQ(paths(browser(LayoutType::Clip)->listWidget()), QStringList{file("one.mp4")});
    EXPECT_EQ(saved("CLIP 1"), (QJsonArray{QJsonObject{{file("one.mp4"), 0}}})) << "the missing clip is gone";
    const QJsonObject clipEffects = manager.jsonObject().value("MEDIA_EFFECT").toObject().value("CLIP 1").toObject();
    EXPECT_FALSE(clipEffects.contains(file("gone.mp4")));
    EXPECT_TRUE(clipEffects.contains(file("one.mp4")));
    EXPECT_EQ(saved("STILL 1"), (QJsonArray{QJsonObject{{file("still.png"), 7.5}}, QJsonObject{{file("still.png"), 10.0}}}));
    EXPECT_EQ(saved("AUDIO 1"), (QJsonArray{QJsonObject{{sound, 0}}}));
    EXPECT_EQ(saved("CLIP 9").size(), 1) << "lists of other slots stay";
    EXPECT_EQ(saved("CLIP 2"), QJsonArray()) << "a slot without a list writes an empty one";
    EXPECT_TRUE(saved("STILL 1").first().toObject().value(file("still.png")).isDouble());

    // A file that moved drops out at the next load.
    ASSERT_TRUE(QFile::rename(file("one.mp4"), file("moved.mp4")));
    manager.projectLoad(home.path() + "/browsers.tqprj", preset, false);
    EXPECT_EQ(browser(LayoutType::Clip)->listWidget()->count(), 0);
    EXPECT_EQ(saved("CLIP 1"), QJsonArray());
}

TEST_F(MediaBrowsersTest, DropsTakeFilesOfTheBrowsersKindAndAnImportFollowsTheRunningLoad)
{
    start(QJsonObject());
    ASSERT_TRUE(makeClip(file("a.MOV"), 1.0));
    ASSERT_TRUE(makeSound(file("b.mp3")) || true);
    MediaListWidget* clips = browser(LayoutType::Clip);
    QSignalSpy steps(clips, &MediaListWidget::loaded);
    clips->loadMedia({file("a.MOV"), file("b.mp3"), file("c.gz")});
    ASSERT_TRUE(waitUntil([&] { return !clips->isLoading() && steps.count() == 1; }, 20000));
    EXPECT_EQ(paths(clips->listWidget()), QStringList{file("a.MOV")}) << "the capital suffix counts, the sound not";
    EXPECT_EQ(clips->listWidget()->currentRow(), 0) << "the first entry of a finished load becomes current";
    ASSERT_TRUE(waitUntil([&] { return media->itemOfType(LayoutType::Clip, 0)->media() != nullptr; }));

    // A slow batch of five, then an import through the file dialog while it runs: the whole
    // batch is listed, the imported file after it.
    QStringList batch;
    for (int i = 0; i < 5; ++i) {
        batch << file(qPrintable(QString("slow%1.MOV").arg(i)));
        ASSERT_TRUE(QFile::copy(file("a.MOV"), batch.last()));
    }
    clips->loadMedia(batch, 400);
    ASSERT_TRUE(waitUntil([&] { return clips->listWidget()->count() >= 2; }, 20000));
    tqtest::answerFileDialog("a.MOV", folder.path());
    QTest::mouseClick(clips->form()->importMedia, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !clips->isLoading() && paths(clips->listWidget()).last() == file("a.MOV"); }, 20000));
    const QStringList listed = paths(clips->listWidget());
    EXPECT_EQ(listed.join(" | ").toStdString(), (QStringList{file("a.MOV")} + batch + QStringList{file("a.MOV")}).join(" | ").toStdString())
        << "the batch whole, then the import; a file listed already is added again";
    EXPECT_EQ(saved("CLIP 1").size(), listed.size());
    EXPECT_EQ(QSettings().value("CLIP 1_lastMediaPath").toString(), folder.path());

    // A second batch while a slow one runs: the caller does not wait, both batches follow in order.
    const int before = clips->listWidget()->count();
    clips->loadMedia(batch.mid(0, 3), 300);
    QElapsedTimer handed;
    handed.start();
    clips->loadMedia(batch.mid(3, 2));
    EXPECT_LT(handed.elapsed(), 250) << "the second batch waits for nothing";
    ASSERT_TRUE(waitUntil([&] { return !clips->isLoading(); }, 20000));
    EXPECT_EQ(paths(clips->listWidget()).mid(before), batch) << "one after the other, in order";
    EXPECT_EQ(saved("CLIP 1").size(), before + 5);
}

// Bytes of no format at all.
bool writeNoise(const QString& path, int bytes)
{
    QByteArray noise(bytes, Qt::Uninitialized);
    QRandomGenerator generator(7);
    for (char& c : noise)
        c = char(generator.bounded(256));
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(noise) == noise.size();
}

// Two picks through the import button and its file dialog, as the operator makes them, in each
// of the clip, still and sound browsers: a, b, c and a file that is none, b slow to read (held
// by the test under a kernel lease); while b is read, a second pick of another file that is none
// and e. The window answers meanwhile (the second dialog opens and takes its pick while b's
// reader waits); once b is let go every file of both picks is listed, in the order picked, and
// both files that are none are told: together, or the first for as long as it takes to read.
TEST_F(MediaBrowsersTest, APickMadeWhileAnotherPicksFileIsSlowToReadFollowsItWhole)
{
    start(QJsonObject());
    struct Case {
        int type;
        const char* slot;
        const char* suffix;
        std::function<bool(const QString&)> make;
        const char* reason;
    };
    const Case cases[] = {
        {LayoutType::Clip, "CLIP 1", "mp4", [](const QString& path) { return makeClip(path, 1.0); },
         "it is no video that can be played (damaged or of another kind)"},
        {LayoutType::Still, "STILL 1", "png", [](const QString& path) { return makeStill(path); },
         "it is no picture that can be shown (damaged or of another kind)"},
        {LayoutType::Audio, "AUDIO 1", "wav", [](const QString& path) {
             return tqtest::ffmpeg({"-f", "lavfi", "-i", "sine=f=440:r=44100:d=1", path});
         }, "it is no sound that can be played (damaged or of another kind)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        const QString at = folder.path() + "/" + c.slot;
        ASSERT_TRUE(QDir().mkpath(at));
        const auto named = [&](const char* name) { return QString("%1/%2.%3").arg(at, name, c.suffix); };
        const QStringList good{named("a"), named("b slow"), named("c"), named("e")};
        const QStringList none{named("none one"), named("none two")};
        ASSERT_TRUE(c.make(good[0]));
        for (const QString& path : good.mid(1))
            ASSERT_TRUE(QFile::copy(good[0], path));
        for (const QString& path : none)
            ASSERT_TRUE(writeNoise(path, 65536));
        MediaListWidget* list = browser(c.type);
        showTab(list);
        QToolButton* import = list->form()->importMedia;
        ASSERT_TRUE(waitUntil([&] { return import->isVisible(); }));
        // Each status-bar notice as it comes, with the lines of the list it stands for and when.
        struct Notice {
            qint64 at;
            QStringList lines;
        };
        QList<Notice> notices;
        QElapsedTimer clock;
        clock.start();
        const QMetaObject::Connection watching = QObject::connect(
            window->statusBar(), &QStatusBar::messageChanged, window, [&](const QString& message) {
                if (message.isEmpty())
                    return;
                auto* panel = window->findChild<RefusedFilesList*>();
                notices.append({clock.elapsed(), message.endsWith("listed above.") && panel ? panel->lines()
                                                                                          : QStringList{message}});
            });

        apptest::HeldFile slow;
        ASSERT_TRUE(slow.hold(good[1]));
        const tqtest::DialogAnswer first = tqtest::answerFileDialog(
            tqtest::quotedFileNames({"a." + QString(c.suffix), "b slow." + QString(c.suffix), "c." + QString(c.suffix),
                                     "none one." + QString(c.suffix)}), at);
        QTest::mouseClick(import, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return first.closed() && slow.readerWaits() && list->listWidget()->count() == 1; }, 20000))
            << "the first file listed, the slow one being read";

        // The second pick while the slow file is read: the click returns, its dialog takes the
        // pick, and the window goes on answering.
        const tqtest::DialogAnswer second = tqtest::answerFileDialog(
            tqtest::quotedFileNames({"none two." + QString(c.suffix), "e." + QString(c.suffix)}), at);
        QTest::mouseClick(import, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return second.closed(); }, 20000)) << "the second dialog took its pick";
        bool answered = false;
        QTimer::singleShot(0, window, [&] { answered = true; });
        EXPECT_TRUE(waitUntil([&] { return answered; }, 20000));
        EXPECT_TRUE(slow.readerWaits()) << "the window answered while the slow file was being read";
        EXPECT_EQ(paths(list->listWidget()).join(" | ").toStdString(), good.first().toStdString());

        slow.release();
        ASSERT_TRUE(waitUntil([&] { return !list->isLoading(); }, 30000));
        QCoreApplication::processEvents();
        QObject::disconnect(watching);
        EXPECT_EQ(paths(list->listWidget()).join(" | ").toStdString(), good.join(" | ").toStdString())
            << "every file of both picks, in the order picked";
        EXPECT_EQ(saved(c.slot).size(), good.size());

        // Both refusals told: the first one's notice up for its reading time before one without
        // it took its place, or the two together.
        const auto refusal = [&](const QString& path) { return QString("Cannot open %1: %2.").arg(path, c.reason); };
        const auto tells = [&](const Notice& notice, const QString& path) {
            for (const QString& line : notice.lines)
                if (line.startsWith(refusal(path)))
                    return true;
            return false;
        };
        int firstTold = -1;
        for (int i = 0; i < notices.size() && firstTold < 0; ++i)
            if (tells(notices[i], none[0]))
                firstTold = i;
        ASSERT_GE(firstTold, 0) << "the first pick's file that is none is told";
        for (int i = firstTold + 1; i < notices.size(); ++i)
            if (!tells(notices[i], none[0])) {
                // (Less a few milliseconds: the window's clock starts a moment before the notice shows.)
                EXPECT_GE(notices[i].at - notices[firstTold].at, WindowManager::kRefusalReadMs - 20)
                    << "told away after " << notices[i].at - notices[firstTold].at << " ms: "
                    << qPrintable(notices[i].lines.join(" | "));
            }
        EXPECT_TRUE(tells(notices.last(), none[1])) << "the second pick's is told: " << qPrintable(notices.last().lines.join(" | "));
        int lines = 0;
        for (const QString& line : notices.last().lines)
            lines += line.startsWith(refusal(none[0])) ? 1 : 0;
        EXPECT_LE(lines, 1) << "each file once";
        window->statusBar()->clearMessage();
    }
}

// The M/E browser's import as the operator makes it: the contents browser opens, lists its
// scene files, and OK takes the rows clicked. The first pick is a and b, b slow to read (held
// under a kernel lease once the browser has listed it); while b is read the window answers at
// once (timed from another thread, which lets b go itself should the window not answer within
// the hold), a second pick of d is made, and nothing but a is listed yet. Once b is let go every
// file is listed in the order picked. A pick still being read when a project is opened is let
// go: the opening waits for nothing, and a pick after it lists only its own file.
TEST_F(MediaBrowsersTest, TheMeBrowsersPickOfASceneFileSlowToReadLeavesTheWindowAnswering)
{
    const QString titles = manager.contentsSettings()->titlesPath;
    ASSERT_FALSE(titles.isEmpty());
    ASSERT_TRUE(QDir().mkpath(titles));
    const auto named = [&](const char* name) { return QString("%1/%2.ksprj").arg(titles, name); };
    // The slow one last in the browser's order (by name), so that a listing of it ends there.
    const QStringList scenes{named("pick a"), named("zz pick b slow"), named("pick d"), named("pick e"), named("pick f")};
    ASSERT_TRUE(studiotest::runTool(QStringLiteral("new\nsave ") + scenes[0] + QStringLiteral("\n")).exitCode == 0);
    for (const QString& path : scenes.mid(1))
        ASSERT_TRUE(QFile::copy(scenes[0], path));
    start(QJsonObject());
    GfxListWidget* me = window->gfxListWidget(0);
    ASSERT_NE(me, nullptr);
    showTab(me);
    QToolButton* import = me->form()->importMedia;
    ASSERT_TRUE(waitUntil([&] { return import->isVisible(); }));
    // Opens the contents browser with the import button and OKs the rows of paths once it has
    // listed them (and read them: a row comes once its file is read); before OK, ready().
    const auto pick = [&](const QStringList& paths, const std::function<void()>& ready) {
        bool done = false;
        apptest::answerNext<ContentsListDialog>([&](ContentsListDialog* dialog) {
            QListWidget* rows = dialog->mediaList;
            const auto listed = [&] {
                int found = 0;
                for (int row = 0; row < rows->count(); ++row)
                    found += paths.contains(static_cast<MovieItem*>(rows->item(row))->mediaPath()) ? 1 : 0;
                return found == paths.size();
            };
            EXPECT_TRUE(waitUntil(listed, 20000)) << "the browser lists the files";
            for (const QString& path : paths)
                for (int row = 0; row < rows->count(); ++row)
                    if (static_cast<MovieItem*>(rows->item(row))->mediaPath() == path) {
                        rows->scrollToItem(rows->item(row));
                        QTest::mouseClick(rows->viewport(), Qt::LeftButton, Qt::NoModifier,
                                          rows->visualItemRect(rows->item(row)).center());
                    }
            EXPECT_EQ(rows->selectedItems().size(), paths.size()) << "every file is listed in the browser";
            if (ready)
                ready();
            QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
            done = true;
        }, 20000);
        QTest::mouseClick(import, Qt::LeftButton);
        return waitUntil([&] { return done; }, 20000);
    };

    // The window timed from another thread while b's reader waits; after the hold (as a slow
    // share would keep it) b is let go by that thread if the window has not answered by then.
    constexpr int kHoldMs = 6000;
    apptest::HeldFile slow;
    apptest::AnswerTimer timer(slow, kHoldMs);
    const bool firstTaken = pick({scenes[0], scenes[1]}, [&] {
        ASSERT_TRUE(slow.hold(scenes[1]));
        timer.held();
    });
    EXPECT_TRUE(timer.finish());
    ASSERT_TRUE(firstTaken);
    const qint64 unanswered = timer.unansweredMs();
    std::printf("The window was unanswered for %lld ms while a picked scene file was read.\n",
                static_cast<long long>(unanswered));
    EXPECT_TRUE(timer.answeredWhileRead()) << "the window answered while the slow file was being read";
    EXPECT_LT(unanswered, kHoldMs) << "the window answered within the hold";
    EXPECT_TRUE(waitUntil([&] { return me->listWidget()->count() == 1; }, 20000));
    EXPECT_EQ(paths(me->listWidget()).join(" | ").toStdString(), scenes[0].toStdString()) << "a listed, b being read";

    // A second pick while b is read: its dialog opens and takes its pick, and it waits for b.
    EXPECT_TRUE(pick({scenes[2]}, nullptr)) << "the second dialog took its pick";
    EXPECT_TRUE(slow.readerWaits()) << "the second pick was made while b was read";
    EXPECT_TRUE(me->isLoading());
    EXPECT_EQ(paths(me->listWidget()).size(), 1);

    slow.release();
    ASSERT_TRUE(waitUntil([&] { return !me->isLoading(); }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(paths(me->listWidget()).join(" | ").toStdString(),
              (QStringList{scenes[0], scenes[1], scenes[2]}).join(" | ").toStdString())
        << "every file of both picks, in the order picked";
    EXPECT_EQ(saved("M/E 1").size(), 3);
    EXPECT_EQ(me->listWidget()->currentRow(), 0);

    // A pick being read when a project is opened: the opening does not wait for it, and what it
    // reads is not listed in the project opened.
    ASSERT_TRUE(pick({scenes[3]}, [&] { ASSERT_TRUE(slow.hold(scenes[3])); }));
    ASSERT_TRUE(waitUntil([&] { return slow.readerWaits(); }, 20000));
    loadProject();
    EXPECT_TRUE(slow.readerWaits()) << "the project opened while e was being read";
    EXPECT_FALSE(me->isLoading()) << "the pick was let go";
    slow.release();
    const QStringList before = paths(me->listWidget());
    ASSERT_TRUE(pick({scenes[4]}, nullptr));
    ASSERT_TRUE(waitUntil([&] { return !me->isLoading(); }, 30000));
    QCoreApplication::processEvents();
    EXPECT_EQ(paths(me->listWidget()), before + QStringList{scenes[4]}) << "e is not listed in the project opened";
}

// OK in the transition browser on a scene file slow to read (held under a lease): the browser
// closes and the window answers while the file is read, and the background panel and its bus
// keep what they have; once it is read the panel shows it and the bus takes it. An OK while one
// is read follows it; opening a project lets a read go.
TEST_F(MediaBrowsersTest, TheTransitionBrowsersOkOnASceneFileSlowToReadLeavesTheWindowAnswering)
{
    TransitionChoice made;
    ASSERT_NO_FATAL_FAILURE(showTransitionFile("slow wipe.ksprj", made));
    const QString slowScene = made.scene;
    TransitionWidget* background = made.background;
    TransitionListWidget* browser = made.browser;
    ListWidget* choices = made.choices;
    const auto shown = [&] { return background->currentItem() ? background->currentItem()->text() : QString(); };
    const auto onBus = [&] {
        ITransition* own = TransitionItems::transitionOf(background->currentItem());
        return own && KinetEngine::instance()->transition(0)->transition() == own;
    };
    // The gear, the row of name, OK: as the operator chooses.
    const auto choose = [&](const QString& name) {
        QToolButton* gear = background->form()->transitionSelect;
        apptest::clickThroughWindow(gear, gear->rect().center());
        if (!waitUntil([&] { return choices->isVisible(); }))
            return false;
        for (int row = 0; row < choices->count(); ++row)
            if (choices->item(row)->text() == name) {
                choices->scrollToItem(choices->item(row));
                apptest::clickThroughWindow(choices->viewport(), choices->visualItemRect(choices->item(row)).center());
            }
        if (!waitUntil([&] { return choices->currentItem() && choices->currentItem()->text() == name; }))
            return false;
        QAbstractButton* ok = browser->form()->okCancel->button(QDialogButtonBox::Ok);
        apptest::clickThroughWindow(ok, ok->rect().center());
        return waitUntil([&] { return !choices->isVisible(); });
    };
    const QString before = shown();
    ASSERT_FALSE(before.isEmpty());
    ASSERT_TRUE(onBus());

    // The window timed from another thread while the file's reader waits; after the hold (as a
    // slow share would keep it) that thread lets the file go if the window has not answered.
    constexpr int kHoldMs = 6000;
    apptest::HeldFile slow;
    ASSERT_TRUE(slow.hold(slowScene));
    apptest::AnswerTimer timer(slow, kHoldMs);
    timer.held();
    const bool chosen = choose("slow wipe");
    EXPECT_TRUE(timer.finish());
    ASSERT_TRUE(chosen);
    const qint64 unanswered = timer.unansweredMs();
    std::printf("The window was unanswered for %lld ms while a chosen transition's file was read.\n",
                static_cast<long long>(unanswered));
    EXPECT_TRUE(timer.answeredWhileRead()) << "the window answered while the slow file was being read";
    EXPECT_LT(unanswered, kHoldMs) << "the window answered within the hold";
    EXPECT_TRUE(browser->isReading());
    EXPECT_EQ(shown(), before) << "the panel keeps its row while the file is read";
    EXPECT_TRUE(onBus());

    // A built-in one chosen while the slow one is read follows it; both go into the panel in turn.
    ASSERT_TRUE(choose("CubeLeft"));
    EXPECT_TRUE(slow.readerWaits()) << "the second OK came while the file was read";
    EXPECT_EQ(shown(), before);
    slow.release();
    ASSERT_TRUE(waitUntil([&] { return !browser->isReading(); }, 30000));
    EXPECT_EQ(shown(), "CubeLeft") << "the last one chosen is the panel's";
    EXPECT_TRUE(onBus());

    // A file being read when a project is opened is not put into the opened project's panel.
    // (The opening reads the browser's stored files again; the slow one is taken out of them
    // first, so that the opening itself has nothing to wait for.)
    ASSERT_TRUE(slow.hold(slowScene));
    ASSERT_TRUE(choose("slow wipe"));
    ASSERT_TRUE(waitUntil([&] { return slow.readerWaits(); }, 20000));
    ContentsListSetting::store(TransitionItems::browserKey(), {});
    loadProject();
    EXPECT_TRUE(slow.readerWaits()) << "the project opened while the file was being read";
    EXPECT_FALSE(browser->isReading()) << "the read was let go";
    const QString opened = shown();
    slow.release();
    ASSERT_TRUE(choose("CubeRight"));
    ASSERT_TRUE(waitUntil([&] { return !browser->isReading(); }, 30000));
    EXPECT_EQ(shown(), "CubeRight");
    EXPECT_TRUE(onBus());
    QStringList rows;
    for (int row = 0; row < background->form()->listWidget->count(); ++row)
        rows << background->form()->listWidget->item(row)->text();
    EXPECT_FALSE(rows.contains("slow wipe")) << "the let-go read never reached the panel: " << qPrintable(rows.join(", "));
    EXPECT_NE(opened, "slow wipe");
}

// OK in the transition browser on a scene file slow at every open (each open held 2 s, as on a
// share): the worker reads the file once, into a copy, and the panel's thumbnail and transition
// are built from that copy; the window answers throughout and the chosen scene reaches the panel
// and its bus.
TEST_F(MediaBrowsersTest, TheTransitionBrowsersOkOnASceneFileSlowAtEveryOpenOpensItOnceOffTheWindow)
{
    constexpr int kSlowMs = 2000;
    TransitionChoice made;
    ASSERT_NO_FATAL_FAILURE(showTransitionFile("share wipe.ksprj", made));
    const QString slowScene = made.scene;
    TransitionWidget* background = made.background;
    TransitionListWidget* browser = made.browser;
    ListWidget* choices = made.choices;

    apptest::SlowFile slow(kSlowMs, true);
    ASSERT_TRUE(slow.start(slowScene));
    apptest::WindowPulse pulse;
    QToolButton* gear = background->form()->transitionSelect;
    apptest::clickThroughWindow(gear, gear->rect().center());
    ASSERT_TRUE(waitUntil([&] { return choices->isVisible(); }));
    for (int row = 0; row < choices->count(); ++row)
        if (choices->item(row)->text() == "share wipe") {
            choices->scrollToItem(choices->item(row));
            apptest::clickThroughWindow(choices->viewport(), choices->visualItemRect(choices->item(row)).center());
        }
    ASSERT_TRUE(waitUntil([&] { return choices->currentItem() && choices->currentItem()->text() == "share wipe"; }));
    QAbstractButton* ok = browser->form()->okCancel->button(QDialogButtonBox::Ok);
    apptest::clickThroughWindow(ok, ok->rect().center());
    ASSERT_TRUE(waitUntil(
        [&] {
            QListWidgetItem* current = background->currentItem();
            ITransition* own = TransitionItems::transitionOf(current);
            return current && current->text() == "share wipe" && own &&
                   KinetEngine::instance()->transition(0)->transition() == own;
        },
        60000))
        << "the chosen scene on the panel and its bus";
    pulse.stop();
    const int opens = slow.slowedOpens();
    slow.stop();
    std::printf("OK on a file slow at every open (%d ms): opened %d times, the window unanswered %lld ms at most.\n",
                kSlowMs, opens, static_cast<long long>(pulse.longestMs()));
    EXPECT_LT(pulse.longestMs(), kSlowMs / 2) << "the window waited on the chosen file";
    EXPECT_EQ(opens, 1) << "the chosen file is read once";
    EXPECT_EQ(TransitionItems::mediaPath(background->currentItem()), slowScene) << "the panel names the file itself";
    EXPECT_TRUE(ContentsListSetting::files(TransitionItems::panelKey(0)).contains(slowScene));
    // Its hover preview plays from the user's preview folder, as a thumbnail loaded from the file.
    EXPECT_TRUE(QFileInfo(MovieItem::previewMovieOf(slowScene)).size() > 0);
}

TEST_F(MediaBrowsersTest, FilesThatCannotBeReadAreNotListedAndAreNamedWithTheirReasonInTheWindow)
{
    ASSERT_TRUE(writeNoise(file("noise.ksprj"), 4096));
    start(QJsonObject{{"M/E 1", QJsonArray{QJsonObject{{file("noise.ksprj"), 0}}}}});
    GfxListWidget* me = window->gfxListWidget(0);
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(me->listWidget()->count(), 0) << "a scene file that is none is not listed";
    EXPECT_EQ(window->statusBar()->currentMessage(),
              "Cannot open " + file("noise.ksprj") + ": it is no scene file (damaged or of another kind).");

    // A random-bytes clip and a clip cut off before its index, dropped on the clip browser.
    ASSERT_TRUE(writeNoise(file("noise.mp4"), 65536));
    ASSERT_TRUE(makeClip(file("whole.mp4"), 2.0));
    QFile whole(file("whole.mp4"));
    ASSERT_TRUE(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(file("cut.mp4"));
    ASSERT_TRUE(cut.open(QIODevice::WriteOnly));
    ASSERT_EQ(cut.write(bytes.left(bytes.size() / 3)), bytes.size() / 3);
    cut.close();
    MediaListWidget* clips = browser(LayoutType::Clip);
    clips->loadMedia({file("noise.mp4"), file("whole.mp4"), file("cut.mp4")});
    ASSERT_TRUE(waitUntil([&] { return !clips->isLoading(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_EQ(paths(clips->listWidget()), QStringList{file("whole.mp4")});
    const QString reason = ": it is no video that can be played (damaged or of another kind).";
    // Both named, together, one a line (after the scene file when it was refused a moment before).
    auto* list = window->findChild<RefusedFilesList*>();
    ASSERT_NE(list, nullptr);
    EXPECT_FALSE(list->isHidden());
    const QStringList lines = list->lines();
    EXPECT_EQ(lines.mid(lines.size() - 2),
              (QStringList{"Cannot open " + file("noise.mp4") + reason, "Cannot open " + file("cut.mp4") + reason}));
    EXPECT_EQ(list->text().split('\n'), lines) << "the whole list";
    EXPECT_GE(list->sizeHint().height(), list->height()) << "no line cut";
    EXPECT_EQ(window->statusBar()->currentMessage(), QString("Cannot open %1 files; they are listed above.").arg(lines.size()));

    // Dropped again at once: told again, the same notice (each file once).
    QSignalSpy told(window->statusBar(), &QStatusBar::messageChanged);
    clips->loadMedia({file("noise.mp4"), file("cut.mp4")});
    ASSERT_TRUE(waitUntil([&] { return !clips->isLoading(); }, 20000));
    QCoreApplication::processEvents();
    EXPECT_GT(told.count(), 0);
    const QStringList again = list->lines();
    EXPECT_EQ(again.mid(again.size() - 2), lines.mid(lines.size() - 2));
    EXPECT_EQ(QSet<QString>(again.begin(), again.end()).size(), again.size()) << "each file once";
    EXPECT_FALSE(list->isHidden());

    // The scene file was dropped from the project's list: the next load finds nothing to tell.
    EXPECT_EQ(me->read(), QJsonArray());
}

TEST_F(MediaBrowsersTest, TheMeBrowsersColumnsFitItsTabInTheDefaultWindow)
{
    start(QJsonObject());
    window->show(); // at the size the window gives itself
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTabWidget* tabs = window->form()->media2Tab;
    GfxListWidget* me = window->gfxListWidget(0);
    ASSERT_NE(me, nullptr);
    tabs->setCurrentWidget(me->parentWidget());
    ASSERT_TRUE(waitUntil([&] { return me->isVisible() && me->width() > 0; }));
    QTest::qWait(50);
    const QRect page(QPoint(0, 0), tabs->currentWidget()->size());
    Ui_GfxListWidget* ui = me->form();
    for (QWidget* column : {static_cast<QWidget*>(ui->contentsGroup), static_cast<QWidget*>(ui->sceneGroup),
                            static_cast<QWidget*>(ui->propertyWidget)}) {
        const QRect placed(column->mapTo(tabs->currentWidget(), QPoint(0, 0)), column->size());
        EXPECT_TRUE(page.contains(placed)) << qPrintable(column->objectName()) << " at " << placed.x() << "," << placed.y()
                                           << " " << placed.width() << "x" << placed.height() << " in " << page.width()
                                           << "x" << page.height();
    }
    for (QLabel* heading : {ui->label_2, ui->label_3})
        EXPECT_GE(heading->contentsRect().width(), heading->fontMetrics().horizontalAdvance(heading->text()))
            << qPrintable(heading->text().trimmed()) << " is cut";
}

TEST_F(MediaBrowsersTest, AClickedClipPlaysInItsSlotFromTheTransportBar)
{
    ASSERT_TRUE(makeClip(file("quad.mp4"), 4.0));
    start(QJsonObject{{"CLIP 1", QJsonArray{QJsonObject{{file("quad.mp4"), 0}}}}});
    MediaListWidget* clips = browser(LayoutType::Clip);
    ASSERT_EQ(clips->listWidget()->count(), 1);
    EXPECT_EQ(media->itemOfType(LayoutType::Clip, 0)->media(), nullptr) << "loading makes nothing current";
    showTab(clips);
    ASSERT_TRUE(waitUntil([&] { return clips->isVisible(); }));
    QListWidget* list = clips->listWidget();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(0)).center());
    MediaGroup* slot = media->itemOfType(LayoutType::Clip, 0);
    ASSERT_TRUE(waitUntil([&] { return slot->media() != nullptr; }, 10000));
    // The clip's picture, upright, on program.
    model->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QString("CLIP 1"));
    KinetEngine* engine = KinetEngine::instance();
    ASSERT_TRUE(waitUntil([&] { return engine->programOpacity() >= 1.0; }, 10000)) << "the fade from black ends";
    ASSERT_TRUE(waitUntil([&] {
        GLTexture* texture = slot->texture();
        return texture && texture->textureFbo();
    }, 10000)) << "the clip delivers pictures";
    RenderViewGL* view = window->renderer();
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    QString why;
    EXPECT_TRUE(apptest::programShowsQuadrants(view, renderer, &why)) << qPrintable(why);
    EXPECT_EQ(value(CommandType::MediaSelect, LayoutType::Clip), "0");
    EXPECT_EQ(clips->mediaSlider()->slider()->maximum(), 100) << "four seconds at 25 frames";

    const QString before = clips->mediaSlider()->elapsedLabel()->text();
    QTest::mouseClick(clips->form()->play, Qt::LeftButton);
    EXPECT_EQ(value(CommandType::MediaPlay, LayoutType::Clip), "1");
    EXPECT_TRUE(waitUntil([&] { return clips->mediaSlider()->elapsedLabel()->text() != before; }, 10000))
        << "the elapsed time advances";
    EXPECT_GT(clips->mediaSlider()->slider()->mainValue(), 0);
    // The control value moves the button back.
    model->variant(CommandType::MediaPlay, LayoutType::Clip, 0)->setValue(false);
    EXPECT_FALSE(clips->form()->play->isChecked());
    clips->togglePlay();
    EXPECT_EQ(value(CommandType::MediaPlay, LayoutType::Clip), "1");
    clips->togglePlay();

    // A step back pauses and seeks by frame.
    const int at = clips->mediaSlider()->slider()->mainValue();
    QTest::mouseClick(clips->form()->previousFrame, Qt::LeftButton);
    EXPECT_EQ(clips->mediaSlider()->slider()->mainValue(), qMax(0, at - 1));
    EXPECT_EQ(value(CommandType::MediaPlay, LayoutType::Clip), "0");

    // "[MEDIA] SELECT" at the number of entries selects row 0; the filter hides by name.
    model->variant(CommandType::MediaSelect, LayoutType::Clip, 0)->setValue(1);
    EXPECT_EQ(list->currentRow(), 0);
    clips->form()->lineEdit->setText("QUAD");
    EXPECT_FALSE(list->item(0)->isHidden());
    clips->form()->lineEdit->setText("xyz");
    EXPECT_TRUE(list->item(0)->isHidden());
    clips->form()->lineEdit->setText("   ");
    EXPECT_FALSE(list->item(0)->isHidden());
}

TEST_F(MediaBrowsersTest, MultipleSelectionKeepsTheSlotAndTheAudioBrowserHasNoFrameSteps)
{
    ASSERT_TRUE(makeStill(file("s1.png")));
    ASSERT_TRUE(QFile::copy(file("s1.png"), file("s2.png")));
    start(QJsonObject{{"STILL 1", QJsonArray{QJsonObject{{file("s1.png"), 0}}, QJsonObject{{file("s2.png"), 0}}}}});
    MediaListWidget* stills = browser(LayoutType::Still);
    QListWidget* list = stills->listWidget();
    list->setCurrentRow(0);
    MediaGroup* slot = media->itemOfType(LayoutType::Still, 0);
    ASSERT_TRUE(waitUntil([&] { return slot->media() != nullptr; }));
    Media* playing = slot->media();
    stills->form()->multiSelect->setChecked(true);
    list->item(1)->setSelected(true);
    list->setCurrentRow(1);
    QCoreApplication::processEvents();
    EXPECT_EQ(slot->media(), playing) << "selecting in multiple selection changes nothing";
    stills->form()->multiSelect->setChecked(false);
    EXPECT_EQ(list->currentRow(), 0) << "the remembered entry comes back";
    EXPECT_EQ(slot->media(), playing) << "without reloading";

    // Reordering: row 1 dropped on row 0 becomes row 0 and "[MEDIA] SELECT" follows.
    emit static_cast<ListWidget*>(list)->itemMoved(list->item(1), list->item(0));
    EXPECT_EQ(paths(list), (QStringList{file("s2.png"), file("s1.png")}));
    EXPECT_EQ(value(CommandType::MediaSelect, LayoutType::Still), "0");
    EXPECT_EQ(slot->media(), playing);
    EXPECT_EQ(saved("STILL 1").first().toObject().keys().first(), file("s2.png"));

    MediaListWidget* audio = browser(LayoutType::Audio);
    EXPECT_TRUE(audio->form()->previousFrame->isHidden());
    EXPECT_TRUE(audio->form()->nextFrame->isHidden());
    EXPECT_TRUE(audio->form()->autoplayContainer->isHidden());
    EXPECT_TRUE(audio->form()->autoTransition->isHidden());
    EXPECT_FALSE(audio->isDrawPosition());
}

TEST_F(MediaBrowsersTest, TheTimeScaleDialogStretchesAndTypesDurations)
{
    ASSERT_TRUE(makeStill(file("s.png")));
    start(QJsonObject{{"STILL 1", QJsonArray{QJsonObject{{file("s.png"), 12.9}}}}});
    MediaListWidget* stills = browser(LayoutType::Still);
    stills->listWidget()->setCurrentRow(0);
    MediaGroup* slot = media->itemOfType(LayoutType::Still, 0);
    ASSERT_TRUE(waitUntil([&] { return slot->media() != nullptr; }));
    ASSERT_NEAR(slot->duration(), 12.9, 1e-6);
    {
        MediaTimeSetting dialog;
        dialog.initialize(slot);
        EXPECT_EQ(dialog.form()->originalDuration->text(), "00:00:12");
        EXPECT_EQ(dialog.duration(), 12);
    }
    slot->setDuration(10);
    struct Case {
        double percent;
        int typed;
        int duration;
        int factor;
    };
    const Case cases[] = {{150, -1, 15, 150}, {4, -1, 1, 4}, {-1, 30, 30, 300}, {-1, 3600, 3600, 999}, {-1, 0, 0, 100}};
    for (const Case& c : cases) {
        MediaTimeSetting dialog;
        dialog.initialize(slot);
        if (c.percent > 0)
            dialog.form()->stretchFactor->setValue(c.percent);
        else {
            dialog.form()->newDuration->setValue(c.typed);
            emit dialog.form()->newDuration->timeCodeEditingFinished(c.typed);
        }
        EXPECT_EQ(dialog.duration(), c.duration) << c.percent << " " << c.typed;
        if (c.typed != 0) {
            EXPECT_EQ(dialog.form()->stretchFactor->value(), c.factor) << c.percent << " " << c.typed;
        }
    }
}

TEST_F(MediaBrowsersTest, TheMeContentsListFindsBareNamesBelowContentsAndKeepsItsOrder)
{
    const QString contents = manager.contentsSettings()->contentsPath;
    ASSERT_FALSE(contents.isEmpty());
    const QString titles = contents + "Titles/deep";
    ASSERT_TRUE(QDir().mkpath(titles));
    // Scene files as the studio writes them: one empty scene.
    auto touch = [](const QString& path) {
        return studiotest::runTool(QStringLiteral("new\nsave ") + path + QStringLiteral("\n")).exitCode == 0;
    };
    ASSERT_TRUE(touch(titles + "/opener.ksprj"));
    ASSERT_TRUE(touch(file("a.ksprj")));
    ASSERT_TRUE(touch(file("b.ksprj")));
    ASSERT_TRUE(touch(file("c.ksprj")));
    start(QJsonObject{{"M/E 1", QJsonArray{QJsonObject{{"opener.ksprj", 5}}, QJsonObject{{file("opener.ksprj"), 0}},
                                           QJsonObject{{file("a.ksprj"), 0}}, QJsonObject{{file("b.ksprj"), -1}},
                                           QJsonObject{{file("c.ksprj"), 0}}, QJsonObject{}}}});
    GfxListWidget* me = window->gfxListWidget(0);
    ASSERT_NE(me, nullptr);
    QListWidget* list = me->listWidget();
    EXPECT_EQ(paths(list), (QStringList{titles + "/opener.ksprj", file("a.ksprj"), file("b.ksprj"), file("c.ksprj")}))
        << "a bare name is found below Contents, a full path that is gone is not";
    EXPECT_EQ(me->isDrawPosition(), false);
    EXPECT_FALSE(me->isEnableEdit(media->itemOfType(LayoutType::Me, 0)));

    // Entry 3 dropped on entry 0: row 0, current, "[MEDIA] SELECT" 0, the list written anew.
    emit static_cast<ListWidget*>(list)->itemMoved(list->item(3), list->item(0));
    EXPECT_EQ(list->currentRow(), 0);
    EXPECT_EQ(value(CommandType::MediaSelect, LayoutType::Me), "0");
    const QJsonArray expected{QJsonObject{{file("c.ksprj"), 10.0}}, QJsonObject{{titles + "/opener.ksprj", 5.0}},
                              QJsonObject{{file("a.ksprj"), 10.0}}, QJsonObject{{file("b.ksprj"), 10.0}}};
    EXPECT_EQ(saved("M/E 1"), expected);

    // "[MEDIA] SELECT" at the count selects row 0; multiple selection ignores it.
    list->setCurrentRow(2);
    me->currentRowChange(4);
    EXPECT_EQ(list->currentRow(), 0);
    me->form()->multiSelect->setChecked(true);
    EXPECT_TRUE(me->form()->addContents->isHidden());
    me->currentRowChange(2);
    EXPECT_EQ(list->currentRow(), -1);
    me->form()->multiSelect->setChecked(false);
    EXPECT_EQ(list->currentRow(), 0) << "the remembered entry comes back";
    me->form()->lineEdit->setText("OPENER");
    EXPECT_TRUE(list->item(0)->isHidden());
    EXPECT_FALSE(list->item(1)->isHidden());
}

TEST_F(MediaBrowsersTest, EachSlotsOpenDialogStartsInTheUsersFolderOfItsKindThenWhereItsLastFileCameFrom)
{
    start(QJsonObject());
    for (const char* sub : {"Videos", "Pictures"})
        ASSERT_TRUE(QDir(home.path()).mkpath(sub));
    ASSERT_NE(QDir::currentPath(), home.path() + "/Videos");
    struct Case {
        int type;
        QString first;
    };
    const Case cases[] = {{LayoutType::Clip, home.path() + "/Videos"},
                          {LayoutType::Still, home.path() + "/Pictures"},
                          {LayoutType::Audio, home.path()}}; // no Music folder: home
    for (const Case& c : cases) {
        MediaListWidget* list = browser(c.type);
        showTab(list);
        ASSERT_TRUE(waitUntil([&] { return list->form()->importMedia->isVisible(); }));
        const tqtest::DialogAnswer opened = tqtest::cancelFileDialog();
        QTest::mouseClick(list->form()->importMedia, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return opened.closed(); }, 10000)) << c.type;
        EXPECT_EQ(opened.directory(), c.first) << c.type;
    }
    // Once a file came in, the dialog starts where it came from.
    QSettings().setValue(ModelManager::DisplayLayoutName(LayoutType::Clip, 0, true, true) + "_lastMediaPath", folder.path());
    const tqtest::DialogAnswer opened = tqtest::cancelFileDialog();
    showTab(browser(LayoutType::Clip));
    QTest::mouseClick(browser(LayoutType::Clip)->form()->importMedia, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return opened.closed(); }, 10000));
    EXPECT_EQ(opened.directory(), QDir(folder.path()).absolutePath());
}
