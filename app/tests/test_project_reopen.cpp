// A project opened again with File > Open as the operator does it ("Don't Save" to the question)
// fades in from black over its set 2 s: every frame of the program is grabbed with the periods
// the engine counted for it, and the white still on program comes back from black, each frame's
// level within 10 % of the fade's time and never ahead of the time since the first frame shown
// after the load, white 2 s after that frame.
#include "app/media/MediaListWidget.h"
#include "app/tests/ProgramFrames.h"
#include "app/tests/SceneProgramFixture.h"
#include "libcommon/image/ImageOps.h"
#include "testsupport/DialogAnswers.h"

#include <QAbstractButton>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <vector>

using namespace scenetest;

namespace {

constexpr double kRate = 30.0;
constexpr double kFadeSeconds = 2.0;
const QSize kCanvas(640, 360);

// The mean red level of a picture as it shows over black (the program's white faded in, its
// transparent part black), 0 to 1.
double level(const QImage& picture)
{
    const QImage over = ImageOps::converted(picture, QImage::Format_ARGB32_Premultiplied);
    double sum = 0.0;
    for (int y = 0; y < over.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(over.constScanLine(y));
        for (int x = 0; x < over.width(); ++x)
            sum += qRed(line[x]);
    }
    return over.isNull() ? 0.0 : sum / (255.0 * over.width() * over.height());
}

class ProjectReopenTest : public SceneProgramTest {};

} // namespace

