// Recording and streaming under faults, fed in real time as on air: a full disk, a killed
// recording process, receivers killed and stalled next to a recording, a hung helper and an
// engine starved of frames. Every row checks the reported result, that stop and the facade's
// end are prompt, and, by decoding, that what was recorded before the fault plays with its
// audio in step.

#include "CodecTestSupport.h"
#include "EncodeRun.h"
#include "LiveRun.h"
#include "StreamReceivers.h"

#include "libencoder/codecs/x264/HelperAnswers.h"
#include "libencoder/core/Encoder.h"
#include "libencoder/core/LibEncoder.h"
#include "libencoder/mux/FFMpegMuxer.h"

#include "libcommon/media/TimeStamp.h"
#include "libcommon/timing/MonotonicClock.h"
#include "testsupport/LogCapture.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Generous bounds: they catch a hang or a wait for a peer's time-out, not speed (bench/ has the
// measured times).
constexpr long long kStopBoundMs = 3000;

CodecPreset* filePreset(const QString& container, const QString& folder, const QString& codec = "H264")
{
    CodecPreset* p = enctest::makePreset(container, codec, "AAC", 320, 180, 25, folder);
    p->videoCodec()->keyFrame = 1;
    return p;
}

CodecPreset* streamPreset(const QString& url, const QString& key, int protocol)
{
    CodecPreset* p = enctest::makePreset("flv", "H264", "AAC", 320, 180, 25, QString());
    p->videoCodec()->keyFrame = 1;
    p->streaming()->enabled = true;
    p->streaming()->type = protocol;
    p->streaming()->url = url;
    p->streaming()->key = key;
    return p;
}

// A small file system of its own: a tmpfs mount when the test may mount (root), else a limit
// on the size of every file the process writes.
class SmallDisk {
public:
    explicit SmallDisk(const QString& folder, long long bytes) : m_folder(folder)
    {
        QDir().mkpath(folder);
        const QByteArray options = QByteArray("size=") + QByteArray::number(bytes);
        if (::mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", 0, options.constData()) == 0) {
            m_mounted = true;
            return;
        }
        std::signal(SIGXFSZ, SIG_IGN);
        getrlimit(RLIMIT_FSIZE, &m_old);
        rlimit small = m_old;
        small.rlim_cur = rlim_t(bytes);
        m_limited = setrlimit(RLIMIT_FSIZE, &small) == 0;
    }
    ~SmallDisk()
    {
        release();
        if (m_mounted)
            ::umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    }
    // Lifts a file-size limit (the probes write nothing, but keep the tools unlimited).
    void release()
    {
        if (m_limited)
            setrlimit(RLIMIT_FSIZE, &m_old);
        m_limited = false;
    }
    bool ready() const { return m_mounted || m_limited; }

private:
    QString m_folder;
    bool m_mounted = false;
    bool m_limited = false;
    rlimit m_old{};
};

// The part of a file that was written plays: at least minFrames pictures, and the audio ends
// within a fraction of a second of the video.
void expectPlayable(const QString& file, int minFrames, double audioTolerance = 0.5)
{
    SCOPED_TRACE(qPrintable(file));
    ASSERT_TRUE(QFileInfo::exists(file));
    EXPECT_GE(enctest::decodedFrames(file), minFrames);
    const std::vector<double> times = enctest::videoTimes(file);
    ASSERT_FALSE(times.empty());
    const double videoEnd = *std::max_element(times.begin(), times.end()) + 1.0 / 25;
    const double audio = enctest::audioEnd(file);
    EXPECT_GT(audio, 0);
    EXPECT_NEAR(audio, videoEnd, audioTolerance) << "video ends at " << videoEnd;
}

bool containsAtom(const QString& file, const char* atom)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) && f.readAll().contains(atom);
}

// Frames of kGreyW x kGreyH in NV12, the luma of frame f at level(f), the chroma grey.
constexpr int kGreyW = 320, kGreyH = 180;
std::function<std::vector<unsigned char>(int)> greyFrames(std::function<int(int)> level)
{
    return [level](int f) {
        std::vector<unsigned char> picture(size_t(kGreyW) * kGreyH * 3 / 2, 128);
        std::fill(picture.begin(), picture.begin() + kGreyW * kGreyH, uint8_t(level(f)));
        return picture;
    };
}

// The grey of every picture of file, in the order decoded (full range, one byte a picture); empty
// when it cannot be decoded.
QByteArray decodedGreys(const QString& file, const QTemporaryDir& dir)
{
    const QString grey = dir.filePath("grey.raw");
    if (!tqtest::ffmpeg({"-i", file, "-fps_mode", "passthrough", "-vf", "scale=1:1", "-f", "rawvideo", "-pix_fmt",
                         "gray", grey}))
        return QByteArray();
    QFile f(grey);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The x264 helper a recording of this test started: the x264encoder child of this process; 0
// when there is none or more than one.
qint64 helperOfThisProcess()
{
    return tqtest::childProcessNamed("x264encoder");
}

// Holds up this process's x264 helper (stopped, as a burst of load holds it) and lets it go on
// after heldMs, from letGo: the helper held, 0 when there was none to hold.
qint64 holdHelperFor(int heldMs, std::thread& letGo)
{
    const qint64 helper = helperOfThisProcess();
    if (helper <= 0 || ::kill(pid_t(helper), SIGSTOP) != 0)
        return 0;
    letGo = std::thread([helper, heldMs] {
        // the hold itself, not a wait for a state: the helper answers nothing for this long
        QThread::msleep(heldMs);
        ::kill(pid_t(helper), SIGCONT);
    });
    return helper;
}

// The places of a recording of flat greys in cycles of `cycle` that do not hold their own frame
// (place:frame of the cycle shown), judged by the greys of the first cycle; "undecodable" when
// the file holds fewer than `frames` pictures or no rising greys.
QString placesWithoutTheirFrame(const QString& file, const QTemporaryDir& dir, int frames, int cycle)
{
    const QByteArray luma = decodedGreys(file, dir);
    if (luma.size() < frames || cycle < 2)
        return QStringLiteral("undecodable");
    const auto at = [&](int i) { return double(static_cast<unsigned char>(luma.at(i))); };
    const double step = (at(cycle - 1) - at(0)) / (cycle - 1);
    if (step <= 3.0)
        return QStringLiteral("undecodable");
    QString off;
    for (int f = 0; f < frames; ++f) {
        const int shown = int(std::lround((at(f) - at(0)) / step));
        if (shown != f % cycle)
            off += QString(" %1:%2").arg(f).arg(shown);
    }
    return off;
}

} // namespace

