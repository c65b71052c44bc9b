// The NDI input source: the frames and sound it takes from a receiver, and, with a sender in
// a second process over loopback TCP, the picture that reaches the program upright with its
// sound, silence while the sender is gone and the picture again when it returns.
#include "libcommon/constants/SharedConstants.h"
#include "libingest/ndi/NdiManager.h"
#include "libkinetengine/gpu/Deinterlace.h"
#include "libkinetengine/sources/ndi/NdiInputStream.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/NdiTestSender.h"

#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using enginetest::EngineRunTest;
using enginetest::waitFor;

namespace {

// Where the left channel holds exact digital silence: "at+length" runs of 16 samples or more,
// in samples from the start, so a failed pitch says whether sound was missing or bent.
std::string silentRuns(const std::vector<short>& left)
{
    std::string out;
    size_t run = 0;
    for (size_t i = 0; i <= left.size(); ++i) {
        if (i < left.size() && left[i] == 0) {
            ++run;
            continue;
        }
        if (run >= 16)
            out += " " + std::to_string(i - run) + "+" + std::to_string(run);
        run = 0;
    }
    return out.empty() ? " none" : out;
}

} // namespace

namespace {

class CountingOwner : public enginetest::NullOwner {
public:
    void initializeCallback() override { ++initialized; }
    int initialized = 0;
};

NDIlib_video_frame_v2_t videoFrame(uint32_t fourcc, int w, int h, int type, std::vector<uint8_t>& bytes, int stride)
{
    bytes.assign(size_t(ndiFrameBytes(fourcc, w, h, stride)) + 16, 0x40);
    NDIlib_video_frame_v2_t f{};
    f.width = w;
    f.height = h;
    f.fourcc = fourcc;
    f.frame_rate_n = 30000;
    f.frame_rate_d = 1001;
    f.frame_format = type;
    f.data = bytes.data();
    f.line_stride = stride;
    return f;
}

// Which of the sender's quadrants (0 red, 1 green, 2 blue, 3 white; -1 none) a pixel shows.
int quadrantOf(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r > 170 && g > 170 && b > 170)
        return 3;
    if (r > 150 && g < 90 && b < 90)
        return 0;
    if (g > 150 && r < 90 && b < 90)
        return 1;
    if (b > 150 && r < 90 && g < 90)
        return 2;
    return -1;
}

// Whether the picture's quadrants (upper left, upper right, lower left, lower right) show the
// sender's quadrants in order.
bool showsQuadrants(const QImage& image, const int (&order)[4], QString* why)
{
    const int w = image.width(), h = image.height();
    const QPoint at[4] = {{w / 4, h / 4}, {3 * w / 4, h / 4}, {w / 4, 3 * h / 4}, {3 * w / 4, 3 * h / 4}};
    QString shows;
    bool ok = w > 0;
    for (int q = 0; q < 4 && w > 0; ++q) {
        const int seen = quadrantOf(image.pixel(at[q]));
        shows += QString::number(seen);
        ok = ok && seen == order[q];
    }
    if (why)
        *why = "corners show " + shows;
    return ok;
}

bool upright(const QImage& image, QString* why)
{
    return showsQuadrants(image, {0, 1, 2, 3}, why);
}

} // namespace

