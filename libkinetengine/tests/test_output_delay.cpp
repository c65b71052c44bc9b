// The output delay: slot counts and the chosen slot by seek time, the lag of pictures and
// sound, the first fill, the delay media, switching off, the memory cap, and on GL what
// reaches the texture and mix frame-buffer 3.

#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/MemoryInfo.h"
#include "libkinetengine/sources/OutputDelay.h"
#include "libkinetengine/tests/EngineGpuSupport.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/GeneratedSource.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "testsupport/ImageCompare.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <vector>

using tqtest::GeneratedSource;

namespace {

// Stands in for the layout slot that holds a media: it counts initializeCallback, and its type and
// index are what a delay media set by setDelayMedia(type, index) is matched against. The default
// of -1, -1 is the pair that getDelayMedia reports when no delay media is set.
struct Owner : InitializeCallback {
    Owner(int type = -1, int index = -1)
        : type(type)
        , index(index)
    {
    }
    void initializeCallback() override { ++initialized; }
    void textureCreated(Media*) override {}
    void formatChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    void connectionChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    int layoutType() override { return type; }
    int layoutIndex() override { return index; }
    int type, index, initialized = 0;
};

// Width, height and rate may be given as 0: the delay then takes them from the project's video
// output, as the GL tests below rely on. The duration is the delay's length in seconds and is read
// when loadMedia runs.
MediaPreset delayPreset(int width, int height, double fps, double seconds)
{
    MediaPreset preset;
    preset.mediaInfo()->kind = EnumType::MediaDelayMonitor;
    preset.mediaInfo()->duration = seconds;
    preset.videoOutput()->width = width;
    preset.videoOutput()->height = height;
    preset.videoOutput()->frameRate = fps;
    return preset;
}

// A UYVY picture whose every byte pair is (128, y): grey of luma y.
std::vector<unsigned char> greyFrame(int width, int height, int y)
{
    std::vector<unsigned char> frame(static_cast<size_t>(width) * height * 2);
    for (size_t i = 0; i < frame.size(); i += 2) {
        // 128 is the neutral value of both U and V, so the luma alone sets the picture and a test
        // can tell frames apart by a single byte.
        frame[i] = 128;
        frame[i + 1] = static_cast<unsigned char>(y);
    }
    return frame;
}

// The delay's clock, moved by the test: each frame comes one frame time after the last.
struct StepClock : MonotonicClock {
    // Time stands still between calls unless a test adds to now, so ages and fill times come out
    // exact however slow the machine is.
    qint64 nowMicros() const override { return now; }
    qint64 now = 1000000;
};

// One frame into the delay, then the clock moves on by stepMs.
void push(OutputDelay& delay, StepClock& clock, unsigned char* frame, int stepMs = 100)
{
    // The frame goes in before the clock moves, so it carries the time of its arrival and the
    // clock is left at the arrival time of the next one.
    delay.enqueueVideoDelay(frame);
    clock.now += qint64(stepMs) * 1000;
}

class MemoryProvider {
public:
    // The provider is shared by the whole process. The lambda copies the byte count, so it does
    // not refer back to this object.
    explicit MemoryProvider(qint64 bytes) { MemoryInfo::setProvider([bytes] { return bytes; }); }
    // An empty function brings back the reading of the machine's own memory; without it
    // AvailableMemoryFromMeminfo and later delays would still see the fixed figure.
    ~MemoryProvider() { MemoryInfo::setProvider({}); }
};

} // namespace

