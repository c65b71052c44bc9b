// The NDI sender output: what receivers get (codes, strides, rates, field types, sound blocks,
// the product description), and what it does without receivers or when it falls behind.
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/media/TimeStamp.h"
#include "libingest/ndi/NdiOutput.h"
#include "libingest/tests/NdiTestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace {

// A receiver of the real runtime connected to the one sender of the test's folder.
class RawReceiver {
public:
    // Asks the finder once, without waiting, so the sender has to be initialized before this
    // object is built. With no source listed, or more than one, m_recv stays null and ok() is
    // false.
    explicit RawReceiver(NDIlib_v4* lib) : m_lib(lib)
    {
        NDIlib_find_create_t settings{true, nullptr, nullptr};
        void* finder = lib->find_create_v2(&settings);
        uint32_t count = 0;
        const NDIlib_source_t* sources = lib->find_get_current_sources(finder, &count);
        if (count == 1) {
            // The source strings belong to the finder, so the name is copied and the receiver
            // created before find_destroy.
            name = sources[0].name;
            NDIlib_recv_create_v3_t recv{};
            recv.source = {sources[0].name, sources[0].address};
            recv.color_format = NdiColorUyvyBgra;
            recv.bandwidth = NdiBandwidthHighest;
            recv.allow_video_fields = true;
            recv.recv_name = "test";
            m_recv = lib->recv_create_v3(&recv);
        }
        lib->find_destroy(finder);
    }
    // Runs before the runtime goes away only because the tests declare their Runtime ahead of the
    // receiver; m_lib is borrowed, not owned.
    ~RawReceiver()
    {
        if (m_recv)
            m_lib->recv_destroy(m_recv);
    }
    bool ok() const { return m_recv != nullptr; }

    // The next frame of the type, other frames skipped; false after timeoutMs.
    bool next(int type, NDIlib_video_frame_v2_t& video, std::vector<uint8_t>& bytes, NDIlib_audio_frame_v2_t& audio,
              QByteArray& text, int timeoutMs = 5000)
    {
        QElapsedTimer clock;
        clock.start();
        // The clock is checked between captures only, and one capture may wait 200 ms. A timeoutMs
        // of 100 therefore still gives one full capture and can return after about 200 ms.
        while (clock.elapsed() < timeoutMs) {
            NDIlib_metadata_frame_t meta{};
            const int got = m_lib->recv_capture_v2(m_recv, &video, &audio, &meta, 200);
            if (got == NdiFrameVideo) {
                // The pixels belong to the runtime until the free call, so they are copied first.
                // Afterwards video.data must not be read, while the plain fields such as width and
                // line_stride stay usable for the checks.
                bytes.assign(video.data, video.data + ndiFrameBytes(video.fourcc, video.width, video.height, video.line_stride));
                m_lib->recv_free_video_v2(m_recv, &video);
            } else if (got == NdiFrameAudio) {
                // The sound is planar float, one channel's samples after the other's. It goes to
                // the member samples, not to a parameter, so callers read it from the receiver.
                samples.assign(audio.data, audio.data + size_t(audio.channels) * size_t(audio.samples));
                m_lib->recv_free_audio_v2(m_recv, &audio);
            } else if (got == NdiFrameMetadata) {
                text = QByteArray(meta.data, meta.length);
                m_lib->recv_free_metadata(m_recv, &meta);
            }
            // Compared only after the frame was copied and freed, so skipped frames do not leak.
            // They do overwrite bytes, text or samples on the way, even when the call ends up
            // returning false.
            if (got == type)
                return true;
        }
        return false;
    }
    // Last sound frame seen, plane by plane: with 1,024 samples and two channels, left is at 0 to
    // 1023 and right at 1024 to 2047.
    std::vector<float> samples;
    // Full source name as the finder lists it, machine name included; empty when the constructor
    // did not find exactly one source.
    QByteArray name;

private:
    NDIlib_v4* m_lib;
    void* m_recv = nullptr;
};

// For an interlaced project the rate counts fields: 59.94 here is expected to leave as 29.97 woven
// frames a second.
ProjectPreset project(int w, int h, double rate, bool interlaced)
{
    ProjectPreset p;
    p.videoOutput()->width = w;
    p.videoOutput()->height = h;
    p.videoOutput()->frameRate = rate;
    p.videoOutput()->interlaced = interlaced;
    return p;
}

OutputInfo outputNamed(const char* name, int w, int h)
{
    OutputInfo info;
    info.deviceType = 2;
    info.ndiName = name;
    info.width = w;
    info.height = h;
    return info;
}

} // namespace