TEST(NdiInputFrames, CodesSizesColourSpacesAndSetUp)
{
    MediaPreset preset;
    preset.mediaInfo()->kind = EnumType::MediaNdi;
    struct Case {
        uint32_t fourcc;
        int w, h, stride;
        int colourSpace, bytes;
    } cases[] = {
        {NdiFourCC_UYVY, 1920, 1080, 3840, EnumType::UYVY, 4147200}, {NdiFourCC_I420, 1280, 720, 1280, EnumType::YUV420P, 1382400},
        {NdiFourCC_UYVA, 64, 36, 128, EnumType::UYVA, 64 * 36 * 3},  {NdiFourCC_NV12, 64, 36, 64, EnumType::NV12, 3456},
        {NdiFourCC_YV12, 64, 36, 64, EnumType::YV12, 3456},          {NdiFourCC_BGRA, 64, 36, 256, EnumType::BGRA, 9216},
        {NdiFourCC_BGRX, 64, 36, 256, EnumType::BGRX, 9216},          {NdiFourCC_RGBA, 64, 36, 256, EnumType::RGBA, 9216},
        {NdiFourCC_RGBX, 64, 36, 256, EnumType::RGBX, 9216},
    };
    for (const Case& c : cases) {
        NdiInputStream source(preset);
        CountingOwner owner;
        source.addRef(&owner);
        std::vector<uint8_t> bytes;
        NDIlib_video_frame_v2_t frame = videoFrame(c.fourcc, c.w, c.h, NdiFormatProgressive, bytes, c.stride);
        source.capVideoData(&frame);
        source.capVideoData(&frame);
        EXPECT_EQ(source.mediaPreset()->colorSpace()[0], c.colourSpace) << c.fourcc;
        EXPECT_EQ(source.frameBytes(), c.bytes) << c.fourcc;
        EXPECT_EQ(source.deinterlaceType(), 0);
        EXPECT_EQ(source.width(), c.w);
        EXPECT_EQ(source.height(), c.h);
        EXPECT_EQ(owner.initialized, 1) << "a second frame of the same size needs no new set-up";
        EXPECT_NEAR(source.fps(), 29.97, 0.01);
        source.removeRef(&owner);
    }
    // A code the source does not show is dropped and changes nothing.
    NdiInputStream source(preset);
    std::vector<uint8_t> bytes(64 * 36 * 4);
    NDIlib_video_frame_v2_t other = videoFrame(NdiFourCC_UYVY, 64, 36, NdiFormatProgressive, bytes, 128);
    other.fourcc = NdiFourCC_P216;
    source.capVideoData(&other);
    EXPECT_FALSE(source.isVideoStarted());
    EXPECT_EQ(source.frameBytes(), 0);
    source.capVideoData(nullptr); // a capture time-out changes nothing
    EXPECT_FALSE(source.isVideoStarted());
}

TEST(NdiInputFrames, FieldsStartOnAFirstFieldAndTheFirstSoundResetsTheSize)
{
    // Loaded against an address where nobody listens, so the frames below are the only ones.
    QTemporaryDir folder;
    qputenv("TQ_NDI_DIRECTORY", folder.path().toLocal8Bit());
    NdiManager manager;
    ASSERT_TRUE(manager.initialize());
    MediaPreset preset;
    preset.mediaInfo()->kind = EnumType::MediaNdi;
    preset.mediaInfo()->source = "NOBODY (Here)";
    preset.mediaInfo()->ndiUrl = "127.0.0.1:1";
    NdiInputStream source(preset);
    ASSERT_TRUE(source.loadMedia(true));
    EXPECT_EQ(source.playState(), 2);
    CountingOwner owner;
    source.addRef(&owner);
    std::vector<uint8_t> bytes;
    NDIlib_video_frame_v2_t field1 = videoFrame(NdiFourCC_UYVY, 1920, 540, NdiFormatField1, bytes, 3840);
    source.capVideoData(&field1); // dropped: pairs start on a first field
    EXPECT_FALSE(source.isVideoStarted());
    NDIlib_video_frame_v2_t field0 = field1;
    field0.frame_format = NdiFormatField0;
    source.capVideoData(&field0);
    ASSERT_TRUE(source.isVideoStarted());
    EXPECT_EQ(source.width(), 1920);
    EXPECT_EQ(source.height(), 1080);
    EXPECT_EQ(source.deinterlaceType(), int(EnumType::DeinterlaceBlend));
    EXPECT_EQ(source.fieldOrder(), int(EnumType::FieldOrderTopFirst));
    source.capVideoData(&field1);
    EXPECT_EQ(owner.initialized, 1);

    // The first sound announces size 0 x 0; the next picture sets the size again.
    std::vector<int16_t> samples(2 * 480, 1000);
    NDIlib_audio_frame_interleaved_16s_t audio{48000, 2, 480, 0, 0, samples.data()};
    source.capAudioData(&audio);
    EXPECT_EQ(owner.initialized, 2);
    EXPECT_EQ(source.width(), 0);
    EXPECT_GT(source.queuedAudioBytes(), 0);
    source.capVideoData(&field0);
    EXPECT_EQ(owner.initialized, 3);
    EXPECT_EQ(source.height(), 1080);
    // A set-up empties the ring; a capture time-out empties it too.
    source.capAudioData(&audio);
    EXPECT_GT(source.queuedAudioBytes(), 0);
    source.capAudioData(nullptr);
    EXPECT_EQ(source.queuedAudioBytes(), 0);

    // A device of its own replaces the NDI sound; an empty name brings it back.
    MediaModel::AudioDevice device;
    device.name = "no such device";
    device.api = 3;
    source.externalAudioChange(device);
    EXPECT_TRUE(source.isExternalAudio());
    source.capAudioData(&audio);
    EXPECT_EQ(source.queuedAudioBytes(), 0);
    source.externalAudioChange(MediaModel::AudioDevice());
    EXPECT_FALSE(source.isExternalAudio());
    source.capAudioData(&audio);
    EXPECT_GT(source.queuedAudioBytes(), 0);
    source.removeRef(&owner);
    qunsetenv("TQ_NDI_DIRECTORY");
}

