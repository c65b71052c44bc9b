#include "PlaybackTestSupport.h"

#include "libkinetengine/playback/demux/Demuxer.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MediaFixtures.h"

#include <QFile>
#include <sys/stat.h>
#include <QTcpServer>
#include <gtest/gtest.h>

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

using playtest::CallbackCounter;

namespace {

struct ContainerCase {
    const char* name;
    bool video;
    bool audio;
    QStringList extra;
    int videoPackets; // -1: not checked
    double duration;  // seconds, -1: not checked
};

class DemuxContainers : public ::testing::TestWithParam<ContainerCase> {};

TEST_P(DemuxContainers, EveryPacketInOrderThenTheEnd)
{
    const ContainerCase c = GetParam();
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath(c.name);
    ASSERT_TRUE(playtest::makeClip(path, 2.0, c.video, c.audio, c.extra));

    CallbackCounter counter;
    Demuxer demuxer;
    demuxer.initializeDemuxerCallback(&counter);
    ASSERT_TRUE(demuxer.open(path, c.video, c.audio));
    EXPECT_FALSE(demuxer.isLiveStream());
    EXPECT_EQ(demuxer.packetLimit(), 15);
    if (c.duration > 0) {
        EXPECT_NEAR(demuxer.getDuration(), c.duration, 0.15);
    }
    EXPECT_EQ(demuxer.videoStream() >= 0, c.video);
    EXPECT_EQ(demuxer.audioStream() >= 0, c.audio);

    if (c.video) {
        const StreamInfo info = demuxer.getStreamInfo(demuxer.getStream(demuxer.videoStream()));
        EXPECT_EQ(info.mediaType, AVMEDIA_TYPE_VIDEO);
        EXPECT_EQ(info.width, 320);
        EXPECT_EQ(info.height, 180);
        EXPECT_NEAR(info.aspect, 320.0 / 180.0, 1e-6);
        ASSERT_NE(info.codecName, nullptr);
    }
    if (c.audio) {
        const StreamInfo info = demuxer.getStreamInfo(demuxer.getStream(demuxer.audioStream()));
        EXPECT_EQ(info.mediaType, AVMEDIA_TYPE_AUDIO);
        EXPECT_EQ(info.sampleRate, 48000);
        EXPECT_EQ(info.channels, 1);
    }

    demuxer.start();
    const playtest::DemuxedInput input = playtest::drain(demuxer, counter, c.video, c.audio);
    EXPECT_TRUE(input.finished);
    if (c.videoPackets >= 0) {
        EXPECT_EQ(input.video.size(), c.videoPackets);
    }
    for (int i = 1; i < input.video.size(); ++i)
        EXPECT_GT(input.video[i].pts, input.video[i - 1].pts) << "packet " << i;
    if (!input.video.isEmpty()) {
        EXPECT_LT(input.video.first().pts, 0.05);
        EXPECT_LT(input.video.last().pts, 2.0);
    }
    if (c.audio) {
        double seconds = 0.0;
        for (const PacketData& p : input.audio)
            seconds += p.duration;
        EXPECT_NEAR(seconds, 2.0, 0.1);
    }
    // The end keeps being reported while nothing is left, so that a seek can revive it.
    const int ends = counter.ends;
    QThread::msleep(100);
    EXPECT_GT(counter.ends.load(), ends);
}

INSTANTIATE_TEST_SUITE_P(
    Formats, DemuxContainers,
    ::testing::Values(ContainerCase{"clip.mp4", true, true, {"-bf", "0"}, 50, 2.0},
                      ContainerCase{"clip.mkv", true, true, {"-bf", "0"}, 50, 2.0},
                      ContainerCase{"clip.mov", true, true, {"-bf", "0"}, 50, 2.0},
                      ContainerCase{"clip.ts", true, true, {"-bf", "0"}, 50, 2.0},
                      ContainerCase{"clip.wav", false, true, {}, -1, 2.0},
                      ContainerCase{"clip.mp3", false, true, {}, -1, -1},
                      ContainerCase{"clip.gif", true, false, {"-pix_fmt", "rgb8"}, 50, -1},
                      ContainerCase{"still.png", true, false, {"-frames:v", "1"}, 1, -1},
                      ContainerCase{"still.jpg", true, false, {"-frames:v", "1", "-pix_fmt", "yuvj420p"}, 1, -1}),
    [](const ::testing::TestParamInfo<ContainerCase>& info) {
        return QString(info.param.name).replace('.', '_').toStdString();
    });

TEST(Demuxer, NetworkSchemesAreTellFromFiles)
{
    const struct {
        const char* url;
        bool network;
    } cases[] = {
        {"https://example.test/a.mp4", true}, {"rtmps://example.test/app/key", true},
        {"rtsp://example.test/live", true},   {"rtsps://example.test/live", true},
        {"mmsh://example.test/x", true},      {"udp://127.0.0.1:1234", true},
        {"tcp://127.0.0.1:1234", true},       {"srt://127.0.0.1:9000", true},
        {"/media/clip.mp4", false},           {"file:///media/clip.mp4", false},
        {"clip.mp4", false},                  {"udpx://host", false},
        {"HTTP://upper.case/x", true} /* QUrl lower-cases the scheme */,
    };
    for (const auto& c : cases)
        EXPECT_EQ(Demuxer::isNetworkUrl(c.url), c.network) << c.url;
}

TEST(Demuxer, InputsThatCannotOpenGiveFalseWithALogLine)
{
    auto dir = tqtest::scratchDir();
    const QString clip = dir->filePath("clip.mp4");
    ASSERT_TRUE(playtest::makeClip(clip, 1.0, true, true));
    QFile noise(dir->filePath("noise.mp4"));
    ASSERT_TRUE(noise.open(QIODevice::WriteOnly));
    noise.write(QByteArray(4096, '\x5a'));
    noise.close();

    const QString fifo = dir->filePath("pipe.ts");
    ASSERT_EQ(mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);

    const QString cases[] = {
        fifo,                             // would block the thread for ever
        dir->filePath("missing.mp4"),
        QStringLiteral("file://") + clip, // a file URL is not a path
        dir->path(),                      // a folder
        noise.fileName(),
        QString(),
    };
    for (const QString& url : cases) {
        tqtest::LogCapture log(tqtest::LogCapture::Passing::PassedOn);
        Demuxer demuxer;
        EXPECT_FALSE(demuxer.open(url, true, true)) << url.toStdString();
        EXPECT_TRUE(log.contains("Demuxer:")) << url.toStdString();
        EXPECT_EQ(demuxer.getDuration(), -1.0);
        EXPECT_EQ(demuxer.streamCount(), 0);
    }
}

TEST(Demuxer, TruncatedFilesFailCleanlyOrEndEarly)
{
    auto dir = tqtest::scratchDir();
    const struct {
        const char* name;
        bool opens;
    } cases[] = {{"cut.mp4", false}, {"cut.ts", true}, {"cut.mkv", true}};
    for (const auto& c : cases) {
        const QString path = dir->filePath(c.name);
        ASSERT_TRUE(playtest::makeClip(path, 2.0, true, true));
        QFile file(path);
        ASSERT_TRUE(file.resize(file.size() / 2));

        CallbackCounter counter;
        Demuxer demuxer;
        demuxer.initializeDemuxerCallback(&counter);
        ASSERT_EQ(demuxer.open(path, true, true), c.opens) << c.name;
        if (!c.opens)
            continue;
        demuxer.start();
        const playtest::DemuxedInput input = playtest::drain(demuxer, counter, true, true);
        EXPECT_TRUE(input.finished) << c.name;
        EXPECT_GT(input.video.size(), 5) << c.name;
        EXPECT_LT(input.video.size(), 50) << c.name;
    }
}

TEST(Demuxer, SeekEmptiesTheListsAndLandsOnTheKeyFrameBefore)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("gop.mp4");
    ASSERT_TRUE(playtest::makeClip(path, 4.0, true, true, {"-g", "25", "-bf", "0"}));
    CallbackCounter counter;
    Demuxer demuxer;
    demuxer.initializeDemuxerCallback(&counter);
    ASSERT_TRUE(demuxer.open(path, true, true));
    demuxer.seek(2.0); // not running yet: ignored
    EXPECT_EQ(demuxer.getCurrentPosition(), 0.0);
    demuxer.start();

