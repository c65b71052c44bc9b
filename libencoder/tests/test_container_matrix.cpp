/*
 * Records short test patterns through the encoder into each listed container and codec pair, then
 * reads the written file back and compares it with what went in. The parameterized test runs one
 * recording per row and passes the file to checkOutput, which probes its streams and decodes its
 * pictures. Two plain tests cover pairs that must be refused and an HLS playlist, which goes
 * through the same checkOutput.
 */
#include "CodecTestSupport.h"
#include "EncodeRun.h"

#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// One recording and what is expected of it: container, video and audio are the names given to the
// preset, while videoName and audioName are what ffprobe must report, so "Apple ProRes" pairs with
// "prores".
struct MatrixCase {
    const char* container;
    const char* video;
    const char* audio; // empty: no audio
    const char* videoName;
    const char* audioName;
    int width, height;
    int frames;
    double maxError;
};

// Returns void because the ASSERT macros leave the function with a plain return; a fatal failure
// here ends only this helper, not the test that called it.
void checkOutput(const MatrixCase& c, const QString& file)
{
    // Set TQ_KEEP_OUTPUT to an existing folder to keep the recordings for a look by hand.
    // QFile::copy does not overwrite, so a file of the same name from an earlier run stays.
    if (!qEnvironmentVariableIsEmpty("TQ_KEEP_OUTPUT"))
        QFile::copy(file, qEnvironmentVariable("TQ_KEEP_OUTPUT") + "/" + QFileInfo(file).fileName());
    auto p = enctest::probe(file);
    ASSERT_FALSE(p.isEmpty()) << "ffprobe could not read " << qPrintable(file);
    EXPECT_EQ(p.value("stream.0.codec_name"), c.videoName);
    EXPECT_EQ(p.value("stream.0.width").toInt(), c.width);
    EXPECT_EQ(p.value("stream.0.height").toInt(), c.height);
    EXPECT_EQ(p.value("stream.0.avg_frame_rate"), "25/1");
    EXPECT_NEAR(p.value("stream.0.nb_read_frames").toInt(), c.frames, 1);
    // A stream duration that is missing or not a number converts to 0, and the duration of the
    // whole file is used instead.
    const double videoDuration = p.value("stream.0.duration").toDouble() > 0 ? p.value("stream.0.duration").toDouble()
                                                                              : p.value("format.duration").toDouble();
    // transport streams report their duration with the muxing offset; their frame count says it
    const QString container = c.container;
    // One frame of slack plus a millisecond for rounding: 25 frames must last 1 s, give or take
    // 0.041 s.
    if (container != "ts" && container != "m2ts" && container != "m3u8") {
        EXPECT_NEAR(videoDuration, c.frames / 25.0, 1.0 / 25 + 0.001);
    }
    if (*c.audio) {
        EXPECT_EQ(p.value("streams"), "2");
        EXPECT_EQ(p.value("stream.1.codec_name"), c.audioName);
        EXPECT_EQ(p.value("stream.1.sample_rate"), "48000");
        EXPECT_EQ(p.value("stream.1.channels"), "2");
    } else {
        EXPECT_EQ(p.value("streams"), "1");
    }
    int w = 0, h = 0;
    auto decoded = enctest::decodeFileLuma(file, c.frames, w, h);
    ASSERT_GE(int(decoded.size()), c.frames - 1);
    // First, middle and last but one: 0, 12 and 23 for 25 frames. The size check above allows one
    // frame to be absent, so 23 is the highest index sure to exist.
    for (int f : {0, c.frames / 2, c.frames - 2})
        EXPECT_LT(enctest::lumaError(decoded[size_t(f)], w, h, f), c.maxError) << "frame " << f;
}

} // namespace

class ContainerMatrix : public ::testing::TestWithParam<MatrixCase> {};

TEST_P(ContainerMatrix, RecordsAndDecodesBack)
{
    const MatrixCase c = GetParam();
    auto dir = tqtest::scratchDir();
    CodecPreset* preset = enctest::makePreset(c.container, c.video, c.audio, c.width, c.height, 25, dir->path());
    preset->videoCodec()->bitRate = c.width > 640 ? 6000 : 2500;
    const int format = QString(c.video) == "Apple ProRes" ? 1 : 1; // the encoder converts to each codec's format
    auto r = enctest::runEncoder({preset}, c.frames, format);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.laterFailures, 0);
    EXPECT_EQ(r.outputDrops, 0);
    EXPECT_EQ(r.inputDrops, 0);
    ASSERT_EQ(r.files.size(), 1);
    ASSERT_TRUE(QFileInfo::exists(r.files[0]));
    EXPECT_TRUE(r.files[0].endsWith(QString(".") + c.container));
    checkOutput(c, r.files[0]);
}