class NdiSourceThroughEngine : public EngineRunTest {
protected:
    void SetUp() override
    {
        qputenv("TQ_NDI_DIRECTORY", folder.path().toLocal8Bit());
        qputenv("TQ_NDI_MACHINE", "RECEIVER");
        EngineRunTest::SetUp();
    }
    void TearDown() override
    {
        if (engine && source) {
            engine->setProgram(0, nullptr);
            tick();
            engine->deleteMedia(&owner, source);
        }
        nditest::stopSender(sender);
        EngineRunTest::TearDown();
        qunsetenv("TQ_NDI_DIRECTORY");
        qunsetenv("TQ_NDI_MACHINE");
    }

    // Finds the sender through the manager's list and puts a source for it on program.
    void showSender(const QString& display, const QString& fullName)
    {
        NdiManager* manager = NdiManager::instance();
        ASSERT_NE(manager, nullptr);
        ASSERT_NE(manager->ndiLib(), nullptr) << "the engine loaded no NDI runtime";
        NdiSource found;
        ASSERT_TRUE(waitFor(
            [&] {
                for (const NdiInfo& info : manager->ndiInfos())
                    for (const NdiSource& s : info.sources)
                        if (s.name == display) {
                            found = s;
                            return true;
                        }
                return false;
            },
            15000));
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaNdi;
        p.mediaInfo()->source = found.addresses.first();
        p.mediaInfo()->ndiUrl = found.addresses.firstKey();
        EXPECT_EQ(p.mediaInfo()->source, fullName);
        source = engine->createMedia(&owner, p, false);
        ASSERT_NE(source, nullptr);
        ndi = dynamic_cast<NdiInputStream*>(source);
        ASSERT_NE(ndi, nullptr);
        EXPECT_EQ(source->typeName(), "MediaNdiStream");
        engine->setProgram(0, source);
        engine->fadeToBlack(false, 0.04);
    }

    bool programUpright(QString* why, int timeoutMs = 30000)
    {
        return waitFor([&] { return tick() && upright(view.image(0), why); }, timeoutMs);
    }

    // Starts the sender of a 1080p picture and shows its source on program, upright.
    void showCamera()
    {
        ASSERT_TRUE(nditest::startSender(sender, "progressive", folder.path(), "Cam (1)"));
        showSender("Cam1", "STUDIO (Cam (1))");
        if (HasFatalFailure())
            return;
        QString why;
        ASSERT_TRUE(programUpright(&why)) << why.toStdString();
    }

    // Ends the sender; true once its receiver has found nothing to take for a while (the sound
    // ring is emptied at such a time-out, within about a second of silence).
    bool senderGone()
    {
        nditest::stopSender(sender);
        return waitFor(
            [&] {
                ndi->audioBuffer();
                return ndi->queuedAudioBytes() == 0;
            },
            8000);
    }

    QTemporaryDir folder;
    QProcess sender;
    Media* source = nullptr;
    NdiInputStream* ndi = nullptr;
};

