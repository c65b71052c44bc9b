// The recording and streaming switches driving a real engine (frames rendered by hand under
// Xvfb): the configured recording is written to its folder and decodes, its running time
// shows once the encoder reports the start; a recording folder that cannot be made puts the
// switch back with "Cannot start recording." and the entry and its cause; streaming reaches an
// RTMP server on 127.0.0.1. A full disk stops only the entry writing to it, told in the status
// bar and on the button's tip, with no box over the show, while the other entry records on
// whole; a stream to a closed port names its address and why, in a box titled with the
// program's name. An entry that cannot start leaves the others running, named without a box,
// and a new start takes its text away.

#include "app/control/CommandManager.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/outputs/CodecManager.h"
#include "app/outputs/EncoderListWidget.h"
#include "app/outputs/ImageSetup.h"
#include "app/outputs/RecordingSetup.h"
#include "app/outputs/StreamingSetup.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/EngineWindowFixture.h"
#include "app/tests/FileSizeLimit.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/WindowManager.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/RtmpReceiver.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/MediaFixtures.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStatusBar>
#include <QTcpServer>
#include <QThread>
#include <QTimer>

#include <csignal>
#include <thread>
#include <sys/mount.h>
#include <unistd.h>

using apptest::RecordingDelegate;
using namespace enginetest;

namespace {

class OutputEngineTest : public apptest::EngineWindowTest {
protected:
    void SetUp() override
    {
        apptest::EngineWindowTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        window->initModelBinding();
        source(LayoutType::Cam, 0, Qt::red);
        v(CommandType::SwitcherSelectPgm, LayoutType::Switcher)->setValue(QString("CAM 1"));
        dispatcher->addNetworkDelegate(&heard);
    }

    void quiet() override
    {
        engine->stopRecording();
        engine->stopStreaming();
    }

    Variant* v(int commandType, int layoutType = LayoutType::System, int index = 0) const
    {
        return model->variant(commandType, layoutType, index);
    }
    bool tickUntil(const std::function<bool()>& cond, int maxFrames = 400)
    {
        for (int i = 0; i < maxFrames; ++i) {
            if (!tick())
                return false;
            if (cond())
                return true;
            QThread::msleep(5);
        }
        return cond();
    }
    // Record switched on for one entry, "Show", recording through the x264 helper into folder,
    // and `frames` engine frames let go by as it records: the Record value, or null (the
    // failure added) when it did not start.
    Variant* recordShowThroughTheHelper(const QString& folder, int frames)
    {
        std::unique_ptr<CodecPreset> profile(mp4Profile(folder, kW, kH, "show %C"));
        profile->videoCodec()->codec = "X264";
        profile->videoCodec()->preset = "ultrafast";
        profile->videoCodec()->tune = "zerolatency";
        profile->presetName = "Show";
        window->recordingSetupDialog()->setCodecPresets({*profile});
        Variant* on = v(CommandType::Recording);
        on->setValue(true);
        if (!tickUntil([this] { return !window->form()->recordingTime->isHidden(); })) {
            ADD_FAILURE() << "the recording did not start";
            return nullptr;
        }
        for (int i = 0; i < frames; ++i) {
            if (!tick()) {
                ADD_FAILURE() << "the engine stopped drawing";
                return nullptr;
            }
        }
        return on;
    }
    // Answers the next message box with Ok and keeps its text (and title).
    void answerMessage(QString* text, QString* title = nullptr)
    {
        apptest::answerNextModal([text, title](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                *text = box->text();
                if (title)
                    *title = box->windowTitle();
                box->accept();
            }
        });
    }
};

using tqtest::decodedFrames;

// The helper a recording started: the x264encoder child of this program, 0 when there is none.
pid_t helperOfThisProgram()
{
    return pid_t(tqtest::childProcessNamed("x264encoder"));
}

