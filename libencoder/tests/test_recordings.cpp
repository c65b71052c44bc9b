#include "CodecTestSupport.h"
#include "EncodeRun.h"

#include "libencoder/codecs/x264/X264CLI.h"
#include "libencoder/core/Encoder.h"
#include "libencoder/core/FFmpegLog.h"
#include "libencoder/core/LibEncoder.h"
#include "libencoder/mux/FFMpegMuxer.h"
#include "StreamReceivers.h"

#include "testsupport/LogCapture.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <thread>

namespace {

QStringList filesIn(const QString& folder)
{
    QStringList list = QDir(folder).entryList(QDir::Files, QDir::Name);
    return list;
}

bool firstFrameIsKey(const QString& file)
{
    QString out;
    tqtest::runTool("ffprobe", {"-v", "error", "-select_streams", "v", "-show_entries", "packet=flags", "-of", "csv",
                                "-read_intervals", "%+#1", file},
                    30000, &out);
    return out.trimmed().startsWith("packet,K");
}

} // namespace

// Time splits: each part starts with a key frame under a fresh name, and no frame is lost.
TEST(Recordings, TimeSplitsMakeNewFiles)
{
    auto dir = tqtest::scratchDir();
    CodecPreset* p = enctest::makePreset("mp4", "H264", "AAC", 320, 180, 25, dir->path());
    p->local()->splitTime = 1;
    p->videoCodec()->keyFrame = 1;
    auto r = enctest::runEncoder({p}, 75);
    ASSERT_EQ(r.result, 0);
    const QStringList files = filesIn(dir->path());
    ASSERT_EQ(files, QStringList({"rec H264 2.mp4", "rec H264 3.mp4", "rec H264.mp4"}));
    int total = 0;
    for (const QString& f : files) {
        auto probe = enctest::probe(dir->path() + "/" + f);
        const int n = probe.value("stream.0.nb_read_frames").toInt();
        EXPECT_EQ(n, 25) << qPrintable(f);
        total += n;
        EXPECT_TRUE(firstFrameIsKey(dir->path() + "/" + f)) << qPrintable(f);
    }
    EXPECT_EQ(total, 75);
}

// A transcoding profile with its own file name keeps it for the first part only; a split never
// reopens (and truncates) that file.
TEST(Recordings, TranscodingSplitKeepsTheFirstFile)
{
    auto dir = tqtest::scratchDir();
    CodecPreset* p = enctest::makePreset("mp4", "H264", "AAC", 320, 180, 25, dir->path());
    *p->transcoding() = true;
    p->local()->outputFile = dir->path() + "/given.mp4";
    p->local()->splitTime = 1;
    auto r = enctest::runEncoder({p}, 50);
    ASSERT_EQ(r.result, 0);
    const QStringList files = filesIn(dir->path());
    ASSERT_EQ(files.size(), 2);
    EXPECT_TRUE(files.contains("given.mp4"));
    EXPECT_EQ(enctest::probe(dir->path() + "/given.mp4").value("stream.0.nb_read_frames"), "25");
}

TEST(Recordings, FileNamesStayInTheFolderAndNeverOverwrite)
{
    auto dir = tqtest::scratchDir();
    // an existing file of the same name is left as it is
    QFile existing(dir->path() + "/rec H264.mp4");
    ASSERT_TRUE(existing.open(QIODevice::WriteOnly));
    existing.write("keep me");
    existing.close();
    for (int i = 0; i < 2; ++i) {
        auto r = enctest::runEncoder({enctest::makePreset("mp4", "H264", "", 320, 180, 25, dir->path())}, 5);
        ASSERT_EQ(r.result, 0);
    }
    EXPECT_EQ(filesIn(dir->path()), QStringList({"rec H264 2.mp4", "rec H264 3.mp4", "rec H264.mp4"}));
    ASSERT_TRUE(existing.open(QIODevice::ReadOnly));
    EXPECT_EQ(existing.readAll(), QByteArray("keep me"));
    existing.close();

    struct Case {
        const char* tag;
        const char* name;
    };
    const Case cases[] = {
        {"a/b\\c %P", "a_b_c Test.mp4"},
        {"", "Untitled.mp4"},
        {"plain", "plain.mp4"},
    };
    for (const Case& c : cases) {
        // the recording folder sits inside a scratch folder of its own, so the check of the
        // parent sees only what this recording could have written there
        auto outer = tqtest::scratchDir();
        const QString folder = outer->path() + "/rec";
        ASSERT_TRUE(QDir().mkpath(folder));
        CodecPreset* p = enctest::makePreset("mp4", "H264", "", 320, 180, 25, folder);
        p->local()->fileTag = c.tag;
        auto r = enctest::runEncoder({p}, 3);
        ASSERT_EQ(r.result, 0) << c.tag;
        EXPECT_EQ(filesIn(folder), QStringList(c.name)) << c.tag;
        EXPECT_TRUE(QDir(outer->path()).entryList({"*.mp4"}, QDir::Files).isEmpty());
    }
    {
        // a tag that tries to leave the folder gives one plain file inside it
        auto sub = tqtest::scratchDir();
        CodecPreset* p = enctest::makePreset("mp4", "H264", "", 320, 180, 25, sub->path() + "/in");
        p->local()->fileTag = "../../escape %C";
        auto r = enctest::runEncoder({p}, 3);
        ASSERT_EQ(r.result, 0);
        const QStringList inside = filesIn(sub->path() + "/in");
        ASSERT_EQ(inside.size(), 1);
        EXPECT_FALSE(inside[0].startsWith('.'));
        EXPECT_TRUE(inside[0].endsWith("escape H264.mp4"));
        EXPECT_EQ(filesIn(sub->path()).size(), 0);
    }
    // a missing folder is made (one level); a missing parent is not
    auto base = tqtest::scratchDir();
    auto made = enctest::runEncoder({enctest::makePreset("mp4", "H264", "", 320, 180, 25, base->path() + "/new")}, 3);
    EXPECT_EQ(made.result, 0);
    EXPECT_EQ(filesIn(base->path() + "/new").size(), 1);
    auto deep = enctest::runEncoder({enctest::makePreset("mp4", "H264", "", 320, 180, 25, base->path() + "/x/y")}, 3);
    EXPECT_EQ(deep.result, -1);
    EXPECT_FALSE(QFileInfo::exists(base->path() + "/x"));
}

