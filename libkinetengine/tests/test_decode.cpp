/*
 * Checks the playback decoding chain on small generated media: a demuxer reads packets, a decoder
 * turns them into pictures, samples or subtitle lines, and the results go on to the picture
 * handover, the kept pictures or the audio converter. Expected values come from reference luma
 * made from the same clip, from clip length times rate, or from bytes copied out just after
 * decoding. Seeking, flushing and draining with empty packets are covered because the codec holds
 * pictures back. Each test works in its own scratch directory or on streams built by hand, so no
 * state passes from one test to the next.
 */
#include "PlaybackTestSupport.h"

#include "libcommon/media/VideoQueue.h"
#include "libkinetengine/playback/decode/AudioConverter.h"
#include "libkinetengine/playback/decode/Decoder.h"
#include "libkinetengine/playback/decode/DecoderRules.h"
#include "libkinetengine/playback/decode/FrameHandover.h"
#include "libkinetengine/playback/decode/KeptPicture.h"
#include "libkinetengine/playback/demux/Demuxer.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MediaFixtures.h"

#include <QFile>
#include <gtest/gtest.h>

#include <sched.h>

#include <cstring>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/frame.h>
}

using playtest::CallbackCounter;

namespace {

// One opened input with its decoders; packets taken straight from the format library.
struct Opened {
    // Members are destroyed in reverse order, so both decoders are gone before the demuxer whose
    // streams they were opened on.
    Demuxer demuxer;
    std::unique_ptr<Decoder> video;
    std::unique_ptr<Decoder> audio;
    int videoThreads = 4; // 0: the decoder's own count

    // The usage and the device factory reach the video decoder alone; audio is opened for software
    // decoding. A stream the input lacks leaves its decoder null and still counts as success, so a
    // caller may use video or audio only when its clip was made with that stream. videoThreads is
    // read here and has no effect if changed later.
    bool open(const QString& path, EnumType::DecoderUsage usage = EnumType::DecoderSoftware,
              HardwareDevice::Factory factory = HardwareDevice::defaultFactory())
    {
        if (!demuxer.open(path, true, true))
            return false;
        if (AVStream* s = demuxer.getStream(demuxer.videoStream())) {
            video = std::make_unique<Decoder>(nullptr, usage, factory);
            // FFmpeg settles a codec's threads when it is opened, so the count has to be given
            // before open. Zero skips the call and leaves the choice to the decoder.
            if (videoThreads > 0)
                video->setThreadCount(videoThreads);
            if (!video->open(s, false))
                return false;
        }
        if (AVStream* s = demuxer.getStream(demuxer.audioStream())) {
            audio = std::make_unique<Decoder>(nullptr, EnumType::DecoderSoftware);
            if (!audio->open(s, false))
                return false;
        }
        return true;
    }
};

struct Picture {
    double pts;
    QByteArray luma;
};

// Gives the Y plane with its rows packed, or an empty array for a pixel format other than 8-bit
// 4:2:0. Callers use the empty result as the sign that the picture needs converting first.
QByteArray lumaOf(const AVFrame* frame)
{
    QByteArray luma;
    if (frame->format != AV_PIX_FMT_YUV420P && frame->format != AV_PIX_FMT_YUVJ420P)
        return luma;
    // Rows are copied one at a time because linesize may exceed the width: with a width of 320 and
    // a linesize of 352, one block copy would carry 32 padding bytes into each row.
    for (int y = 0; y < frame->height; ++y)
        luma.append(reinterpret_cast<const char*>(frame->data[0] + y * frame->linesize[0]),
                    frame->width);
    return luma;
}

// Hands take every video packet read until the end, then empty packets for what the codec holds
// back, as long as take says it had a picture.
void decodeToTheEnd(Opened& in, const std::function<bool(const QByteArray&, double, double)>& take)
{
    QByteArray data;
    int index = -1;
    double pts = 0, duration = 0;
    // The result of take is ignored while packets are read, since a codec that reorders pictures
    // or runs frame threads gives none for its first packets. No picture here does not mean the
    // end.
    while (in.demuxer.read(data, index, pts, duration)) {
        if (index == in.demuxer.videoStream())
            take(data, pts, duration);
        // Cleared so that the index of the previous packet cannot match the video stream should a
        // read leave it unset.
        index = -1;
    }
    // Now the result matters: the first empty packet that brings no picture ends the draining, so
    // take has to return false once the codec has run out.
    while (take(QByteArray(), 0.0, 0.0)) {
    }
}

// Decodes every video packet read until the end (and what the codec holds back).
QList<Picture> decodeAllVideo(Opened& in, bool keepLuma = false)
{
    QList<Picture> pictures;
    // The times are the lambda's own copies, and decode overwrites pts with the time of the
    // picture it gives. That is why a picture drained with 0.0 still has its real time, and why
    // the list is in showing order although packets arrive in coding order.
    auto take = [&](const QByteArray& bytes, double pts, double duration) {
        // Starts as true so that the check below passes only if decode really wrote the flag.
        bool interlaced = true;
        if (in.video->decode(bytes, pts, duration, nullptr, nullptr, nullptr, &interlaced, false) == 1) {
            EXPECT_FALSE(interlaced);
            QByteArray luma;
            if (keepLuma) {
                luma = lumaOf(in.video->getFrame());
                ConvertedPicture converted;
                // Reached for formats lumaOf refuses, such as the RGB still. The converted luma is
                // taken as one block of width times height bytes, which relies on its rows having
                // no padding.
                if (luma.isEmpty() && in.video->convertColorSpace(converted, false)
                    && converted.format == AV_PIX_FMT_YUV420P)
                    luma = QByteArray(reinterpret_cast<const char*>(converted.data[0]),
                                      converted.width * converted.height);
            }
            pictures.append({pts, luma});
            return true;
        }
        return false;
    };
    decodeToTheEnd(in, take);
    return pictures;
}

// The file name does double duty: its extension picks the container and the whole name becomes the
// test's name.
struct DecodeCase {
    const char* name;
    QStringList extra;
    int pictures;
};

class DecodeContainers : public ::testing::TestWithParam<DecodeCase> {};

// Clips run two seconds at 25 pictures a second, so 50 pictures are expected; the stills give one.
// Count and times together catch a dropped, doubled or misplaced picture, and the luma comparison
// catches one with the wrong content.
TEST_P(DecodeContainers, EveryPictureOnceInOrderMatchingTheTool)
{
    const DecodeCase c = GetParam();
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath(c.name);
    ASSERT_TRUE(playtest::makeClip(path, 2.0, true, false, c.extra));
    Opened in;
    ASSERT_TRUE(in.open(path));
    EXPECT_FALSE(in.video->codecName().isEmpty());
    const QList<Picture> pictures = decodeAllVideo(in, true);
    ASSERT_EQ(pictures.size(), c.pictures);
    for (int i = 0; i < pictures.size(); ++i) {
        // A still has no meaningful place on a time line, so its time is not checked.
        if (c.pictures > 1) {
            EXPECT_NEAR(pictures[i].pts, i / 25.0, 0.002) << i;
        }
    }
    // First, middle and last: 0, 25 and 49 for a clip. For a still, 1 / 2 and 1 - 1 are both 0, so
    // the same picture is compared three times.
    for (int n : {0, c.pictures / 2, c.pictures - 1}) {
        // Full-range luma spans 0 to 255 and limited range 16 to 235. The reference has to be made
        // in the range of the source, or the same picture would differ by far more than the limit
        // of 1.0.
        const bool fullRange = c.extra.contains("yuvj420p");
        const QByteArray reference =
            playtest::referenceLuma(path, n, 320, 180, fullRange ? "yuvj420p" : "yuv420p");
        ASSERT_FALSE(reference.isEmpty());
        EXPECT_LT(playtest::meanDifference(pictures[n].luma, reference), 1.0) << "picture " << n;
    }
}

INSTANTIATE_TEST_SUITE_P(Formats, DecodeContainers,
                         ::testing::Values(DecodeCase{"clip.mp4", {}, 50},
                                           DecodeCase{"clip.mkv", {}, 50},
                                           DecodeCase{"clip.mov", {}, 50},
                                           DecodeCase{"clip.ts", {}, 50},
                                           DecodeCase{"still.png", {"-frames:v", "1", "-pix_fmt", "rgb24"}, 1},
                                           DecodeCase{"still.jpg", {"-frames:v", "1", "-pix_fmt", "yuvj420p"}, 1}),
                         [](const ::testing::TestParamInfo<DecodeCase>& info) {
                             // Test names may hold letters, digits and underscores but no dots, so
                             // clip.mp4 becomes clip_mp4.
                             return QString(info.param.name).replace('.', '_').toStdString();
                         });

// A clip decodes with one frame thread for each processor the program may run on, not each the
// machine has: a decoder made on a thread told to run on one, two or all of the processors
// takes as many threads, and every picture of the clip still comes out once, in order.
TEST(Decoder, TakesAFrameThreadForEachProcessorItMayRunOn)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("threads.mp4");
    ASSERT_TRUE(playtest::makeClip(path, 1.0, true, false, {"-c:v", "libx264", "-bf", "2"}));
    // Kept for the whole test: it is both the list of processors to choose from and the mask put
    // back after each round.
    cpu_set_t all;
    CPU_ZERO(&all);
    ASSERT_EQ(sched_getaffinity(0, sizeof(all), &all), 0);
    std::vector<int> processors;
    // The permitted processors need not be numbered from 0 or lie side by side, so their numbers
    // are collected rather than counted. With 2 and 5 permitted, a count of 1 means processor 2.
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &all))
            processors.push_back(cpu);
    ASSERT_FALSE(processors.empty());
    for (int count : {1, 2, int(processors.size())}) {
        // A machine with a single permitted processor has no two to offer. With exactly two, the
        // round for 2 simply runs twice.
        if (count > int(processors.size()))
            continue;
        cpu_set_t some;
        CPU_ZERO(&some);
        for (int i = 0; i < count; ++i)
            CPU_SET(processors[size_t(i)], &some);
        Opened in;
        // Zero keeps Opened from setting its usual four threads, so the decoder's own choice is
        // what gets measured.
        in.videoThreads = 0;
        // the test thread's processors alone, while the decoder is made on it
        ASSERT_EQ(sched_setaffinity(0, sizeof(some), &some), 0);
        const bool opened = in.open(path);
        // The full mask goes back before the result of open is asserted. A failed assertion leaves
        // the test at once, and the thread would otherwise stay pinned for the tests that run
        // after it.
        ASSERT_EQ(sched_setaffinity(0, sizeof(all), &all), 0);
        ASSERT_TRUE(opened);
        // The count has a ceiling of 16: with 32 permitted processors the decoder is expected to
        // take 16 threads.
        EXPECT_EQ(in.video->threadCount(), std::min(count, 16)) << count << " processors";
        const QList<Picture> pictures = decodeAllVideo(in);
        ASSERT_EQ(pictures.size(), 25) << count << " processors";
        for (int i = 0; i < pictures.size(); ++i)
            EXPECT_NEAR(pictures[i].pts, i / 25.0, 0.002) << count << " processors, picture " << i;
    }
}