// ---- the disk fills up --------------------------------------------------------------------

struct DiskCase {
    const char* container;
    int diskKb;     // the file system's size: a few seconds of this recording
    double seconds; // fed in real time, past the moment the disk is full
};

class DiskFull : public ::testing::TestWithParam<DiskCase> {};

TEST_P(DiskFull, WrittenPartPlaysAndFailureIsReportedOnce)
{
    const DiskCase c = GetParam();
    auto dir = tqtest::scratchDir();
    const QString folder = dir->path() + "/disk";
    SmallDisk disk(folder, c.diskKb * 1024LL);
    ASSERT_TRUE(disk.ready());
    CodecPreset* p = filePreset(c.container, folder);
    p->videoCodec()->bitRate = 3000;
    enctest::LiveOptions o;
    o.seconds = c.seconds;
    o.stopAtFailure = true;
    const enctest::LiveResult r = enctest::runLive({p}, o);
    disk.release();
    EXPECT_EQ(r.result, 0);
    ASSERT_EQ(r.files.size(), 1);
    long long used = 0;
    for (const QFileInfo& f : QDir(folder).entryInfoList(QDir::Files))
        used += f.size();
    EXPECT_EQ(r.laterFailures, 1) << used << " bytes written";
    EXPECT_LT(r.stopMs, kStopBoundMs);
    EXPECT_LT(r.destroyMs, kStopBoundMs);
    expectPlayable(r.files[0], 10);
}

// a playlist plays the segments it lists: room for two of them before the disk is full
INSTANTIATE_TEST_SUITE_P(Containers, DiskFull,
                         ::testing::Values(DiskCase{"mov", 56, 5}, DiskCase{"mp4", 56, 5}, DiskCase{"mkv", 56, 5},
                                           DiskCase{"ts", 56, 5}, DiskCase{"m3u8", 120, 9}),
                         [](const auto& info) { return std::string(info.param.container); });

// A clean stop finishes a fragmented recording with one index, for editors that want one.
TEST(FaultTable, CleanStopLeavesOneIndex)
{
    for (const char* container : {"mov", "mp4"}) {
        SCOPED_TRACE(container);
        auto dir = tqtest::scratchDir();
        auto r = enctest::runEncoder({filePreset(container, dir->path())}, 60);
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(enctest::decodedFrames(r.files[0]), 60);
        EXPECT_TRUE(containsAtom(r.files[0], "moov"));
        EXPECT_FALSE(containsAtom(r.files[0], "moof"));
        EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files).size(), 1); // nothing left beside it
    }
    // the parts of a time split too, finished while the next part is recorded
    auto dir = tqtest::scratchDir();
    CodecPreset* p = filePreset("mp4", dir->path());
    p->local()->splitTime = 1;
    auto r = enctest::runEncoder({p}, 75);
    ASSERT_EQ(r.result, 0);
    const QFileInfoList parts = QDir(dir->path()).entryInfoList(QDir::Files);
    ASSERT_EQ(parts.size(), 3);
    int total = 0;
    for (const QFileInfo& part : parts) {
        EXPECT_FALSE(containsAtom(part.filePath(), "moof")) << qPrintable(part.fileName());
        total += enctest::decodedFrames(part.filePath());
    }
    EXPECT_EQ(total, 75);
}

// ---- the recording program is killed -------------------------------------------------------

// A small recording process (mp4 and mov of one codec) killed with SIGKILL: both files play up
// to their last fragment.
TEST(FaultTable, KilledRecordingProcessLeavesPlayableFiles)
{
    auto dir = tqtest::scratchDir();
    const QString mp4Folder = dir->path() + "/mp4";
    const QString movFolder = dir->path() + "/mov";
    QDir().mkpath(mp4Folder);
    QDir().mkpath(movFolder);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        enctest::LiveOptions o;
        o.seconds = 20; // killed long before
        enctest::runLive({filePreset("mp4", mp4Folder), filePreset("mov", movFolder)}, o);
        _exit(0);
    }
    // killed once both files hold more than a second of fragments
    QElapsedTimer clock;
    clock.start();
    auto written = [](const QString& folder) {
        const QStringList files = QDir(folder).entryList(QDir::Files);
        return files.isEmpty() ? 0LL : QFileInfo(folder + "/" + files[0]).size();
    };
    while (clock.elapsed() < 15000 && (written(mp4Folder) < 120 * 1024 || written(movFolder) < 120 * 1024))
        QThread::msleep(20);
    QThread::msleep(1000);
    ::kill(child, SIGKILL);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status));
    for (const QString& folder : {mp4Folder, movFolder}) {
        const QStringList files = QDir(folder).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << qPrintable(folder);
        expectPlayable(folder + "/" + files[0], 25);
    }
}

// ---- receivers killed or stalled next to a recording ---------------------------------------

struct StreamFault {
    const char* name;
    const char* protocol; // rtmp, srt, rtsp
    bool stall;           // SIGSTOP instead of SIGKILL
};

class StreamFaults : public ::testing::TestWithParam<StreamFault> {};

