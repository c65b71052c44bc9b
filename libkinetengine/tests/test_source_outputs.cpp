// A source's own outputs: which starts succeed, what stop deletes, the staging copy, and the
// SRT output's reconnection.

#include "libkinetengine/outputs/EncoderMaker.h"
#include "libkinetengine/outputs/OutputManager.h"
#include "libkinetengine/outputs/SrtEncoder.h"
#include "libkinetengine/tests/GeneratedSource.h"
#include "libkinetengine/tests/RecordingEncoder.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/CodecPreset.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QThread>

#include <functional>

using tqtest::GeneratedSource;

namespace {

// Replaces the program-wide encoder maker, so encoders started by the source or by a test's own
// SrtEncoder are RecordingEncoder objects. They take their orders from script and report their
// counts to it. last points at the newest one without owning it, so it dangles once that output is
// stopped or its connection is replaced.
class SourceOutputs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The maker captures this fixture, so it has to be cleared in TearDown before the fixture
        // goes.
        EncoderMaker::setMaker([this]() -> IEncoder* {
            auto* encoder = new tqtest::RecordingEncoder(script);
            last.store(encoder);
            return encoder;
        });
        ASSERT_TRUE(source.loadMedia(true));
        source.setSize(32, 18);
    }
    void TearDown() override
    {
        // Outputs go first, while the maker is still set; 64 stops them all, whatever a test left
        // running.
        source.stopOutput(64);
        EncoderMaker::setMaker({});
    }
    // Waits (bounded) until a condition holds; the condition is what the test checks.
    static bool eventually(const std::function<bool()>& condition)
    {
        // The loop sleeps without running an event loop, so what it waits for has to progress off
        // this thread. On time-out it returns false, and the caller's ASSERT ends the test.
        QElapsedTimer timer;
        timer.start();
        while (!condition()) {
            if (timer.elapsed() > 5000)
                return false;
            QThread::msleep(2);
        }
        return true;
    }
    CodecPreset withUrl(const char* url)
    {
        CodecPreset preset;
        preset.streaming()->url = QString::fromLatin1(url);
        return preset;
    }
    // Declaration order matters: members are destroyed in reverse, so source goes before the
    // script its encoders report to, and mediaPreset exists before source is built from it.
    tqtest::EncoderScript script;
    std::atomic<tqtest::RecordingEncoder*> last{nullptr};
    MediaPreset mediaPreset;
    GeneratedSource source{mediaPreset};
};

} // namespace

TEST_F(SourceOutputs, StartResults)
{
    // Types are bits: 1 NDI, 2 SRT, 4 encoder, 8 DeckLink. Type 3 is 1 + 2 and is refused as a
    // whole, leaving no SRT output behind. The NDI and DeckLink rows expect a refusal, so they
    // depend on a machine without that runtime or driver.
    struct Case {
        const char* what;
        int type;
        const char* url;
        bool nullPreset, result;
        int outputs; // isOutput of the type afterwards
    } cases[] = {
        {"SRT with host", 2, "srt://127.0.0.1:9", false, true, 1},
        {"SRT without host", 2, "srt://:9000", false, false, 0},
        {"RTMP address", 2, "rtmp://127.0.0.1/live", false, false, 0},
        {"SRT null preset", 2, "", true, false, 0},
        {"encoder", 4, "", false, true, 1},
        {"NDI without runtime", 1, "", false, false, 0},
        {"NDI bit with others", 3, "", false, false, 0},
        {"DeckLink without driver", 8, "DeckLink Playout", false, false, 0},
        {"no such type", 16, "", false, false, 0},
    };
    for (const Case& c : cases) {
        CodecPreset preset = withUrl(c.url);
        EXPECT_EQ(source.startOutput(c.type, c.nullPreset ? nullptr : &preset), c.result) << c.what;
        EXPECT_EQ(source.isOutput(c.type), c.outputs == 1) << c.what;
        // Clears the row's output, so the next row starts from none.
        source.stopOutput(64);
        EXPECT_FALSE(source.isOutput(64));
    }
}