TEST(Decoder, SeekThenDecodeUpToTheTargetShowsThatFrame)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("seek.mp4");
    // A key picture comes at least every 25 pictures, so most targets lie between two of them and
    // have to be reached by decoding forward from the one before.
    ASSERT_TRUE(playtest::makeClip(path, 4.0, true, false, {"-g", "25"}));
    Opened in;
    ASSERT_TRUE(in.open(path));
    // The order jumps forward and back over one open decoder, and takes in the last picture (99),
    // the start of the clip (0) and the picture right after it (1).
    for (int target : {60, 37, 99, 0, 25, 1}) {
        ASSERT_TRUE(in.demuxer.seek(target / 25.0, true));
        // Raised once for each seek and passed by address; decode lowers it after dropping its old
        // state. The first packet after the seek flushes and the following ones do not, or each
        // would throw away the pictures the next one refers to.
        bool flush = true;
        QByteArray shown;
        double shownPts = -1;
        QByteArray data;
        int index = -1;
        double pts = 0, duration = 0;
        auto offer = [&](const QByteArray& bytes, double p, double d) {
            // p is a copy that decode replaces with the picture's time, so the comparison is about
            // the picture and not the packet. The 0.001 absorbs rounding in times such as 37 / 25
            // = 1.48, and is far below the 0.04 between pictures.
            if (in.video->decode(bytes, p, d, nullptr, nullptr, &flush, nullptr, false) == 1
                && p >= target / 25.0 - 0.001 && shown.isEmpty()) {
                shown = lumaOf(in.video->getFrame());
                shownPts = p;
            }
        };
        // Reading stops at the target, so the codec usually still holds later pictures when the
        // next round seeks. They are what the flush has to remove.
        while (shown.isEmpty() && in.demuxer.read(data, index, pts, duration)) {
            if (index == in.demuxer.videoStream())
                offer(data, pts, duration);
            index = -1;
        }
        // Near the end of the clip the target may still be inside the codec when the packets run
        // out. Empty packets bring it out, with a limit of 20 so that a picture that never comes
        // fails the test instead of hanging it.
        for (int i = 0; i < 20 && shown.isEmpty(); ++i)
            offer(QByteArray(), 0.0, 0.0);
        ASSERT_FALSE(shown.isEmpty()) << target;
        EXPECT_NEAR(shownPts, target / 25.0, 0.002);
        EXPECT_LT(playtest::meanDifference(shown, playtest::referenceLuma(path, target, 320, 180)), 1.0)
            << "frame " << target;
    }
}