// The receiver dies or stalls at 1 s; the recording in the same facade (sharing the stream's
// codec) stays whole: every picture, no gap, audio in step. Stop is prompt; a killed receiver
// is reported once.
TEST_P(StreamFaults, RecordingBesideStaysWhole)
{
    const StreamFault c = GetParam();
    FFMpegMuxer::setNetworkTimeouts(3000, 2000);
    auto dir = tqtest::scratchDir();
    enctest::Receiver receiver;
    std::unique_ptr<enctest::LazyForwarder> forwarder;
    CodecPreset* stream = nullptr;
    const QString protocol = c.protocol;
    if (protocol == "rtmp") {
        const quint16 port = enctest::freeTcpPort();
        ASSERT_TRUE(receiver.startNginxRtmp(dir->path(), port));
        stream = streamPreset(QString("rtmp://127.0.0.1:%1/live").arg(port), "k", 0);
    } else if (protocol == "srt") {
        const quint16 port = enctest::freeUdpPort();
        ASSERT_TRUE(receiver.startSrtListener(port, dir->path() + "/srt.ts"));
        stream = streamPreset(QString("srt://127.0.0.1:%1").arg(port), QString(), 0);
        stream->streaming()->provider = "caller";
    } else {
        const quint16 backend = enctest::freeTcpPort();
        ASSERT_TRUE(receiver.startFfmpeg({"-rtsp_flags", "listen", "-rtsp_transport", "tcp"},
                                         QString("rtsp://127.0.0.1:%1/live").arg(backend), dir->path() + "/rtsp.mkv"));
        const quint16 port = enctest::freeTcpPort();
        forwarder = std::make_unique<enctest::LazyForwarder>(port, backend);
        stream = streamPreset(QString("rtsp://127.0.0.1:%1").arg(port), "live", 1);
    }
    const QString folder = dir->path() + "/files";
    QDir().mkpath(folder);
    CodecPreset* file = filePreset("mkv", folder);
    enctest::LiveOptions o;
    o.seconds = 4;
    o.faultAt = 1;
    o.fault = [&] { receiver.signal(c.stall ? SIGSTOP : SIGKILL); };
    // A stalled TCP receiver holds the stream's writes only once the socket buffers are full:
    // pictures of noise at a high rate and a small send buffer get there within the run for
    // nginx (the RTSP row's forwarder adds buffers of its own, too many to fill in seconds).
    const bool heldWrites = c.stall && protocol == "rtmp";
    if (heldWrites) {
        o.noise = true;
        o.seconds = 8;
        o.faultAt = 0.5; // before the receiver's buffer has grown with the stream
        stream->videoCodec()->bitRate = file->videoCodec()->bitRate = 12000;
        FFMpegMuxer::setSendBufferSize(4096);
        // The stream's queue holds two seconds of packets: a held write outlasts their filling
        // however slowly a busy machine encodes them, and fails only after.
        FFMpegMuxer::setNetworkTimeouts(3000, 6000);
    }
    const enctest::LiveResult r = enctest::runLive({stream, file}, o);
    FFMpegMuxer::setSendBufferSize(0);
    receiver.signal(SIGCONT);
    receiver.stop();
    FFMpegMuxer::setNetworkTimeouts(10000, 5000);
    if (heldWrites && r.syncs.size() == 2) {
        EXPECT_GT(r.syncs[0].outputDrops, 0) << "the stream's writes were never held; "
                                             << QFileInfo(r.files.value(1)).size() << " bytes recorded";
    }
    ASSERT_EQ(r.result, 0);
    EXPECT_LT(r.stopMs, kStopBoundMs);
    EXPECT_LT(r.destroyMs, kStopBoundMs);
    // The stream that fails is told once and stops alone: the recording runs on, so the whole
    // is not told as failed.
    if (!c.stall) {
        EXPECT_EQ(r.outputFaults, 1);
        EXPECT_GE(r.outputFaultAfterFaultMs, 0);
    }
    EXPECT_LE(r.outputFaults, 1);
    EXPECT_EQ(r.laterFailures, 0);
    ASSERT_EQ(r.files.size(), 2);
    const QString recording = r.files[1];
    const int fed = int(o.seconds * 25);
    EXPECT_GE(enctest::decodedFrames(recording), fed - 2);
    EXPECT_LE(enctest::largestGap(enctest::videoTimes(recording)), 3.0 / 25);
    expectPlayable(recording, fed - 2);
    ASSERT_EQ(r.syncs.size(), 2u);
    EXPECT_EQ(r.syncs[1].outputDrops, 0);
}