QJsonObject firstStream(const QString& file)
{
    const QJsonObject probe = QJsonDocument::fromJson(tqtest::ffprobeJson(file).toUtf8()).object();
    return probe.value("streams").toArray().at(0).toObject();
}

TEST_F(OutputEngineTest, RecordingWritesTheProgramAndAFolderThatCannotBeMadeIsTold)
{
    auto dir = tqtest::scratchDir();
    std::unique_ptr<CodecPreset> profile(mp4Profile(dir->path(), kW, kH, "rec %C"));
    window->recordingSetupDialog()->setCodecPresets({*profile});
    v(CommandType::Recording)->setValue(true);
    ASSERT_TRUE(tickUntil([this] { return !window->form()->recordingTime->isHidden(); }))
        << "the running time shows once the encoder has started";
    for (int i = 0; i < 30; ++i)
        ASSERT_TRUE(tick());
    v(CommandType::Recording)->setValue(false);
    EXPECT_TRUE(window->form()->recordingTime->isHidden());
    ASSERT_TRUE(apptest::outputsFinished());
    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QJsonObject video = firstStream(dir->path() + "/" + files.first());
    EXPECT_EQ(video.value("codec_name").toString(), "h264");
    EXPECT_EQ(video.value("width").toInt(), kW);
    EXPECT_GT(video.value("nb_frames").toString().toInt(), 10);

    // A folder below a plain file can never be made.
    QFile plain(dir->path() + "/plain");
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    std::unique_ptr<CodecPreset> blocked(mp4Profile(plain.fileName() + "/sub", kW, kH, "rec %C"));
    window->recordingSetupDialog()->setCodecPresets({*blocked});
    heard.records.clear();
    QString message;
    answerMessage(&message);
    v(CommandType::Recording)->setValue(true);
    ASSERT_TRUE(tickUntil([&message] { return !message.isEmpty(); }));
    EXPECT_EQ(message, "Cannot start recording. Recording Engine could not start: the folder " + plain.fileName()
                           + "/sub cannot be made or written to.");
    EXPECT_EQ(v(CommandType::Recording)->strValue, "0");
    const auto records = heard.of(CommandType::Recording);
    ASSERT_GE(records.size(), 2u);
    EXPECT_EQ(records.front().strValue, "1");
    EXPECT_EQ(records.back().strValue, "0");
    EXPECT_TRUE(window->form()->recordingTime->isHidden());
}

TEST_F(OutputEngineTest, StreamingReachesAnRtmpServerOnTheLoopback)
{
    auto dir = tqtest::scratchDir();
    RtmpReceiver receiver;
    ASSERT_TRUE(receiver.start(dir->path()));
    std::unique_ptr<CodecPreset> profile(mp4Profile(QString(), kW, kH, "s"));
    *profile->container() = "flv";
    profile->local()->enabled = false;
    profile->streaming()->enabled = true;
    profile->streaming()->url = QString("rtmp://127.0.0.1:%1/live").arg(receiver.port);
    profile->streaming()->key = "remote";
    window->streamingSetupDialog()->setCodecPresets({*profile});
    v(CommandType::Streaming)->setValue(true);
    ASSERT_TRUE(tickUntil([this] { return !window->form()->streamingTime->isHidden(); }));
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(tick());
    v(CommandType::Streaming)->setValue(false);
    EXPECT_TRUE(window->form()->streamingTime->isHidden());
    ASSERT_TRUE(apptest::outputsFinished());
    const QString file = dir->path() + "/rec/remote.flv";
    // The server writes what it received after the stream ended: the file is read once it
    // holds a stream.
    QJsonObject video;
    ASSERT_TRUE(waitFor([&] {
        video = QFileInfo(file).size() > 0 ? firstStream(file) : QJsonObject();
        return !video.isEmpty();
    }, 20000));
    EXPECT_EQ(video.value("codec_name").toString(), "h264");
    EXPECT_EQ(video.value("width").toInt(), kW);
}