TEST(Decoder, AudioOfEveryPacketAndTheClock)
{
    // Two seconds at 48000 samples a second make 96000. The WAV and FLAC cases must give exactly
    // that; MP3 and AAC work in fixed-size frames with encoder padding, so up to 2500 samples more
    // are accepted.
    const struct {
        const char* name;
        QStringList extra;
        int minSamples, maxSamples;
    } cases[] = {
        {"tone.wav", {}, 96000, 96000},
        {"tone.mp3", {}, 96000, 98500},
        {"tone.m4a", {"-c:a", "aac"}, 96000, 98500},
        {"tone.mkv", {"-c:a", "flac"}, 96000, 96000},
    };
    for (const auto& c : cases) {
        auto dir = tqtest::scratchDir();
        const QString path = dir->filePath(c.name);
        ASSERT_TRUE(playtest::makeClip(path, 2.0, false, true, c.extra));
        Demuxer demuxer;
        ASSERT_TRUE(demuxer.open(path, false, true));
        Decoder decoder(nullptr, EnumType::DecoderSoftware);
        ASSERT_TRUE(decoder.open(demuxer.getStream(demuxer.audioStream()), false));
        EXPECT_EQ(decoder.getFrame(), decoder.getFrame()); // the audio frame
        int samples = 0;
        QByteArray data;
        int index = -1;
        double pts = 0, duration = 0;
        double lastClock = 0.0;
        while (demuxer.read(data, index, pts, duration)) {
            // Zeroed for each packet, so a packet that gives no samples cannot be counted with the
            // size of the one before.
            int bytes = 0;
            // For audio the result is the number of packet bytes used, while the size of the
            // decoded samples comes back through the pointer. For video the result is 1 when there
            // is a picture.
            const int used = decoder.decode(data, pts, duration, nullptr, &bytes, nullptr, nullptr, false);
            EXPECT_EQ(used, data.size()) << c.name;
            if (bytes > 0) {
                const AVFrame* frame = decoder.getFrame();
                samples += frame->nb_samples;
                // The clock stands at the end of the decoded samples: a frame of 1024 samples at
                // time 1.0 moves it to about 1.0213.
                EXPECT_NEAR(decoder.clock(), pts + double(frame->nb_samples) / 48000, 1e-9);
                EXPECT_GE(decoder.clock(), lastClock);
                lastClock = decoder.clock();
                EXPECT_EQ(bytes, frame->nb_samples * frame->ch_layout.nb_channels
                                     * av_get_bytes_per_sample(AVSampleFormat(frame->format)));
            }
        }
        int bytes = 0;
        double drainPts = 0;
        // Draining needs both conditions: a positive result alone does not say that samples came
        // out. The size is zeroed in the loop so that an old value cannot keep it running.
        while (decoder.decode(QByteArray(), drainPts, 0, nullptr, &bytes, nullptr, nullptr, false) > 0 && bytes > 0) {
            samples += decoder.getFrame()->nb_samples;
            bytes = 0;
        }
        EXPECT_GE(samples, c.minSamples) << c.name;
        EXPECT_LE(samples, c.maxSamples) << c.name;
        // lastClock was last set while packets were being read, so drained samples are not in it;
        // the tolerance of 0.1 s leaves room for them.
        EXPECT_NEAR(lastClock, 2.0, 0.1) << c.name;
    }
}

TEST(Decoder, ClockCarriesPacketsWithoutTimes)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("tone.m4a");
    ASSERT_TRUE(playtest::makeClip(path, 1.0, false, true, {"-c:a", "aac"}));
    Demuxer demuxer;
    ASSERT_TRUE(demuxer.open(path, false, true));
    Decoder decoder(nullptr, EnumType::DecoderSoftware);
    ASSERT_TRUE(decoder.open(demuxer.getStream(demuxer.audioStream()), false));
    QByteArray data;
    int index = -1;
    double pts = 0, duration = 0;
    int decoded = 0;
    while (decoded < 5 && demuxer.read(data, index, pts, duration)) {
        // A time of 0.0 stands for a packet without one. Decode then writes the current clock into
        // it, so successive frames follow each other: 0, then 1024 / 48000 = 0.0213, then 0.0427.
        double none = 0.0; // taken from the clock
        int bytes = 0;
        const double before = decoder.clock();
        decoder.decode(data, none, 0, nullptr, &bytes, nullptr, nullptr, false);
        // A packet that yields no samples does not count towards the five, and its time is not
        // checked.
        if (bytes == 0)
            continue;
        EXPECT_DOUBLE_EQ(none, before);
        EXPECT_NEAR(decoder.clock() - before, 1024.0 / 48000.0, 1e-9);
        ++decoded;
    }
    EXPECT_EQ(decoded, 5);
    // The five frames have moved the clock on by about 0.107 s. A flush has to set it back to
    // zero, even with an empty packet, and decode lowers the flag to show that it was done.
    bool flush = true;
    double p = 0;
    int bytes = 0;
    decoder.decode(QByteArray(), p, 0, nullptr, &bytes, &flush, nullptr, false);
    EXPECT_FALSE(flush);
    EXPECT_EQ(decoder.clock(), 0.0);
}

TEST(Decoder, StreamsThatCannotOpen)
{
    AVFormatContext* context = avformat_alloc_context();
    ASSERT_NE(context, nullptr);
    // A video stream needs both a width and a height as well as a known codec. A plain text
    // subtitle stream opens without either size and is marked as raw text.
    const struct {
        AVMediaType type;
        AVCodecID codec;
        int width, height;
        bool opens;
        bool rawText;
    } cases[] = {
        {AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_H264, 0, 180, false, false},
        {AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_H264, 320, 0, false, false},
        {AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_NONE, 320, 180, false, false},
        {AVMEDIA_TYPE_VIDEO, AV_CODEC_ID_H264, 320, 180, true, false},
        {AVMEDIA_TYPE_SUBTITLE, AV_CODEC_ID_TEXT, 0, 0, true, true},
    };
    for (const auto& c : cases) {
        // The streams are made by hand, so each field that open may look at is filled in here.
        // They belong to the context and are released with it at the end.
        AVStream* stream = avformat_new_stream(context, nullptr);
        stream->time_base = {1, 25};
        stream->codecpar->codec_type = c.type;
        stream->codecpar->codec_id = c.codec;
        stream->codecpar->width = c.width;
        stream->codecpar->height = c.height;
        stream->codecpar->format = AV_PIX_FMT_YUV420P;
        Decoder decoder(nullptr, EnumType::DecoderSoftware);
        EXPECT_EQ(decoder.open(stream, false), c.opens) << c.codec << " " << c.width;
        EXPECT_EQ(decoder.isRawText(), c.rawText);
    }
    // A decoder that was never opened has to answer too: no conversion, and 0 as its video format.
    Decoder decoder(nullptr, EnumType::DecoderSoftware);
    EXPECT_FALSE(decoder.open(nullptr, false));
    ConvertedPicture picture;
    EXPECT_FALSE(decoder.convertColorSpace(picture, false));
    EXPECT_EQ(decoder.videoFormat(), 0);
    avformat_free_context(context);
}

