/*
 * Feeds real H.264 packets to the muxer and reads the finished files back with ffprobe, so the
 * checks rest on what the container holds. A helper profile and a packet source of the same
 * picture size and rate go together in the tests that record. Video extradata given before the
 * muxer is initialized makes it write the header at once; given later, the caller has to write the
 * header itself, and packets are refused until then. The last test leaves the muxer out and drives
 * only the facade's status call.
 */
#include "CodecTestSupport.h"
#include "EncodeRun.h"

#include "libencoder/codecs/video/OpenH264.h"
#include "libencoder/core/LibEncoder.h"
#include "libencoder/mux/FFMpegMuxer.h"

#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// An empty audio name turns the audio track off. The 320x180 size is also fixed in H264Source, and
// the tests pass the same fps to both, so the stream and the profile agree; change them together.
CodecPreset filePreset(const QString& folder, const QString& container, double fps, const QString& audio = "")
{
    CodecPreset p;
    *p.container() = container;
    p.videoCodec()->codec = "H264";
    p.videoCodec()->width = 320;
    p.videoCodec()->height = 180;
    p.videoCodec()->frameRate = fps;
    p.audioCodec()->enabled = !audio.isEmpty();
    p.audioCodec()->codec = audio;
    p.audioCodec()->sampleRate = 48000;
    p.local()->enabled = true;
    p.local()->path = folder;
    p.local()->fileTag = "mux";
    return p;
}

// Packets of a real H.264 stream for the muxer.
struct H264Source {
    OpenH264 codec;
    // One buffer takes every packet, so a packet has to be written to the muxer before next() is
    // called again.
    std::vector<unsigned char> out = std::vector<unsigned char>(320 * 180 * 4);
    int frame = 0;
    explicit H264Source(double fps)
    {
        OutputSettings s = enctest::smallProfile("H264", "AAC", 320, 180, fps);
        s.video.keyFrame = 1;
        // Configured in the constructor because the tests read the codec's extradata before the
        // first frame is encoded.
        codec.configure(s);
    }
    // Encodes the next picture of the moving pattern into out and returns the packet's size. The
    // codec's own time stamps are dropped, so each test decides which ones the muxer gets.
    unsigned next(unsigned& key)
    {
        auto in = enctest::pattern(320, 180, 1, frame++);
        unsigned size = 0;
        key = 0;
        long long pts = -1, dts = -1;
        codec.encode(in.data(), unsigned(in.size()), 1, out.data(), size, key, pts, dts);
        return size;
    }
};

// Gives one entry per packet, in seconds as text. The tool's result is not looked at here, so
// check the size of the list before indexing it.
QStringList packetTimes(const QString& file, const char* stream)
{
    QString out;
    tqtest::runTool("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries", "packet=pts_time", "-of",
                                "csv=p=0", file},
                    30000, &out);
    return out.split('\n', Qt::SkipEmptyParts);
}

} // namespace

TEST(Muxer, FrameRatesOfTheStream)
{
    struct Case {
        double fps;
        const char* rate;
    };
    // Decimal rates have to come out as the exact NTSC fractions: 29.97 is stored as 30000/1001
    // (29.97003), not as 2997/100.
    const Case cases[] = {{30, "30/1"}, {25, "25/1"}, {29.97, "30000/1001"}, {23.976, "24000/1001"},
                          {59.94, "60000/1001"}};
    for (const Case& c : cases) {
        auto dir = tqtest::scratchDir();
        CodecPreset p = filePreset(dir->path(), "mov", c.fps); // keeps the stream time base exactly
        H264Source source(c.fps);
        FFMpegMuxer muxer;
        muxer.setVideoExtradata(source.codec.extraData(), unsigned(source.codec.extraDataSize()));
        ASSERT_TRUE(muxer.initialize(&p));
        EXPECT_TRUE(muxer.isWriteHeader()); // extradata was there: header written at once
        EXPECT_FALSE(p.local()->outputFile.isEmpty()); // the caller sees the name
        for (int i = 0; i < 10; ++i) {
            unsigned key;
            const unsigned size = source.next(key);
            ASSERT_TRUE(muxer.writeVideo(source.out.data(), size, key, -1, -1));
        }
        const QString file = muxer.filePath();
        // The index of a mov file is written when it is closed, so probing has to wait for
        // finish().
        muxer.finish();
        auto probe = enctest::probe(file);
        EXPECT_EQ(probe.value("stream.0.avg_frame_rate"), c.rate) << c.fps;
    }
}