// A small disk of its own: a tmpfs mounted for the test and taken away with it.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder, int kilobytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = QByteArray("size=") + QByteArray::number(kilobytes) + "k";
        m_mounted = ::mount("tmpfs", folder.toLocal8Bit().constData(), "tmpfs", 0, options.constData()) == 0;
    }
    ~SmallDisk()
    {
        if (m_mounted)
            ::umount2(m_folder.toLocal8Bit().constData(), MNT_DETACH);
    }
    bool mounted() const { return m_mounted; }

private:
    QString m_folder;
    bool m_mounted = false;
};

TEST_F(OutputEngineTest, AFullDiskStopsOnlyItsEntryAndSaysSoWhileTheOtherRecordsOnWhole)
{
    auto dir = tqtest::scratchDir();
    const QString small = dir->path() + "/small";
    SmallDisk disk(small, 16);
    ASSERT_TRUE(disk.mounted()) << "the test mounts a tmpfs (it runs as root, as CI does)";
    std::unique_ptr<CodecPreset> full(mp4Profile(small, kW, kH, "small %C"));
    full->presetName = "Small";
    std::unique_ptr<CodecPreset> main(mp4Profile(dir->path() + "/main", kW, kH, "main %C", 4000));
    main->presetName = "Main";
    // The full one first: it owns the codec both share.
    window->recordingSetupDialog()->setCodecPresets({*full, *main});
    bool boxed = false;
    apptest::answerNextModal([&](QWidget* modal) {
        boxed = true;
        modal->close();
    }, 60000);
    QSignalSpy told(window->statusBar(), &QStatusBar::messageChanged);
    v(CommandType::Recording)->setValue(true);
    ASSERT_TRUE(tickUntil([this] { return !window->form()->recordingTime->isHidden(); }));
    int ticks = 0;
    const auto stopped = [&] { return window->statusBar()->currentMessage().contains("Small"); };
    for (; ticks < 3000 && !stopped(); ++ticks)
        ASSERT_TRUE(tick());
    ASSERT_TRUE(stopped()) << "the small disk filled";
    const QString text = window->statusBar()->currentMessage();
    const QRegularExpression expected("^The disk of " + QRegularExpression::escape(small)
                                      + " is full: recording Small stopped at \\d\\d:\\d\\d:\\d\\d; what was recorded is kept\\.$");
    EXPECT_TRUE(expected.match(text).hasMatch()) << qPrintable(text);
    EXPECT_EQ(window->form()->recording->toolTip(), text) << "the button says it too";
    EXPECT_EQ(v(CommandType::Recording)->strValue, "1") << "the recording goes on";
    EXPECT_FALSE(window->form()->recordingTime->isHidden());

    // Main records on: as many frames again after the fault.
    for (int i = 0; i < ticks + 50; ++i)
        ASSERT_TRUE(tick());
    v(CommandType::Recording)->setValue(false);
    ASSERT_TRUE(apptest::outputsFinished());
    // The stop tells what the file of the entry that recorded on holds.
    const auto closed = [&] { return window->statusBar()->currentMessage().startsWith("Recording Main stopped"); };
    ASSERT_TRUE(apptest::waitUntil(closed, 10000)) << qPrintable(window->statusBar()->currentMessage());
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents();
    EXPECT_FALSE(boxed) << "no box over the show";
    int faults = 0;
    for (const QList<QVariant>& message : told)
        faults += message.at(0).toString() == text ? 1 : 0;
    EXPECT_EQ(faults, 1) << "told once";

    const QStringList mains = QDir(dir->path() + "/main").entryList(QDir::Files);
    ASSERT_EQ(mains.size(), 1);
    EXPECT_TRUE(QRegularExpression("^Recording Main stopped at \\d\\d:\\d\\d:\\d\\d; what was recorded is kept: "
                                   "\\d\\d:\\d\\d:\\d\\d\\.\\d in "
                                   + QRegularExpression::escape(mains.first()) + "\\.$")
                    .match(window->statusBar()->currentMessage())
                    .hasMatch())
        << qPrintable(window->statusBar()->currentMessage());
    const QJsonObject video = firstStream(dir->path() + "/main/" + mains.first());
    EXPECT_EQ(video.value("codec_name").toString(), "h264");
    // Every frame handed on while recording, less the two skipped at the start.
    EXPECT_GE(video.value("nb_frames").toString().toInt(), 2 * ticks + 50 - 4) << "the other entry is whole";
    QString errors;
    EXPECT_TRUE(tqtest::runTool("ffmpeg", {"-v", "error", "-i", dir->path() + "/main/" + mains.first(), "-f", "null", "-"},
                                60000, &errors))
        << qPrintable(errors);
    EXPECT_TRUE(errors.trimmed().isEmpty()) << qPrintable(errors);
    const QStringList smalls = QDir(small).entryList(QDir::Files);
    ASSERT_EQ(smalls.size(), 1) << "what was recorded on the full disk is kept";
}

