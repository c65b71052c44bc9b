// The x264 helper program end to end: frames through the adapter and the real helper come back
// as valid H.264 with the profile's settings; the helper's death, bad settings and an abandoned
// exchange end cleanly.

#include "CodecTestSupport.h"
#include "X264HelperTestSupport.h"

#include "libencoder/codecs/x264/HelperLayout.h"
#include "libencoder/codecs/x264/SharedMem.h"
#include "libencoder/codecs/x264/X264CLI.h"
#include "libencoder/codecs/x264/linux/ChildProcess.h"
#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <csignal>
#include <fcntl.h>
#include <set>
#include <unistd.h>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace {

struct Encoded {
    std::vector<std::vector<unsigned char>> packets;
    std::vector<int> keyFrames; // frame numbers of key packets
    std::vector<long long> pts;
    std::vector<unsigned char> extra;
    int heldBack = 0;
};

OutputSettings x264Profile(int w, int h, double fps)
{
    OutputSettings s = enctest::smallProfile("X264", "AAC", w, h, fps);
    s.video.keyFrame = 1;
    s.video.profile = 77;
    return s;
}

std::unique_ptr<X264CLI> startCodec(const OutputSettings& s, const QString& key, bool* ok = nullptr)
{
    // The helper is found where the build installs it, next to the running program.
    auto codec = std::make_unique<X264CLI>();
    codec->setBaseKey(key);
    codec->setOutputCapacity(unsigned(s.video.width * s.video.height * 4));
    const bool started = codec->configure(s);
    if (ok)
        *ok = started;
    return codec;
}

bool encodeFrames(X264CLI& codec, const OutputSettings& s, int frames, Encoded& e)
{
    const int w = s.video.width, h = s.video.height;
    std::vector<unsigned char> out(size_t(w) * h * 4);
    for (int f = 0; f < frames; ++f) {
        auto in = enctest::pattern(w, h, 7, f);
        unsigned size = 0, key = 0;
        long long pts = -1, dts = -1;
        if (!codec.encode(in.data(), unsigned(in.size()), 7, out.data(), size, key, pts, dts))
            return false;
        if (size == 0) {
            ++e.heldBack;
            continue;
        }
        if (key)
            e.keyFrames.push_back(int(pts));
        e.pts.push_back(pts);
        e.packets.emplace_back(out.begin(), out.begin() + size);
    }
    if (codec.extraDataSize() > 0)
        e.extra.assign(codec.extraData(), codec.extraData() + codec.extraDataSize());
    return true;
}

// x264's option summary from the version SEI of the first packet.
std::string encoderOptions(const std::vector<unsigned char>& packet)
{
    const std::string text(packet.begin(), packet.end());
    const size_t at = text.find("options: ");
    if (at == std::string::npos)
        return {};
    const size_t end = text.find('\0', at);
    return " " + text.substr(at + 9, end == std::string::npos ? std::string::npos : end - at - 9) + " ";
}

QJsonObject probeAnnexB(const Encoded& e, const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return {};
    f.write(reinterpret_cast<const char*>(e.extra.data()), qint64(e.extra.size()));
    for (const auto& p : e.packets)
        f.write(reinterpret_cast<const char*>(p.data()), qint64(p.size()));
    f.close();
    QString out;
    if (!tqtest::runTool("ffprobe", {"-v", "error", "-f", "h264", "-count_frames", "-print_format", "json",
                                     "-show_streams", path},
                         30000, &out))
        return {};
    const QJsonArray streams = QJsonDocument::fromJson(out.toUtf8()).object().value("streams").toArray();
    return streams.isEmpty() ? QJsonObject() : streams.at(0).toObject();
}

bool processGone(pid_t pid)
{
    QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return true;
    const QByteArray line = stat.readAll();
    const int close = line.lastIndexOf(')');
    return close > 0 && close + 2 < line.size() && line.at(close + 2) == 'Z';
}