TEST(OutputDelayRules, ChosenSlotBySeekTime)
{
    // Slot 0 is the oldest picture and the last slot the newest. The slot is (seconds - seek)
    // times the slots per second: 5 s of 10 gives 125 of 250, and 9.96 s gives 0.04 * 25 = 1. A
    // seek of 0 would come to 250, one past the end, and is held to 249; seeks outside 0 to 10 are
    // held to that range first.
    struct Case {
        double seconds, seek;
        int slot;
    } cases[] = {
        {10, 10, 0}, {10, 5, 125}, {10, 0, 249}, {10, 12, 0}, {10, -3, 249}, {10, 9.96, 1},
    };
    EXPECT_EQ(OutputDelay::videoSlots(25, 10), 250);
    EXPECT_EQ(OutputDelay::videoSlots(25, 0), 0);
    EXPECT_EQ(OutputDelay::videoSlots(25, -1), 0);
    for (const Case& c : cases)
        EXPECT_EQ(OutputDelay::chosenSlot(250, c.seconds, c.seek), c.slot) << c.seek;
    // Sound runs at 192000 bytes a second, so 10 s is 1920000 / 4096 = 468.75 blocks, rounded to
    // 469. A lag of 469 blocks takes 470 slots, because the block just written needs a slot too.
    EXPECT_EQ(OutputDelay::audioBlocks(4096, 10), 469);
    EXPECT_EQ(OutputDelay::chosenSlot(470, 10, 10), 0) << "a lag of 469 blocks";
}

TEST(OutputDelayRules, PicturesLagBySeekTimeAndTheFirstFillIsReportedOnce)
{
    struct Case {
        double seek;
        // At 10 fps a seek of 0.26 s is 2.6 frames and gives 3, while 0.24 s is 2.4 and gives 2:
        // the nearest frame is taken. A seek of 2.0 s is held to the duration of 1 s, hence 10.
        int lag; // frames between the pushed and the chosen one, 100 ms each
    } cases[] = {{1.0, 10}, {0.5, 5}, {0.0, 0}, {2.0, 10}, {0.26, 3}, {0.24, 2}};
    for (const Case& c : cases) {
        MediaPreset preset = delayPreset(8, 4, 10, 1.0); // 1 s at 10 fps
        OutputDelay delay(preset);
        ASSERT_TRUE(delay.loadMedia(true));
        StepClock clock;
        delay.setClock(&clock);
        Owner owner;
        delay.addRef(&owner);
        delay.setSeekTime(c.seek);
        EXPECT_EQ(delay.frameSize(), 8 * 4 * 2);
        EXPECT_EQ(delay.videoData(), nullptr);
        for (int k = 0; k < 25; ++k) {
            auto frame = greyFrame(8, 4, 16 + k);
            push(delay, clock, frame.data());
            // Ten frames span only 0.9 s from first to last, so the ring is not yet full after k =
            // 9. The eleventh, at k = 10, is the first to have a frame a whole second older than
            // itself, and with a seek of 1.0 it shows luma 16 + 10 - 10 = 16, the very first
            // frame.
            if (k < 10) {
                // the buffer holds less than its second
                EXPECT_FALSE(delay.isBufferFull());
                EXPECT_EQ(delay.bufferIndex(), k + 1);
                EXPECT_EQ(delay.videoData(), nullptr);
                EXPECT_EQ(owner.initialized, 0);
            } else {
                ASSERT_NE(delay.videoData(), nullptr);
                EXPECT_EQ(delay.videoData()[1], 16 + k - c.lag) << "seek " << c.seek << " frame " << k;
                // The last byte of a UYVY picture is a luma as well, so this shows that the frame
                // was kept to its end.
                EXPECT_EQ(delay.videoData()[8 * 4 * 2 - 1], 16 + k - c.lag);
                // The count stays at 1 for the remaining frames: later turns of the ring do not
                // call the owner again.
                EXPECT_EQ(owner.initialized, 1);
            }
        }
        // The owner is declared after the delay and so is destroyed before it; the reference has
        // to go first or the delay would keep a pointer to a dead object.
        delay.removeRef(&owner);
    }
}