INSTANTIATE_TEST_SUITE_P(Receivers, StreamFaults,
                         ::testing::Values(StreamFault{"RtmpKilled", "rtmp", false},
                                           StreamFault{"RtmpStalled", "rtmp", true},
                                           StreamFault{"SrtKilled", "srt", false},
                                           StreamFault{"SrtStalled", "srt", true},
                                           StreamFault{"RtspKilled", "rtsp", false},
                                           StreamFault{"RtspStalled", "rtsp", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the x264 helper hangs -----------------------------------------------------------------

// A helper that stops answering (SIGSTOP) is noticed once it has answered nothing for its bound,
// reported once, and holds neither stop nor the facade's end; the pictures before it play.
TEST(FaultTable, HungHelperIsNoticedAndStopIsPrompt)
{
    auto dir = tqtest::scratchDir();
    CodecPreset* p = filePreset("mkv", dir->path(), "X264");
    qint64 helper = 0;
    enctest::LiveOptions o;
    o.seconds = 1 + 3 * HelperAnswers::kMaxBoundMs / 1000.0; // fed until the failure is told
    o.faultAt = 1;
    o.stopAtFailure = true;
    o.fault = [&] {
        helper = helperOfThisProcess();
        if (helper > 0)
            ::kill(pid_t(helper), SIGSTOP);
    };
    tqtest::LogCapture log;
    const enctest::LiveResult r = enctest::runLive({p}, o);
    const int codecWarnings = log.count(QtWarningMsg, "the video codec stopped working")
                              + log.count(QtWarningMsg, "encode without a running helper");
    ASSERT_EQ(r.result, 0);
    EXPECT_GT(helper, 0);
    EXPECT_EQ(codecWarnings, 1); // logged once; the dead codec is not called again
    EXPECT_EQ(r.laterFailures, 1);
    // not before its bound: a helper held up for seconds is waited for
    EXPECT_GE(r.failureAfterFaultMs, HelperAnswers::kMinBoundMs - 500);
    EXPECT_LT(r.failureAfterFaultMs, HelperAnswers::kMaxBoundMs + 5000);
    EXPECT_LT(r.stopMs, kStopBoundMs);
    EXPECT_LT(r.destroyMs, kStopBoundMs);
    expectPlayable(r.files[0], 10, 0.5 + HelperAnswers::kMaxBoundMs / 1000.0);
}

// A helper held up for a few seconds in the middle of a live recording (stopped, then let go on,
// as a burst of load holds it) is waited for: its late answer is logged, the frames that queued
// meanwhile follow, and the recording runs on to its end. The file holds every frame fed, each
// at its own place (a flat grey of its own), one period each, for the time recorded.
TEST(FaultTable, AHelperHeldUpForSecondsCostsTheRecordingNothing)
{
    auto dir = tqtest::scratchDir();
    CodecPreset* p = filePreset("mp4", dir->path(), "X264");
    constexpr int kFrames = 175, kCycle = 25;
    constexpr int kHeldMs = 2500;
    const auto level = [](int f) { return 40 + f % kCycle * 6; };
    qint64 helper = 0;
    std::thread letGo;
    enctest::LiveOptions o;
    o.seconds = kFrames / 25.0;
    o.keepTime = true;
    o.picture = greyFrames(level);
    o.faultAt = 1.5;
    o.fault = [&] { helper = holdHelperFor(kHeldMs, letGo); };
    tqtest::LogCapture log;
    const enctest::LiveResult r = enctest::runLive({p}, o);
    if (letGo.joinable())
        letGo.join();
    ASSERT_GT(helper, 0) << "the helper was held";
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.laterFailures, 0) << "the recording ran on";
    EXPECT_EQ(r.outputFaults, 0);
    EXPECT_GE(log.count(QtWarningMsg, "the helper answered after"), 1) << "the late answer is in the log";
    ASSERT_EQ(r.syncs.size(), 1u);
    EXPECT_EQ(r.syncs[0].outputDrops, 0) << "no frame let go";
    ASSERT_EQ(r.files.size(), 1);
    const std::vector<double> times = enctest::videoTimes(r.files[0]);
    ASSERT_FALSE(times.empty());
    EXPECT_LE(enctest::largestGap(times), 1.5 / 25) << "every period filled";
    const double videoEnd = *std::max_element(times.begin(), times.end()) + 1.0 / 25;
    EXPECT_GE(videoEnd, kFrames / 25.0 - 0.05) << "as long as the recording ran";
    // Each place holds the frame fed for it, those fed while the helper was held and after it
    // included (the stop may add the last picture again for the time it took). The greys of the
    // first cycle, recorded before the hold, tell each picture's place in its cycle.
    const QString off = placesWithoutTheirFrame(r.files[0], *dir, kFrames, kCycle);
    EXPECT_TRUE(off.isEmpty()) << "places without their own frame (place:frame of the cycle shown):"
                               << off.toStdString();
    expectPlayable(r.files[0], kFrames);
}

// The operator stops a live recording while its helper is held up (stopped for 1.3 s before the
// stop and 0.7 s into it, as a burst of load holds it): the stop waits for the late helper, within
// its bound, and what queued behind it goes into the file. No encoder is blamed: the stop tells
// what the file holds, which is every frame fed, each at its own place, for as long as the
// recording ran.
TEST(FaultTable, AStopWhileTheHelperIsLateWritesWhatIsQueuedAndBlamesNoEncoder)
{
    auto dir = tqtest::scratchDir();
    CodecPreset* p = filePreset("mp4", dir->path(), "X264");
    constexpr int kFrames = 100, kCycle = 25;
    constexpr int kHeldBeforeMs = 1300, kHeldAfterMs = 700;
    const auto level = [](int f) { return 40 + f % kCycle * 6; };
    qint64 helper = 0;
    std::thread letGo;
    enctest::LiveOptions o;
    o.seconds = kFrames / 25.0;
    o.keepTime = true;
    o.picture = greyFrames(level);
    o.faultAt = o.seconds - kHeldBeforeMs / 1000.0;
    o.fault = [&] { helper = holdHelperFor(kHeldBeforeMs + kHeldAfterMs, letGo); };
    const enctest::LiveResult r = enctest::runLive({p}, o);
    if (letGo.joinable())
        letGo.join();
    ASSERT_GT(helper, 0) << "the helper was held";
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.laterFailures, 0) << "the stop is no failure";
    EXPECT_EQ(r.outputFaults, 0) << "no encoder is blamed";
    EXPECT_LT(r.stopMs, HelperAnswers::kMaxBoundMs + kStopBoundMs) << "within the helper's bound";
    ASSERT_EQ(r.syncs.size(), 1u);
    EXPECT_EQ(r.syncs[0].outputDrops, 0) << "no frame let go";
    ASSERT_EQ(r.files.size(), 1);
    const std::vector<double> times = enctest::videoTimes(r.files[0]);
    ASSERT_FALSE(times.empty());
    EXPECT_LE(enctest::largestGap(times), 1.5 / 25) << "every period filled";
    const double length = *std::max_element(times.begin(), times.end()) + 1.0 / 25;
    EXPECT_GE(length, kFrames / 25.0 - 0.05) << "as long as the recording ran";
    const QString off = placesWithoutTheirFrame(r.files[0], *dir, kFrames, kCycle);
    EXPECT_TRUE(off.isEmpty()) << "places without their own frame (place:frame of the cycle shown):"
                               << off.toStdString();
    // what the stop tells: the entry stopped, not failed, and what its file holds
    ASSERT_EQ(r.closed.size(), 1u);
    const OutputFault& closed = r.closed.front();
    EXPECT_EQ(closed.kind, OutputFaultKind::None);
    EXPECT_TRUE(closed.running);
    EXPECT_FALSE(closed.nothingRecorded);
    EXPECT_EQ(closed.file, r.files[0]);
    EXPECT_NEAR(closed.recordedMs / 1000.0, length, 0.041) << "the length told is the file's";
    // told stopped at the stop on the recording's time, from its start, however long the late
    // helper kept its file from being finished
    EXPECT_NEAR(double(closed.atMs), double(r.startToStopMs), 100.0) << "the stop took " << r.stopMs << " ms";
    expectPlayable(r.files[0], kFrames);
}

// A helper that answers nothing for longer than its bound ends its output: the file is closed
// before the operator is told, it plays, and the fault says what it holds (its length and name),
// also when what it holds was still in an unfinished fragment as the helper stopped.
TEST(FaultTable, AHelperSilentPastItsBoundEndsTheOutputWithAPlayableFileAndSaysWhatItHolds)
{
    auto dir = tqtest::scratchDir();
    CodecPreset* p = filePreset("mp4", dir->path(), "X264");
    p->videoCodec()->tune = "zerolatency"; // a packet for every frame: the first ones are written
    qint64 helper = 0;
    enctest::LiveOptions o;
    o.seconds = 1 + 3 * HelperAnswers::kMaxBoundMs / 1000.0; // fed until the failure is told
    o.keepTime = true;
    o.faultAt = 0.4; // inside the first fragment, a second long
    o.stopAtFailure = true;
    o.fault = [&] {
        helper = helperOfThisProcess();
        if (helper > 0)
            ::kill(pid_t(helper), SIGSTOP);
    };
    const enctest::LiveResult r = enctest::runLive({p}, o);
    ASSERT_GT(helper, 0);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.laterFailures, 1);
    EXPECT_GE(r.failureAfterFaultMs, HelperAnswers::kMinBoundMs - 500) << "given its bound";
    EXPECT_LT(r.stopMs, kStopBoundMs);
    EXPECT_LT(r.destroyMs, kStopBoundMs);
    ASSERT_EQ(r.runningFaults.size(), 1u);
    const OutputFault& fault = r.runningFaults.front();
    EXPECT_EQ(fault.kind, OutputFaultKind::EncoderFailed);
    ASSERT_EQ(r.files.size(), 1);
    ASSERT_TRUE(QFileInfo::exists(r.files[0])) << "the file is kept";
    const int frames = enctest::decodedFrames(r.files[0]);
    EXPECT_GE(frames, 5);
    EXPECT_FALSE(fault.nothingRecorded) << frames << " frames were recorded";
    EXPECT_EQ(fault.file, r.files[0]);
    const std::vector<double> times = enctest::videoTimes(r.files[0]);
    ASSERT_FALSE(times.empty());
    const double length = *std::max_element(times.begin(), times.end()) + 1.0 / 25;
    EXPECT_NEAR(fault.recordedMs / 1000.0, length, 0.041) << "the length told is the file's";
    expectPlayable(r.files[0], 5);
}