bool waitGone(pid_t pid, int maxMs)
{
    for (int waited = 0; waited < maxMs; waited += 50) {
        if (processGone(pid))
            return true;
        usleep(50000);
    }
    return processGone(pid);
}

} // namespace

// NV12 frames in, H.264 out: the parameter sets come out as configuration bytes, the stream
// decodes back to the pattern, ffprobe sees the size and profile, and nothing is left behind.
TEST(X264Helper, FramesInValidH264Out)
{
    const QString key = x264test::uniqueKey("e2e");
    const OutputSettings s = x264Profile(320, 180, 25);
    Encoded e;
    {
        bool ok = false;
        auto codec = startCodec(s, key, &ok);
        ASSERT_TRUE(ok) << codec->errorString().toStdString();
        EXPECT_GT(codec->helperPid(), 0);
        EXPECT_EQ(codec->channelKey(), key);
        // the exchange area and the frame slots the picture's size gives
        const int frame = 320 * 180 * 3 / 2;
        EXPECT_EQ(codec->channelSize(),
                  x264channel::layoutFor(frame, x264channel::slotsFor(frame, s.project.videoQueueSize), 1LL << 40)
                      .segmentBytes());
        ASSERT_NE(codec->frameSlots(), nullptr);
        EXPECT_EQ(codec->frameSlots()->count(), x264channel::slotsFor(frame, s.project.videoQueueSize));
        EXPECT_EQ(codec->supportFormat(), 7);
        ASSERT_TRUE(encodeFrames(*codec, s, 30, e));
    }
    EXPECT_TRUE(x264test::systemNames(key).isEmpty());
    EXPECT_EQ(e.heldBack, 0);
    ASSERT_EQ(e.packets.size(), 30u);
    ASSERT_GE(e.extra.size(), 8u);
    EXPECT_LE(e.extra.size(), 128u);
    const std::vector<unsigned char> spsStart = {0, 0, 0, 1, 0x67};
    EXPECT_TRUE(std::equal(spsStart.begin(), spsStart.end(), e.extra.begin()));
    const std::vector<unsigned char> seiStart = {0, 0, 1, 6};
    EXPECT_TRUE(std::equal(seiStart.begin(), seiStart.end(), e.packets[0].begin()));
    ASSERT_FALSE(e.keyFrames.empty());
    EXPECT_EQ(e.keyFrames.front(), 0);
    for (size_t i = 0; i < e.pts.size(); ++i)
        EXPECT_EQ(e.pts[i], (long long)i);

    int w = 0, h = 0;
    const auto luma = enctest::decodeLuma(AV_CODEC_ID_H264, e.packets, e.extra, w, h);
    ASSERT_EQ(luma.size(), 30u);
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 180);
    for (int f : {0, 15, 29})
        EXPECT_LT(enctest::lumaError(luma[size_t(f)], w, h, f), 6.0) << "frame " << f;

    auto dir = tqtest::scratchDir();
    const QJsonObject probe = probeAnnexB(e, dir->filePath("out.h264"));
    EXPECT_EQ(probe.value("codec_name").toString(), "h264");
    EXPECT_EQ(probe.value("width").toInt(), 320);
    EXPECT_EQ(probe.value("height").toInt(), 180);
    EXPECT_EQ(probe.value("profile").toString(), "Main");
    EXPECT_EQ(probe.value("nb_read_frames").toString(), "30");
}