// A recording started on a disk that is already full (its files may not grow past a few
// hundred bytes): nothing is left behind that does not play, and what the operator reads says
// that nothing was recorded. With no room at all the entry cannot start; with room for part of
// the file's index, or for the index and no picture, it starts and stops at once.
TEST_F(OutputEngineTest, ARecordingStartedOnAFullDiskLeavesNoUnreadableFileAndSaysNothingWasRecorded)
{
    struct Case {
        const char* container;
        rlim_t room; // bytes a file may hold
        bool starts;
    };
    for (const Case& c : {Case{"mov", 0, false}, Case{"mov", 600, true}, Case{"mov", 1200, true},
                          Case{"mp4", 600, true}, Case{"mp4", 1200, true}}) {
        SCOPED_TRACE(std::string(c.container) + " with room for " + std::to_string(c.room) + " bytes");
        auto dir = tqtest::scratchDir();
        const QString folder = dir->path() + "/full";
        std::unique_ptr<CodecPreset> profile(mp4Profile(folder, kW, kH, "full %C"));
        *profile->container() = c.container;
        profile->presetName = "Full";
        window->recordingSetupDialog()->setCodecPresets({*profile});
        QString boxed;
        answerMessage(&boxed);
        Variant* on = v(CommandType::Recording);
        const auto told = [&] {
            return !boxed.isEmpty() || window->statusBar()->currentMessage().contains("recording Full stopped");
        };
        {
            apptest::FileSizeLimit full(c.room);
            on->setValue(true);
            ASSERT_TRUE(tickUntil(told)) << "the fault is told";
            // The last entry stopped: the recording is off again.
            ASSERT_TRUE(tickUntil([&] { return on->strValue == "0"; }));
            ASSERT_TRUE(apptest::outputsFinished());
        }
        if (c.starts) {
            EXPECT_EQ(window->statusBar()->currentMessage().toStdString(),
                      ("The disk of " + folder + " is full: recording Full stopped at 00:00:00; nothing was recorded.")
                          .toStdString());
            EXPECT_TRUE(boxed.isEmpty()) << qPrintable(boxed);
        } else {
            EXPECT_EQ(boxed.toStdString(),
                      ("Cannot start recording. Recording Full could not start: the disk of " + folder + " is full.")
                          .toStdString());
        }
        for (const QString& name : QDir(folder).entryList(QDir::Files))
            ADD_FAILURE() << "left behind: " << qPrintable(name) << " of " << QFileInfo(folder + "/" + name).size()
                          << " bytes, " << decodedFrames(folder + "/" + name) << " frames decoded";
        QApplication::processEvents();
    }
}