TEST_F(NdiSourceThroughEngine, AProgramFromAnotherProcessArrivesUprightWithItsSoundAndComesBack)
{
    showCamera();
    if (HasFatalFailure())
        return;
    QString why;
    EXPECT_EQ(ndi->width(), 1920);
    EXPECT_EQ(ndi->height(), 1080);
    EXPECT_NEAR(ndi->fps(), 59.94, 0.001); // sent as 2997/50
    EXPECT_EQ(ndi->frameBytes(), 1920 * 1080 * 2);
    EXPECT_EQ(ndi->deinterlaceType(), 0);
    // On program: the sender hears it (tally follows the engine, not a constant).
    EXPECT_TRUE(ndi->tallyProgram());
    EXPECT_FALSE(ndi->tallyPreview());
    engine->setProgram(0, nullptr);
    engine->setPreview(0, source, true);
    ASSERT_TRUE(waitFor([&] { return tick() && !ndi->tallyProgram() && ndi->tallyPreview(); }, 10000));
    engine->setPreview(0, nullptr, true);
    engine->setProgram(0, source);
    ASSERT_TRUE(programUpright(&why)) << why.toStdString();
    EXPECT_TRUE(ndi->tallyProgram());

    // The sound, pulled as the mixer does in 10 ms blocks: a 1 kHz tone.
    constexpr int kBlock = 1920;
    std::vector<short> left;
    waitFor(
        [&] {
            while (ndi->queuedAudioBytes() >= kBlock) {
                ndi->decodeAudio(kBlock);
                const auto* s = reinterpret_cast<const short*>(ndi->audioBuffer());
                for (int i = 0; i < kBlock / 4; ++i)
                    left.push_back(s[2 * i]);
            }
            return left.size() >= 24000;
        },
        20000);
    ASSERT_GE(left.size(), 24000u);
    int crossings = 0;
    for (size_t i = 1; i < left.size(); ++i)
        crossings += (left[i - 1] < 0) != (left[i] < 0);
    EXPECT_NEAR(crossings / (left.size() / 48000.0), 2000.0, 150.0);

    // The sender goes: within about a second of silence the ring is emptied.
    ASSERT_TRUE(senderGone());
    const long long before = ndi->receivedFrames();
    EXPECT_TRUE(waitFor([&] { return ndi->queuedAudioBytes() == 0 && ndi->receivedFrames() == before; }, 1500));

    // It comes back (on another port, under the same name): pictures flow again.
    ASSERT_TRUE(nditest::startSender(sender, "progressive", folder.path(), "Cam (1)"));
    EXPECT_TRUE(waitFor([&] { return ndi->receivedFrames() > before + 5; }, 20000));
    EXPECT_TRUE(programUpright(&why)) << why.toStdString();
}

// A sender of a still picture sends it once. Pictures that come faster than the engine takes
// them (blank ones, then the still picture) fill the upload queue, which refuses the last one
// whole: it still shows after them, and stays. So does one that comes while the engine changes
// its canvas, once the change is done.
TEST_F(NdiSourceThroughEngine, AStillPictureBehindAFullQueueOrACanvasChangeShowsAndStays)
{
    showCamera();
    if (HasFatalFailure())
        return;
    ASSERT_EQ(ndi->width(), 1920);
    ASSERT_EQ(ndi->height(), 1080);

    // Once the sender has gone, the pictures below are the only ones that come. The still
    // picture is the sender's upside down, so that one of the sender's left in the queue does
    // not pass for it.
    ASSERT_TRUE(senderGone());
    const long long before = ndi->receivedFrames();

    const int queued = std::max(1, preset.processing()->uploadQueueSize);
    std::vector<uint8_t> blank(size_t(1920) * 1080 * 2);
    for (size_t i = 0; i < blank.size(); i += 2) {
        blank[i] = 128;    // U or V
        blank[i + 1] = 16; // Y
    }
    const std::vector<uint8_t> sent = nditest::quadrantsUyvy(1920, 1080);
    std::vector<uint8_t> sentAgain(sent);
    std::vector<uint8_t> still(sent.size());
    const size_t row = size_t(1920) * 2;
    for (size_t y = 0; y < 1080; ++y)
        std::copy_n(sent.begin() + long(y * row), row, still.begin() + long((1079 - y) * row));
    NDIlib_video_frame_v2_t blankFrame = nditest::uyvyFrame(blank, 1920, 1080);
    NDIlib_video_frame_v2_t stillFrame = nditest::uyvyFrame(still, 1920, 1080);
    for (int i = 0; i < queued; ++i)
        ndi->capVideoData(&blankFrame);
    ndi->capVideoData(&stillFrame);

    QString why;
    const auto showsStill = [&] { return showsQuadrants(view.image(0), {2, 3, 0, 1}, &why); };
    EXPECT_TRUE(waitFor([&] { return tick() && showsStill(); }, 30000))
        << "the still picture never showed: " << why.toStdString();
    for (int i = 0; i < queued + 2; ++i)
        ASSERT_TRUE(tick());
    EXPECT_TRUE(showsStill()) << why.toStdString();

    // The sender's own picture again, upright, while the canvas changes.
    ASSERT_TRUE(engine->canvasChange(preset, false));
    ASSERT_TRUE(engine->isCanvasChinging());
    NDIlib_video_frame_v2_t uprightFrame = nditest::uyvyFrame(sentAgain, 1920, 1080);
    ndi->capVideoData(&uprightFrame);
    ASSERT_TRUE(waitFor([&] { return tick() && !engine->isCanvasChinging(); }, 30000));
    engine->setProgram(0, source); // the change resets the buses
    engine->fadeToBlack(false, 0.04);
    EXPECT_TRUE(programUpright(&why)) << "the picture sent during the change never showed: " << why.toStdString();
    for (int i = 0; i < queued + 2; ++i)
        ASSERT_TRUE(tick());
    EXPECT_TRUE(upright(view.image(0), &why)) << why.toStdString();
    EXPECT_EQ(ndi->receivedFrames(), before + queued + 2) << "a picture of the gone sender came meanwhile";
}