// The delay is a time: with fewer frames than the project's rate reaching it (a loaded machine
// renders one frame in two, or in three), the picture shown is still the one of the seek time,
// within a frame, and the buffer still fills in its duration.
TEST(OutputDelayRules, TheDelayHoldsItsTimeWhateverNumberOfFramesReachIt)
{
    struct Case {
        double seconds;
        int everyMs; // a frame reaches the delay this often (the project runs at 25 fps)
    } cases[] = {{1.0, 40}, {1.0, 80}, {3.0, 120}, {3.0, 40}, {6.0, 80}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.seconds << " s, a frame every " << c.everyMs << " ms");
        MediaPreset preset = delayPreset(8, 4, 25, c.seconds);
        OutputDelay delay(preset);
        ASSERT_TRUE(delay.loadMedia(true));
        StepClock clock;
        delay.setClock(&clock);
        const qint64 start = clock.now;
        std::vector<qint64> made; // when each frame came
        // Despite its name this is set when the buffer reports itself full too early, before it
        // can hold its duration.
        bool filledLate = false;
        for (int k = 0; k * c.everyMs < (c.seconds + 2.0) * 1000; ++k) {
            // each frame carries its number in its first two bytes
            std::vector<unsigned char> frame(8 * 4 * 2, 0);
            frame[0] = static_cast<unsigned char>(k & 0xff);
            frame[1] = static_cast<unsigned char>(k >> 8);
            // The arrival time is stored under the frame's own number, so the number read back
            // from a shown picture leads straight to its age.
            made.push_back(clock.now);
            push(delay, clock, frame.data(), c.everyMs);
            // push has already moved the clock on, so the time of the frame just pushed is taken
            // from the list and not from the clock.
            const qint64 now = made.back();
            // A frame counts for the interval up to the next one, and 20 ms are left as a margin.
            // For 1 s at 40 ms a frame the check runs while now - start is at most 940 ms, that is
            // up to k = 23 at 920 ms.
            if (now - start + c.everyMs * 1000 <= qint64(c.seconds * 1e6) - 20000)
                filledLate = filledLate || delay.isBufferFull();
            if (!delay.videoData())
                continue;
            const int shown = delay.videoData()[0] | (delay.videoData()[1] << 8);
            const double age = double(now - made[size_t(shown)]) / 1e6;
            // The nearest frame can be half an interval off. With a frame every 80 ms, 1 s is 12.5
            // frames, so the picture is 0.96 or 1.04 s old, exactly on the 40 ms limit; the extra
            // microsecond keeps floating-point rounding from failing it.
            EXPECT_NEAR(age, c.seconds, 0.5 * c.everyMs / 1000.0 + 1e-6) << "frame " << k << " shows " << shown;
        }
        EXPECT_FALSE(filledLate) << "full before the buffer held its duration";
        // Without these two checks a delay that never filled would pass, since the loop skips the
        // frames that have no picture.
        EXPECT_TRUE(delay.isBufferFull());
        EXPECT_NE(delay.videoData(), nullptr);
    }
}

TEST(OutputDelayRules, FramesOfAnotherFormatOrSizeAreRefused)
{
    MediaPreset preset = delayPreset(8, 4, 10, 0.2); // 2 slots
    OutputDelay delay(preset);
    ASSERT_TRUE(delay.loadMedia(true));
    struct Case {
        int size, format;
        bool taken;
    } cases[] = {
        {8 * 4 * 2, EnumType::UYVY, true},
        {8 * 4 * 3 / 2, EnumType::NV12, false}, // what an NV12 read-back would hand over
        {8 * 4 * 2 - 2, EnumType::UYVY, false},
        {8 * 4 * 2, EnumType::UYVY, true},
    };
    std::vector<unsigned char> frame(8 * 4 * 2, 7);
    StepClock clock;
    delay.setClock(&clock);
    int taken = 0;
    for (const Case& c : cases) {
        // A refused frame must leave bufferIndex as it was. The NV12 case has 48 bytes and the
        // short one 62, where the ring's slots hold 64.
        delay.enqueueVideoDelay(frame.data(), c.size, c.format);
        clock.now += 100000;
        taken += c.taken;
        EXPECT_EQ(delay.bufferIndex(), taken);
    }
    // Fullness goes by time and not by count: the two frames taken are 0.3 s apart because the
    // clock also moved over the refused ones, which is more than the 0.2 s of the delay.
    EXPECT_TRUE(delay.isBufferFull());
    // A null frame is ignored and does not disturb a ring that is already full.
    delay.enqueueVideoDelay(nullptr);
    EXPECT_TRUE(delay.isBufferFull());
}