    const struct {
        double target;
        double keyFrame;
    } cases[] = {{2.0, 2.0}, {2.5, 2.0}, {1.0, 1.0}, {3.96, 3.0}, {0.0, 0.0}};
    for (const auto& c : cases) {
        const int before = counter.seeks;
        demuxer.seek(c.target);
        for (int i = 0; i < 2000 && counter.seeks == before; ++i)
            QThread::msleep(2);
        ASSERT_EQ(counter.seeks.load(), before + 1) << c.target;
        EXPECT_DOUBLE_EQ(demuxer.getCurrentPosition(), c.target);
        PacketData first;
        for (int i = 0; i < 2000 && first.isEmpty(); ++i) {
            first = demuxer.getVideoPacket();
            if (first.isEmpty())
                QThread::msleep(2);
        }
        demuxer.wakeAllFullBuffer();
        ASSERT_FALSE(first.isEmpty());
        EXPECT_NEAR(first.pts, c.keyFrame, 0.001) << c.target;
        demuxer.updatePosition(c.target); // the same second may be asked for again
    }
}

TEST(Demuxer, StreamsNotDecodedAreNotQueued)
{
    auto dir = tqtest::scratchDir();
    const QString srt = dir->filePath("many.srt");
    {
        QFile file(srt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        for (int i = 0; i < 60; ++i)
            file.write(QString("%1\n00:00:%2,%3 --> 00:00:%2,%4\nline %1\n\n")
                           .arg(i + 1)
                           .arg(i / 30, 2, 10, QChar('0'))
                           .arg((i % 30) * 33, 3, 10, QChar('0'))
                           .arg((i % 30) * 33 + 20, 3, 10, QChar('0'))
                           .toUtf8());
    }
    const QString path = dir->filePath("subs.mkv");
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=3",
                                "-f", "lavfi", "-i", "sine=sample_rate=48000:duration=3", "-i", srt,
                                "-map", "0", "-map", "1", "-map", "2", "-pix_fmt", "yuv420p",
                                "-c:s", "srt", path}));

    const struct {
        bool video;
        bool audio;
    } cases[] = {{true, false}, {false, true}};
    for (const auto& c : cases) {
        CallbackCounter counter;
        Demuxer demuxer;
        demuxer.initializeDemuxerCallback(&counter);
        ASSERT_TRUE(demuxer.open(path, c.video, c.audio));
        ASSERT_GE(demuxer.subtitleStream(), 0);
        demuxer.start();
        // Nobody takes packets: the list in use fills to its bound and the thread waits.
        for (int i = 0; i < 3000; ++i) {
            if ((c.video ? demuxer.getVideoPacketSize() : demuxer.getAudioPacketSize()) >= 15)
                break;
            QThread::msleep(2);
        }
        QThread::msleep(50);
        EXPECT_EQ(c.video ? demuxer.getVideoPacketSize() : demuxer.getAudioPacketSize(), 15);
        EXPECT_EQ(c.video ? demuxer.getAudioPacketSize() : demuxer.getVideoPacketSize(), 0);
        EXPECT_LE(demuxer.getSubtitlePacketSize(), demuxer.packetLimit());

        // Drained to the end, the subtitle list still holds no more than its bound.
        const playtest::DemuxedInput input = playtest::drain(demuxer, counter, c.video, c.audio);
        EXPECT_TRUE(input.finished);
        EXPECT_EQ(input.video.isEmpty(), !c.video);
        EXPECT_EQ(input.audio.isEmpty(), !c.audio);
        EXPECT_GT(demuxer.getSubtitlePacketSize(), 0);
        EXPECT_LE(demuxer.getSubtitlePacketSize(), demuxer.packetLimit());
        const PacketData head = demuxer.getSubtitlePacketHead();
        const PacketData taken = demuxer.getSubtitlePacket();
        EXPECT_EQ(head.data, taken.data);
        EXPECT_GT(taken.pts, 1.0); // the oldest entries were dropped
    }
}