TEST(DecoderRules, Tables)
{
    // In these rows a source with an alpha channel goes to BGRA, whatever its layout or depth.
    // 10-bit 4:2:2 keeps its chroma layout and drops to 8 bits, and the rest ends up as 4:2:0.
    const struct {
        AVPixelFormat source, target;
    } formats[] = {
        {AV_PIX_FMT_ARGB, AV_PIX_FMT_BGRA},        {AV_PIX_FMT_RGBA, AV_PIX_FMT_BGRA},
        {AV_PIX_FMT_ABGR, AV_PIX_FMT_BGRA},        {AV_PIX_FMT_BGRA, AV_PIX_FMT_BGRA},
        {AV_PIX_FMT_YUVA420P, AV_PIX_FMT_BGRA},    {AV_PIX_FMT_YUVA444P10LE, AV_PIX_FMT_BGRA},
        {AV_PIX_FMT_YUVA444P12LE, AV_PIX_FMT_BGRA}, {AV_PIX_FMT_YUV422P10LE, AV_PIX_FMT_YUV422P},
        {AV_PIX_FMT_YUV444P, AV_PIX_FMT_YUV420P},  {AV_PIX_FMT_RGB24, AV_PIX_FMT_YUV420P},
        {AV_PIX_FMT_YUV420P, AV_PIX_FMT_YUV420P},
    };
    for (const auto& f : formats)
        EXPECT_EQ(DecoderRules::conversionTarget(f.source), f.target) << f.source;

    // The planar 16-bit and float formats ask for their interleaved counterparts. Planar 32-bit
    // has no request, shown by NONE.
    EXPECT_EQ(DecoderRules::requestedSampleFormat(AV_SAMPLE_FMT_S16P), AV_SAMPLE_FMT_S16);
    EXPECT_EQ(DecoderRules::requestedSampleFormat(AV_SAMPLE_FMT_FLTP), AV_SAMPLE_FMT_FLT);
    EXPECT_EQ(DecoderRules::requestedSampleFormat(AV_SAMPLE_FMT_S32P), AV_SAMPLE_FMT_NONE);

    // 1 means top field first, 2 bottom field first and 0 not interlaced. The picture's own flags
    // win: interlaced without top gives 2 although the stream says TT. Without the interlaced flag
    // the stream's order decides by its first letter, so TB gives 1 and BT gives 2, and the top
    // flag alone counts for nothing.
    const struct {
        bool interlaced, top;
        AVFieldOrder order;
        int result;
    } fields[] = {
        {true, true, AV_FIELD_UNKNOWN, 1}, {true, false, AV_FIELD_TT, 2},
        {false, false, AV_FIELD_TT, 1},    {false, false, AV_FIELD_TB, 1},
        {false, false, AV_FIELD_BB, 2},    {false, false, AV_FIELD_BT, 2},
        {false, true, AV_FIELD_PROGRESSIVE, 0},
    };
    for (const auto& f : fields)
        EXPECT_EQ(DecoderRules::fieldOrder(f.interlaced, f.top, f.order), f.result);

    EXPECT_TRUE(Decoder::isSupportHWCodecID(AV_CODEC_ID_H264));
    EXPECT_FALSE(Decoder::isSupportHWCodecID(AV_CODEC_ID_HEVC));
}

TEST(Decoder, HardwareUsageWithoutADeviceDecodesInSoftware)
{
    auto dir = tqtest::scratchDir();
    const QString h264 = dir->filePath("clip.mp4");
    const QString mjpeg = dir->filePath("clip.mkv");
    ASSERT_TRUE(playtest::makeClip(h264, 1.0, true, false));
    ASSERT_TRUE(playtest::makeClip(mjpeg, 1.0, true, false, {"-c:v", "mjpeg", "-pix_fmt", "yuvj420p"}));
    const struct {
        QString path;
        EnumType::DecoderUsage usage;
        // How often the device factory must be called. H.264 with hardware usage asks once;
        // software usage, or a codec outside the supported list such as MJPEG, must not ask at
        // all.
        int asked;
    } cases[] = {
        {h264, EnumType::DecoderVideoToolbox, 1},
        {h264, EnumType::DecoderSoftware, 0},
        {mjpeg, EnumType::DecoderVideoToolbox, 0},
    };
    for (const auto& c : cases) {
        int asked = 0;
        // Stands in for the real device maker: it counts the calls, checks that the kind asked for
        // is VAAPI, and refuses with an error so that the decoder has to fall back.
        HardwareDevice::Factory none = [&asked](AVBufferRef**, AVHWDeviceType type) {
            ++asked;
            EXPECT_EQ(type, AV_HWDEVICE_TYPE_VAAPI);
            return AVERROR(ENODEV);
        };
        // Has to exist before the input is opened, because the fallback message is expected from
        // opening.
        tqtest::LogCapture log(tqtest::LogCapture::Passing::PassedOn);
        Opened in;
        ASSERT_TRUE(in.open(c.path, c.usage, none));
        EXPECT_EQ(asked, c.asked);
        EXPECT_FALSE(in.video->isHardwareDecoding());
        // The message must appear exactly when a device was wanted and refused. Plain software
        // decoding stays silent about it.
        EXPECT_EQ(log.contains("decoding H.264 in software"), c.asked == 1);
        EXPECT_EQ(decodeAllVideo(in).size(), 25);
    }
    // This machine's own device maker: no device here, so the same software path.
    Opened in;
    ASSERT_TRUE(in.open(h264, EnumType::DecoderVideoToolbox));
    // On a machine that does have a usable device, decoding is left unchecked here, so the test
    // passes either way.
    if (!in.video->isHardwareDecoding()) {
        EXPECT_EQ(decodeAllVideo(in).size(), 25);
    }
}

// A short clip of the size made with the extra arguments, opened and decoded to its end, so its
// decoder holds its last picture.
bool decodedClip(Opened& in, const QString& path, const QStringList& extra, int width, int height)
{
    return playtest::makeClip(path, 0.2, true, false, extra, width, height) && in.open(path)
           && !decodeAllVideo(in).isEmpty();
}

// A decoded YUV420P picture whose chroma rows are padded is converted, not passed through.
TEST(FrameHandover, PlanarPicturesPassThroughOnlyWithUnpaddedPitches)
{
    // Each chroma pitch must be exactly half the width, rounded up, and the luma pitch the width
    // itself. So 321 goes with 161, while 1440 with 720 and 736 fails on the second chroma plane
    // alone, and 352 for a width of 350 fails on luma.
    const struct {
        int linesize[4];
        int width;
        bool packed;
    } pitches[] = {
        {{320, 160, 160, 0}, 320, true},  {{1440, 736, 736, 0}, 1440, false},
        {{1440, 720, 736, 0}, 1440, false}, {{352, 176, 176, 0}, 350, false},
        {{321, 161, 161, 0}, 321, true},
    };
    for (const auto& p : pitches)
        EXPECT_EQ(FrameHandover::isPackedYuv420(p.linesize, p.width), p.packed) << p.width;

    auto dir = tqtest::scratchDir();
    const struct {
        const char* name;
        int width, height;
        QStringList extra;
        int format;
    } cases[] = {
        {"wide.mp4", 1440, 32, {}, EnumType::YUV420P},
        {"small.mp4", 320, 180, {}, EnumType::YUV420P},
        {"alpha.mov", 160, 90, {"-c:v", "qtrle", "-pix_fmt", "argb"}, EnumType::BGRA},
        {"full.mkv", 160, 90, {"-c:v", "mjpeg", "-pix_fmt", "yuvj422p"}, EnumType::YUV422P},
        {"444.mkv", 160, 90, {"-c:v", "ffv1", "-pix_fmt", "yuv444p"}, EnumType::YUV420P},
    };
    for (const auto& c : cases) {
        Opened in;
        ASSERT_TRUE(decodedClip(in, dir->filePath(c.name), c.extra, c.width, c.height)) << c.name;
        const AVFrame* frame = in.video->getFrame();
        ConvertedPicture picture;
        VideoQueue queue;
        ASSERT_TRUE(FrameHandover::toVideoQueue(*in.video, picture, c.width, c.height, queue)) << c.name;
        EXPECT_EQ(queue.format(), c.format) << c.name;
        EXPECT_EQ(queue.width(), c.width);
        EXPECT_EQ(queue.height(), c.height);
        // BGRA is one plane of four bytes a pixel: 160 wide gives a pitch of 640 and, with 90
        // rows, 57600 bytes. There is no chroma to look at.
        if (c.format == EnumType::BGRA) {
            EXPECT_EQ(queue.pitch(0), c.width * 4);
            EXPECT_EQ(queue.size(), c.width * 4 * c.height);
            continue;
        }
        // 4:2:2 halves chroma across but not down, so 160 x 90 has 90 chroma rows; 4:2:0 has 45.
        const int chromaRows = c.format == EnumType::YUV422P ? c.height : c.height / 2;
        EXPECT_EQ(queue.pitch(0), c.width) << c.name;
        EXPECT_EQ(queue.pitch(1), c.width / 2) << c.name;
        EXPECT_EQ(queue.pitch(2), c.width / 2) << c.name;
        EXPECT_EQ(queue.size(1), chromaRows * c.width / 2);
        // Bytes can be compared only where the conversion keeps the chroma sampling. The 4:4:4
        // source has its chroma resampled, so its values differ by design.
        if (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ422P) {
            // Whether passed through or converted, the rows carry the decoded chroma.
            for (int y = 0; y < chromaRows; ++y)
                ASSERT_EQ(std::memcmp(queue.data(1) + y * queue.pitch(1),
                                      frame->data[1] + y * frame->linesize[1], c.width / 2), 0)
                    << c.name << " row " << y;
            if (frame->format == AV_PIX_FMT_YUV420P) {
                // Equal plane addresses mean that nothing was copied. That has to happen exactly
                // when the pitches are packed; a picture with padded chroma rows must come from
                // the converted copy.
                EXPECT_EQ(queue.data(0) == frame->data[0],
                          FrameHandover::isPackedYuv420(frame->linesize, frame->width)) << c.name;
            }
        }
    }
}