TEST(NdiOutputFormats, ProductDescriptionRatesAndCodes)
{
    // The description is compared byte for byte, so the run of 14 spaces between the attributes is
    // part of what is expected.
    const QByteArray gap(14, ' ');
    EXPECT_EQ(NdiOutput::connectionMetadata(),
              "<ndi_product long_name=\"NDILib Send Example.\"" + gap + "short_name=\"NDILib Send\"" + gap +
                  "manufacturer=\"Brellin Co., Ltd\"" + gap + "version=\"1.000.000\"" + gap + "session=\"default\"" + gap +
                  "model_name=\"S1\"" + gap + "serial=\"ABCDEFG\"/>");

    // The fraction is the frame rate: 2997/50 is 59.94 and 2997/100 is 29.97. At 59.94 and 50
    // interlaced, two fields make one frame, which gives 2997/100 and 25/1. The type is 1 for
    // progressive and 0 for interleaved.
    struct Rate {
        double rate;
        bool interlaced;
        int n, d, type;
    } rates[] = {{59.94, false, 2997, 50, 1}, {59.94, true, 2997, 100, 0}, {60.0, true, 60, 1, 0},
                 {50.0, true, 25, 1, 0},      {25.0, false, 25, 1, 1},     {29.97, false, 2997, 100, 1}};
    for (const Rate& r : rates) {
        const NdiOutput::Timing t = NdiOutput::timing(r.rate, r.interlaced);
        EXPECT_EQ(t.numerator, r.n) << r.rate << r.interlaced;
        EXPECT_EQ(t.denominator, r.d) << r.rate << r.interlaced;
        EXPECT_EQ(t.frameFormat, r.type) << r.rate << r.interlaced;
    }

    // The bytes are those of one pixel in a row of the first plane, the figure a stride is made
    // from. NV12 and I420 thus have 1, although their colour planes add half as much data again.
    struct Code {
        int format;
        uint32_t fourcc;
        int bytes;
    } codes[] = {{EnumType::BGRA, NdiFourCC_BGRA, 4}, {EnumType::BGRX, NdiFourCC_BGRA, 4}, {EnumType::UYVY, NdiFourCC_UYVY, 2},
                 {EnumType::YUYV, NdiFourCC_UYVY, 2}, {EnumType::UYVA, NdiFourCC_UYVA, 2}, {EnumType::NV12, NdiFourCC_NV12, 1},
                 {EnumType::YUV420P, NdiFourCC_I420, 1}, {EnumType::RGB24, NdiFourCC_NV12, 2}};
    for (const Code& c : codes) {
        // The second argument is the code used for a format without a mapping of its own. RGB24
        // shows it: it comes back as NV12 with 2 bytes, while the mapped formats ignore the
        // fallback.
        const NdiOutput::WireFormat w = NdiOutput::wireFormat(c.format, NdiFourCC_NV12);
        EXPECT_EQ(w.fourcc, c.fourcc) << c.format;
        EXPECT_EQ(w.bytesPerPixel, c.bytes) << c.format;
    }
}