// Preset, tune, profile, bit rate, key-frame interval, frame rate and interlacing reach the
// encoder: x264 states its settings in the stream, ffprobe reads profile and field order.
TEST(X264Helper, ParametersReachTheEncoder)
{
    struct Case {
        const char* preset;
        const char* tune;
        int profile;
        int bitRate;
        int keyFrame;
        double fps;
        int field;
        std::vector<std::string> options;
        const char* ffprobeProfile;
        const char* fieldOrder;  // null: not checked
        const char* frameRate;
    };
    const Case cases[] = {
        {"", "", 77, 800, 1, 25, 0,
         {"cabac=1", "keyint=25", "bitrate=800", "vbv_maxrate=800", "vbv_bufsize=800", "rc_lookahead=0",
          "bframes=0", "subme=2"},
         "Main", "progressive", "25/1"},
        {"ultrafast", "", 66, 400, 2, 29.97, 0,
         {"cabac=0", "keyint=60", "bitrate=400", "subme=0", "sliced_threads=1"},
         "Constrained Baseline", nullptr, "30000/1001"},
        {"medium", "film", 100, 1500, 1, 50, 0,
         {"subme=7", "deblock=1:-1:-1", "keyint=50", "bitrate=1500", "8x8dct=1", "bframes=0"},
         "High", nullptr, "50/1"},
        {"veryfast", "zerolatency", 77, 1000, 1, 25, 2,
         {"interlaced=tff", "keyint=25", "bitrate=1000"},
         "Main", "tt", nullptr},
        {"superfast", "", 77, 600, 1, 23.976, 0, {"keyint=24", "bitrate=600"}, "Main", "progressive", "24000/1001"},
        // "none", the tune list's first entry, encodes with no tune at all.
        {"veryfast", "none", 77, 700, 1, 25, 0, {"keyint=25", "bitrate=700", "rc_lookahead=10"}, "Main", "progressive",
         "25/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.preset) + "/" + c.tune + "/" + std::to_string(c.profile));
        const QString key = x264test::uniqueKey("params");
        OutputSettings s = x264Profile(320, 180, c.fps);
        s.video.preset = c.preset;
        s.video.tune = c.tune;
        s.video.profile = c.profile;
        s.video.bitRate = c.bitRate;
        s.video.keyFrame = c.keyFrame;
        s.video.field = c.field;
        bool ok = false;
        auto codec = startCodec(s, key, &ok);
        ASSERT_TRUE(ok) << codec->errorString().toStdString();
        Encoded e;
        const int frames = 60;
        ASSERT_TRUE(encodeFrames(*codec, s, frames, e));
        codec.reset();
        ASSERT_FALSE(e.packets.empty());
        const std::string options = encoderOptions(e.packets[0]);
        for (const std::string& o : c.options)
            EXPECT_NE(options.find(" " + o + " "), std::string::npos) << o << " not in" << options;

        // Key frames exactly at the interval (the pattern has no scene cut in its first 60 frames).
        const int interval = int(std::lround(c.keyFrame * c.fps));
        std::vector<int> expectedKeys;
        for (int f = 0; f < frames - e.heldBack; f += interval)
            expectedKeys.push_back(f);
        EXPECT_EQ(e.keyFrames, expectedKeys);

        auto dir = tqtest::scratchDir();
        const QJsonObject probe = probeAnnexB(e, dir->filePath("out.h264"));
        EXPECT_EQ(probe.value("profile").toString(), c.ffprobeProfile);
        if (c.fieldOrder) {
            EXPECT_EQ(probe.value("field_order").toString(), c.fieldOrder);
        }
        if (c.frameRate) {
            EXPECT_EQ(probe.value("r_frame_rate").toString(), c.frameRate);
        }
        EXPECT_TRUE(x264test::systemNames(key).isEmpty());
    }
}

// Settings the helper or libx264 refuse end the helper at once: initialize() fails with the
// helper's exit in its message, nothing hangs and nothing is left.
TEST(X264Helper, RefusedSettingsFailInitialize)
{
    struct Case {
        const char* name;
        const char* preset;
        const char* tune;
        int profile;
        int field;
    };
    const Case cases[] = {
        {"unknown preset", "warpspeed", "", 77, 0},
        {"unknown tune", "", "cartoonish", 77, 0},
        {"unknown profile", "", "", 12345, 0},
        {"interlaced baseline", "", "", 66, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString key = x264test::uniqueKey("refused");
        OutputSettings s = x264Profile(320, 180, 25);
        s.video.preset = c.preset;
        s.video.tune = c.tune;
        s.video.profile = c.profile;
        s.video.field = c.field;
        bool ok = true;
        auto codec = startCodec(s, key, &ok);
        EXPECT_FALSE(ok);
        EXPECT_TRUE(codec->errorString().contains("exited with code 2")) << codec->errorString().toStdString();
        EXPECT_EQ(codec->helperPid(), 0);
        EXPECT_TRUE(x264test::systemNames(key).isEmpty());
    }
}

// A helper killed in the middle of a recording makes the next encode() fail as soon as the
// child is seen gone: no deadline is set here, so only that can end the wait.
TEST(X264Helper, KilledMidStreamFailsPromptly)
{
    const QString key = x264test::uniqueKey("killed");
    const OutputSettings s = x264Profile(320, 180, 25);
    auto codec = std::make_unique<X264CLI>();
    codec->setHelperPath(x264test::helperProgram());
    codec->setBaseKey(key);
    codec->setWaitTimeout(0);
    ASSERT_TRUE(codec->configure(s)) << codec->errorString().toStdString();
    Encoded e;
    ASSERT_TRUE(encodeFrames(*codec, s, 5, e));
    EXPECT_FALSE(videoCodecFailed(codec.get()));
    const pid_t pid = pid_t(codec->helperPid());
    ASSERT_GT(pid, 0);
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    EXPECT_FALSE(encodeFrames(*codec, s, 1, e));
    EXPECT_TRUE(codec->hasFailed());
    EXPECT_TRUE(videoCodecFailed(codec.get()));
    EXPECT_TRUE(codec->errorString().contains("signal 9")) << codec->errorString().toStdString();
    EXPECT_EQ(codec->helperPid(), 0);
    EXPECT_FALSE(encodeFrames(*codec, s, 1, e));
    codec.reset();
    EXPECT_TRUE(processGone(pid));
    EXPECT_TRUE(x264test::systemNames(key).isEmpty());
}

// Deleting the adapter ends its helper; the helper leaves by itself when the program removes
// the channel or when its parent process dies.
TEST(X264Helper, HelperNeverOutlivesItsProgram)
{
    const OutputSettings s = x264Profile(64, 32, 25);
    {
        SCOPED_TRACE("adapter deleted");
        auto codec = startCodec(s, x264test::uniqueKey("deleted"));
        const pid_t pid = pid_t(codec->helperPid());
        ASSERT_GT(pid, 0);
        codec.reset();
        EXPECT_TRUE(processGone(pid));
    }
    {
        SCOPED_TRACE("channel removed");
        auto channel = std::make_unique<SharedMem>();
        ASSERT_TRUE(channel->initialize(x264test::uniqueKey("removed"), true, 65536));
        x264channel::ControlPage(channel->data(), channel->size())
            .publish(x264channel::layoutFor(64 * 32 * 3 / 2, 0, channel->size()));
        ChildProcess helper;
        ASSERT_TRUE(helper.start(x264test::helperProgram(), X264CLI::helperArguments(s.video, channel->key())));
        channel->setLivenessCheck([&helper] { return helper.isRunning(); });
        ASSERT_TRUE(channel->waitUntilPeerReady());
        channel.reset();
        for (int waited = 0; waited < 10000 && helper.isRunning(); waited += 50)
            usleep(50000);
        EXPECT_FALSE(helper.isRunning());
        EXPECT_EQ(helper.errorString(), "exited with code 0");
    }
    {
        SCOPED_TRACE("parent died");
        SharedMem channel;
        ASSERT_TRUE(channel.initialize(x264test::uniqueKey("orphaned"), true, 65536));
        x264channel::ControlPage(channel.data(), channel.size())
            .publish(x264channel::layoutFor(64 * 32 * 3 / 2, 0, channel.size()));
        // A shell starts the helper, tells its id and leaves once the helper is ready.
        QProcess shell;
        QStringList args{"-c", "\"$@\" & echo $!; read ready", "sh", x264test::helperProgram()};
        args << X264CLI::helperArguments(s.video, channel.key());
        shell.start("/bin/sh", args);
        ASSERT_TRUE(shell.waitForStarted(10000));
        ASSERT_TRUE(shell.waitForReadyRead(10000));
        const pid_t pid = pid_t(shell.readLine().trimmed().toLongLong());
        ASSERT_GT(pid, 0);
        channel.setLivenessCheck([pid] { return !processGone(pid); });
        ASSERT_TRUE(channel.waitUntilPeerReady());
        shell.write("go\n");
        ASSERT_TRUE(shell.waitForFinished(10000));
        EXPECT_TRUE(waitGone(pid, 10000));
    }
}

// The helper refuses a bad command line with exit code 2 and a message naming the problem,
// before it touches any channel.
TEST(X264Helper, BadCommandLineRefused)
{
    const QStringList good{"--key", "k", "-s", "64x32", "-r", "25", "-b", "500", "-g", "1", "-i", "0",
                           "--preset", "", "--tune", "", "--profile", "77"};
    struct Case {
        const char* option; // replaced value of this option; null: drop the last value
        const char* value;
        const char* message;
    };
    const Case cases[] = {
        {"-s", "64by32", "bad value for -s"},
        {"-s", "65x32", "bad value for -s"},
        {"-s", "0x0", "bad value for -s"},
        {"-r", "0", "bad value for -r"},
        {"-r", "fast", "bad value for -r"},
        {"-b", "-5", "bad value for -b"},
        {"-g", "-1", "bad value for -g"},
        {"-i", "2", "bad value for -i"},
        {"--profile", "88", "bad value for --profile"},
        {"--key", "", "bad value for --key"},
        {nullptr, nullptr, "missing value after --profile"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        QStringList args = good;
        if (c.option)
            args[args.indexOf(c.option) + 1] = c.value;
        else
            args.removeLast();
        QProcess helper;
        helper.start(x264test::helperProgram(), args);
        ASSERT_TRUE(helper.waitForFinished(10000));
        EXPECT_EQ(helper.exitCode(), 2);
        EXPECT_TRUE(QString::fromLocal8Bit(helper.readAllStandardError()).contains(c.message));
    }
    for (const QStringList& args : {QStringList{"--bogus", "1"}, QStringList{"-s", "64x32", "-r", "25", "-b", "9"}}) {
        QProcess helper;
        helper.start(x264test::helperProgram(), args);
        ASSERT_TRUE(helper.waitForFinished(10000));
        EXPECT_EQ(helper.exitCode(), 2);
    }
    // Well-formed, but the channel does not exist.
    QProcess helper;
    QStringList args = good;
    args[1] = x264test::uniqueKey("nochannel");
    helper.start(x264test::helperProgram(), args);
    ASSERT_TRUE(helper.waitForFinished(10000));
    EXPECT_EQ(helper.exitCode(), 3);
}

// A helper path with spaces starts as it is: no shell sits between, so nothing is escaped.
TEST(X264Helper, HelperPathWithSpaces)
{
    auto dir = tqtest::scratchDir();
    QDir(dir->path()).mkpath("with some spaces");
    const QString program = dir->filePath("with some spaces/x264encoder");
    ASSERT_TRUE(QFile::copy(x264test::helperProgram(), program));
    ASSERT_TRUE(QFile::setPermissions(program, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    const OutputSettings s = x264Profile(64, 32, 25);
    X264CLI codec;
    codec.setBaseKey(x264test::uniqueKey("spaces"));
    codec.setHelperPath(program);
    ASSERT_TRUE(codec.configure(s)) << codec.errorString().toStdString();
    Encoded e;
    ASSERT_TRUE(encodeFrames(codec, s, 3, e));
    EXPECT_EQ(e.packets.size(), 3u);
}

// The helper runs as an owned child: its end is seen and reported, a stop kills only a child
// that still runs, and an id is forgotten once the child is reaped.
TEST(X264Helper, OwnedChildProcess)
{
    struct Case {
        const char* name;
        QString program;
        QStringList args;
        bool starts;
        bool stopWhileRunning;
        const char* ending;
    };
    // An inheritable descriptor of the program, at a number of its own above the standard
    // streams (a fixed number could be one another part of the test program holds).
    const int devnull = open("/dev/null", O_RDONLY);
    ASSERT_GE(devnull, 0);
    const int inherited = fcntl(devnull, F_DUPFD, 64);
    ASSERT_GE(inherited, 64);
    const QString inheritedCheck = QString("[ ! -e /proc/self/fd/%1 ]").arg(inherited);
    const Case cases[] = {
        {"exits 0", "/bin/true", {}, true, false, "exited with code 0"},
        {"exits 7", "/bin/sh", {"-c", "exit 7"}, true, false, "exited with code 7"},
        // Descriptors of the program beyond the standard streams stay behind.
        {"no inherited files", "/bin/sh", {"-c", inheritedCheck}, true, false, "exited with code 0"},
        {"stopped", "/bin/sleep", {"30"}, true, true, "ended by signal 9"},
        {"missing", "/nonexistent/helper", {}, false, false, "cannot start"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ChildProcess child;
        ASSERT_EQ(child.start(c.program, c.args), c.starts);
        if (c.starts) {
            const pid_t pid = pid_t(child.processId());
            EXPECT_GT(pid, 0);
            if (c.stopWhileRunning) {
                EXPECT_TRUE(child.isRunning());
                child.stop();
            } else {
                for (int waited = 0; waited < 10000 && child.isRunning(); waited += 20)
                    usleep(20000);
            }
            EXPECT_FALSE(child.isRunning());
            EXPECT_TRUE(processGone(pid));
        }
        EXPECT_EQ(child.processId(), 0);
        EXPECT_TRUE(child.errorString().contains(c.ending)) << child.errorString().toStdString();
        child.stop(); // nothing left to stop
        EXPECT_TRUE(child.errorString().contains(c.ending));
    }
    close(inherited);
    close(devnull);
}

// The segment holds a 720p frame's exchange area and its frame slots, and the helper encodes
// each frame where it lies; when the system refuses that size, a smaller one holds fewer slots,
// and one smaller than a frame still carries whole frames: both sides chunk by the exchange
// area's final size.
TEST(X264Helper, SmallerSegmentCarriesWholeFrames)
{
    constexpr int kFrame = 1280 * 720 * 3 / 2;
    const OutputSettings s = x264Profile(1280, 720, 25);
    const int wanted = x264channel::slotsFor(kFrame, s.project.videoQueueSize);
    const long long whole = x264channel::layoutFor(kFrame, wanted, 1LL << 40).segmentBytes();
    // the system's refusals halve the segment until it is within the limit
    const auto within = [whole](long long limit) {
        long long size = whole;
        while (limit > 0 && size > limit)
            size /= 2;
        return size;
    };
    struct Case {
        int limit;
        int slotCount;
    };
    for (const Case& c : {Case{0, wanted}, Case{8000000, 2}, Case{100000, 0}}) {
        SCOPED_TRACE(c.limit);
        auto codec = std::make_unique<X264CLI>();
        codec->setBaseKey(x264test::uniqueKey("segment"));
        codec->setSegmentSizeLimit(c.limit);
        ASSERT_TRUE(codec->configure(s)) << codec->errorString().toStdString();
        EXPECT_EQ(codec->channelSize(), within(c.limit));
        EXPECT_EQ(codec->frameSlots() ? codec->frameSlots()->count() : 0, c.slotCount);
        Encoded e;
        ASSERT_TRUE(encodeFrames(*codec, s, 4, e));
        ASSERT_EQ(e.packets.size(), 4u);
        int w = 0, h = 0;
        const auto luma = enctest::decodeLuma(AV_CODEC_ID_H264, e.packets, e.extra, w, h);
        ASSERT_EQ(luma.size(), 4u);
        EXPECT_EQ(w, 1280);
        EXPECT_LT(enctest::lumaError(luma[3], w, h, 3), 6.0);
    }
}