// A receiver that lays rows tight itself gets a padded 4:2:0 picture as the decoder laid it (no
// copy in between), and its tight copy holds the same bytes as the picture laid tight for it.
TEST(FrameHandover, APictureKeptPaddedForItsReceiverLaysTightAsTheDecodedPicture)
{
    auto dir = tqtest::scratchDir();
    const struct {
        const char* name;
        int width, height;
        QStringList extra;
        bool kept; // handed over from the decoder's own planes, padded or not
    } cases[] = {
        {"wide.mp4", 1440, 32, {}, true}, // chroma rows padded
        {"small.mp4", 320, 180, {}, true},
        {"nv12.nut", 96, 64, {"-c:v", "rawvideo", "-pix_fmt", "nv12"}, true},
        {"full.mkv", 160, 90, {"-c:v", "mjpeg", "-pix_fmt", "yuvj422p"}, false},
        // odd sides (the test source makes even ones) laid tight
        {"odd.nut", 97, 65, {"-vf", "scale=97:65", "-c:v", "rawvideo", "-pix_fmt", "yuv420p"}, false},
        {"odd-nv12.nut", 97, 65, {"-vf", "scale=97:65", "-c:v", "rawvideo", "-pix_fmt", "nv12"}, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Opened in;
        ASSERT_TRUE(decodedClip(in, dir->filePath(c.name), c.extra, c.width, c.height));
        const AVFrame* frame = in.video->getFrame();
        // Each handover gets its own converted picture, so the second conversion cannot write over
        // planes the first queue still points at.
        ConvertedPicture tightPicture, keptPicture;
        VideoQueue tight, kept;
        ASSERT_TRUE(FrameHandover::toVideoQueue(*in.video, tightPicture, c.width, c.height, tight));
        ASSERT_TRUE(FrameHandover::toVideoQueue(*in.video, keptPicture, c.width, c.height, kept,
                                                FrameHandover::RowPadding::Kept));
        EXPECT_EQ(kept.format(), tight.format());
        // A format not marked as kept may still pass through when the decoder happened to lay it
        // tight. In that case the padded handover has to use the decoder's planes as well.
        const bool passes = c.kept || tight.data(0) == frame->data[0];
        EXPECT_EQ(kept.data(0) == frame->data[0], passes);
        if (passes) {
            // NV12 has two planes, luma and interleaved chroma; the other formats compared here
            // have three.
            for (int plane = 0; plane < (kept.format() == EnumType::NV12 ? 2 : 3); ++plane)
                EXPECT_EQ(kept.pitch(plane), frame->linesize[plane]) << "plane " << plane;
        }
        const int bytes = FrameHandover::tightBytes(tight);
        ASSERT_GT(bytes, 0);
        ASSERT_EQ(FrameHandover::tightBytes(kept), bytes);
        // The two buffers start with different bytes, so a byte that copyTight fails to write in
        // both shows up as a difference instead of passing by chance.
        std::vector<unsigned char> fromTight(size_t(bytes), 0x11), fromKept(size_t(bytes), 0x22);
        FrameHandover::copyTight(tight, fromTight.data());
        FrameHandover::copyTight(kept, fromKept.data());
        EXPECT_TRUE(fromTight == fromKept);
        // The tight picture's planes lie back to back as the copy lays them.
        int offset = 0;
        // Walks the planes up to the first missing one. For 320 x 180 in 4:2:0 the sizes are
        // 57600, 14400 and 14400, which must add up to the 86400 bytes given by tightBytes.
        for (int plane = 0; plane < VideoQueue::PlaneCount && tight.data(plane); ++plane) {
            EXPECT_EQ(tight.pitch(plane), FrameHandover::rowBytes(tight, plane));
            EXPECT_EQ(std::memcmp(fromTight.data() + offset, tight.data(plane), size_t(tight.size(plane))), 0);
            offset += tight.size(plane);
        }
        EXPECT_EQ(offset, bytes);
    }
}

// Pictures kept after the decoder moved on, as a clip's read-ahead holds them: each one holds the
// bytes it was decoded with however many pictures were decoded after it, by reference to the
// decoder's own buffers while the budget has references left, as a copy once they are all taken
// (and by reference again once kept pictures let theirs go), and a converted picture, which the
// next decode writes again, as a copy. Every picture comes in order and matches the tool's.
TEST(KeptPicture, EveryPictureKeptHoldsItsDecodedBytesByReferenceOrCopiedWhenTheReferencesRunOut)
{
    auto dir = tqtest::scratchDir();
    const struct {
        const char* name;
        QStringList extra;
        bool referenced; // the decoder's planes are handed over as they lie
    } cases[] = {
        {"clip.mp4", {}, true},
        {"444.mkv", {"-c:v", "ffv1", "-pix_fmt", "yuv444p"}, false},
    };
    constexpr int kBudget = 3;
    constexpr size_t kHeld = 6; // more than the budget: some are copies
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir->filePath(c.name);
        ASSERT_TRUE(playtest::makeClip(path, 2.0, true, false, c.extra));
        Opened in;
        ASSERT_TRUE(in.open(path));
        // Shared by all the pictures kept in this round, so one that is let go makes room for a
        // later one.
        auto budget = std::make_shared<FrameHandover::KeptPicture::Budget>(kBudget);
        struct Held {
            int number;
            double pts;
            // A separate copy taken right after decoding, against which the kept picture is judged
            // once the decoder has moved on.
            std::vector<unsigned char> decoded; // the picture laid tight as it was decoded
            FrameHandover::KeptPicture kept;
        };
        std::deque<Held> held;
        // One converted picture serves the whole clip, so its planes are written over again and
        // again. A kept picture that merely pointed at them would show a later picture's content.
        ConvertedPicture converted;
        int decoded = 0, references = 0, copies = 0, judged = 0;
        double lastPts = -1.0;
        // Runs when a picture leaves the queue, with up to six others decoded since. Copying the
        // kept picture out again must give the bytes of the first copy; the filler byte exposes
        // anything left unwritten.
        const auto judge = [&](const Held& h) {
            std::vector<unsigned char> now(size_t(h.kept.tightBytes()), 0x5a);
            h.kept.copyTight(now.data());
            EXPECT_TRUE(now == h.decoded) << "picture " << h.number;
            EXPECT_GT(h.pts, lastPts) << "picture " << h.number;
            lastPts = h.pts;
            // Comparing with the tool's output is done for the first, middle and last picture; the
            // byte comparison above covers the others.
            if (h.number == 0 || h.number == 25 || h.number == 49) {
                // The tight copy begins with the luma plane, so its first 320 x 180 = 57600 bytes
                // can be compared directly.
                const QByteArray luma(reinterpret_cast<const char*>(now.data()), 320 * 180);
                EXPECT_LT(playtest::meanDifference(luma, playtest::referenceLuma(path, h.number, 320, 180)), 1.0)
                    << "picture " << h.number;
            }
            ++judged;
        };
        const auto take = [&](const QByteArray& bytes, double pts, double duration) {
            if (in.video->decode(bytes, pts, duration, nullptr, nullptr, nullptr, nullptr, false) != 1)
                return false;
            VideoQueue queue;
            EXPECT_TRUE(FrameHandover::toVideoQueue(*in.video, converted, 320, 180, queue,
                                                    FrameHandover::RowPadding::Kept));
            // The number is taken from the counter before it goes up, so the first picture is 0.
            Held h{decoded++, pts, std::vector<unsigned char>(size_t(FrameHandover::tightBytes(queue))), {}};
            FrameHandover::copyTight(queue, h.decoded.data());
            {
                // Kept by reference alone, or not at all; its reference goes back with it.
                const int left = budget->left();
                // The inner block matters: this trial picture gives its reference back at the
                // closing brace. If it lived on, it would use up part of the budget that the real
                // keep below draws on.
                FrameHandover::KeptPicture only;
                const bool byReference =
                    only.keep(in.video->getFrame(), queue, budget, FrameHandover::KeptPicture::Copy::Never);
                EXPECT_EQ(byReference, c.referenced && left > 0);
                EXPECT_EQ(only.isEmpty(), !byReference);
            }
            // With copying allowed, keep has to succeed whatever is left in the budget;
            // isReferenced tells which way it went.
            EXPECT_TRUE(h.kept.keep(in.video->getFrame(), queue, budget));
            (h.kept.isReferenced() ? references : copies) += 1;
            EXPECT_EQ(h.kept.tightBytes(), int(h.decoded.size()));
            held.push_back(std::move(h));
            // Seven pictures are held for a moment here before the oldest is judged and dropped,
            // which also returns its reference if it had one.
            if (held.size() > kHeld) {
                judge(held.front());
                held.pop_front();
            }
            return true;
        };
        decodeToTheEnd(in, take);
        // The last pictures are judged after the decoder has been drained, so they too must
        // outlast the work that followed them.
        while (!held.empty()) {
            judge(held.front());
            held.pop_front();
        }
        EXPECT_EQ(decoded, 50);
        EXPECT_EQ(judged, 50);
        if (c.referenced) {
            // Each window of pictures held takes the budget's references, the rest are copies.
            EXPECT_GE(references, kBudget);
            // When the seventh picture is kept, the six before it are still held. At most three of
            // the seven can be references, so at least 6 + 1 - 3 = 4 are copies.
            EXPECT_GE(copies, int(kHeld) + 1 - kBudget);
        } else {
            EXPECT_EQ(references, 0);
        }
        EXPECT_EQ(references + copies, 50);
        // Checked after the queue is empty: a reference that was not returned would leave fewer
        // than three.
        EXPECT_EQ(budget->left(), kBudget) << "every reference given back";
    }
}