TEST_F(NdiSourceThroughEngine, TheProgramOfAnEngineInAnotherProcessArrivesUprightWithItsSound)
{
    ASSERT_TRUE(nditest::startSender(sender, "engine", folder.path(), "Program"));
    showSender("Program", "STUDIO (Program)");
    if (HasFatalFailure())
        return;
    QString why;
    ASSERT_TRUE(programUpright(&why)) << why.toStdString();
    EXPECT_EQ(ndi->width(), kW); // the sender's output size
    EXPECT_EQ(ndi->height(), kH);
    EXPECT_NEAR(ndi->fps(), 25.0, 0.001);

    // The sender's program sound: the tone its source played. The sender's program is silent
    // until its first picture fades it up, and the first blocks it sends may come from then:
    // the pitch is measured from the first sound on, and after that no sample may be missing
    // (a silent run there would be sound lost on the way).
    constexpr int kBlock = 1920;
    std::vector<short> left;
    size_t first = 0;
    waitFor(
        [&] {
            while (ndi->queuedAudioBytes() >= kBlock) {
                ndi->decodeAudio(kBlock);
                const auto* s = reinterpret_cast<const short*>(ndi->audioBuffer());
                for (int i = 0; i < kBlock / 4; ++i)
                    left.push_back(s[2 * i]);
            }
            while (first < left.size() && left[first] == 0)
                ++first;
            return left.size() >= first + 24000;
        },
        20000);
    ASSERT_GE(left.size(), first + 24000) << "no program sound arrived";
    const std::vector<short> sound(left.begin() + long(first), left.end());
    EXPECT_EQ(silentRuns(sound), " none") << "silent runs after the first sound, which began at " << first;
    int crossings = 0;
    for (size_t i = 1; i < sound.size(); ++i)
        crossings += (sound[i - 1] < 0) != (sound[i] < 0);
    EXPECT_NEAR(crossings / (sound.size() / 48000.0), 2000.0, 150.0) << "silent runs:" << silentRuns(left);
}

TEST_F(NdiSourceThroughEngine, SeparateFieldsOf1080iAreWovenIntoUprightFrames)
{
    ASSERT_TRUE(nditest::startSender(sender, "fields", folder.path(), "Fields"));
    showSender("Fields", "STUDIO (Fields)");
    if (HasFatalFailure())
        return;
    QString why;
    ASSERT_TRUE(programUpright(&why)) << why.toStdString();
    EXPECT_EQ(ndi->width(), 1920);
    EXPECT_EQ(ndi->height(), 1080);
    EXPECT_EQ(ndi->deinterlaceType(), int(EnumType::DeinterlaceBlend));
    EXPECT_EQ(ndi->fieldOrder(), int(EnumType::FieldOrderTopFirst));
    EXPECT_NEAR(ndi->fps(), 29.97, 0.01);
}

TEST_F(NdiSourceThroughEngine, ASourceWithoutAnAddressDoesNotLoad)
{
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaNdi;
    p.mediaInfo()->source = "STUDIO (Cam)";
    EXPECT_EQ(engine->createMedia(&owner, p, false), nullptr);
}