TEST(OutputDelayRules, SoundLagsAndIsSilentWhileFilling)
{
    MediaPreset preset = delayPreset(8, 4, 10, 0.1); // 5 blocks of 4096 bytes, 6 slots
    OutputDelay delay(preset);
    ASSERT_TRUE(delay.loadMedia(true));
    EXPECT_EQ(OutputDelay::audioBlocks(4096, 0.1), 5);
    for (int k = 0; k < 12; ++k) {
        std::vector<unsigned char> block(4096, static_cast<unsigned char>(k + 1));
        delay.enqueueAudioDelay(block.data(), 4096);
        const unsigned char* out = delay.audioBuffer();
        // The lag is five blocks: blocks 0 to 4 give silence, and block 5 gives the value 1, which
        // is the first block written.
        const int expected = k < 5 ? 0 : k + 1 - 5;
        EXPECT_EQ(out[0], expected) << "block " << k;
        EXPECT_EQ(out[4095], expected) << "block " << k;
    }
    // Larger blocks than the first get an output block of their size.
    std::vector<unsigned char> big(8192, 9);
    // Byte 8191 lies beyond the old 4096-byte block, so reading it needs an output block of the
    // new size. It is silent because the blocks of the old size are no longer played.
    delay.enqueueAudioDelay(big.data(), 8192);
    EXPECT_EQ(delay.audioBuffer()[8191], 0) << "a new block size refills the ring";
}

TEST(OutputDelayRules, SwitchedOffPassesTheLiveSoundAndClears)
{
    MediaPreset preset = delayPreset(8, 4, 10, 0.2);
    OutputDelay delay(preset);
    ASSERT_TRUE(delay.loadMedia(true));
    EXPECT_TRUE(delay.isEnabled());
    StepClock clock;
    delay.setClock(&clock);
    auto frame = greyFrame(8, 4, 50);
    for (int k = 0; k < 3; ++k)
        push(delay, clock, frame.data()); // 0.2 s of pictures
    ASSERT_TRUE(delay.isBufferFull());
    std::vector<unsigned char> block(4096, 3);
    // 0.2 s is 38400 / 4096 = 9.375 blocks, a lag of 9, so the tenth block is the first to bring
    // sound out. One block fewer and the check below would still read silence.
    for (int k = 0; k < 10; ++k)
        delay.enqueueAudioDelay(block.data(), 4096);
    EXPECT_EQ(delay.audioBuffer()[0], 3);
    // Off drops pictures and sound together and brings the seek time down to 0. The audio buffer
    // stays readable and holds silence until the next block comes.
    delay.setDuration(0);
    EXPECT_FALSE(delay.isEnabled());
    EXPECT_FALSE(delay.isBufferFull());
    EXPECT_EQ(delay.videoData(), nullptr);
    EXPECT_EQ(delay.audioBuffer()[0], 0);
    EXPECT_DOUBLE_EQ(delay.seekTime(), 0.0);
    // A value other than the 3 used before, so a leftover of the ring cannot be mistaken for the
    // live block.
    std::vector<unsigned char> live(4096, 77);
    delay.enqueueAudioDelay(live.data(), 4096);
    EXPECT_EQ(delay.audioBuffer()[100], 77);
    delay.enqueueVideoDelay(frame.data()); // off: nothing is buffered
    EXPECT_EQ(delay.bufferIndex(), 0);
}