// Makes an interleaved 16-bit frame in which each channel of sample n holds n modulo 30000, so a
// lost or shifted sample can be seen from the values. The caller owns the frame and has to free
// it.
AVFrame* pcmFrame(int samples, int rate, int channels)
{
    AVFrame* frame = av_frame_alloc();
    frame->format = AV_SAMPLE_FMT_S16;
    frame->sample_rate = rate;
    frame->nb_samples = samples;
    av_channel_layout_default(&frame->ch_layout, channels);
    // The buffer is sized from the format, sample count and channel layout, so these have to be
    // set first.
    EXPECT_EQ(av_frame_get_buffer(frame, 0), 0);
    auto* s = reinterpret_cast<int16_t*>(frame->data[0]);
    for (int i = 0; i < samples * channels; ++i)
        s[i] = static_cast<int16_t>(i / channels % 30000);
    return frame;
}

// A frame larger than the room given comes out in parts; nothing past the room, nothing lost.
TEST(AudioConverter, LargeFramesConvertInPartsWithinTheRoom)
{
    // An output sample takes 4 bytes, two channels of 16 bits. The first case makes 384000 bytes
    // for a room of 288000, so 96000 have to wait for a later call. A room of 1001 holds 250 whole
    // samples, and its last byte stays unused.
    const struct {
        int samples, rate, channels, capacity;
    } cases[] = {
        {96000, 48000, 2, 288000}, // two seconds of PCM against the player's buffer
        {96000, 48000, 2, 4096},
        {10000, 48000, 2, 1001},   // room that is no whole sample
        {88200, 44100, 1, 288000}, // resampled and made stereo
    };
    for (const auto& c : cases) {
        AudioConverter converter;
        AVFrame* frame = pcmFrame(c.samples, c.rate, c.channels);
        ASSERT_TRUE(converter.setUp(frame, 2, 48000));
        EXPECT_FALSE(converter.needsSetUp(frame));
        // The 64 extra bytes form a border behind the room: each of them must still be 0xEE after
        // the call.
        std::vector<unsigned char> out(static_cast<size_t>(c.capacity) + 64, 0xEE);
        int total = converter.convert(frame, out.data(), c.capacity);
        ASSERT_GE(total, 0);
        EXPECT_LE(total, c.capacity);
        EXPECT_EQ(total % 4, 0);
        for (size_t i = static_cast<size_t>(c.capacity); i < out.size(); ++i)
            ASSERT_EQ(out[i], 0xEE) << "written past the room";
        // Sample values can be predicted only without resampling or a change of channels. The left
        // channel of the first part then has to count up from 0.
        if (c.rate == 48000 && c.channels == 2) {
            for (int i = 0; i < total / 4; ++i)
                ASSERT_EQ(reinterpret_cast<int16_t*>(out.data())[2 * i], i % 30000);
        }
        // A null frame asks for what was left over from the large one. The cap of 1000 rounds
        // keeps a converter that never runs empty from hanging the test; the smallest room needs
        // about 40 calls and the 4096-byte one about 94.
        for (int round = 0; round < 1000 && converter.pending() > 0; ++round) {
            const int more = converter.convert(nullptr, out.data(), c.capacity);
            ASSERT_GE(more, 0);
            ASSERT_LE(more, c.capacity);
            // A resampler can report pending samples that it cannot give out yet, so an empty part
            // ends the loop.
            if (more == 0)
                break;
            total += more;
        }
        // 88200 samples at 44100 become 96000 at 48000, or 384000 bytes. The product is taken in
        // 64 bits because 96000 * 48000 does not fit in 32. The tolerance of 48 samples, 1 ms,
        // allows for what the resampler holds back.
        const int expected = static_cast<int>(int64_t(c.samples) * 48000 / c.rate) * 4;
        EXPECT_NEAR(total, expected, 48 * 4) << c.samples << "@" << c.rate;
        av_frame_free(&frame);
    }
}