TEST(Demuxer, TransportStreamTimesStartAtZero)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("clip.ts");
    ASSERT_TRUE(playtest::makeClip(path, 1.0, true, false, {"-bf", "0"}));
    CallbackCounter counter;
    Demuxer demuxer;
    demuxer.initializeDemuxerCallback(&counter);
    ASSERT_TRUE(demuxer.open(path, true, false));
    EXPECT_GT(demuxer.startTime(), 0.5);
    EXPECT_EQ(demuxer.name(), "mpegts");
    demuxer.start();
    const playtest::DemuxedInput input = playtest::drain(demuxer, counter, true, false);
    ASSERT_EQ(input.video.size(), 25);
    // The start time is the earliest presentation; decoding times may lead it by a frame.
    EXPECT_NEAR(input.video[0].pts, 0.0, 0.041);
    for (int i = 0; i < input.video.size(); ++i)
        EXPECT_NEAR(input.video[i].pts - input.video[0].pts, i / 25.0, 0.002) << i;
}

TEST(Demuxer, ChaptersCarryTitlesAndTimes)
{
    auto dir = tqtest::scratchDir();
    const QString meta = dir->filePath("chapters.txt");
    {
        QFile file(meta);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(";FFMETADATA1\n[CHAPTER]\nTIMEBASE=1/1000\nSTART=0\nEND=1000\ntitle=Opening\n"
                   "[CHAPTER]\nTIMEBASE=1/1000\nSTART=1000\nEND=2000\n");
    }
    const QString path = dir->filePath("chapters.mkv");
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=2",
                                "-i", meta, "-map_metadata", "1", "-map_chapters", "1",
                                "-pix_fmt", "yuv420p", path}));
    Demuxer demuxer;
    ASSERT_TRUE(demuxer.open(path, true, false));
    const QList<ChapterInfo> chapters = demuxer.getChapters();
    ASSERT_EQ(chapters.size(), 2);
    EXPECT_STREQ(chapters[0].title, "Opening");
    EXPECT_DOUBLE_EQ(chapters[0].start, 0.0);
    EXPECT_DOUBLE_EQ(chapters[0].end, 1.0);
    EXPECT_EQ(chapters[1].title, nullptr);
    EXPECT_DOUBLE_EQ(chapters[1].start, 1.0);
}