// ---- the engine renders fewer frames than the project rate ----------------------------------

// With the clock kept, a second without frames (and without the engine's audio) is made up by
// repeating the last picture and by silence: the file runs at its rate for the time recorded.
// Fed without the clock, the same run is a second short.
TEST(FaultTable, StarvedEngineRecordingKeepsTime)
{
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "clock kept" : "frames counted");
        auto dir = tqtest::scratchDir();
        enctest::LiveOptions o;
        o.seconds = 4;
        o.keepTime = keep;
        o.starved = [](int f) { return f >= 25 && f < 50; }; // one second at 25 fps
        const enctest::LiveResult r = enctest::runLive({filePreset("mp4", dir->path())}, o);
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(r.laterFailures, 0);
        const std::vector<double> times = enctest::videoTimes(r.files[0]);
        ASSERT_FALSE(times.empty());
        const double videoEnd = *std::max_element(times.begin(), times.end()) + 1.0 / 25;
        if (keep) {
            EXPECT_NEAR(videoEnd, 4.0, 0.3);
            EXPECT_GE(r.facade.repeatedFrames, 20u);
            EXPECT_LE(enctest::largestGap(times), 3.0 / 25); // repeated pictures, no hole
            expectPlayable(r.files[0], 90);
        } else {
            EXPECT_NEAR(videoEnd, 3.0, 0.3);
            EXPECT_EQ(r.facade.repeatedFrames, 0u);
        }
    }
}

// ---- the encoder is slower than the clock for a while -------------------------------------

// Holds the video thread of every output for a while on each packet from a given one on, as a
// codec slowed down by a busy machine does; the sound and the writes go on as they come.
class SlowPackets : public IEncodingCallback {
public:
    SlowPackets(int from, int holdMs) : m_from(from), m_holdMs(holdMs) {}
    void encodedVideo(const QString&, unsigned char*, int, int, int, unsigned int, unsigned char*, int) override
    {
        if (m_packets.fetch_add(1) >= m_from)
            QThread::msleep(unsigned(m_holdMs));
    }
    void encodedAudio(unsigned char*, int, unsigned char*, int) override {}

private:
    const int m_from;
    const int m_holdMs;
    std::atomic<int> m_packets{0};
};