TEST_F(SourceOutputs, EncoderOutputTakesTheSourceFormatAndRefusesASecond)
{
    // Set before the start, because the start copies it: field 1 arrives in the codec preset and
    // marks the output interlaced.
    source.setFieldOrderValue(1);
    CodecPreset preset;
    preset.local()->enabled = true;
    ASSERT_TRUE(source.startOutput(4, &preset));
    // The start writes into the caller's preset: local recording is switched off, streaming on,
    // and the size becomes the 32x18 given in SetUp.
    EXPECT_FALSE(preset.local()->enabled);
    EXPECT_TRUE(preset.streaming()->enabled);
    EXPECT_EQ(preset.videoCodec()->field, 1);
    EXPECT_EQ(preset.videoOutput()->width, 32);
    EXPECT_EQ(preset.videoOutput()->height, 18);
    EXPECT_TRUE(preset.videoOutput()->interlaced);
    EXPECT_FALSE(source.startOutput(4, &preset)) << "one encoder output at a time";
    EXPECT_EQ(script.alive.load(), 1);

    // One row fails at initialize, the other passes it and fails at start, so both ways out have
    // to delete the encoder.
    struct Failure {
        bool initOk, startOk;
    } failures[] = {{false, true}, {true, false}};
    // The running encoder has to go first; otherwise the starts below would be refused for being
    // second and the failures not reached.
    source.stopOutput(4);
    for (const Failure& f : failures) {
        script.initializeOk = f.initOk;
        script.startOk = f.startOk;
        EXPECT_FALSE(source.startOutput(4, &preset));
        EXPECT_FALSE(source.isOutput(4));
        EXPECT_EQ(script.alive.load(), 0) << "no half-made output is kept";
    }
}

TEST_F(SourceOutputs, StopDeletesOneOutputInOrderOrAll)
{
    // One call deletes one output, even when several bits match: 6 is 2 + 4, yet the encoder stays
    // and isOutput(64), which asks for any output, is still true. Bit 1 matches neither output, so
    // both stay.
    struct Case {
        int stop;
        bool srtLeft, encoderLeft;
    } cases[] = {
        {2, false, true}, {4, true, false}, {6, false, true}, // SRT is checked before the encoder
        {1, true, true},  {64, false, false},
    };
    for (const Case& c : cases) {
        CodecPreset srt = withUrl("srt://127.0.0.1:9");
        CodecPreset encoder;
        ASSERT_TRUE(source.startOutput(2, &srt));
        ASSERT_TRUE(source.startOutput(4, &encoder));
        source.stopOutput(c.stop);
        EXPECT_EQ(source.isOutput(2), c.srtLeft) << c.stop;
        EXPECT_EQ(source.isOutput(4), c.encoderLeft) << c.stop;
        EXPECT_EQ(source.isOutput(64), c.srtLeft || c.encoderLeft);
        // Removes what the row left, or the next row's encoder start would be refused as a second
        // one.
        source.stopOutput(64);
    }
}

TEST_F(SourceOutputs, FramesReachOutputsAsCopiesAndTheStagingFollowsTheFormat)
{
    CodecPreset preset;
    ASSERT_TRUE(source.startOutput(4, &preset));
    tqtest::RecordingEncoder* encoder = last.load();
    ASSERT_NE(encoder, nullptr);
    OutputManager* outputs = source.outputManager();

    // The staging copy has the size of the last accepted frame: 2304 bytes, then 9216. The frame
    // of 9232 bytes does not match 64x36 BGRA, so it is dropped and 9216 stays. UYVY takes two
    // bytes a pixel, so the copy shrinks to 4608.
    struct Case {
        int width, height, format, size;
        bool reaches;
        int staging;
    } cases[] = {
        {32, 18, EnumType::BGRA, 32 * 18 * 4, true, 32 * 18 * 4},
        {32, 18, EnumType::BGRA, 32 * 18 * 4, true, 32 * 18 * 4},
        {64, 36, EnumType::BGRA, 64 * 36 * 4, true, 64 * 36 * 4},   // new size: new staging copy
        {64, 36, EnumType::BGRA, 64 * 36 * 4 + 16, false, 64 * 36 * 4}, // does not fit: dropped
        {64, 36, EnumType::UYVY, 64 * 36 * 2, true, 64 * 36 * 2},
    };
    // Sized for the largest row, 9232 bytes, so that the refused frame too lies inside the buffer.
    std::vector<unsigned char> data(64 * 36 * 4 + 16, 0x5a);
    for (const Case& c : cases) {
        const int before = encoder->videoFrames;
        source.enqueueVideoData(data.data(), c.size, c.width, c.height, c.format);
        EXPECT_EQ(encoder->videoFrames - before, c.reaches ? 1 : 0) << c.width << "x" << c.height;
        EXPECT_EQ(outputs->stagingSize(), c.staging);
        if (c.reaches) {
            // A different address with the same first byte shows that the encoder was handed a
            // copy, not the caller's memory.
            EXPECT_NE(encoder->lastVideo, data.data());
            EXPECT_EQ(encoder->lastFirstByte, 0x5a);
            EXPECT_EQ(encoder->lastWidth, c.width);
        }
    }
    source.pushAudio(4096);
    EXPECT_EQ(encoder->audioBytes, 4096);
    // Deletes the encoder, so the pointer must not be read from here on.
    source.stopOutput(64);
    source.enqueueVideoData(data.data(), 32 * 18 * 4, 32, 18, EnumType::BGRA); // dropped, no output
    source.enqueueAudioData(data.data(), 4096);
}