TEST(OutputDelayRules, DelayMediaGivesItsOwnSound)
{
    MediaRegistry registry;
    MediaPreset preset = delayPreset(8, 4, 10, 0.1);
    OutputDelay delay(preset);
    ASSERT_TRUE(delay.loadMedia(true));
    delay.setRegistry(&registry);
    MediaPreset cameraPreset;
    GeneratedSource camera(cameraPreset);
    ASSERT_TRUE(camera.loadMedia(true));
    // The registry finds the camera through this owner's type 3 and index 1, so the reference has
    // to be in place for the lookup by setDelayMedia to succeed.
    Owner slot(3, 1);
    camera.addRef(&slot);
    registry.addMedia(&camera);
    camera.decodeAudio(4096);

    int type = 0, index = 0;
    delay.getDelayMedia(type, index);
    EXPECT_EQ(type, -1);
    EXPECT_EQ(index, -1);
    std::vector<unsigned char> block(4096, 5);
    for (int k = 0; k < 8; ++k)
        delay.enqueueAudioDelay(block.data(), 4096);
    EXPECT_EQ(delay.audioBuffer()[0], 5) << "no delay media: the delayed program";

    delay.setDelayMedia(3, 1);
    // The pointers are compared, not the bytes: the delay hands out the media's own buffer.
    EXPECT_EQ(delay.audioBuffer(), camera.audioBuffer());
    // No media sits at index 2, so the delay goes back to its own buffer.
    delay.setDelayMedia(3, 2);
    EXPECT_NE(delay.audioBuffer(), camera.audioBuffer());
    delay.setDelayMedia(3, 1);
    // A media whose sound is off must give silence, neither its own block nor the delayed program.
    // The ring still holds blocks of 5, so a zero below rules out the program.
    struct Mute : GeneratedSource {
        using GeneratedSource::GeneratedSource;
        void mute() { m_enableAudio = false; }
    };
    Mute silent(cameraPreset);
    ASSERT_TRUE(silent.loadMedia(true));
    silent.mute();
    Owner other(4, 0);
    silent.addRef(&other);
    registry.addMedia(&silent);
    delay.setDelayMedia(4, 0);
    const unsigned char* out = delay.audioBuffer();
    EXPECT_NE(out, silent.audioBuffer());
    EXPECT_EQ(out[0], 0);
    EXPECT_EQ(out[4095], 0);
    // Both owners are destroyed before the media that refer to them, so the references are dropped
    // here.
    camera.removeRef(&slot);
    silent.removeRef(&other);
}

TEST(OutputDelayRules, BufferLargerThanTheFreeMemoryIsRefused)
{
    // Declared before the delays, so the fixed 400 MB stay in force until they are gone.
    MemoryProvider memory(400ll * 1024 * 1024);
    struct Case {
        double seconds;
        bool accepted;
    } cases[] = {
        {10.0, false}, // 253 frames of 1920x1080 UYVY: about 1 GB
        {2.0, true},   // 53 frames, about 210 MB, under the 300 MB (three quarters) that may be used
        {4.0, false},  // 103 frames, about 408 MB
        {0.0, true},
    };
    MediaPreset preset = delayPreset(1920, 1080, 25, 0.0);
    OutputDelay delay(preset);
    ASSERT_TRUE(delay.loadMedia(true));
    EXPECT_EQ(OutputDelay::videoCapacity(25, 10.0), 250 + OutputDelay::kSpareFrames);
    EXPECT_EQ(delay.videoBufferBytes(10.0), (250ll + OutputDelay::kSpareFrames) * 1920 * 1080 * 2);
    // The last duration accepted. A refusal must leave the running delay as it was and set
    // lastError, and the next accepted value must clear the error again.
    double current = 0.0;
    for (const Case& c : cases) {
        EXPECT_EQ(delay.trySetDuration(c.seconds), c.accepted) << c.seconds;
        if (c.accepted)
            current = c.seconds;
        EXPECT_DOUBLE_EQ(delay.duration(), current);
        EXPECT_EQ(delay.lastError().isEmpty(), c.accepted);
    }
    // The setter without a result goes through the same limit: 20 s is refused, the duration stays
    // at 0 and the error gives the sizes in MB.
    delay.setDuration(20.0);
    EXPECT_DOUBLE_EQ(delay.duration(), current);
    EXPECT_TRUE(delay.lastError().contains(QStringLiteral("MB"))) << delay.lastError().toStdString();

    // A stored duration too long for this machine starts the delay off.
    MediaPreset stored = delayPreset(1920, 1080, 50, 10.0);
    // 10 s at 50 fps is 500 frames and the spare ones, about 2 GB against the 300 MB allowed.
    // Loading still succeeds, so a project with such a preset opens with the delay off and the
    // reason in lastError.
    OutputDelay big(stored);
    ASSERT_TRUE(big.loadMedia(true));
    EXPECT_FALSE(big.isEnabled());
    EXPECT_FALSE(big.lastError().isEmpty());
}