// No frame, no channels or no rate must each be refused, and the converter must stay unready
// afterwards. Converting then gives -1, which differs from the 0 of a call that merely had nothing
// to give.
TEST(AudioConverter, RefusesBadSetUps)
{
    AudioConverter converter;
    AVFrame* frame = pcmFrame(16, 48000, 2);
    EXPECT_FALSE(converter.setUp(static_cast<const AVFrame*>(nullptr), 2, 48000));
    EXPECT_FALSE(converter.setUp(frame, 0, 48000));
    EXPECT_FALSE(converter.setUp(frame, 2, 0));
    EXPECT_FALSE(converter.isReady());
    unsigned char out[64];
    EXPECT_EQ(converter.convert(frame, out, sizeof out), -1);
    EXPECT_TRUE(converter.needsSetUp(frame));
    av_frame_free(&frame);
}

} // namespace

namespace {

TEST(SubtitleText, AssEventsGiveLinesAndMargins)
{
    // Eight fields come before the text, so commas after the eighth belong to it. The offset is
    // the left margin less the right: 20 - 10 = 10. A margin that is no number counts as 0, so x
    // and 5 give -5. Override blocks in braces are dropped, \N starts a new line and \h becomes a
    // space. An event that ends before its text is refused and adds no lines.
    const struct {
        const char* event;
        bool ok;
        QStringList lines;
        int offsetX, marginY;
    } cases[] = {
        {"0,0,Default,,20,10,30,,First line\\NSecond, with comma", true,
         {"First line", "Second, with comma"}, 10, 30},
        {"3,0,Default,,0,0,0,,{\\i1}tilted{\\i0} text", true, {"tilted text"}, 0, 0},
        {"1,0,Default,,x,5,y,,hard\\hspace", true, {"hard space"}, -5, 0},
        {"0,0,Default,,0,0,0", false, {}, 0, 0},
    };
    for (const auto& c : cases) {
        QVector<SubtitleLine> lines;
        EXPECT_EQ(SubtitleText::parseAssEvent(c.event, lines), c.ok) << c.event;
        ASSERT_EQ(lines.size(), c.lines.size()) << c.event;
        for (int i = 0; i < lines.size(); ++i) {
            EXPECT_EQ(lines[i].text, c.lines[i]);
            EXPECT_EQ(lines[i].offsetX, c.offsetX);
            EXPECT_EQ(lines[i].marginY, c.marginY);
        }
    }
}

TEST(Decoder, EmbeddedSubtitlePackets)
{
    auto dir = tqtest::scratchDir();
    const QString srt = dir->filePath("two.srt");
    {
        // The inner block closes the file, so its contents are written out before the tool reads
        // it.
        QFile file(srt);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("1\n00:00:00,500 --> 00:00:01,250\nHello\nthere\n\n"
                   "2\n00:00:01,500 --> 00:00:01,900\n<i>Second</i>\n\n");
    }
    for (const char* name : {"subs.mkv", "subs.mp4"}) {
        const QString path = dir->filePath(name);
        // MP4 takes timed text as mov_text, while Matroska can hold SRT as it is. Both must give
        // the same lines and times.
        const QString codec = QString(name).endsWith("mp4") ? "mov_text" : "srt";
        ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc2=size=160x90:rate=25:duration=2",
                                    "-i", srt, "-map", "0", "-map", "1", "-pix_fmt", "yuv420p",
                                    "-c:s", codec, path}));
        Demuxer demuxer;
        ASSERT_TRUE(demuxer.open(path, true, false));
        ASSERT_GE(demuxer.subtitleStream(), 0);
        Decoder decoder(nullptr, EnumType::DecoderSoftware);
        ASSERT_TRUE(decoder.open(demuxer.getStream(demuxer.subtitleStream()), false));
        // One record collects the lines of all packets, which is why the number of lines before
        // and after each call is compared.
        SubtitleRecord record;
        QList<double> starts, ends;
        QByteArray data;
        int index = -1;
        double pts = 0, duration = 0;
        while (demuxer.read(data, index, pts, duration)) {
            if (index == demuxer.subtitleStream()) {
                // Goes in as the packet's duration and comes back as the end time: the first entry
                // starts at 0.5, lasts 0.75 and so ends at 1.25.
                double end = duration;
                const int before = record.lines.size();
                EXPECT_TRUE(decoder.decodeSubtitle(data, pts, end, record));
                // A packet may succeed without adding a line, and such a one gets no start or end.
                // One that adds two lines, like the first entry, still counts as a single start.
                if (record.lines.size() > before) {
                    starts.append(pts);
                    ends.append(end);
                }
            }
            index = -1;
        }
        ASSERT_EQ(record.lines.size(), 3) << name;
        EXPECT_EQ(record.type, 3) << name;
        EXPECT_EQ(record.lines[0].text, "Hello");
        EXPECT_EQ(record.lines[1].text, "there");
        EXPECT_EQ(record.lines[2].text, "Second");
        ASSERT_EQ(starts.size(), 2);
        EXPECT_NEAR(starts[0], 0.5, 0.01);
        EXPECT_NEAR(ends[0], 1.25, 0.01);
        EXPECT_NEAR(ends[1], 1.9, 0.01);
        double end = 0;
        // An empty packet is accepted rather than reported as an error.
        EXPECT_TRUE(decoder.decodeSubtitle(QByteArray(), 0.0, end, record));
    }
}

TEST(Decoder, PlainTextSubtitlesAndNonSubtitleStreams)
{
    AVFormatContext* context = avformat_alloc_context();
    AVStream* text = avformat_new_stream(context, nullptr);
    text->codecpar->codec_type = AVMEDIA_TYPE_SUBTITLE;
    text->codecpar->codec_id = AV_CODEC_ID_TEXT;
    text->time_base = {1, 1000};
    Decoder decoder(nullptr, EnumType::DecoderSoftware);
    ASSERT_TRUE(decoder.open(text, false));
    ASSERT_TRUE(decoder.isRawText());
    SubtitleRecord record;
    double end = 1.5; // the packet's duration
    ASSERT_TRUE(decoder.decodeSubtitle(QByteArray("Hello\r\nworld"), 2.0, end, record));
    ASSERT_EQ(record.lines.size(), 1);
    // Raw text stays one line: the line break inside the packet is removed and nothing is put in
    // its place.
    EXPECT_EQ(record.lines[0].text, "Helloworld");
    // The start of 2.0 plus the duration of 1.5.
    EXPECT_DOUBLE_EQ(end, 3.5);

    AVStream* video = avformat_new_stream(context, nullptr);
    video->codecpar->codec_type = AVMEDIA_TYPE_VIDEO;
    video->codecpar->codec_id = AV_CODEC_ID_MJPEG;
    video->codecpar->width = 16;
    video->codecpar->height = 16;
    video->codecpar->format = AV_PIX_FMT_YUVJ420P;
    Decoder videoDecoder(nullptr, EnumType::DecoderSoftware);
    ASSERT_TRUE(videoDecoder.open(video, false));
    // A decoder opened on video must refuse subtitle data and leave the record as it was, still
    // with its one line.
    EXPECT_FALSE(videoDecoder.decodeSubtitle(QByteArray("x"), 0.0, end, record));
    EXPECT_EQ(record.lines.size(), 1);
    avformat_free_context(context);
}

} // namespace

