// Streaming entries started with the main window's Streaming button in the running program, on
// the engine's own pulse, to servers of the test's own on 127.0.0.1: a server that takes the
// connection and never answers holds back no other entry (the working server's stream lasts as
// long as the button was on, less at most a second) and the button's tip names the entry still
// connecting instead of saying that streaming is off; with more entries failing than the status
// line holds, it names those that fit, whole, and says how many more the tip lists.

#include "app/control/CommandManager.h"
#include "app/outputs/StreamingSetup.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/PulsedProgramFixture.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/WindowManager.h"
#include "libcommon/presets/CodecPreset.h"
#include "testsupport/MediaFixtures.h"
#include "testsupport/RtmpServer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTcpServer>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

constexpr int kRate = 25;

class StreamingEntries : public apptest::PulsedProgramTest {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(startProgram("entries.tqprj", kRate));
        window = WindowManager::instance();
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(window->isVisible());
        ASSERT_NE(barsOnProgram(), nullptr);
        ASSERT_TRUE(apptest::waitUntil(
            [&] { return engine->framesRendered() > 1 && !engine->isFading() && engine->programOpacity() >= 1.0; },
            20000))
            << "the start's fade-in ends";
    }

    void TearDown() override
    {
        if (engine && engine->isStreaming())
            engine->stopStreaming();
        apptest::outputsFinished();
        apptest::PulsedProgramTest::TearDown();
    }

    // A stream entry of the program's size to rtmp://127.0.0.1:port/live with the key.
    static CodecPreset entry(const QString& name, quint16 port, const QString& key)
    {
        CodecPreset p;
        *p.container() = "flv";
        p.videoCodec()->codec = "H264";
        p.videoCodec()->width = 320;
        p.videoCodec()->height = 180;
        p.videoCodec()->frameRate = kRate;
        p.videoCodec()->bitRate = 1000;
        p.audioCodec()->enabled = false;
        p.local()->enabled = false;
        p.streaming()->enabled = true;
        p.streaming()->url = QString("rtmp://127.0.0.1:%1/live").arg(port);
        p.streaming()->key = key;
        p.presetName = name;
        return p;
    }

    // A port that was free a moment ago and that nothing listens on now.
    static quint16 closedPort()
    {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, 0))
            return 0;
        const quint16 port = probe.serverPort();
        probe.close();
        return port;
    }

    QPushButton* button() const { return window->form()->streaming; }
    bool streamRuns() const { return !window->form()->streamingTime->isHidden(); }

    WindowManager* window = nullptr;
};

using tqtest::decodedFrames;

TEST_F(StreamingEntries, AServerThatNeverAnswersHoldsBackNoOtherEntryAndTheTipSaysItIsConnecting)
{
    auto dir = tqtest::scratchDir();
    tqtest::RtmpServer rtmp;
    ASSERT_TRUE(rtmp.start(dir->path()));
    // Takes every connection and never says a word.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    window->streamingSetupDialog()->setCodecPresets(
        {entry("Silent", silent.serverPort(), "silent"), entry("Good", rtmp.port, "good")});

    QElapsedTimer on;
    QTest::mouseClick(button(), Qt::LeftButton);
    on.start();
    ASSERT_TRUE(button()->isChecked());
    // Both connect; the good one may run already.
    EXPECT_TRUE(apptest::waitUntil([&] { return button()->toolTip().startsWith("Streaming Silent is connecting."); },
                                   3000))
        << "the tip says streaming is being started, not that it is off: " << qPrintable(button()->toolTip());

    ASSERT_TRUE(apptest::waitUntil([&] { return streamRuns(); }, 20000)) << "the good entry starts";
    const qint64 runsAfter = on.elapsed();
    EXPECT_EQ(button()->toolTip().toStdString(), "Streaming Silent is connecting.")
        << "the entry still connecting is named, " << runsAfter << " ms after the click";

    // The silent server's entry gives up at its time-out; the good one streams on.
    const QString fault = QString("Streaming Silent could not start: rtmp://127.0.0.1:%1/live did not answer in time.")
                              .arg(silent.serverPort());
    ASSERT_TRUE(apptest::waitUntil([&] { return button()->toolTip() == fault; }, 30000))
        << qPrintable(button()->toolTip());
    EXPECT_EQ(window->statusBar()->currentMessage().toStdString(), fault.toStdString());
    EXPECT_TRUE(streamRuns());
    QTest::mouseClick(button(), Qt::LeftButton);
    const double buttonSeconds = double(on.elapsed()) / 1000.0;
    ASSERT_FALSE(button()->isChecked());
    ASSERT_TRUE(apptest::outputsFinished());

    // The server writes the stream as it comes; the file is read once what was sent is in.
    const QString file = dir->path() + "/rec/good.flv";
    int frames = 0;
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            frames = QFileInfo(file).size() > 0 ? decodedFrames(file) : 0;
            return frames >= int((buttonSeconds - 1.0) * kRate);
        },
        20000))
        << frames << " frames received (" << double(frames) / kRate << " s) in " << buttonSeconds
        << " s of button time; the good entry ran " << runsAfter << " ms after the click";
    std::printf("  button on %.2f s, the good entry ran after %lld ms, %.2f s received\n", buttonSeconds,
                (long long)runsAfter, double(frames) / kRate);
}