TEST(Demuxer, NetworkOpenFailureLogsNoCredentials)
{
    // A port on this machine that a server of ours held a moment ago: nothing listens.
    quint16 port = 0;
    {
        QTcpServer server;
        ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
        port = server.serverPort();
    }
    const QString urls[] = {
        QString("http://operator:hunter2@127.0.0.1:%1/live.ts?token=abc123secret").arg(port),
        QString("rtmp://operator:hunter2@127.0.0.1:%1/app/abc123secret").arg(port),
    };
    for (const QString& url : urls) {
        tqtest::LogCapture log(tqtest::LogCapture::Passing::PassedOn);
        Demuxer demuxer;
        EXPECT_FALSE(demuxer.open(url, true, true));
        EXPECT_EQ(demuxer.packetLimit(), 1000);
        EXPECT_TRUE(log.contains("127.0.0.1")) << url.toStdString();
        for (const QString& line : log.lines()) {
            EXPECT_FALSE(line.contains("hunter2")) << line.toStdString();
            EXPECT_FALSE(line.contains("abc123secret")) << line.toStdString();
        }
    }
}

} // namespace

namespace {

// With B-pictures the packets come in decoding order; their times are the pictures' own.
TEST(Demuxer, ReorderedStreamsCarryPresentationTimes)
{
    auto dir = tqtest::scratchDir();
    for (const char* name : {"bframes.mp4", "bframes.mkv", "bframes.ts"}) {
        const QString path = dir->filePath(name);
        ASSERT_TRUE(playtest::makeClip(path, 2.0, true, false, {"-bf", "3"}));
        CallbackCounter counter;
        Demuxer demuxer;
        demuxer.initializeDemuxerCallback(&counter);
        ASSERT_TRUE(demuxer.open(path, true, false));
        demuxer.start();
        const playtest::DemuxedInput input = playtest::drain(demuxer, counter, true, false);
        ASSERT_EQ(input.video.size(), 50) << name;
        QList<double> times;
        bool reordered = false;
        for (int i = 0; i < input.video.size(); ++i) {
            times.append(input.video[i].pts);
            reordered = reordered || (i > 0 && input.video[i].pts < input.video[i - 1].pts);
        }
        EXPECT_TRUE(reordered) << name;
        std::sort(times.begin(), times.end());
        for (int i = 0; i < times.size(); ++i)
            EXPECT_NEAR(times[i], i / 25.0, 0.002) << name << " " << i;
    }
}

} // namespace