namespace {

// Interlaced pictures report their field order for the deinterlacing upload.
TEST(Decoder, InterlacedPicturesReportTheirFieldOrder)
{
    auto dir = tqtest::scratchDir();
    // The scan option of the filter and the x264 option have to name the same field, so that the
    // pictures and the flags in the stream agree. The expected order is 1 for top first, 2 for
    // bottom first and 0 for progressive.
    const struct {
        const char* name;
        QStringList extra;
        bool interlaced;
        int fieldOrder;
    } cases[] = {
        {"tff.ts", {"-vf", "interlace=scan=tff", "-flags", "+ilme+ildct", "-c:v", "libx264", "-x264opts", "tff=1"}, true, 1},
        {"bff.ts", {"-vf", "interlace=scan=bff", "-flags", "+ilme+ildct", "-c:v", "libx264", "-x264opts", "bff=1"}, true, 2},
        {"progressive.ts", {}, false, 0},
    };
    for (const auto& c : cases) {
        const QString path = dir->filePath(c.name);
        ASSERT_TRUE(playtest::makeClip(path, 0.4, true, false, c.extra, 320, 180, 50));
        Demuxer demuxer;
        ASSERT_TRUE(demuxer.open(path, true, false));
        Decoder decoder(nullptr, EnumType::DecoderSoftware);
        decoder.setThreadCount(2);
        ASSERT_TRUE(decoder.open(demuxer.getStream(demuxer.videoStream()), false));
        QByteArray data;
        int index = -1;
        double pts = 0, duration = 0;
        int pictures = 0;
        while (demuxer.read(data, index, pts, duration)) {
            // Starts as the opposite of the expected value, so the check passes only if decode set
            // it.
            bool interlaced = !c.interlaced;
            if (index == demuxer.videoStream()
                && decoder.decode(data, pts, duration, nullptr, nullptr, nullptr, &interlaced, false) == 1) {
                ++pictures;
                EXPECT_EQ(interlaced, c.interlaced) << c.name;
                EXPECT_EQ(decoder.fieldOrder(), c.fieldOrder) << c.name;
            }
            index = -1;
        }
        // The decoder is not drained here, so pictures it still holds are missing from the count.
        // The limit just makes sure that the checks above ran on several pictures.
        EXPECT_GT(pictures, 5) << c.name;
    }
}

} // namespace

namespace {

// A packet that holds two coded frames comes out as one frame with the samples of both.
TEST(Decoder, SeveralFramesOfOnePacketComeOutTogether)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("tone.mp3");
    ASSERT_TRUE(playtest::makeClip(path, 1.0, false, true));
    Demuxer demuxer;
    ASSERT_TRUE(demuxer.open(path, false, true));
    QList<PacketData> packets;
    PacketData p;
    int index = -1;
    while (packets.size() < 6 && demuxer.read(p.data, index, p.pts, p.duration)) {
        if (index == demuxer.audioStream())
            packets.append(p);
        index = -1;
    }
    ASSERT_EQ(packets.size(), 6);
    Decoder decoder(nullptr, EnumType::DecoderSoftware);
    ASSERT_TRUE(decoder.open(demuxer.getStream(demuxer.audioStream()), false));
    int samples = 0;
    // These go first and in order because an MP3 frame may draw on bits stored in the frames
    // before it. They also confirm that one packet gives 1152 samples.
    for (int i = 0; i < 4; ++i) { // four packets alone
        double pts = packets[i].pts;
        int bytes = 0;
        decoder.decode(packets[i].data, pts, 0, nullptr, &bytes, nullptr, nullptr, false);
        if (bytes > 0)
            samples = decoder.getFrame()->nb_samples;
    }
    ASSERT_EQ(samples, 1152);
    const QByteArray joined = packets[4].data + packets[5].data;
    double pts = packets[4].pts;
    int bytes = 0;
    // All bytes of both packets must be reported as used; stopping after the first coded frame
    // would return only the size of packet 4.
    EXPECT_EQ(decoder.decode(joined, pts, 0, nullptr, &bytes, nullptr, nullptr, false), joined.size());
    EXPECT_EQ(decoder.getFrame()->nb_samples, 2 * 1152);
    EXPECT_EQ(bytes, 2 * 1152 * decoder.getFrame()->ch_layout.nb_channels
                         * av_get_bytes_per_sample(AVSampleFormat(decoder.getFrame()->format)));
    // The clock moves by both frames, 2304 / 48000 = 0.048 s, from the time of the first packet.
    EXPECT_NEAR(decoder.clock(), pts + 2 * 1152 / 48000.0, 1e-9);
}

// Fast decoding (up to a seek target) skips the pictures nothing refers to.
TEST(Decoder, FastDecodingSkipsUnreferencedPictures)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("bframes.mp4");
    // Up to two B pictures stand between the others, and without a pyramid no picture refers to
    // them, so they can be left out without harming the rest.
    ASSERT_TRUE(playtest::makeClip(path, 2.0, true, false, {"-bf", "2", "-x264opts", "b-pyramid=none"}));
    int counts[2] = {0, 0};
    // Round 0 decodes everything and round 1 decodes fast. Each has its own demuxer and decoder,
    // so both start from the beginning with nothing held over.
    for (int fast = 0; fast < 2; ++fast) {
        Demuxer demuxer;
        ASSERT_TRUE(demuxer.open(path, true, false));
        Decoder decoder(nullptr, EnumType::DecoderSoftware);
        decoder.setThreadCount(1);
        ASSERT_TRUE(decoder.open(demuxer.getStream(demuxer.videoStream()), false));
        QByteArray data;
        int index = -1;
        double pts = 0, duration = 0;
        while (demuxer.read(data, index, pts, duration)) {
            if (index == demuxer.videoStream()
                && decoder.decode(data, pts, duration, nullptr, nullptr, nullptr, nullptr, fast == 1) == 1)
                ++counts[fast];
            index = -1;
        }
        // Pictures still in the codec count too, drained with the same fast setting as the
        // packets.
        double p = 0;
        while (decoder.decode(QByteArray(), p, 0, nullptr, nullptr, nullptr, nullptr, fast == 1) == 1)
            ++counts[fast];
    }
    EXPECT_EQ(counts[0], 50);
    // With two B pictures in each gap, about 17 of the 50 would be left. The encoder may use
    // fewer, so the limits are wide: clearly fewer than all, yet enough to show that the
    // referenced pictures still come out.
    EXPECT_LT(counts[1], 40);
    EXPECT_GT(counts[1], 10);
}

} // namespace