TEST(NdiOutputSend, AReceiverGetsUprightFramesAtTheProjectsRateAndTheSoundInBlocks)
{
    nditest::Runtime runtime;
    ASSERT_NE(runtime.lib, nullptr);
    ProjectPreset preset = project(1920, 1080, 59.94, false);
    NdiOutput sender(runtime.lib);
    ASSERT_TRUE(sender.initialize(&preset, outputNamed("Program", 1920, 1080)));
    ASSERT_TRUE(sender.start());
    // Built after the sender is initialized, because the receiver looks for its source only once.
    RawReceiver receiver(runtime.lib);
    ASSERT_TRUE(receiver.ok());
    EXPECT_EQ(receiver.name, "TQTEST (Program)");
    NDIlib_video_frame_v2_t video{};
    NDIlib_audio_frame_v2_t audio{};
    std::vector<uint8_t> bytes;
    QByteArray text;
    ASSERT_TRUE(receiver.next(NdiFrameMetadata, video, bytes, audio, text));
    EXPECT_EQ(text, NdiOutput::connectionMetadata());

    // 1080p59.94 UYVY: rows numbered by their first byte, so order and orientation show.
    std::vector<uint8_t> frame(size_t(1920) * 1080 * 2);
    // 251 is not a divisor of the height, so the two ends differ: row 0 holds 0 and row 1079 holds
    // 1079 - 4 * 251 = 75. A flipped picture would begin with 75.
    for (int y = 0; y < 1080; ++y)
        std::memset(frame.data() + size_t(y) * 3840, y % 251, 3840);
    // The frame is queued anew on each try, so the test does not hang on the delivery of one
    // particular frame.
    ASSERT_TRUE(nditest::waitFor([&] {
        sender.enqueueVideo(frame.data(), 1920, 1080, EnumType::UYVY);
        return receiver.next(NdiFrameVideo, video, bytes, audio, text, 100);
    }));
    EXPECT_EQ(video.fourcc, uint32_t(NdiFourCC_UYVY));
    EXPECT_EQ(video.width, 1920);
    EXPECT_EQ(video.height, 1080);
    EXPECT_EQ(video.line_stride, 3840);
    EXPECT_EQ(video.frame_rate_n, 2997);
    EXPECT_EQ(video.frame_rate_d, 50);
    EXPECT_EQ(video.frame_format, int(NdiFormatProgressive));
    // The aspect is that of the whole picture, about 1.778, not that of a pixel.
    EXPECT_FLOAT_EQ(video.aspect, 1920.f / 1080.f);
    // The sizes are asserted first, so a wrong length stops the test with two numbers and not with
    // a dump of both buffers.
    ASSERT_EQ(bytes.size(), frame.size());
    EXPECT_EQ(bytes, frame);
    EXPECT_EQ(sender.width(), 1920);

    // Other codes, small: YUYV leaves as UYVY (bytes swapped in pairs), BGRX as BGRA, NV12 at
    // a stride of its width.
    std::vector<uint8_t> yuyv = {10, 20, 30, 40, 50, 60, 70, 80};
    sender.enqueueVideo(yuyv.data(), 4, 1, EnumType::YUYV);
    ASSERT_TRUE(receiver.next(NdiFrameVideo, video, bytes, audio, text));
    EXPECT_EQ(video.fourcc, uint32_t(NdiFourCC_UYVY));
    EXPECT_EQ(video.line_stride, 8);
    EXPECT_EQ(bytes, std::vector<uint8_t>({20, 10, 40, 30, 60, 50, 80, 70}));
    // Two rows of four pixels at 4 bytes each, hence the stride of 16.
    std::vector<uint8_t> bgrx(4 * 2 * 4, 7);
    sender.enqueueVideo(bgrx.data(), 4, 2, EnumType::BGRX);
    ASSERT_TRUE(receiver.next(NdiFrameVideo, video, bytes, audio, text));
    EXPECT_EQ(video.fourcc, uint32_t(NdiFourCC_BGRA));
    EXPECT_EQ(video.line_stride, 16);
    // 8 x 4 luma bytes and half as many for colour: 32 + 16 = 48. The stride expected below is 8,
    // the width of the luma row.
    std::vector<uint8_t> nv12(8 * 4 * 3 / 2, 9);
    sender.enqueueVideo(nv12.data(), 8, 4, EnumType::NV12);
    ASSERT_TRUE(receiver.next(NdiFrameVideo, video, bytes, audio, text));
    EXPECT_EQ(video.fourcc, uint32_t(NdiFourCC_NV12));
    EXPECT_EQ(video.line_stride, 8);
    EXPECT_EQ(bytes, nv12);

    // Sound: 4,096 bytes of project audio leave as one block of 1,024 stereo samples.
    std::vector<int16_t> tone(2048);
    // Opposite ramps tell the channels apart. The largest value is 1023 * 16 = 16368, well inside
    // 16 bits.
    for (int i = 0; i < 1024; ++i) {
        tone[size_t(2 * i)] = int16_t(i * 16);
        tone[size_t(2 * i + 1)] = int16_t(-i * 16);
    }
    sender.enqueueAudio(reinterpret_cast<unsigned char*>(tone.data()), 4096);
    ASSERT_TRUE(receiver.next(NdiFrameAudio, video, bytes, audio, text));
    EXPECT_EQ(audio.samples, 1024);
    EXPECT_EQ(audio.channels, 2);
    EXPECT_EQ(audio.sample_rate, 48000);
    ASSERT_EQ(receiver.samples.size(), 2048u);
    // Full scale is 1.0 for 32768, so sample 100 must come back as 100 * 16 = 1600, give or take
    // one 16-bit step.
    EXPECT_NEAR(receiver.samples[100] * 32768.f, 1600.f, 1.f); // left plane
    EXPECT_NEAR(receiver.samples[1024 + 100] * 32768.f, -1600.f, 1.f); // right plane
    EXPECT_EQ(sender.sync()->audioBytesIn, 4096u);
}