// The x264 helper of a recording stopped for good (it answers nothing): once its bound has
// passed the entry stops, its file is closed and plays, and the words in the status bar say
// how much of the recording the file holds and which file it is.
TEST_F(OutputEngineTest, AnEncoderThatAnswersNothingStopsItsEntryAndSaysWhatItsFileHolds)
{
    auto dir = tqtest::scratchDir();
    Variant* on = recordShowThroughTheHelper(dir->path(), 20);
    ASSERT_NE(on, nullptr);
    const pid_t helper = helperOfThisProgram();
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGSTOP), 0);
    const auto told = [&] { return window->statusBar()->currentMessage().contains("recording Show stopped"); };
    ASSERT_TRUE(tickUntil(told, 20000)) << "the stop is told";
    const QString text = window->statusBar()->currentMessage();
    ASSERT_TRUE(tickUntil([&] { return on->strValue == "0"; })) << "its last entry stopped: the recording is off";
    ASSERT_TRUE(apptest::outputsFinished());
    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << "the file is kept";
    const QRegularExpression expected("^Its encoder stopped working: recording Show stopped at \\d\\d:\\d\\d:\\d\\d; "
                                      "what was recorded is kept: 00:00:(\\d\\d\\.\\d) in "
                                      + QRegularExpression::escape(files.first()) + "\\.$");
    const QRegularExpressionMatch words = expected.match(text);
    ASSERT_TRUE(words.hasMatch()) << qPrintable(text);
    const int frames = decodedFrames(dir->path() + "/" + files.first());
    EXPECT_GE(frames, 10);
    EXPECT_NEAR(words.captured(1).toDouble(), frames / 25.0, 0.06) << "the length told is the file's";
}

// Record clicked off while the recording's x264 helper is held up (stopped, as a burst of load
// holds it, for 1.3 s with frames queued behind it): the click is taken at once, the stop waits
// for the late helper and writes what was queued, and the status bar says the recording stopped
// and what its file holds, with no encoder blamed: every frame recorded, for the time Record was
// on.
TEST_F(OutputEngineTest, AStopWhileTheHelperIsLateWritesWhatIsQueuedAndSaysTheRecordingStopped)
{
    auto dir = tqtest::scratchDir();
    Variant* on = recordShowThroughTheHelper(dir->path(), 25);
    ASSERT_NE(on, nullptr);
    const pid_t helper = helperOfThisProgram();
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGSTOP), 0);
    // let go on after its hold, whatever the test does meanwhile
    std::thread letGo([helper] {
        QThread::msleep(1300);
        ::kill(helper, SIGCONT);
    });
    // frames queued behind the held helper (fewer than its queue holds)
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(tick());
    const quint64 recorded = engine->libEncoder()->syncInfo()->videoFramesIn;
    QElapsedTimer click;
    click.start();
    on->setValue(false);
    const qint64 clickMs = click.elapsed();
    EXPECT_TRUE(window->form()->recordingTime->isHidden()) << "the stop is taken at once";
    const bool finished = apptest::outputsFinished();
    letGo.join();
    ASSERT_TRUE(finished);
    EXPECT_LT(clickMs, 1000) << "the window waited for the encoder";
    const auto told = [&] { return window->statusBar()->currentMessage().contains("Show stopped"); };
    ASSERT_TRUE(apptest::waitUntil(told, 10000)) << qPrintable(window->statusBar()->currentMessage());
    const QString text = window->statusBar()->currentMessage();
    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QRegularExpression expected("^Recording Show stopped at \\d\\d:\\d\\d:\\d\\d; what was recorded is kept: "
                                      "00:00:(\\d\\d\\.\\d) in "
                                      + QRegularExpression::escape(files.first()) + "\\.$");
    const QRegularExpressionMatch words = expected.match(text);
    EXPECT_TRUE(words.hasMatch()) << qPrintable(text);
    EXPECT_EQ(window->form()->recording->toolTip(), text) << "the button says it too";
    const int frames = decodedFrames(dir->path() + "/" + files.first());
    EXPECT_EQ(quint64(frames), recorded) << "every frame recorded is in the file";
    EXPECT_NEAR(words.captured(1).toDouble(), frames / 25.0, 0.06) << "the length told is the file's";
}