// A live recording whose encoder takes three frame times a frame for most of the recording
// falls seconds behind the clock; the frames wait for it, in the facade's queue and the
// output's, and go into the file once it catches up at the stop. The file holds every frame
// the clock counted (repeats included), one frame time each with no hole, and lasts as long
// as the recording ran.
TEST(FaultTable, ARecordingWhoseEncoderFallsSecondsBehindKeepsEveryFrame)
{
    auto dir = tqtest::scratchDir();
    SlowPackets slow(10, 120);
    enctest::LiveOptions o;
    o.seconds = 4;
    o.keepTime = true;
    o.callback = &slow;
    const enctest::LiveResult r = enctest::runLive({filePreset("mp4", dir->path())}, o);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.laterFailures, 0);
    ASSERT_EQ(r.syncs.size(), 1u);
    EXPECT_EQ(r.facade.outputDrops, 0);
    EXPECT_EQ(r.syncs[0].outputDrops, 0);
    const std::vector<double> times = enctest::videoTimes(r.files[0]);
    ASSERT_FALSE(times.empty());
    const int frames = enctest::decodedFrames(r.files[0]);
    std::printf("  %llu frames in (%llu repeated), %d in the file, %zu packets, stop %lld ms\n",
                (unsigned long long)r.facade.videoFramesIn, (unsigned long long)r.facade.repeatedFrames, frames,
                times.size(), r.stopMs);
    EXPECT_EQ((unsigned long long)frames, r.facade.videoFramesIn) << "every frame the clock counted";
    EXPECT_GE(frames, 100);
    EXPECT_LE(enctest::largestGap(times), 1.5 / 25) << "no hole";
    const double videoEnd = *std::max_element(times.begin(), times.end()) + 1.0 / 25;
    EXPECT_NEAR(videoEnd, 4.0, 0.3);
    expectPlayable(r.files[0], 100);
}

// A frame that comes without the recorded bus's picture (its read-back was not ready, another
// bus's was) is counted by the clock like any other: the file shows the last picture again
// there, one frame time, and runs for the time recorded.
TEST(FaultTable, AFrameWithoutTheRecordedPictureRepeatsTheLastOne)
{
    auto dir = tqtest::scratchDir();
    enctest::LiveOptions o;
    o.seconds = 4;
    o.keepTime = true;
    o.noProgram = [](int f) { return f > 10 && f % 5 == 0; };
    const enctest::LiveResult r = enctest::runLive({filePreset("mp4", dir->path())}, o);
    ASSERT_EQ(r.result, 0);
    const std::vector<double> times = enctest::videoTimes(r.files[0]);
    ASSERT_FALSE(times.empty());
    const int frames = enctest::decodedFrames(r.files[0]);
    EXPECT_EQ((unsigned long long)frames, r.facade.videoFramesIn) << "every frame the clock counted";
    EXPECT_GE(frames, 100);
    EXPECT_LE(enctest::largestGap(times), 1.5 / 25) << "no hole";
    const double videoEnd = *std::max_element(times.begin(), times.end()) + 1.0 / 25;
    EXPECT_NEAR(videoEnd, 4.0, 0.3);
}

// The frames of a live recording that are held up on their way (a read-back, a wait for room in
// the queues, a loaded machine) and then come in a burst keep the places of their ticks: frames
// 20 to 29 all come with frame 30, each a flat grey of its own, and the file shows every frame
// once, in order, at its own place, none repeated for the delay and none of the burst dropped.
TEST(FaultTable, FramesHeldUpOnTheirWayKeepTheirTicksPlacesInTheRecording)
{
    auto dir = tqtest::scratchDir();
    constexpr int kFrames = 50;
    const auto level = [](int f) { return 30 + f * 18 / 5; }; // about five apart decoded
    enctest::LiveOptions o;
    o.seconds = kFrames / 25.0;
    o.keepTime = true;
    o.lateMs = [](int f) { return f >= 20 && f < 30 ? (30 - f) * 40 : 0; };
    o.picture = greyFrames(level);
    const enctest::LiveResult r = enctest::runLive({filePreset("mp4", dir->path())}, o);
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.files.size(), 1);
    EXPECT_EQ(r.facade.inputDrops, 0) << "none of the burst dropped";
    const QByteArray luma = decodedGreys(r.files[0], *dir);
    // The stop may add the last picture again for the time it took: only the frames fed count.
    ASSERT_GE(luma.size(), kFrames);
    // Decoded in full range, each frame's grey a step above the one before: a repeat shows as
    // no step, a dropped frame as two.
    const auto at = [&](int i) { return int(static_cast<unsigned char>(luma.at(i))); };
    const double step = double(at(kFrames - 1) - at(0)) / (kFrames - 1);
    ASSERT_GT(step, 3.0);
    QString off;
    for (int i = 1; i < kFrames; ++i) {
        const int rise = at(i) - at(i - 1);
        if (rise < step * 0.5 || rise > step * 1.5)
            off += QString(" %1:%2").arg(i).arg(rise);
    }
    EXPECT_TRUE(off.isEmpty()) << "places not one frame on from the one before (place:rise, a frame "
                               << step << "):" << off.toStdString();
}