// The prefix makes the suite's name Files/ContainerMatrix at run time, which keeps it apart from
// the plain ContainerMatrix tests below, as GoogleTest wants one fixture class per suite.
INSTANTIATE_TEST_SUITE_P(
    Files, ContainerMatrix,
    ::testing::Values(MatrixCase{"mp4", "H264", "AAC", "h264", "aac", 1280, 720, 50, 6},
                      MatrixCase{"mov", "H264", "PCM", "h264", "pcm_s16le", 320, 180, 25, 6},
                      MatrixCase{"mov", "Apple ProRes", "PCM", "prores", "pcm_s16le", 320, 180, 25, 3},
                      MatrixCase{"mov", "QuickTime Animation (RLE)", "AAC", "qtrle", "aac", 320, 180, 25, 3},
                      MatrixCase{"mov", "MJPEG", "MP3", "mjpeg", "mp3", 320, 180, 25, 6},
                      MatrixCase{"mkv", "VP9", "MP3", "vp9", "mp3", 320, 180, 25, 8},
                      MatrixCase{"mkv", "H264", "AAC", "h264", "aac", 320, 180, 25, 6},
                      MatrixCase{"ts", "H264", "MP3", "h264", "mp3", 320, 180, 25, 6},
                      MatrixCase{"m2ts", "H264", "AAC", "h264", "aac", 320, 180, 25, 6},
                      MatrixCase{"flv", "H264", "AAC", "h264", "aac", 320, 180, 25, 6},
                      MatrixCase{"flv", "H264", "MP3", "h264", "mp3", 320, 180, 25, 6},
                      MatrixCase{"avi", "MJPEG", "PCM", "mjpeg", "pcm_s16le", 320, 180, 25, 6},
                      MatrixCase{"avi", "VP8", "MP3", "vp8", "mp3", 320, 180, 25, 8},
                      MatrixCase{"wmv", "H264", "MP3", "h264", "mp3", 320, 180, 25, 6},
                      MatrixCase{"webm", "VP8", "", "vp8", "", 320, 180, 25, 8},
                      MatrixCase{"webm", "VP9", "", "vp9", "", 320, 180, 25, 8}),
    [](const ::testing::TestParamInfo<MatrixCase>& info) {
        QString name = QString("%1_%2_%3").arg(info.param.container, info.param.video, info.param.audio);
        // GoogleTest accepts only letters, digits and underscores in these names. The pattern
        // strips the underscores too, so the first row becomes mp4H264AAC and, with its index,
        // mp4H264AAC0; the index keeps names unique.
        name.replace(QRegExp("[^A-Za-z0-9]"), "");
        return name.toStdString() + std::to_string(info.index);
    });

// Pairs the container cannot hold fail at once with -1 and leave no file behind.
TEST(ContainerMatrix, RefusedPairsLeaveNoFile)
{
    struct Case {
        const char* container;
        const char* video;
        const char* audio;
    };
    // Matroska as a format can carry AC3, so the mkv row shows a limit of the encoder, not of the
    // container; "xyz" stands for a container that is not known at all.
    const Case cases[] = {
        {"webm", "VP8", "AAC"},  {"webm", "H264", ""},   {"flv", "VP8", "AAC"},
        {"ts", "Apple ProRes", "AAC"}, {"mp4", "QuickTime Animation (RLE)", "AAC"}, {"mkv", "H264", "AC3"},
        {"xyz", "H264", "AAC"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.container) + " " + c.video + " " + c.audio);
        // A new folder for each pair, so a file found in it can only come from that pair.
        auto dir = tqtest::scratchDir();
        auto r = enctest::runEncoder({enctest::makePreset(c.container, c.video, c.audio, 320, 180, 25, dir->path())},
                                     5);
        EXPECT_EQ(r.result, -1);
        EXPECT_TRUE(QDir(dir->path()).entryList(QDir::Files).isEmpty());
    }
}

// An HLS recording: a playlist with its segments in the recording folder.
TEST(ContainerMatrix, HlsPlaylist)
{
    auto dir = tqtest::scratchDir();
    CodecPreset* preset = enctest::makePreset("m3u8", "H264", "AAC", 320, 180, 25, dir->path());
    // 125 frames at 25 fps make 5 s, long enough for the recording to be cut into the two or more
    // segments expected below.
    auto r = enctest::runEncoder({preset}, 125);
    ASSERT_EQ(r.result, 0);
    ASSERT_EQ(r.files.size(), 1);
    ASSERT_TRUE(r.files[0].endsWith(".m3u8"));
    QStringList segments = QDir(dir->path()).entryList({"*.ts"}, QDir::Files);
    EXPECT_GE(segments.size(), 2);
    // Being m3u8, this case skips the duration check in checkOutput; the frame count and the
    // pictures at 0, 62 and 123 show that the playlist leads through its segments.
    MatrixCase c{"m3u8", "H264", "AAC", "h264", "aac", 320, 180, 125, 6};
    checkOutput(c, r.files[0]);
}