TEST_F(OutputEngineTest, AStreamToAClosedPortNamesItsAddressAndWhy)
{
    // A port that was free a moment ago and that nothing listens on now.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const quint16 port = probe.serverPort();
    probe.close();
    std::unique_ptr<CodecPreset> profile(mp4Profile(QString(), kW, kH, "s"));
    *profile->container() = "flv";
    profile->local()->enabled = false;
    profile->streaming()->enabled = true;
    profile->streaming()->url = QString("rtmp://127.0.0.1:%1/live").arg(port);
    profile->streaming()->key = "secretkey";
    profile->presetName = "Closed";
    window->streamingSetupDialog()->setCodecPresets({*profile});
    QString message;
    QString title;
    answerMessage(&message, &title);
    v(CommandType::Streaming)->setValue(true);
    ASSERT_TRUE(tickUntil([&message] { return !message.isEmpty(); }));
    EXPECT_EQ(message, QString("Cannot start streaming. Streaming Closed could not start: rtmp://127.0.0.1:%1/live "
                               "refused the connection (nothing listens there).")
                           .arg(port));
    EXPECT_EQ(title, "Tornquil") << "titled with the program's name";
    EXPECT_EQ(window->form()->streaming->toolTip(), message) << "the button tells why it is off";
    EXPECT_FALSE(message.contains("secretkey"));
    EXPECT_EQ(v(CommandType::Streaming)->strValue, "0");
    EXPECT_TRUE(window->form()->streamingTime->isHidden());
}