namespace {

// Which quadrant colour a UYVY sample shows (0 red, 1 green, 2 blue, 3 white; -1 none).
int quadrantOfYuv(int y, int u, int v)
{
    if (y > 170 && std::abs(u - 128) < 30 && std::abs(v - 128) < 30)
        return 3;
    if (v > 190 && u < 150)
        return 0;
    if (u > 190 && v < 150)
        return 2;
    if (u < 90 && v < 90 && y > 100)
        return 1;
    return -1;
}

} // namespace

TEST_F(NdiSourceThroughEngine, TheProgramGoesOutAsAnNdiSenderUprightAtTheOutputsSize)
{
    // The program shows a source fed with the quadrant picture directly.
    MediaPreset p = nditest::unreachableSource(preset);
    source = engine->createMedia(&owner, p, false);
    ASSERT_NE(source, nullptr);
    ndi = static_cast<NdiInputStream*>(source);
    std::vector<uint8_t> picture = nditest::quadrantsUyvy(640, 360);
    NDIlib_video_frame_v2_t frame = nditest::uyvyFrame(picture, 640, 360);
    engine->setProgram(0, source);
    engine->fadeToBlack(false, 0.04);

    OutputInfo info;
    info.deviceType = 2;
    info.usage = 7;
    info.index = -1;
    info.ndiName = "Program Out";
    info.width = kW;
    info.height = kH;
    info.format = EnumType::UYVY;
    ASSERT_TRUE(engine->startOutput({info}));

    NDIlib_v4* lib = NdiManager::instance()->ndiLib();
    NDIlib_find_create_t findSettings{true, nullptr, nullptr};
    void* finder = lib->find_create_v2(&findSettings);
    uint32_t count = 0;
    const NDIlib_source_t* sources = lib->find_get_current_sources(finder, &count);
    ASSERT_EQ(count, 1u);
    EXPECT_STREQ(sources[0].name, "RECEIVER (Program Out)");
    NDIlib_recv_create_v3_t settings{};
    settings.source = sources[0];
    settings.color_format = NdiColorUyvyBgra;
    settings.bandwidth = NdiBandwidthHighest;
    settings.recv_name = "test";
    void* receiver = lib->recv_create_v3(&settings);
    lib->find_destroy(finder);
    ASSERT_NE(receiver, nullptr);

    std::vector<uint8_t> got;
    NDIlib_video_frame_v2_t video{};
    for (int i = 0; i < 200 && got.empty(); ++i) {
        ndi->capVideoData(&frame);
        ASSERT_TRUE(tick());
        NDIlib_audio_frame_v2_t audio{};
        NDIlib_metadata_frame_t meta{};
        const int type = lib->recv_capture_v2(receiver, &video, &audio, &meta, 20);
        if (type == NdiFrameVideo) {
            // The first frames may still show the fade from black.
            const uint8_t* centre = video.data + (video.height / 4) * video.line_stride + (video.width / 4) * 2;
            if (quadrantOfYuv(centre[1], centre[0], centre[2]) == 0)
                got.assign(video.data, video.data + size_t(video.line_stride) * size_t(video.height));
            lib->recv_free_video_v2(receiver, &video);
        } else if (type == NdiFrameAudio) {
            lib->recv_free_audio_v2(receiver, &audio);
        } else if (type == NdiFrameMetadata) {
            lib->recv_free_metadata(receiver, &meta);
        }
    }
    lib->recv_destroy(receiver);
    ASSERT_FALSE(got.empty()) << "no program frame reached the receiver";
    EXPECT_EQ(video.width, kW);
    EXPECT_EQ(video.height, kH);
    EXPECT_EQ(video.fourcc, uint32_t(NdiFourCC_UYVY));
    EXPECT_EQ(video.line_stride, kW * 2);
    EXPECT_EQ(video.frame_rate_n, 25);
    EXPECT_EQ(video.frame_rate_d, 1);
    const QPoint at[4] = {{kW / 4, kH / 4}, {3 * kW / 4, kH / 4}, {kW / 4, 3 * kH / 4}, {3 * kW / 4, 3 * kH / 4}};
    QString shows;
    for (const QPoint& pt : at) {
        const uint8_t* px = got.data() + size_t(pt.y()) * size_t(kW) * 2 + size_t(pt.x() & ~1) * 2;
        shows += QString::number(quadrantOfYuv(px[1], px[0], px[2]));
    }
    EXPECT_EQ(shows, "0123") << "corners of the sent program";
    engine->stopOutput();
}