// MP3 is encoded at the profile's own rate, the rate the file declares: 44.1 kHz in a 48 kHz
// project plays at the right speed.
TEST(Recordings, Mp3AtTheDeclaredRate)
{
    struct Case {
        int rate;
    };
    for (const Case c : {Case{44100}, Case{32000}, Case{48000}}) {
        auto dir = tqtest::scratchDir();
        CodecPreset* p = enctest::makePreset("mkv", "H264", "MP3", 320, 180, 25, dir->path());
        p->audioCodec()->sampleRate = c.rate;
        auto r = enctest::runEncoder({p}, 75);
        ASSERT_EQ(r.result, 0);
        auto probe = enctest::probe(r.files[0]);
        EXPECT_EQ(probe.value("stream.1.sample_rate").toInt(), c.rate);
        // decoded sample count over the rate gives the length of the video
        QString out;
        ASSERT_TRUE(tqtest::runTool("ffprobe", {"-v", "error", "-select_streams", "a", "-show_entries",
                                                "frame=nb_samples", "-of", "csv=p=0", r.files[0]},
                                    30000, &out));
        long long samples = 0;
        for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
            samples += line.trimmed().toLongLong();
        EXPECT_NEAR(double(samples) / c.rate, 3.0, 0.15) << c.rate;
    }
}

// A write the disk refuses is a failure of the output (encoderResult -1), not a short file
// reported as fine.
TEST(Recordings, FullDiskIsReported)
{
    auto dir = tqtest::scratchDir();
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit old{};
    getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 40 * 1024;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    CodecPreset* p = enctest::makePreset("mkv", "H264", "AAC", 320, 180, 25, dir->path());
    p->videoCodec()->bitRate = 4000;
    auto r = enctest::runEncoder({p}, 150);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(r.result, 0);
    EXPECT_EQ(r.laterFailures, 1); // once, when the disk refused the first write
    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_LE(QFileInfo(dir->path() + "/" + files[0]).size(), 40 * 1024);
}

// Two profiles of one bus with equal video settings share one codec: one encode per frame,
// the packets in both files.
TEST(Recordings, SharedCodecFeedsBothFiles)
{
    auto dirA = tqtest::scratchDir();
    auto dirB = tqtest::scratchDir();
    CodecPreset* a = enctest::makePreset("mp4", "H264", "AAC", 320, 180, 25, dirA->path());
    CodecPreset* b = enctest::makePreset("mkv", "H264", "MP3", 320, 180, 25, dirB->path());
    CodecPreset* other = enctest::makePreset("mov", "H264", "AAC", 320, 180, 25, dirB->path());
    other->videoSource = 3; // a bus the facade does not serve
    auto r = enctest::runEncoder({a, b, other}, 30);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.sharedEncoders, 1);
    ASSERT_EQ(r.framesIn.size(), 3u);
    EXPECT_EQ(r.framesIn[2], 0u); // bus 3 gets nothing
    EXPECT_EQ(r.packets[0], 30u);
    EXPECT_EQ(r.packets[1], 30u);
    EXPECT_EQ(enctest::probe(r.files[0]).value("stream.0.nb_read_frames"), "30");
    EXPECT_EQ(enctest::probe(r.files[1]).value("stream.0.nb_read_frames"), "30");
    EXPECT_EQ(enctest::probe(r.files[1]).value("stream.1.codec_name"), "mp3");
}

TEST(Recordings, SkipCountDropsLeadingFrames)
{
    auto dir = tqtest::scratchDir();
    auto r = enctest::runEncoder({enctest::makePreset("mp4", "H264", "AAC", 320, 180, 25, dir->path())}, 20, 1, {},
                                 1000, 20000, 2);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.framesIn[0], 18u);
    EXPECT_EQ(enctest::probe(r.files[0]).value("stream.0.nb_read_frames"), "18");
}

