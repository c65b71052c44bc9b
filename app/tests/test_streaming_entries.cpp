// Streaming entries started with the main window's Streaming button in the running program, on
// the engine's own pulse, to servers of the test's own on 127.0.0.1: a server that takes the
// connection and never answers holds back no other entry (the working server's stream lasts as
// long as the button was on, less at most a second) and the button's tip names the entry still
// connecting instead of saying that streaming is off; with more entries failing than the status
// line holds, it names those that fit, whole, and says how many more the tip lists, also when
// the entries fail one after another while the others stream on; an entry refused at once is
// told as failed beside one still connecting. The button is clicked with the mouse: the tests
// run in the desktop test program, each on a display of its own.

#include "app/control/CommandManager.h"
#include "app/outputs/StreamingSetup.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/PulsedProgramFixture.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/WindowManager.h"
#include "libcommon/presets/CodecPreset.h"
#include "libencoder/mux/FFMpegMuxer.h"
#include "testsupport/MediaFixtures.h"
#include "testsupport/RtmpServer.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QFontMetrics>
#include <QHash>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSet>
#include <QSizeGrip>
#include <QStatusBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest/QTest>
#include <gtest/gtest.h>

#include <memory>

namespace streamtest {

constexpr int kRate = 25;

// Where an RTMP server asks whether to take a publisher: every question is held until the test
// refuses them all (403, as for a stream key the server does not know).
class PublishGate {
public:
    PublishGate()
    {
        QObject::connect(&m_server, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                m_questions << socket;
                QObject::connect(socket, &QTcpSocket::readyRead, [this, socket] { m_asked[socket] += socket->readAll(); });
            }
        });
    }
    bool listen() { return m_server.listen(QHostAddress::LocalHost, 0); }
    QString url() const { return QString("http://127.0.0.1:%1/publish").arg(m_server.serverPort()); }
    // Whether a whole question naming the key came.
    bool asked(const QString& key) const
    {
        for (const QByteArray& question : m_asked)
            if (question.contains("\r\n\r\n") && question.contains("name=" + key.toUtf8()))
                return true;
        return false;
    }
    void refuse()
    {
        for (QTcpSocket* socket : m_questions) {
            socket->write("HTTP/1.0 403 Forbidden\r\nContent-Length: 0\r\n\r\n");
            socket->disconnectFromHost();
        }
        m_questions.clear();
    }

private:
    QTcpServer m_server;
    QList<QTcpSocket*> m_questions;
    QHash<QTcpSocket*, QByteArray> m_asked;
};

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

    // The status line as the operator reads it, against the faults the button's tip lists in the
    // order they were told: it fits the bar, and gives the first of them whole, then how many
    // more there are. Returns how many it names.
    int checkLine(const QStringList& faults) const
    {
        QStatusBar* bar = window->statusBar();
        // the message's room: the status bar less its margins and the size grip, as it draws it
        auto* grip = bar->findChild<QSizeGrip*>();
        const int room = (grip && grip->isVisible() ? grip->x() : bar->width() - 12) - 6;
        const QString line = bar->currentMessage();
        EXPECT_LE(QFontMetrics(bar->font()).horizontalAdvance(line), room) << qPrintable(line);
        std::printf("  %d faults, the status line in %d px: %s\n", int(faults.size()), room, qPrintable(line));
        if (line == faults.join(' '))
            return faults.size();
        int named = 0;
        while (named < faults.size() && line.startsWith(QStringList(faults.mid(0, named + 1)).join(' ').chopped(1)))
            ++named;
        EXPECT_GE(named, 1) << "the first fault is named whole: " << qPrintable(line);
        EXPECT_EQ(line.toStdString(), (QStringList(faults.mid(0, named)).join(' ').chopped(1)
                                       + QString(", and %1 more; see the button's tip.").arg(faults.size() - named))
                                          .toStdString());
        return named;
    }

    // The faults on the button's tip, in the order they were told (not the entries connecting).
    QStringList tipFaults() const
    {
        QStringList faults;
        for (const QString& line : button()->toolTip().split('\n'))
            if (line.contains(" could not start: ") || line.contains(" stopped at "))
                faults << line;
        return faults;
    }

    QPushButton* button() const { return window->form()->streaming; }
    bool streamRuns() const { return !window->form()->streamingTime->isHidden(); }

    WindowManager* window = nullptr;
};

} // namespace streamtest

using namespace streamtest;


namespace {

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
    // Each is told as it is refused: in the order they were refused.
    const QSet<QString> all(faults.begin(), faults.end());
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            const QStringList tip = button()->toolTip().split('\n');
            return tip.size() == faults.size() && QSet<QString>(tip.begin(), tip.end()) == all;
        },
        20000))
        << "the tip lists every entry that failed: " << qPrintable(button()->toolTip());
    faults = button()->toolTip().split('\n');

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