TEST(NdiOutputSend, WithoutReceiversEverythingIsConsumedAndQueuesStayBounded)
{
    nditest::Runtime runtime;
    ASSERT_NE(runtime.lib, nullptr);
    ProjectPreset preset = project(64, 36, 25.0, false);
    NdiOutput sender(runtime.lib);
    ASSERT_TRUE(sender.initialize(&preset, outputNamed("Nobody", 64, 36)));
    // A second initialize keeps the one sender.
    ASSERT_TRUE(sender.initialize(&preset, outputNamed("Nobody", 64, 36)));
    // The runtime keeps one .source file for each announced sender, so a second sender would show
    // up as a second file.
    EXPECT_EQ(QDir(runtime.dir.path()).entryList({"*.source"}).size(), 1);

    // 4,608 bytes, which also lets the buffer serve as the 4,096 bytes of sound below.
    std::vector<uint8_t> frame(64 * 36 * 2, 3);
    // Audio before start is ignored.
    sender.enqueueAudio(frame.data(), 4096);
    EXPECT_EQ(sender.sync()->audioBytesIn, 0u);
    // Before the sending thread runs, the queue keeps only the newest frames.
    for (int i = 0; i < 10; ++i)
        sender.enqueueVideo(frame.data(), 64, 36, EnumType::UYVY);
    // The sending thread is not running yet, so nothing leaves the queue and both numbers are
    // exact: what does not fit is counted as dropped.
    EXPECT_EQ(sender.queuedFrames(), NdiOutput::kQueueFrames);
    EXPECT_EQ(sender.sync()->outputDrops, 10 - NdiOutput::kQueueFrames);
    ASSERT_TRUE(sender.start());
    ASSERT_TRUE(nditest::waitFor([&] { return sender.queuedFrames() == 0; }));
    for (int i = 0; i < 5; ++i)
        sender.enqueueVideo(frame.data(), 64, 36, EnumType::UYVY);
    sender.enqueueAudio(frame.data(), 4096);
    // The 7 and the 8 go with a kQueueFrames of 3: ten frames gave 7 drops, and the 3 left plus
    // the 5 new ones make 8. A slow thread may drop some of the new ones too, so drops beyond the
    // first 7 count towards the 8. Both figures must change with the queue's length.
    ASSERT_TRUE(nditest::waitFor([&] { return sender.queuedFrames() == 0 &&
               sender.sync()->videoFramesIn + uint64_t(sender.sync()->outputDrops - 7) >= 8;
    }));
    EXPECT_EQ(sender.sync()->audioBytesIn, 4096u);
    // One video frame's sound at 25 frames a second is 2 * 48000 * 2 / 25 = 7680 bytes. The
    // integer division gives 0: 4,096 bytes are not yet a whole frame.
    EXPECT_EQ(sender.sync()->audioFramesIn, 4096u / (2 * 48000 * 2 / 25));
    sender.stop();
    sender.enqueueAudio(frame.data(), 4096);
    EXPECT_EQ(sender.sync()->audioBytesIn, 4096u);
}

TEST(NdiOutputSend, InterlacedProjectsWeavePairsThatStartOnAFirstField)
{
    nditest::Runtime runtime;
    ASSERT_NE(runtime.lib, nullptr);
    ProjectPreset preset = project(1920, 1080, 59.94, true);
    NdiOutput sender(runtime.lib);
    ASSERT_TRUE(sender.initialize(&preset, outputNamed("Fields", 1920, 1080)));
    std::vector<uint8_t> frame(size_t(1920) * 1080 * 2, 0x80);
    TimeStamp stamp;
    // Phase 1 opens a pair and phase 2 closes it. The leading 2 has no partner and queues nothing,
    // the 1 after it waits, and the next 2 brings the queue to one frame. The last 1 is left
    // waiting, so the count stays at 2.
    const int phases[] = {2, 1, 2, 1, 2, 1};
    const int queued[] = {0, 0, 1, 1, 2, 2};
    for (int i = 0; i < 6; ++i) {
        stamp.phase = phases[i];
        sender.enqueueVideo(frame.data(), 1920, 1080, EnumType::UYVY, &stamp);
        // Counted before start(), while no thread takes frames away.
        EXPECT_EQ(sender.queuedFrames(), queued[i]) << i;
    }
    ASSERT_TRUE(sender.start());
    RawReceiver receiver(runtime.lib);
    ASSERT_TRUE(receiver.ok());
    NDIlib_video_frame_v2_t video{};
    NDIlib_audio_frame_v2_t audio{};
    std::vector<uint8_t> bytes;
    QByteArray text;
    // Each try feeds both fields, 1 then 2, since a single field never makes a frame to receive.
    ASSERT_TRUE(nditest::waitFor([&] {
        stamp.phase = 1;
        sender.enqueueVideo(frame.data(), 1920, 1080, EnumType::UYVY, &stamp);
        stamp.phase = 2;
        sender.enqueueVideo(frame.data(), 1920, 1080, EnumType::UYVY, &stamp);
        return receiver.next(NdiFrameVideo, video, bytes, audio, text, 100);
    }));
    EXPECT_EQ(video.frame_rate_n, 2997);
    EXPECT_EQ(video.frame_rate_d, 100);
    EXPECT_EQ(video.frame_format, int(NdiFormatInterleaved));
    // A woven frame carries the lines of both fields, so the height is the full 1080 and not 540.
    EXPECT_EQ(video.height, 1080);
}