// A recording stopped while its last frames are still on their way from the read-back takes
// them as they come after the stop, and none ticked after it: the file ends with the last frame
// ticked before the stop, each of them once at its own place.
TEST(FaultTable, TheFramesOnTheirWayAtTheStopEndTheRecordingAndNoneTickedAfterIt)
{
    auto dir = tqtest::scratchDir();
    constexpr int kFrames = 40, kOnTheirWay = 3;
    const auto level = [](int f) { return 30 + f * 4; };
    enctest::LiveOptions o;
    o.seconds = kFrames / 25.0;
    o.keepTime = true;
    o.onTheirWayAtTheEnd = kOnTheirWay;
    o.picture = greyFrames(level);
    const enctest::LiveResult r = enctest::runLive({filePreset("mp4", dir->path())}, o);
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.files.size(), 1);
    const QByteArray luma = decodedGreys(r.files[0], *dir);
    const auto at = [&](int i) { return int(static_cast<unsigned char>(luma.at(i))); };
    QString last;
    for (int i = std::max(0, int(luma.size()) - 6); i < luma.size(); ++i)
        last += QString(" %1").arg(at(i));
    EXPECT_EQ(luma.size(), kFrames) << "every frame ticked before the stop once, none after it; the last greys:"
                                    << last.toStdString();
    ASSERT_GE(luma.size(), 2);
    // each place a step above the one before: the last holds the last frame fed, not a repeat
    const double step = double(at(int(luma.size()) - 1) - at(0)) / (luma.size() - 1);
    ASSERT_GT(step, 3.0) << last.toStdString();
    EXPECT_NEAR(at(int(luma.size()) - 1) - at(int(luma.size()) - 2), step, step * 0.5) << last.toStdString();
}

// A recording holds only what was drawn after it was started: two frames drawn just before
// the start, still on their way from the read-back as the file opens (white), are left out,
// and the file opens with the first frame drawn after it (black), at the first place, the
// frame after it (a grey) at the next.
TEST(FaultTable, ARecordingOpensWithTheFirstFrameDrawnAfterItsStart)
{
    auto dir = tqtest::scratchDir();
    constexpr int kFrames = 30, kBefore = 2;
    const auto level = [](int f) { return f < kBefore ? 235 : f == kBefore ? 16 : 60 + (f - kBefore) * 4; };
    enctest::LiveOptions o;
    o.seconds = kFrames / 25.0;
    o.keepTime = true;
    o.drawnBefore = kBefore;
    o.picture = greyFrames(level);
    const enctest::LiveResult r = enctest::runLive({filePreset("mp4", dir->path())}, o);
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.files.size(), 1);
    const QByteArray luma = decodedGreys(r.files[0], *dir);
    ASSERT_GE(luma.size(), kFrames - kBefore);
    const auto at = [&](int i) { return int(static_cast<unsigned char>(luma.at(i))); };
    QString seen;
    for (int i = 0; i < 6; ++i)
        seen += QString(" %1").arg(at(i));
    EXPECT_LT(at(0), 30) << "the first frame drawn after the start opens the file; its first greys:"
                         << seen.toStdString();
    // Decoded in full range: the second place holds the frame after the black one, not the
    // black one again.
    EXPECT_NEAR(at(1) - at(0), (level(kBefore + 1) - 16) * 255 / 219, 12) << seen.toStdString();
    int white = 0;
    for (int i = 0; i < luma.size(); ++i)
        white += at(i) > 200;
    EXPECT_EQ(white, 0) << "frames drawn before the start in the file";
}

// A recording's first picture is placed once, at its own time, from wherever in a period the
// recording starts and with or without frames still on their way from before it: the frames the
// start skips are no periods of the file, so its first five places hold the first frame kept and
// the four after it, one each (each frame a flat grey of its own).
TEST(FaultTable, ARecordingStartedAtAnyMomentPlacesItsFirstPictureOnce)
{
    constexpr int kFrames = 20, kSkipped = 2, kPlaces = 5, kLater = 12;
    const auto level = [](int f) { return 30 + f * 9; }; // about ten apart decoded
    QString failures;
    for (int moment = 0; moment < 10; ++moment) {
        SCOPED_TRACE(moment);
        auto dir = tqtest::scratchDir();
        enctest::LiveOptions o;
        o.seconds = kFrames / 25.0;
        o.keepTime = true;
        o.skipFrames = kSkipped;
        o.drawnBefore = moment % 3;
        o.firstTickUs = moment * 4000; // a tenth of a period on from the moment before
        o.picture = greyFrames(level);
        const enctest::LiveResult r = enctest::runLive({filePreset("mp4", dir->path())}, o);
        ASSERT_EQ(r.result, 0);
        ASSERT_EQ(r.files.size(), 1);
        const QByteArray luma = decodedGreys(r.files[0], *dir);
        ASSERT_GE(luma.size(), kLater + 1);
        const auto at = [&](int i) { return double(static_cast<unsigned char>(luma.at(i))); };
        // The frames well after the start step one a place, before and after the fault alike:
        // they tell a frame's step of grey, and where the first place's frame is on the way.
        const double step = (at(kLater) - at(kPlaces + 1)) / (kLater - kPlaces - 1);
        ASSERT_GT(step, 5.0);
        QString seen;
        bool right = std::abs(at(kPlaces + 1) - (kPlaces + 1) * step - at(0)) <= step * 0.4;
        for (int i = 0; i < kLater; ++i) {
            seen += QString(" %1").arg(at(i));
            if (i > 0 && i < kPlaces)
                right = right && std::abs(at(i) - at(i - 1) - step) <= step * 0.4;
        }
        if (!right)
            failures += QString("\n  moment %1 (%2 drawn before, first tick %3 us): greys%4 (a frame %5 on)")
                            .arg(moment)
                            .arg(o.drawnBefore)
                            .arg(o.firstTickUs)
                            .arg(seen)
                            .arg(step);
    }
    EXPECT_TRUE(failures.isEmpty()) << "first places not one frame each:" << failures.toStdString();
}