// Two entries to closed ports fail at the start; a server that refuses the stream key (when the
// test lets it) and one that never answers (at its time-out) fail later, one after the other,
// while the main entry streams on. After each fault the status line still names those before
// it, as many as fit, whole, then how many more.
TEST_F(StreamingEntries, EntriesThatFailOneAfterAnotherAllStayOnTheStatusLine)
{
    auto dir = tqtest::scratchDir();
    tqtest::RtmpServer rtmp;
    ASSERT_TRUE(rtmp.start(dir->path() + "/main"));
    PublishGate gate;
    ASSERT_TRUE(gate.listen());
    tqtest::RtmpServer refusing;
    refusing.askBeforePublishing(gate.url());
    ASSERT_TRUE(refusing.start(dir->path() + "/refusing", "live", false));
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    const quint16 closed = closedPort();
    ASSERT_NE(closed, 0);
    const auto address = [](quint16 port) { return QString("rtmp://127.0.0.1:%1/live").arg(port); };
    const QString closedFault = "Streaming %1 could not start: " + address(closed)
                                + " refused the connection (nothing listens there).";
    const QStringList atStart{closedFault.arg("Backup one"), closedFault.arg("Backup two")};
    const QString refusedFault = "Streaming Refused could not start: " + address(refusing.port)
                                 + " refused the stream (check the stream key and path).";
    const QString silentFault = "Streaming Silent could not start: " + address(silent.serverPort())
                                + " did not answer in time.";
    window->streamingSetupDialog()->setCodecPresets({entry("Backup one", closed, "one"),
                                                     entry("Backup two", closed, "two"),
                                                     entry("Refused", refusing.port, "wrongkey"),
                                                     entry("Silent", silent.serverPort(), "silent"),
                                                     entry("Main", rtmp.port, "main")});
    ASSERT_EQ(window->width(), 1650) << "the window's default size";
    const auto told = [&](const QStringList& faults) {
        const QStringList tip = tipFaults();
        return QSet<QString>(tip.begin(), tip.end()) == QSet<QString>(faults.begin(), faults.end());
    };

    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(apptest::waitUntil([&] { return streamRuns() && told(atStart); }, 20000))
        << "the main entry runs and the closed ports are told: " << qPrintable(button()->toolTip());
    checkLine(tipFaults());
    ASSERT_TRUE(apptest::waitUntil([&] { return gate.asked("wrongkey"); }, 10000)) << "the refusing server asks";
    EXPECT_TRUE(told(atStart)) << "the refused entry waits for its answer: " << qPrintable(button()->toolTip());

    gate.refuse();
    ASSERT_TRUE(apptest::waitUntil([&] { return told(atStart + QStringList{refusedFault}); }, 10000))
        << qPrintable(button()->toolTip());
    EXPECT_EQ(tipFaults().last(), refusedFault) << "told after the others";
    const int named = checkLine(tipFaults());
    EXPECT_TRUE(streamRuns());

    ASSERT_TRUE(apptest::waitUntil([&] { return told(atStart + QStringList{refusedFault, silentFault}); }, 30000))
        << qPrintable(button()->toolTip());
    EXPECT_EQ(tipFaults().last(), silentFault) << "told last";
    EXPECT_LE(checkLine(tipFaults()), named);
    EXPECT_TRUE(window->statusBar()->currentMessage().endsWith(" more; see the button's tip."))
        << "four faults do not fit the line: " << qPrintable(window->statusBar()->currentMessage());
    EXPECT_TRUE(streamRuns()) << "the main entry streams on";
    QTest::mouseClick(button(), Qt::LeftButton);
    ASSERT_TRUE(apptest::outputsFinished());
}

// An entry to a port nothing listens on beside one to a server that takes the connection and
// never answers (its time-outs made long): the refused entry is told as failed on the button's
// tip as soon as it is refused, with the other still connecting, never named as connecting
// until the other gives up. The silent server gone, the failed start names both.
TEST_F(StreamingEntries, ARefusedEntryIsToldAsFailedWhenRefusedWhileAnotherStillConnects)
{
    FFMpegMuxer::setNetworkTimeouts(120000, 120000);
    const std::shared_ptr<void> restore(nullptr, [](void*) { FFMpegMuxer::setNetworkTimeouts(10000, 5000); });
    const quint16 closed = closedPort();
    ASSERT_NE(closed, 0);
    auto silent = std::make_unique<QTcpServer>();
    ASSERT_TRUE(silent->listen(QHostAddress::LocalHost, 0));
    window->streamingSetupDialog()->setCodecPresets({entry("Backup", closed, "key"), entry("Silent", silent->serverPort(), "silent")});
    const QString refused = QString("Streaming Backup could not start: rtmp://127.0.0.1:%1/live refused the connection "
                                    "(nothing listens there).")
                                .arg(closed);
    QStringList tips;
    QTest::mouseClick(button(), Qt::LeftButton);
    EXPECT_TRUE(apptest::waitUntil(
        [&] {
            if (tips.isEmpty() || tips.last() != button()->toolTip())
                tips << button()->toolTip();
            return button()->toolTip() == refused + "\nStreaming Silent is connecting.";
        },
        20000))
        << "told as failed while the other connects; the tip read: " << qPrintable(tips.join(" | "));

    // The silent server goes: its entry fails too, and the start with it.
    QString box;
    apptest::answerNext<QMessageBox>([&](QMessageBox* shown) {
        box = shown->text();
        shown->accept();
    });
    silent.reset();
    ASSERT_TRUE(apptest::waitUntil([&] { return !box.isEmpty(); }, 20000)) << qPrintable(button()->toolTip());
    EXPECT_TRUE(box.startsWith("Cannot start streaming. " + refused + " Streaming Silent could not start: "))
        << qPrintable(box);
    EXPECT_EQ(button()->toolTip(), box);
    EXPECT_FALSE(button()->isChecked());
}

} // namespace