TEST_F(NdiSourceThroughEngine, TheSetUpThatFollowsTheFirstSoundKeepsThatSoundInOrder)
{
    MediaPreset p = nditest::unreachableSource(preset);
    source = engine->createMedia(&owner, p, false);
    ASSERT_NE(source, nullptr);
    ndi = static_cast<NdiInputStream*>(source);
    std::vector<uint8_t> picture = nditest::quadrantsUyvy(64, 36);
    NDIlib_video_frame_v2_t frame = nditest::uyvyFrame(picture, 64, 36);
    ndi->capVideoData(&frame);
    ASSERT_TRUE(ndi->isVideoStarted());
    EXPECT_EQ(ndi->width(), 64);

    // Two blocks of a rising ramp, then the next picture: the sound stays queued, in order.
    std::vector<int16_t> ramp(2 * 960);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = int16_t(i / 2 + 1);
    for (int half = 0; half < 2; ++half) {
        NDIlib_audio_frame_interleaved_16s_t audio{48000, 2, 480, 0, 0, ramp.data() + half * 960};
        ndi->capAudioData(&audio);
    }
    EXPECT_EQ(ndi->width(), 0); // the first sound announces size 0 x 0
    ndi->capVideoData(&frame);
    EXPECT_EQ(ndi->width(), 64);
    EXPECT_EQ(ndi->queuedAudioBytes(), 960 * 4);
    ndi->decodeAudio(960 * 4);
    const auto* s = reinterpret_cast<const int16_t*>(ndi->audioBuffer());
    EXPECT_EQ(s[0], 1);
    EXPECT_EQ(s[2 * 959], 960);
}

namespace {

// Whether a thread of this process sleeps in the kernel now (its state in /proc).
bool threadSleeps(pid_t thread)
{
    std::ifstream in("/proc/self/task/" + std::to_string(thread) + "/stat");
    std::string stat;
    std::getline(in, stat);
    const size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'S';
}

} // namespace

// A finder's wait sleeps until the announcement folder changes: a sender that announces itself
// while a finder waits ends that wait with the sender listed, and its withdrawal ends the next.
TEST_F(NdiSourceThroughEngine, AFindersWaitEndsWithASendersAnnouncementAndWithItsWithdrawal)
{
    NDIlib_v4* lib = NdiManager::instance() ? NdiManager::instance()->ndiLib() : nullptr;
    ASSERT_NE(lib, nullptr) << "the engine loaded no NDI runtime";
    NDIlib_find_create_t findSettings{true, nullptr, nullptr};
    void* finder = lib->find_create_v2(&findSettings);
    ASSERT_NE(finder, nullptr);
    uint32_t count = 0;
    lib->find_get_current_sources(finder, &count);
    const uint32_t before = count;
    // Far longer than any run takes to see the change (a wait that ends by its time saw none),
    // and shorter than the hang watchdog's time.
    constexpr uint32_t kLongWaitMs = 15000;
    // The change comes once the waiting thread sleeps in its wait, past the wait's first look.
    auto waitWhile = [&](const std::function<void()>& change) {
        std::atomic<pid_t> thread{0};
        bool changed = false;
        std::thread waiter([&] {
            thread = pid_t(syscall(SYS_gettid));
            changed = lib->find_wait_for_sources(finder, kLongWaitMs);
        });
        waitFor([&] { return thread.load() != 0 && threadSleeps(thread.load()); }, 5000);
        change();
        waiter.join();
        return changed;
    };
    void* announced = nullptr;
    NDIlib_send_create_t settings{"Finder Wait", nullptr, false, false};
    EXPECT_TRUE(waitWhile([&] { announced = lib->send_create(&settings); })) << "the announcement was not seen";
    ASSERT_NE(announced, nullptr);
    const NDIlib_source_t* sources = lib->find_get_current_sources(finder, &count);
    EXPECT_EQ(count, before + 1);
    bool listed = false;
    for (uint32_t i = 0; sources && i < count; ++i)
        listed = listed || std::string(sources[i].name) == "RECEIVER (Finder Wait)";
    EXPECT_TRUE(listed);
    EXPECT_TRUE(waitWhile([&] { lib->send_destroy(announced); })) << "the withdrawal was not seen";
    lib->find_get_current_sources(finder, &count);
    EXPECT_EQ(count, before);
    lib->find_destroy(finder);
}