TEST_F(ProjectReopenTest, TheProgramFadesInFromBlackOverItsSetTimeAfterFileOpen)
{
    open(kRate, {}, kCanvas);
    const QString still = folder.filePath("white.png");
    QImage white(kCanvas, QImage::Format_RGB32);
    white.fill(Qt::white);
    ASSERT_TRUE(white.save(still));
    MediaListWidget* stills = window->mediaListWidget(LayoutType::Still, 0);
    ASSERT_NE(stills, nullptr);
    stills->loadMedia({still});
    ASSERT_TRUE(apptest::waitUntil([&] { return slot(LayoutType::Still, 0)->media() != nullptr; }, 20000))
        << "the still in its slot";
    toProgram("STILL 1");
    const auto isWhite = [](const QImage& picture) { return level(picture) > 0.97; };
    ASSERT_TRUE(programShows(isWhite, 20000)) << "the still on program, faded in";

    QMenu* file = apptest::openMenuByClick(window->menuBar(), "File");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(apptest::clickMenuItem(file, "Save"));
    const QString project = manager.projectFile();
    ASSERT_TRUE(QFileInfo::exists(project));

    // Every frame's program with the periods the engine counted for it and the time it was drawn
    // at. The load's first step (the engine stopped) marks where the frames of the project opened
    // again begin.
    struct Traced {
        int passed;
        qint64 ns;
        double level;
    };
    QElapsedTimer wall;
    wall.start();
    apptest::ProgramFrames<Traced> trace(engine, [&](const QImage& picture) {
        return Traced{int(engine->frameStamp().framesPassed), wall.nsecsElapsed(), level(picture)};
    });
    size_t loadedFrom = 0;
    bool loading = false;
    QObject guard;
    QObject::connect(&manager, &ProjectManager::progressRangeChanged, &guard, [&] {
        if (!loading) {
            loading = true;
            loadedFrom = trace.count();
        }
    });
    ASSERT_TRUE(apptest::waitUntil([&] { return trace.count() >= 5; }, 20000));

    const tqtest::DialogAnswer chosen =
        tqtest::answerFileDialog(QFileInfo(project).fileName(), QFileInfo(project).absolutePath());
    bool asked = false;
    apptest::answerNext<QMessageBox>([&](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == "Don't Save") {
                asked = true;
                QTest::mouseClick(button, Qt::LeftButton);
                return;
            }
        ADD_FAILURE() << "told " << qPrintable(box->text());
        box->reject();
    });
    file = apptest::openMenuByClick(window->menuBar(), "File");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(apptest::clickMenuItem(file, "Open..."));
    ASSERT_TRUE(chosen.answered()) << "the project chosen in the file dialog";
    ASSERT_TRUE(asked) << "the save question answered";
    ASSERT_TRUE(apptest::waitUntil([&] { return manager.projectFile() == project && loading; }, 20000));
    // The fade-in and some frames of white after it.
    const auto whiteFor = [&](int count) {
        const std::vector<Traced> frames = trace.frames();
        int run = 0;
        for (size_t i = loadedFrom; i < frames.size(); ++i)
            run = frames[i].level > 0.97 ? run + 1 : 0;
        return run >= count;
    };
    EXPECT_TRUE(apptest::waitUntil([&] { return whiteFor(5); }, 30000)) << "white again";
    trace.stop();

    const std::vector<Traced> frames = trace.frames();
    ASSERT_GT(frames.size(), loadedFrom + 5);
    // The program's level and the fade's time at each frame from the first after the load: the
    // periods counted from that frame on, the first frame standing at the fade's start.
    QStringList shown;
    int periods = 0;
    qint64 longestNs = 0;
    int firstWhite = -1;
    for (size_t i = loadedFrom; i < frames.size(); ++i) {
        const Traced& t = frames[i];
        if (i > loadedFrom) {
            periods += t.passed;
            longestNs = std::max(longestNs, t.ns - frames[i - 1].ns);
        }
        if (firstWhite < 0 && t.level > 0.97)
            firstWhite = int(i);
        shown << QString("%1@%2").arg(qRound(t.level * 100)).arg(periods);
    }
    SCOPED_TRACE(qPrintable("level % at the periods since the first frame: " + shown.join(' ')));
    // The frame the engine had under way when the load stopped it may already miss the sources
    // the load let go: up to two frames just before the load's first step may be dark.
    size_t lastOld = loadedFrom;
    while (lastOld > 0 && loadedFrom - lastOld < 2 && frames[lastOld - 1].level <= 0.97)
        --lastOld;
    for (size_t i = 0; i < lastOld; ++i)
        EXPECT_GT(frames[i].level, 0.97) << "white before the load, frame " << i;
    EXPECT_LT(frames[loadedFrom].level, 0.1) << "the first frame after the load is black";
    periods = 0;
    for (size_t i = loadedFrom; i < frames.size(); ++i) {
        if (i > loadedFrom)
            periods += frames[i].passed;
        const double due = std::min(1.0, periods / (kRate * kFadeSeconds));
        EXPECT_LE(frames[i].level, due + 0.1) << "frame " << i - loadedFrom << " ahead of the fade's time";
        // By the clock, too: the fade-in's time begins with the first frame shown after the load,
        // so what the load took (that frame's drawing included) never shows as fade already done.
        const double sinceFirst = double(frames[i].ns - frames[loadedFrom].ns) / 1e9;
        EXPECT_LE(frames[i].level, std::min(1.0, sinceFirst / kFadeSeconds) + 0.05)
            << "frame " << i - loadedFrom << " ahead of the time since the first frame after the load, " << sinceFirst
            << " s";
        // The still's picture may come a frame or two after the load; once it shows it keeps the time.
        if (frames[i].level > 0.02) {
            EXPECT_GE(frames[i].level, due - 0.1) << "frame " << i - loadedFrom << " behind the fade's time";
        }
    }
    ASSERT_GT(firstWhite, int(loadedFrom));
    // White at the first frame drawn from the fade's end on: up to one drawn frame late.
    const double seconds = double(frames[size_t(firstWhite)].ns - frames[loadedFrom].ns) / 1e9;
    EXPECT_GE(seconds, 0.9 * kFadeSeconds) << "the fade-in's length";
    EXPECT_LE(seconds, 1.1 * kFadeSeconds + double(longestNs) / 1e9) << "the fade-in's length";
}