// An entry that cannot start (a folder that cannot be made, a closed port) beside one that can:
// the good one runs and its file or stream decodes whole, the bad one is named in the status bar
// and on the button with no box over the show; a start of the good one alone takes that text away.
TEST_F(OutputEngineTest, AnEntryThatCannotStartLeavesTheOthersRunningAndIsNamedWithoutABox)
{
    QTcpServer closed;
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
    const quint16 closedPort = closed.serverPort();
    closed.close();
    for (const bool stream : {false, true}) {
        SCOPED_TRACE(stream ? "streaming" : "recording");
        auto dir = tqtest::scratchDir();
        RtmpReceiver receiver;
        std::unique_ptr<CodecPreset> good(mp4Profile(dir->path() + "/good", kW, kH, "good %C"));
        good->presetName = "Good";
        std::unique_ptr<CodecPreset> bad;
        QString goodFile;
        QString cause;
        if (stream) {
            ASSERT_TRUE(receiver.start(dir->path()));
            const auto streamed = [](CodecPreset* p, quint16 port, const char* key) {
                *p->container() = "flv";
                p->local()->enabled = false;
                p->streaming()->enabled = true;
                p->streaming()->url = QString("rtmp://127.0.0.1:%1/live").arg(port);
                p->streaming()->key = key;
            };
            streamed(good.get(), receiver.port, "good");
            bad.reset(mp4Profile(QString(), kW, kH, "s"));
            streamed(bad.get(), closedPort, "bad");
            goodFile = dir->path() + "/rec/good.flv";
            cause = QString("Streaming Bad could not start: rtmp://127.0.0.1:%1/live refused the connection (nothing "
                            "listens there).")
                        .arg(closedPort);
        } else {
            QFile plain(dir->path() + "/plain");
            ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
            plain.close();
            bad.reset(mp4Profile(plain.fileName() + "/sub", kW, kH, "bad %C"));
            cause = "Recording Bad could not start: the folder " + plain.fileName() + "/sub cannot be made or written to.";
        }
        bad->presetName = "Bad";
        const QList<CodecPreset> both{*bad, *good};
        stream ? window->streamingSetupDialog()->setCodecPresets(both)
               : window->recordingSetupDialog()->setCodecPresets(both);
        QPushButton* button = stream ? window->form()->streaming : window->form()->recording;
        QLabel* time = stream ? window->form()->streamingTime : window->form()->recordingTime;
        Variant* on = v(stream ? CommandType::Streaming : CommandType::Recording);
        bool boxed = false;
        apptest::answerNextModal([&](QWidget* modal) {
            boxed = true;
            modal->close();
        }, 30000);

        on->setValue(true);
        ASSERT_TRUE(tickUntil([&] { return !time->isHidden(); })) << "the good entry starts";
        EXPECT_EQ(window->statusBar()->currentMessage(), cause);
        EXPECT_EQ(button->toolTip(), cause);
        constexpr int kFrames = 50;
        for (int i = 0; i < kFrames; ++i)
            ASSERT_TRUE(tick());
        EXPECT_EQ(on->strValue, "1");
        on->setValue(false);
        ASSERT_TRUE(apptest::outputsFinished());
        EXPECT_FALSE(boxed) << "no box over the show";
        if (!stream) {
            const QStringList files = QDir(dir->path() + "/good").entryList(QDir::Files);
            ASSERT_EQ(files.size(), 1);
            goodFile = dir->path() + "/good/" + files.first();
        }
        // Every frame handed on while it ran, less the two skipped at the start.
        ASSERT_TRUE(waitFor([&] { return decodedFrames(goodFile) >= kFrames - 4; }, 10000))
            << decodedFrames(goodFile) << " frames decoded of " << qPrintable(goodFile);

        // The good entry alone: its new start takes the old fault's text away.
        stream ? window->streamingSetupDialog()->setCodecPresets({*good})
               : window->recordingSetupDialog()->setCodecPresets({*good});
        on->setValue(true);
        ASSERT_TRUE(tickUntil([&] { return !time->isHidden(); }));
        EXPECT_EQ(window->statusBar()->currentMessage(), "");
        EXPECT_EQ(button->toolTip(), stream ? "Streaming: every entry runs." : "Recording: every entry records.");
        on->setValue(false);
        ASSERT_TRUE(apptest::outputsFinished());
        if (stream) {
            EXPECT_EQ(button->toolTip(), "Streaming is off.");
        } else {
            // the stop tells what the file holds: no frame was drawn while it ran
            ASSERT_TRUE(apptest::waitUntil([&] { return button->toolTip() != "Recording is off."; }, 10000));
            EXPECT_EQ(button->toolTip(), "Recording Good stopped at 00:00:00; nothing was recorded.");
        }
        QApplication::processEvents();
    }
}

} // namespace