TEST(OutputDelayRules, AvailableMemoryFromMeminfo)
{
    // MemAvailable is given in units of 1024 bytes. A missing line, a value that is no number or
    // an empty text gives -1, which stays distinct from 0 bytes free; MemTotal and MemFree are not
    // used in its place.
    struct Case {
        const char* text;
        qint64 bytes;
    } cases[] = {
        {"MemTotal:       16337012 kB\nMemFree:         1234 kB\nMemAvailable:    8000000 kB\n", 8000000ll * 1024},
        {"MemTotal: 100 kB\n", -1},
        {"MemAvailable: abc kB\n", -1},
        {"", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MemoryInfo::parseAvailable(QByteArray(c.text)), c.bytes) << c.text;
    EXPECT_GT(MemoryInfo::availableBytes(), 0) << "this machine's /proc/meminfo";
}

namespace {

class OutputDelayGL : public enginetest::EngineGpuTest {
protected:
    void fill(GLFramebufferObject* fbo, float r, float g, float b)
    {
        fbo->bind();
        glViewport(0, 0, fbo->width(), fbo->height());
        glClearColor(r, g, b, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        fbo->release();
    }
    // Video range to full range: luma 16 is black and 235 is white, so 100 becomes 84 * 255 / 219,
    // rounded to 98.
    static int grey(int y) { return qRound((y - 16) * 255.0 / 219.0); }
};

} // namespace

TEST_F(OutputDelayGL, DelayedPictureReachesMixFrameBufferThree)
{
    preset.videoOutput()->width = 64;
    preset.videoOutput()->height = 36;
    preset.videoOutput()->frameRate = 10;
    // With no size or rate of its own the delay takes 64x36 at 10 fps from the project set just
    // above, so those lines must come before loadMedia.
    MediaPreset own = delayPreset(0, 0, 0, 0.3); // 3 slots
    OutputDelay delay(own);
    ASSERT_TRUE(delay.loadMedia(true));
    EXPECT_EQ(delay.frameSize(), 64 * 36 * 2);
    EXPECT_EQ(delay.boundingRect(), QRect(0, 0, 64, 36));
    GLFramebufferObject* mix3 = textures->fbos(3);
    ASSERT_NE(mix3, nullptr);
    // Blue is a marker that no grey frame can produce: as long as it is there, the delay has not
    // drawn into this buffer.
    fill(mix3, 0, 0, 1);

    StepClock clock;
    delay.setClock(&clock);
    const int lumas[] = {40, 100, 160, 200, 220, 230};
    for (int k = 0; k < 6; ++k) {
        auto frame = greyFrame(64, 36, lumas[k]);
        delay.enqueueVideoDelay(frame.data(), static_cast<int>(frame.size()), EnumType::UYVY);
        clock.now += 100000;
        delay.updateVideo();
        const QImage out = tqtest::readFramebuffer(mix3);
        if (k < 3) {
            EXPECT_EQ(delay.texture(), nullptr) << "nothing before the first fill";
            EXPECT_TRUE(tqtest::pixelClose(out, 32, 18, 0, 0, 255, 255, 2)) << "frame " << k;
        } else {
            // At k = 3 the picture is lumas[0] = 40, which is 24 * 255 / 219 = 28 as grey. The
            // centre and the corner are both checked to show that the whole buffer is covered.
            const int g = grey(lumas[k - 3]); // seek time = duration: the frame 0.3 s old
            EXPECT_TRUE(tqtest::pixelClose(out, 32, 18, g, g, g, 255, 4)) << "frame " << k << " grey " << g;
            EXPECT_TRUE(tqtest::pixelClose(out, 0, 0, g, g, g, 255, 4)) << "frame " << k;
        }
    }
}

TEST_F(OutputDelayGL, DelayMediaAndSwitchedOff)
{
    preset.videoOutput()->width = 64;
    preset.videoOutput()->height = 36;
    preset.videoOutput()->frameRate = 10;
    MediaRegistry registry;
    MediaPreset own = delayPreset(0, 0, 0, 0.2);
    OutputDelay delay(own);
    ASSERT_TRUE(delay.loadMedia(true));
    delay.setRegistry(&registry);

    struct Textured : GeneratedSource {
        using GeneratedSource::GeneratedSource;
        bool make()
        {
            m_texture = new GLTexture();
            return m_texture->createFbo(32, 18, nullptr, GL_RGBA, GL_RGBA);
        }
    };
    MediaPreset cameraPreset;
    Textured camera(cameraPreset);
    ASSERT_TRUE(camera.make());
    fill(camera.texture()->textureFbo(), 0, 1, 0);
    Owner slot(3, 0);
    camera.addRef(&slot);
    registry.addMedia(&camera);
    delay.setDelayMedia(3, 0);

    StepClock clock;
    delay.setClock(&clock);
    // Frames at 0, 100 and 200 ms fill the 0.2 s ring. Their white differs from the camera's
    // green, so the pixel tells which of the two was drawn.
    for (int k = 0; k < 3; ++k) {
        auto frame = greyFrame(64, 36, 235);
        push(delay, clock, frame.data());
        delay.updateVideo();
    }
    GLFramebufferObject* mix3 = textures->fbos(3);
    EXPECT_TRUE(tqtest::pixelClose(tqtest::readFramebuffer(mix3), 10, 10, 0, 255, 0, 255, 2))
        << "the delay media is shown live";
    EXPECT_TRUE(delay.isBufferFull()) << "while the ring keeps filling";

    // The ring went on filling behind the delay media, so the delayed picture is there at once,
    // with no new wait for a fill.
    delay.setDelayMedia(-1, -1);
    auto frame = greyFrame(64, 36, 235);
    push(delay, clock, frame.data());
    delay.updateVideo();
    EXPECT_TRUE(tqtest::pixelClose(tqtest::readFramebuffer(mix3), 10, 10, 255, 255, 255, 255, 4));

    delay.setDuration(0);
    // Red for the program and blue for mix 3 tell the two apart: once off, the delay's texture
    // must carry the red while mix 3 keeps its blue untouched.
    fill(textures->fbos(0), 1, 0, 0);
    fill(mix3, 0, 0, 1);
    delay.updateVideo();
    ASSERT_NE(delay.texture(), nullptr);
    EXPECT_TRUE(tqtest::pixelClose(tqtest::readFramebuffer(delay.texture()->textureFbo()), 5, 5, 255, 0, 0, 255, 2))
        << "off: the live program";
    EXPECT_TRUE(tqtest::pixelClose(tqtest::readFramebuffer(mix3), 5, 5, 0, 0, 255, 255, 2)) << "mix 3 unused";
    camera.removeRef(&slot);
}

namespace {

// The engine on its own pulse with a solid colour on program; the output delay's picture is
// watched as the delayed outputs get it.
class OutputDelayOnThePulse : public tqtest::GLTest {
protected:
    // Ties the creator registered in SetUp to the kind of the preset given to createMedia. The
    // static_cast on the result is right only because this kind makes a SolidSource.
    static constexpr int kKind = 128;

    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        // A fatal failure or a skip in the base SetUp only returns from that function, so it has
        // to be looked at here before the engine is built.
        if (HasFatalFailure() || IsSkipped())
            return;
        // SDL reads the variable when its audio starts, so it is set before the engine is made;
        // the test then needs no sound card.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        preset = enginetest::runProject(64, 36, 25.0);
        QGLWidget* widget = tqtest::GLTestContext::shared()->widget();
        engine = std::make_unique<KinetEngine>();
        ASSERT_TRUE(engine->initialize(preset, widget->format(), *widget));
        tqtest::GLTestContext::shared()->makeCurrent();
        engine->registry()->setCreator(kKind, [](MediaPreset& p) -> Media* {
            return new enginetest::SolidSource(p, Qt::red, 64, 36);
        });
        engine->addVideoRender(&view);
        engine->startRender();
        engine->setInitialize(1);
        engine->startPulse();
        MediaPreset p(preset);
        p.mediaInfo()->kind = kKind;
        p.mediaInfo()->url = "solid";
        source = static_cast<enginetest::SolidSource*>(engine->createMedia(&owner, p, false));
        ASSERT_NE(source, nullptr);
        engine->setProgram(0, source);
        engine->fadeToBlack(false, 0.04);
    }

    void TearDown() override
    {
        if (engine) {
            engine->outputDelay()->setDuration(0);
            engine->setProgram(0, nullptr);
            source->setAlways(true);
            source->releaseTextureAtNextFrame();
            // The condition is never true, so this is a plain wait of 200 ms, about five frames at
            // 25 fps. The texture is let go on a drawn frame, so the pulse must still be running
            // here and the engine is taken down only afterwards.
            enginetest::waitFor([] { return false; }, 200);
            engine->setInitialize(0);
            engine->deleteMedia(&owner, source);
            // The engine goes before the view and the owner it was given, which are members
            // declared after it and would otherwise be destroyed first.
            engine.reset();
        }
        tqtest::GLTest::TearDown();
    }

    // The luma of the delayed picture (UYVY), -1 before there is one.
    int delayedLuma()
    {
        const unsigned char* frame = engine->outputDelay()->videoData();
        // The middle pixel (32, 18) of the 64-pixel-wide picture: two bytes a pixel, luma second,
        // so byte 1 + 2 * 1184 = 2369 of 4608. The numbers must follow the size given to
        // runProject.
        return frame ? frame[1 + 2 * (18 * 64 + 32)] : -1;
    }

    ProjectPreset preset;
    std::unique_ptr<KinetEngine> engine;
    enginetest::ReadBackView view;
    enginetest::NullOwner owner;
    enginetest::SolidSource* source = nullptr;
};

} // namespace

// The program turns from red to green; the delayed picture follows the set time later, within
// a frame and the read-back's frame (and a little for a loaded machine), for 1, 3 and 6 s.
TEST_F(OutputDelayOnThePulse, TheDelayedPictureChangesTheSetTimeAfterTheProgram)
{
    const double frame = 1.0 / 25.0;
    for (const double seconds : {1.0, 3.0, 6.0}) {
        SCOPED_TRACE(testing::Message() << seconds << " s");
        // Red goes on before the delay is switched on, so the ring fills with red and the later
        // green is a clear edge. The expected lumas come from BT.709 in video range: 16 + 219 *
        // 0.2126 is about 63 and 16 + 219 * 0.7152 about 173, far enough apart for a tolerance of
        // 20.
        source->setColour(Qt::red);
        OutputDelay* delay = engine->outputDelay();
        ASSERT_TRUE(delay->trySetDuration(seconds));
        ASSERT_TRUE(enginetest::waitFor([&] { return delay->isBufferFull() && delayedLuma() > 0; },
                                        int(seconds * 1000) + 10000));
        // red: luma about 63; green: about 173
        ASSERT_TRUE(enginetest::waitFor([&] { return std::abs(delayedLuma() - 63) < 20; }, 5000)) << delayedLuma();
        QElapsedTimer clock;
        // Started before the colour changes, so the time measured cannot come out shorter than the
        // real lag.
        clock.start();
        source->setColour(Qt::green);
        ASSERT_TRUE(enginetest::waitFor([&] { return std::abs(delayedLuma() - 173) < 20; }, int(seconds * 1000) + 5000));
        const double lag = double(clock.nsecsElapsed()) / 1e9;
        // For 1 s the lag may lie between 0.98 and 1.23 s: half a frame below, and two frames and
        // 0.15 s above.
        EXPECT_GE(lag, seconds - frame / 2) << "the delay is not shorter than set";
        EXPECT_LE(lag, seconds + 2 * frame + 0.15) << "the delay is not longer than set";
        std::printf("  output delay %.0f s: the program's change out after %.3f s\n", seconds, lag);
        // Switching off empties the ring, so the green of this pass does not come out in the next
        // one.
        delay->setDuration(0);
    }
}