#include <QProcess>
#include <QUdpSocket>

#include <atomic>
#include <thread>

namespace {

// A transport stream pushed over UDP by the ffmpeg tool on this machine: a live input.
TEST(Demuxer, LiveUdpInputHasNoDurationAndIgnoresSeeks)
{
    quint16 port = 0;
    {
        QUdpSocket probe;
        ASSERT_TRUE(probe.bind(QHostAddress(QHostAddress::LocalHost), 0));
        port = probe.localPort();
    }
    QProcess pusher;
    pusher.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-f", "lavfi", "-i",
                            "testsrc2=size=160x90:rate=25:duration=6", "-c:v", "mpeg2video", "-g", "5",
                            "-f", "mpegts", QString("udp://127.0.0.1:%1?pkt_size=1316").arg(port)});
    ASSERT_TRUE(pusher.waitForStarted(10000));

    CallbackCounter counter;
    {
        Demuxer demuxer;
        demuxer.initializeDemuxerCallback(&counter);
        // Should the pushed stream never arrive, the open is abandoned rather than waited on.
        std::atomic<bool> opened{false};
        std::thread watchdog([&] {
            for (int i = 0; i < 1500 && !opened; ++i)
                QThread::msleep(10);
            if (!opened)
                demuxer.abort();
        });
        const bool ok = demuxer.open(QString("udp://127.0.0.1:%1").arg(port), true, false);
        opened = true;
        watchdog.join();
        ASSERT_TRUE(ok);
        EXPECT_TRUE(demuxer.isLiveStream());
        EXPECT_EQ(demuxer.packetLimit(), 1000);
        EXPECT_GT(demuxer.timeoutStamp(), 0u);
        EXPECT_EQ(demuxer.getDuration(), -1.0);
        EXPECT_FALSE(demuxer.seek(1.0, true));
        demuxer.start();
        int packets = 0;
        for (int i = 0; i < 3000 && packets < 10; ++i) {
            if (!demuxer.getVideoPacket().isEmpty())
                ++packets;
            else
                QThread::msleep(2);
        }
        EXPECT_EQ(packets, 10);
        EXPECT_EQ(demuxer.getCurrentPosition(), -1.0);
        demuxer.seek(0.5);
        QThread::msleep(50);
        EXPECT_EQ(counter.seeks.load(), 0);
        demuxer.stop(); // the destructor ends the thread
    }
    pusher.kill();
    pusher.waitForFinished(5000);
}

TEST(Demuxer, PauseStopsReadingAndResumeGoesOn)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("clip.mkv");
    ASSERT_TRUE(playtest::makeClip(path, 2.0, true, false));
    CallbackCounter counter;
    Demuxer demuxer;
    demuxer.initializeDemuxerCallback(&counter);
    ASSERT_TRUE(demuxer.open(path, true, false));
    demuxer.pause();
    demuxer.start();
    QThread::msleep(100);
    EXPECT_EQ(demuxer.getVideoPacketSize(), 0);
    EXPECT_TRUE(demuxer.isRunning());
    demuxer.resume();
    const playtest::DemuxedInput input = playtest::drain(demuxer, counter, true, false);
    EXPECT_TRUE(input.finished);
    EXPECT_EQ(input.video.size(), 50);
    // A seek revives an input that has ended.
    const int seeks = counter.seeks;
    demuxer.seek(1.0);
    for (int i = 0; i < 2000 && counter.seeks == seeks; ++i)
        QThread::msleep(2);
    EXPECT_EQ(counter.seeks.load(), seeks + 1);
    demuxer.updatePosition(1.0);
    PacketData first;
    for (int i = 0; i < 2000 && first.isEmpty(); ++i) {
        first = demuxer.getVideoPacket();
        if (first.isEmpty())
            QThread::msleep(2);
    }
    ASSERT_FALSE(first.isEmpty());
    EXPECT_LE(first.pts, 1.0);
}

} // namespace