TEST_F(OutputEngineTest, ARecordingAndAGrabSetUpInTheirDialogsAreStartedByTheMainWindowsButtons)
{
    QTemporaryDir profiles;
    ContentsSettings folders;
    folders.codecProfilesPath = profiles.path();
    CodecManager store(folders);
    CodecPreset mjpeg;
    mjpeg.videoCodec()->codec = "MJPEG";
    mjpeg.videoCodec()->width = 320;
    mjpeg.videoCodec()->height = 180;
    mjpeg.videoCodec()->frameRate = 25.0;
    mjpeg.videoCodec()->bitRate = 25000;
    mjpeg.videoCodec()->keyFrame = 0;
    mjpeg.audioCodec()->codec = "PCM";
    mjpeg.audioCodec()->sampleRate = 48000;
    mjpeg.audioCodec()->bitRate = 0;
    ASSERT_TRUE(store.write(mjpeg));
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    auto dir = tqtest::scratchDir();
    auto typeInto = [](QLineEdit* field, const QString& text) {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    };
    auto choose = [](QComboBox* list, const QString& text) {
        const int index = list->findText(text);
        list->setFocus();
        QTest::keyClick(list, Qt::Key_Home);
        for (int i = 0; i < list->count() && list->currentIndex() < index; ++i)
            QTest::keyClick(list, Qt::Key_Down);
        return index >= 0 && list->currentIndex() == index;
    };

    // "Recording": folder, MOV, the MJPEG preset, "Main", "+", Close.
    bool set = false;
    apptest::answerNextModal([&](QWidget* modal) {
        if (auto* setup = qobject_cast<RecordingSetup*>(modal)) {
            Ui_RecordingForm& ui = *setup->form();
            typeInto(ui.folder, dir->path() + "/rec");
            set = choose(ui.containerList, "MOV") &&
                  choose(ui.encoderList->form()->presetList, CodecManager::namingFromPreset(&mjpeg));
            typeInto(ui.fileTag, "%P %C_%R");
            typeInto(ui.presetName, "Main");
            QTest::mouseClick(ui.addPreset, Qt::LeftButton);
            QTest::mouseClick(ui.buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
        }
        if (modal->isVisible())
            modal->close();
    });
    QTest::mouseClick(window->form()->recordingConfig, Qt::LeftButton);
    ASSERT_TRUE(set);
    ASSERT_EQ(window->recordingSetupDialog()->codecPresets().size(), 1);

    QTest::mouseClick(window->form()->recording, Qt::LeftButton);
    ASSERT_TRUE(tickUntil([this] { return !window->form()->recordingTime->isHidden(); }));
    for (int i = 0; i < 75; ++i) // 3 s
        ASSERT_TRUE(tick());
    QTest::mouseClick(window->form()->recording, Qt::LeftButton);
    EXPECT_EQ(v(CommandType::Recording)->strValue, "0");
    ASSERT_TRUE(apptest::outputsFinished());
    const QStringList files = QDir(dir->path() + "/rec").entryList(QDir::Files);
    ASSERT_EQ(files, QStringList({"Main MJPEG_320x180.mov"}));
    const QString file = dir->path() + "/rec/" + files[0];
    const QJsonObject video = firstStream(file);
    EXPECT_EQ(video.value("codec_name").toString(), "mjpeg");
    EXPECT_EQ(video.value("width").toInt(), 320);
    EXPECT_EQ(video.value("height").toInt(), 180);
    EXPECT_TRUE(tqtest::ffmpeg({"-v", "error", "-i", file, "-f", "null", "-"})) << "the file decodes";

    // "Grab": png, "Cam", "%P %S", a folder one level below an existing one; the button twice.
    const QString grabs = dir->path() + "/grabs";
    apptest::answerNextModal([&](QWidget* modal) {
        if (auto* setup = qobject_cast<ImageSetup*>(modal)) {
            Ui_RecordingForm& ui = *setup->form();
            typeInto(ui.folder, grabs);
            choose(ui.containerList, "png");
            typeInto(ui.fileTag, "%P %S");
            typeInto(ui.presetName, "Cam");
            QTest::mouseClick(ui.addPreset, Qt::LeftButton);
            QTest::mouseClick(ui.buttonBox->button(QDialogButtonBox::Close), Qt::LeftButton);
        }
        if (modal->isVisible())
            modal->close();
    });
    QTest::mouseClick(window->form()->grabConfig, Qt::LeftButton);
    ASSERT_EQ(window->imageSetupDialog()->presets().size(), 1);
    for (int grab = 1; grab <= 2; ++grab) {
        QTest::mouseClick(window->form()->grab, Qt::LeftButton);
        ASSERT_TRUE(tickUntil([&] { return QDir(grabs).entryList(QDir::Files).size() == grab; }, 100)) << grab;
    }
    EXPECT_EQ(QDir(grabs).entryList(QDir::Files, QDir::Name), QStringList({"Cam PROGRAM 2.png", "Cam PROGRAM.png"}));
    EXPECT_EQ(QImage(grabs + "/Cam PROGRAM.png").size(), QSize(kW, kH)) << "the program's size";
}