// Time stamps: -1/-1 takes the running counter; given stamps move by the null frames and back
// by the skip count: three nulls, skip 2, pts 10 -> frame 11.
TEST(Muxer, VideoTimeLine)
{
    auto dir = tqtest::scratchDir();
    CodecPreset p = filePreset(dir->path(), "mkv", 25);
    H264Source source(25);
    FFMpegMuxer muxer;
    muxer.setVideoSkipCount(2);
    ASSERT_TRUE(muxer.initialize(&p));
    EXPECT_FALSE(muxer.isWriteHeader()); // no extradata yet: the caller writes the header
    muxer.setVideoExtradata(source.codec.extraData(), unsigned(source.codec.extraDataSize()));
    ASSERT_TRUE(muxer.writeHeader());
    unsigned key;
    unsigned size = source.next(key);
    ASSERT_TRUE(muxer.writeVideo(source.out.data(), size, key, -1, -1)); // frame 0
    muxer.addNullVideoTimestamp();
    muxer.addNullVideoTimestamp();
    muxer.addNullVideoTimestamp();
    // One written packet and three nulls: nulls advance the counter although nothing goes into the
    // file.
    EXPECT_EQ(muxer.videoFrameCount(), 4);
    size = source.next(key);
    ASSERT_TRUE(muxer.writeVideo(source.out.data(), size, key, 10, 10)); // 10 + 3 - 2 = 11
    const QString file = muxer.filePath();
    muxer.finish();
    const QStringList times = packetTimes(file, "v");
    // Only the two real packets are in the file; the nulls leave a gap in time, not empty packets.
    ASSERT_EQ(times.size(), 2);
    EXPECT_NEAR(times[0].toDouble(), 0.0, 1e-3);
    // 11 / 25 is 0.44 s. Without the nulls it would be 8 / 25 = 0.32 s, without the skip 13 / 25 =
    // 0.52 s, both far outside the tolerance. Matroska usually stores times in whole milliseconds,
    // hence 1e-3.
    EXPECT_NEAR(times[1].toDouble(), 11 / 25.0, 1e-3);
}

// A PCM packet moves the audio time line by the samples it holds (1024 for 4096 stereo bytes).
TEST(Muxer, PcmTimeLine)
{
    auto dir = tqtest::scratchDir();
    CodecPreset p = filePreset(dir->path(), "mov", 25, "PCM");
    H264Source source(25);
    FFMpegMuxer muxer;
    muxer.setVideoExtradata(source.codec.extraData(), unsigned(source.codec.extraDataSize()));
    ASSERT_TRUE(muxer.initialize(&p));
    unsigned key;
    for (int i = 0; i < 4; ++i) {
        const unsigned size = source.next(key);
        ASSERT_TRUE(muxer.writeVideo(source.out.data(), size, key, -1, -1));
        // Each block starts where the last one ended, so the tone runs on without a jump.
        auto pcm = enctest::tone(1024, 48000, i * 1024);
        ASSERT_TRUE(muxer.writeAudio(pcm.data(), unsigned(pcm.size())));
    }
    const QString file = muxer.filePath();
    muxer.finish();
    auto probe = enctest::probe(file);
    EXPECT_EQ(probe.value("stream.1.codec_name"), "pcm_s16le");
    // 4096 samples last about 0.085 s while the four pictures last 0.16 s, so a sound track timed
    // by the video would fail here.
    EXPECT_NEAR(probe.value("stream.1.duration").toDouble(), 4 * 1024 / 48000.0, 1e-3);
}

TEST(Muxer, RefusedOpens)
{
    auto dir = tqtest::scratchDir();
    struct Case {
        int protocol;
        const char* url;
        const char* container;
        bool local;
    };
    const Case cases[] = {
        {7, "http://127.0.0.1:1/x", "mp4", false}, // no format for the protocol, no TS scheme
        {0, "", "nosuch", true},                   // no format for the extension
    };
    for (const Case& c : cases) {
        CodecPreset p = filePreset(dir->path(), c.container, 25);
        // Exactly one output is on in each case, so the refusal comes from the file or from the
        // stream, never from both.
        p.local()->enabled = c.local;
        p.streaming()->enabled = !c.local;
        p.streaming()->type = c.protocol;
        p.streaming()->url = c.url;
        FFMpegMuxer muxer;
        EXPECT_FALSE(muxer.initialize(&p)) << c.url;
        EXPECT_TRUE(muxer.lastError().contains("Could not find suitable output format")) << qPrintable(muxer.lastError());
    }
    // a file without a header gets no trailer, and an empty one is removed
    {
        CodecPreset p = filePreset(dir->path(), "mp4", 25);
        FFMpegMuxer muxer;
        // Opening succeeds without extradata; only the header is left to be written.
        ASSERT_TRUE(muxer.initialize(&p));
        EXPECT_FALSE(muxer.isWriteHeader());
        unsigned char junk[16] = {};
        EXPECT_FALSE(muxer.writeVideo(junk, sizeof(junk), 1, -1, -1)); // no header yet
        const QString file = muxer.filePath();
        muxer.finish();
        EXPECT_FALSE(QFileInfo::exists(file)); // no empty file is left behind
    }
}

// Failures of encoders reach the facade's signal once in its life.
TEST(Muxer, EncoderFailureSignalledOnce)
{
    LibEncoder facade;
    QList<int> codes;
    // A direct connection runs the lambda inside ecodingStatus, so the list is complete without an
    // event loop.
    QObject::connect(&facade, &LibEncoder::encoderResult, &facade, [&](int c) { codes << c; }, Qt::DirectConnection);
    facade.ecodingStatus(nullptr, -1);
    facade.ecodingStatus(nullptr, -1);
    // A success after the failure is not signalled either: the list still holds the single -1.
    facade.ecodingStatus(nullptr, 0);
    EXPECT_EQ(codes, QList<int>({-1}));
}