TEST_F(StreamingEntries, TheStatusLineNamesTheFailedEntriesThatFitWholeAndHowManyMore)
{
    auto dir = tqtest::scratchDir();
    tqtest::RtmpServer rtmp;
    ASSERT_TRUE(rtmp.start(dir->path()));
    const quint16 closed = closedPort();
    ASSERT_NE(closed, 0);
    QList<CodecPreset> entries;
    QStringList faults;
    for (int i = 1; i <= 5; ++i) {
        const QString name = QString("Backup server %1").arg(i);
        entries << entry(name, closed, QString("key%1").arg(i));
        faults << QString("Streaming %1 could not start: rtmp://127.0.0.1:%2/live refused the connection (nothing "
                          "listens there).")
                      .arg(name)
                      .arg(closed);
    }
    entries << entry("Main", rtmp.port, "main");
    window->streamingSetupDialog()->setCodecPresets(entries);
    ASSERT_EQ(window->width(), 1650) << "the window's default size";

    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(apptest::waitUntil([&] { return streamRuns(); }, 20000)) << "the main entry starts";
    ASSERT_TRUE(apptest::waitUntil([&] { return button()->toolTip() == faults.join('\n'); }, 20000))
        << "the tip lists every entry that failed: " << qPrintable(button()->toolTip());

    // The message's room: the status bar less its margins and the size grip, as it draws it.
    QStatusBar* bar = window->statusBar();
    const auto checkLine = [&](int least) {
        auto* grip = bar->findChild<QSizeGrip*>();
        const int room = (grip && grip->isVisible() ? grip->x() : bar->width() - 12) - 6;
        const QString line = bar->currentMessage();
        EXPECT_LE(QFontMetrics(bar->font()).horizontalAdvance(line), room) << qPrintable(line);
        // Whole sentences of the first entries, then how many more.
        int named = 0;
        while (named < faults.size() && line.startsWith(QStringList(faults.mid(0, named + 1)).join(' ').chopped(1)))
            ++named;
        EXPECT_GE(named, least) << qPrintable(line);
        EXPECT_LT(named, faults.size()) << "five do not fit: " << qPrintable(line);
        EXPECT_EQ(line.toStdString(),
                  (QStringList(faults.mid(0, named)).join(' ').chopped(1)
                   + QString(", and %1 more; see the button's tip.").arg(faults.size() - named))
                      .toStdString());
        std::printf("  the status line in %d px: %s\n", room, qPrintable(line));
        return named;
    };
    const int named = checkLine(1);
    // Made as narrow as it goes, the window fits the line again.
    const int wide = bar->width();
    window->resize(window->minimumSizeHint().width(), window->height());
    ASSERT_TRUE(apptest::waitUntil([&] { return bar->width() < wide; }, 5000))
        << "the window keeps " << window->width() << " px";
    EXPECT_LE(checkLine(0), named);
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(apptest::outputsFinished());
}

} // namespace