// The hardware pictures' handles fill the periods no frame came for as the pictures do: a
// frame that comes after a gap of five periods follows the last frame's handle for the gap
// (less the clock's one period of slack) and comes once, at its own place, where it was
// handed in for every period it missed.
TEST(FaultTable, HardwarePicturesFillAGapWithTheLastOneAndTheLateOneComesOnce)
{
    auto dir = tqtest::scratchDir();
    CodecPreset* preset = filePreset("mp4", dir->path());
    preset->processing()->encoderUsage = 0; // no hardware encoder takes them: the handles stay queued
    preset->processing()->outputVideoQueueSize = 30;
    auto encoder = std::make_unique<LibEncoder>();
    encoder->setKeepTime(true);
    encoder->addCodecProfile(preset);
    ASSERT_TRUE(encoder->start(0));
    QElapsedTimer clock;
    clock.start();
    while (!encoder->isEncoding() && clock.elapsed() < 20000)
        QThread::msleep(1);
    ASSERT_TRUE(encoder->isEncoding());
    constexpr int kW = 320, kH = 180;
    constexpr long long kPeriod = 40000;
    const qint64 start = MonotonicClock::system().nowMicros();
    std::vector<unsigned char> picture(size_t(kW) * kH * 3 / 2, 128);
    unsigned char handles[10] = {}; // stand-ins for the producer's texture handles
    const int fed[] = {0, 1, 2, 3, 9};
    for (int f : fed) {
        unsigned char* rows[2][3] = {{picture.data(), nullptr, nullptr}, {&handles[f], nullptr, nullptr}};
        QSize sizes[3] = {QSize(kW, kH), QSize(kW, kH), QSize(kW, kH)};
        int formats[3] = {1, 1, 1};
        TimeStamp stamp;
        stamp.frame = f;
        stamp.frameRate = 25;
        stamp.tickMicros = start + f * kPeriod + kPeriod / 2;
        encoder->enqueueVideo(rows, sizes, formats, &stamp);
    }
    const std::vector<unsigned char*> queued = encoder->queuedHandles(0);
    encoder->stop();
    QString order;
    for (unsigned char* h : queued)
        order += QString(" %1").arg(int(h - handles));
    SCOPED_TRACE(order.toStdString());
    ASSERT_FALSE(queued.empty());
    EXPECT_EQ(std::count(queued.begin(), queued.end(), &handles[9]), 1) << "the late frame comes once";
    EXPECT_EQ(queued.back(), &handles[9]);
    EXPECT_TRUE(std::is_sorted(queued.begin(), queued.end())) << "in the order drawn";
    for (int f : {0, 1, 2})
        EXPECT_GE(std::count(queued.begin(), queued.end(), &handles[f]), 1) << f;
    EXPECT_GE(std::count(queued.begin(), queued.end(), &handles[3]), 1 + 4) << "the gap shows the last frame";
}

// ---- stop while a peer stalls ----------------------------------------------------------------

// A receiver that accepts the connection and then never answers: stop() ends a connect that
// hangs in the RTMP handshake, and a write that hangs on a full socket beside a recording,
// long before the network time-outs (set far out here) would.
TEST(FaultTable, StopEndsStalledConnectAndWrite)
{
    FFMpegMuxer::setNetworkTimeouts(30000, 30000);
    {
        SCOPED_TRACE("connect");
        const quint16 port = enctest::freeTcpPort();
        enctest::StalledTcpServer server(port);
        ASSERT_TRUE(server.listening());
        auto encoder = std::make_unique<LibEncoder>();
        std::atomic<int> results{0};
        QObject::connect(encoder.get(), &LibEncoder::encoderResult, encoder.get(), [&](int) { results.fetch_add(1); },
                         Qt::DirectConnection);
        encoder->addCodecProfile(streamPreset(QString("rtmp://127.0.0.1:%1/live").arg(port), "k", 0));
        ASSERT_TRUE(encoder->start(0));
        QThread::msleep(500); // the worker is in the handshake now
        QElapsedTimer t;
        t.start();
        encoder->stop();
        EXPECT_LT(t.elapsed(), kStopBoundMs);
        t.restart();
        encoder.reset();
        EXPECT_LT(t.elapsed(), kStopBoundMs);
        EXPECT_EQ(results.load(), 0); // the caller stopped it: no failure to report
    }
    for (const bool shared : {true, false}) {
        // the stream and the recording share one codec, or each has its own
        SCOPED_TRACE(shared ? "write, shared codec" : "write, own codecs");
        const quint16 port = enctest::freeTcpPort();
        enctest::StalledTcpServer server(port);
        ASSERT_TRUE(server.listening());
        auto dir = tqtest::scratchDir();
        // small socket buffers on both ends: the stall holds a write within a second
        FFMpegMuxer::setSendBufferSize(4096);
        CodecPreset* stream = streamPreset(QString("tcp://127.0.0.1:%1").arg(port), QString(), 0);
        stream->videoCodec()->bitRate = 8000;
        CodecPreset* file = filePreset("mkv", dir->path());
        file->videoCodec()->bitRate = shared ? 8000 : 2000;
        enctest::LiveOptions o;
        o.seconds = 10;
        // fed until the stream's writer has been held up long enough to lose packets
        o.until = [](LibEncoder* e) { return e->encoders().value(0)->getSyncInfo()->outputDrops > 0; };
        const enctest::LiveResult r = enctest::runLive({stream, file}, o);
        FFMpegMuxer::setSendBufferSize(0);
        ASSERT_EQ(r.result, 0);
        ASSERT_EQ(r.syncs.size(), 2u);
        EXPECT_GT(r.syncs[0].outputDrops, 0) << r.laterFailures << " failures, " << r.syncs[0].videoFramesOut << " out";
        EXPECT_LT(r.stopMs, kStopBoundMs);
        EXPECT_LT(r.destroyMs, kStopBoundMs);
        EXPECT_EQ(r.syncs[1].outputDrops, 0); // the recording beside it lost nothing
        EXPECT_LE(enctest::largestGap(enctest::videoTimes(r.files[1])), 3.0 / 25);
        expectPlayable(r.files[1], 10);
    }
    FFMpegMuxer::setNetworkTimeouts(10000, 5000);
}