TEST_F(SourceOutputs, SrtReconnectsAfterTheFarEndStopsAnswering)
{
    CodecPreset preset = withUrl("srt://127.0.0.1:9");
    SrtEncoder srt;
    // A short retry keeps the waits well inside the 5 seconds that eventually allows.
    srt.setRetryMs(5);
    ASSERT_TRUE(srt.startOutput(&preset));
    ASSERT_TRUE(eventually([&] { return srt.isRunning(); }));
    EXPECT_EQ(srt.attempts(), 1);
    tqtest::RecordingEncoder* first = last.load();
    std::vector<unsigned char> frame(32 * 18 * 4, 1);
    srt.enqueueVideo(frame.data(), 32, 18, EnumType::BGRA);
    EXPECT_EQ(first->videoFrames, 1);

    srt.ecodingStatus(first, 0); // other results only log
    // Four retry periods, time enough for an unwanted reconnection to show in attempts.
    QThread::msleep(20);
    EXPECT_EQ(srt.attempts(), 1);
    EXPECT_TRUE(srt.isRunning());

    // A result of -1 counts as a lost connection. The wait asks for both the second attempt and
    // running, as an attempt is counted even when it does not succeed. first is deleted on the way
    // and must not be used afterwards.
    srt.ecodingStatus(first, -1);
    ASSERT_TRUE(eventually([&] { return srt.attempts() == 2 && srt.isRunning(); }));
    EXPECT_EQ(script.made.load(), 2);
    EXPECT_EQ(script.alive.load(), 1) << "the lost encoder was deleted";
}

TEST_F(SourceOutputs, SrtRetriesAnEncoderThatCannotBePrepared)
{
    script.initializeOk = false;
    CodecPreset preset = withUrl("srt://127.0.0.1:9");
    {
        // The inner scope runs the destructor before the counts below are read.
        SrtEncoder srt;
        srt.setRetryMs(5);
        // The start succeeds although no encoder can be initialized: it reports that connecting
        // has begun, and the failures show up as further attempts.
        ASSERT_TRUE(srt.startOutput(&preset));
        ASSERT_TRUE(eventually([&] { return srt.attempts() >= 3; }));
        EXPECT_FALSE(srt.isRunning());
        std::vector<unsigned char> frame(16, 1);
        srt.enqueueVideo(frame.data(), 2, 2, EnumType::BGRA); // dropped while connecting
        // The same object connects at a later retry, with no new start.
        script.initializeOk = true;
        ASSERT_TRUE(eventually([&] { return srt.isRunning(); }));
        EXPECT_FALSE(srt.startOutput(&preset)) << "already started";
    }
    EXPECT_EQ(script.alive.load(), 0);
    EXPECT_GE(script.aborted.load(), 1) << "the destructor unblocks the encoder's connection first";
}

TEST_F(SourceOutputs, SrtLossReportedWhileStartingIsNotLost)
{
    // One start reports a loss. If that report were dropped, attempts would stay at 1 and the wait
    // below would time out; instead the second attempt runs and the first encoder is deleted.
    script.loseOnStart = 1;
    CodecPreset preset = withUrl("srt://127.0.0.1:9");
    SrtEncoder srt;
    srt.setRetryMs(5);
    ASSERT_TRUE(srt.startOutput(&preset));
    ASSERT_TRUE(eventually([&] { return srt.attempts() == 2 && srt.isRunning(); }));
    EXPECT_EQ(script.alive.load(), 1);
}