// No hardware encoder here: the hardware codec name records through the x264 helper.
TEST(Recordings, HardwareCodecFallsBackToTheHelper)
{
    auto dir = tqtest::scratchDir();
    CodecPreset* p = enctest::makePreset("mp4", "H264(QuickSync)", "AAC", 320, 180, 25, dir->path());
    auto r = enctest::runEncoder({p}, 30, 7);
    ASSERT_EQ(r.result, 0);
    auto probe = enctest::probe(r.files[0]);
    EXPECT_EQ(probe.value("stream.0.codec_name"), "h264");
    EXPECT_EQ(probe.value("stream.0.nb_read_frames"), "30");
}

// A helper killed mid-recording fails the output once; stop and destroy return.
TEST(Recordings, HelperKilledMidRecording)
{
    auto dir = tqtest::scratchDir();
    CodecPreset* p = enctest::makePreset("mp4", "X264", "AAC", 320, 180, 25, dir->path());
    bool killed = false;
    auto r = enctest::runEncoder({p}, 60, 7, [&](int f) {
        if (f == 10 && !killed) {
            // this encoder's own helper, by its process id
            auto* enc = dynamic_cast<Encoder*>(enctest::currentEncoder()->encoders().value(0));
            auto* helper = enc ? dynamic_cast<X264CLI*>(enc->videoCodec()) : nullptr;
            if (helper && helper->helperPid() > 0) {
                ::kill(pid_t(helper->helperPid()), SIGKILL);
                killed = true;
            }
        }
        return true;
    });
    ASSERT_EQ(r.result, 0);
    EXPECT_TRUE(killed);
    EXPECT_EQ(r.laterFailures, 1);
}

// Stream keys, user names and passwords never reach the log, neither the muxer's own lines
// nor FFmpeg's.
TEST(Recordings, SecretsStayOutOfTheLog)
{
    tqtest::LogCapture log;
    FFMpegMuxer::setNetworkTimeouts(1500, 1500);
    const quint16 port = enctest::freeTcpPort(); // nothing listens
    CodecPreset p;
    *p.container() = "flv";
    p.audioCodec()->enabled = false;
    p.streaming()->enabled = true;
    p.streaming()->type = 0;
    p.streaming()->url = QString("rtmp://127.0.0.1:%1/live").arg(port);
    p.streaming()->key = "SECRETKEY123";
    p.streaming()->authorized = true;
    p.streaming()->provider = "Custom";
    p.streaming()->username = "someuser";
    p.streaming()->password = "hunter2pw";
    {
        FFMpegMuxer muxer;
        unsigned char sps[] = {0, 0, 0, 1, 0x67, 0x4d, 0, 0x1e, 0, 0, 0, 1, 0x68, 0xee, 0x3c, 0x80};
        muxer.setVideoExtradata(sps, sizeof(sps));
        EXPECT_FALSE(muxer.initialize(&p));
    }
    // an SRT passphrase in the address
    CodecPreset s = p;
    s.streaming()->url = QString("srt://127.0.0.1:%1?passphrase=SRTSECRET99&latency=20").arg(enctest::freeUdpPort());
    s.streaming()->provider = "caller";
    {
        FFMpegMuxer muxer;
        EXPECT_FALSE(muxer.initialize(&s));
    }
    FFMpegMuxer::setNetworkTimeouts(10000, 5000);
    const QString all = log.all();
    EXPECT_FALSE(all.isEmpty());
    for (const char* secret : {"SECRETKEY123", "hunter2pw", "someuser", "SRTSECRET99"})
        EXPECT_FALSE(all.contains(secret)) << secret << "\n" << qPrintable(all);
    EXPECT_TRUE(all.contains("FFMPEG: Could not open"));
    // the redaction itself
    FFmpegLog::registerSecrets({"k3y", "k"});
    EXPECT_EQ(FFmpegLog::redact("tcp://a:b@host/app/k3y failed"), "tcp://****@host/app/**** failed");
    // a one-letter key masks no word of the line
    EXPECT_EQ(FFmpegLog::redact("Cannot read RTMP handshake response"), "Cannot read RTMP handshake response");
    FFmpegLog::unregisterSecrets({"k3y", "k"});
}

// An SRT listener waiting for its caller gives up when the encoder aborts it.
TEST(Recordings, SrtListenerOpenIsAborted)
{
    FFMpegMuxer::setNetworkTimeouts(30000, 5000);
    CodecPreset p;
    *p.container() = "ts";
    p.audioCodec()->enabled = false;
    p.streaming()->enabled = true;
    p.streaming()->url = QString("srt://127.0.0.1:%1").arg(enctest::freeUdpPort());
    p.streaming()->provider = "listener";
    FFMpegMuxer muxer;
    std::thread aborter([&] {
        QThread::msleep(300);
        muxer.abort();
    });
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(muxer.initialize(&p));
    aborter.join();
    EXPECT_LT(t.elapsed(), 25000); // ended by the abort, well before the open deadline
    FFMpegMuxer::setNetworkTimeouts(10000, 5000);
}
