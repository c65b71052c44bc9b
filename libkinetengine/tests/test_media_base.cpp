// The source base: defaults, owners and reference counts, geometry, audio flags, chroma key,
// listeners and the per-source recording.

#include "libkinetengine/outputs/EncoderMaker.h"
#include "libkinetengine/tests/GeneratedSource.h"
#include "libkinetengine/tests/RecordingEncoder.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"

#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <chrono>
#include <thread>

using tqtest::GeneratedSource;

namespace {

struct Owner : InitializeCallback {
    Owner(int type, int index)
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

// Sets the kind and nothing else, so any difference between two sources built from such presets
// comes from the kind alone.
MediaPreset presetOfKind(int kind)
{
    MediaPreset preset;
    preset.mediaInfo()->kind = kind;
    return preset;
}

// Swaps in a scripted encoder for the tests that record. The source decides how long an encoder
// lives, the fixture only watches: last points to the newest one and dangles once the source has
// deleted it, after a failed initialize or after stopRecording. Read script.alive at those points
// instead.
class MediaRecording : public ::testing::Test {
protected:
    void SetUp() override
    {
        EncoderMaker::setMaker([this]() -> IEncoder* {
            last = new tqtest::RecordingEncoder(script);
            return last;
        });
    }
    // The maker captures this fixture and is held outside it, so it has to be cleared before the
    // fixture goes away.
    void TearDown() override { EncoderMaker::setMaker({}); }
    tqtest::EncoderScript script;
    tqtest::RecordingEncoder* last = nullptr;
};

} // namespace

TEST(MediaBase, NewSourceDefaultsAndTypeNames)
{
    // The named kinds are single bits, but the kind is matched as a whole value: -1 has every bit
    // set and still gives an empty name, where a bit test would have found the first type.
    struct Case {
        int kind;
        const char* name;
    } cases[] = {
        {1, "MediaCapture"},       {4, "MediaDeckLink"},     {8, "MediaDisplayCapture"}, {16, "MediaWindowCapture"},
        {32, "MediaGameCapture"},  {64, "MediaMovie"},       {128, "MediaImage"},        {256, "MediaAudio"},
        {512, "MediaKinet"},       {1024, "MediaKinetTemplate"}, {2048, "MediaRemoteStream"},
        {4096, "MediaNdiStream"},  {8192, "MediaWebBrowser"}, {16384, "MediaChatting"},   {65536, "MediaAja"},
        {2, ""},                   {32768, ""},              {262144, ""},               {524288, ""},
        {-1, ""},
    };
    for (const Case& c : cases) {
        MediaPreset preset = presetOfKind(c.kind);
        GeneratedSource source(preset);
        EXPECT_EQ(source.typeName(), QString::fromLatin1(c.name)) << c.kind;
        EXPECT_EQ(source.volume(), 128);
        EXPECT_EQ(source.playState(), 0);
        EXPECT_EQ(source.duration(), 0.0);
        EXPECT_TRUE(source.boundingRect().isNull());
        EXPECT_TRUE(source.renderCropRect().isNull());
        EXPECT_EQ(source.crop(), QRect(0, 0, 0, 0));
        EXPECT_EQ(source.refCount(), 0);
        // With no owner listed there is nobody to ask, and -1 is the answer.
        EXPECT_EQ(source.layoutType(), -1);
        EXPECT_EQ(source.fieldOrder(), -1);
        EXPECT_FALSE(source.enableVideo());
        EXPECT_FALSE(source.isRecording());
        EXPECT_FALSE(source.isOutput(64));
    }
}

TEST(MediaBase, OwnersAndReferenceCounts)
{
    MediaPreset preset = presetOfKind(EnumType::MediaCapture);
    Owner a(3, 1), b(5, 2);
    // The rows run in order on one source, so each expects the state left by all rows before it.
    // Layout type and index come from the first owner still listed: a answers 3 and 1 until its
    // entries go, then b answers 5 and 2. Four adds and three removes leave a count of 1, which
    // belongs to the null owner of the first row.
    struct Step {
        bool add;
        InitializeCallback* owner;
        int count, layoutType, layoutIndex;
    } steps[] = {
        {true, nullptr, 1, -1, -1}, // counted, not listed
        {true, &a, 2, 3, 1},        {true, &a, 3, 3, 1}, {true, &b, 4, 3, 1},
        {false, &a, 3, 5, 2},       // every entry of a goes, the count drops by one
        {false, &a, 2, 5, 2},       // an owner not listed still lowers the count
        {false, &b, 1, -1, -1},
    };
    GeneratedSource source(preset);
    for (const Step& s : steps) {
        if (s.add)
            source.addRef(s.owner);
        else
            source.removeRef(s.owner);
        EXPECT_EQ(source.refCount(), s.count);
        EXPECT_EQ(source.layoutType(), s.layoutType);
        EXPECT_EQ(source.layoutIndex(), s.layoutIndex);
    }
}

// A source thread calling its owners while the slot gives its reference back: once removeRef
// returns the owner may be freed, so no call may still be running or start after it.
TEST(MediaBase, AnOwnerGivenBackIsNeverCalledAfterRemoveRefReturns)
{
    // The using line makes forEachOwner public here, so that a test can play the source's own
    // thread.
    struct CallingSource : GeneratedSource {
        using GeneratedSource::GeneratedSource;
        using Media::forEachOwner;
    };
    // Looks at released both on entry and after its pause. The first look catches a call that
    // starts too late, the second a call that was already running when removeRef returned.
    struct SlowOwner : Owner {
        SlowOwner() : Owner(1, 0) {}
        void initializeCallback() override
        {
            if (released.load())
                ++lateCalls;
            ++calls;
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
            if (released.load())
                ++lateCalls;
        }
        // Atomic because the input thread and the test thread both touch these while the round
        // runs.
        std::atomic<bool> released{false};
        std::atomic<int> calls{0}, lateCalls{0};
    };
    MediaPreset preset = presetOfKind(4);
    CallingSource source(preset);
    for (int round = 0; round < 20; ++round) {
        SlowOwner owner;
        source.addRef(&owner);
        std::atomic<bool> stop{false};
        // Keeps calling after the owner is gone from the list, which gives a late call every
        // chance to happen.
        std::thread input([&] {
            while (!stop.load())
                source.forEachOwner([](InitializeCallback* o) { o->initializeCallback(); });
        });
        // Waits for a first call, so that removeRef meets a running loop and not a thread that has
        // yet to start.
        while (owner.calls.load() == 0)
            std::this_thread::yield();
        // Moves the removal through the 2 ms call: the rounds wait 0, 500, 1000, 1500 and 2000
        // microseconds in turn, so round 3 waits 1500.
        std::this_thread::sleep_for(std::chrono::microseconds(500 * (round % 5)));
        source.removeRef(&owner);
        // Stands for the owner being freed. The object itself lives on until the join, so a late
        // call is counted and does not touch dead memory.
        owner.released.store(true);
        // Longer than one 2 ms call, so a late one has time to begin and be counted before the
        // loop is told to stop.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        stop.store(true);
        // The thread holds owner and stop by reference, so it must end before either leaves scope.
        input.join();
        EXPECT_EQ(owner.lateCalls.load(), 0) << "round " << round;
    }
    EXPECT_EQ(source.refCount(), 0);
}

// An owner giving its reference back from inside its own call does not wait for itself.
TEST(MediaBase, AnOwnerMayGiveItsReferenceBackFromItsOwnCall)
{
    struct CallingSource : GeneratedSource {
        using GeneratedSource::GeneratedSource;
        using Media::forEachOwner;
    };
    MediaPreset preset = presetOfKind(4);
    CallingSource source(preset);
    Owner first(1, 0), second(1, 1);
    source.addRef(&first);
    source.addRef(&second);
    int called = 0;
    // The list empties while it is being walked. Walking a plain copy of it would still reach the
    // second owner and give called == 2, so each owner has to be checked again before its turn.
    source.forEachOwner([&](InitializeCallback* o) {
        ++called;
        source.removeRef(&first);
        source.removeRef(&second);
        (void)o;
    });
    EXPECT_EQ(called, 1) << "the second owner went during the first call and is not called";
    EXPECT_EQ(source.refCount(), 0);
}

TEST(MediaBase, BoundingRectAndCrop)
{
    MediaPreset preset;
    GeneratedSource source(preset);
    source.setBoundingRect(0, 0, 1920, 1080);
    // The rectangle only carries four distances from the edges here; right and bottom are not
    // corner coordinates.
    QRect margins;
    margins.setLeft(10);
    margins.setTop(20);
    margins.setRight(30);
    margins.setBottom(40);
    source.setCrop(margins);
    EXPECT_EQ(source.renderCropRect().topLeft(), QPoint(10, 20));
    // QRect corners are inclusive: the full picture ends at 1919, 1079, and taking off 30 and 40
    // gives 1889, 1039.
    EXPECT_EQ(source.renderCropRect().bottomRight(), QPoint(1889, 1039));
    EXPECT_EQ(source.crop().right(), 30);
    source.setBoundingRect(0, 0, 1280, 720);
    // A new bounding rectangle puts the render rectangle back to the full picture. Margins set
    // earlier are not applied to it, so setCrop has to come after setBoundingRect to have an
    // effect.
    EXPECT_EQ(source.renderCropRect(), QRect(0, 0, 1280, 720));
    EXPECT_EQ(source.renderCropRect().bottomRight(), QPoint(1279, 719));
}

TEST(MediaBase, AudioFlagsMakeTheMonitorOnlyWithAUser)
{
    MediaPreset preset;
    GeneratedSource source(preset);
    // Without a monitor the source answers with fixed defaults: mixing on, headphone off.
    EXPECT_TRUE(source.enableAudioMixing());
    EXPECT_FALSE(source.enableAudioHeadphone());
    EXPECT_FALSE(source.enableForceOutput());
    EXPECT_EQ(source.audioMonitor(), nullptr);
    // Only the address matters, as the identity of the user that is added and later removed.
    int slot = 0;
    source.addUser(&slot);
    EXPECT_EQ(source.users().size(), 1);
    EXPECT_FALSE(source.enableAudioHeadphone());
    AudioMonitor* monitor = source.audioMonitor();
    ASSERT_NE(monitor, nullptr);
    EXPECT_EQ(monitor->channels(), 2);
    EXPECT_FLOAT_EQ(monitor->gain(), 1.0f);
    // Both flags are set against their defaults, so the answers below can only come from the
    // monitor.
    monitor->setEnableMixer(false);
    monitor->setEenableHeadphone(true);
    EXPECT_FALSE(source.enableAudioMixing());
    EXPECT_TRUE(source.enableAudioHeadphone());
    source.removeUser(&slot);
    EXPECT_EQ(source.audioMonitor(), monitor) << "the monitor lives as long as the source";
}

TEST(MediaBase, ChromakeyNeedsTheExactNameEnabled)
{
    struct Case {
        const char* name;
        bool enabled, expected;
    } cases[] = {
        {"Chromakey", true, true},
        {"Chromakey", false, false},
        {"chromakey", true, false},
        {"Levels", true, false},
    };
    for (const Case& c : cases) {
        MediaPreset preset;
        GeneratedSource source(preset);
        // The second argument is the name that decides, compared with its case; the first is the
        // same in every row.
        EffectModel model(QStringLiteral("Key"), QString::fromLatin1(c.name));
        // Set before the append, because the list stores its own copy of the model.
        model.setEnabled(c.enabled);
        source.effectModels().append(model);
        EXPECT_EQ(source.enableChromakey(), c.expected) << c.name << " " << c.enabled;
    }
}

namespace {
// Opens the listener list to the test, which otherwise has no view of the order in which listeners
// are held.
struct Peek : GeneratedSource {
    using GeneratedSource::GeneratedSource;
    QList<IDecodedCallback*> listeners() const { return decodedListeners(); }
};
struct Listener : IDecodedCallback {
    void decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int) override {}
    void decodedAudioCallback(unsigned char*, int) override {}
};
} // namespace

TEST(MediaBase, FrameListenersAreHeldOnce)
{
    Listener one, two;
    MediaPreset preset;
    Peek source(preset);
    source.addCallback(&one);
    source.addCallback(&one);
    source.addCallback(&two);
    // The comparison includes the order. The second add of one changes nothing, and neither does
    // its second removal below; added again after that, it goes to the end, behind two.
    EXPECT_EQ(source.listeners(), (QList<IDecodedCallback*>{&one, &two}));
    source.removeCallback(&one);
    source.removeCallback(&one);
    source.addCallback(&one);
    EXPECT_EQ(source.listeners(), (QList<IDecodedCallback*>{&two, &one}));
}

TEST(MediaBase, DelayLinesTakeMilliseconds)
{
    MediaPreset preset;
    GeneratedSource source(preset);
    source.setVideoDelay(200);
    source.setAudioDelay(100);
    EXPECT_DOUBLE_EQ(source.videoDelay().delay(), 200.0);
    EXPECT_DOUBLE_EQ(source.audioDelay().delay(), 100.0);
    EXPECT_TRUE(source.videoDelay().isEnable());
    // Zero switches the line off.
    source.setVideoDelay(0);
    EXPECT_FALSE(source.videoDelay().isEnable());
}

TEST_F(MediaRecording, RecordingStartsOnlyWhenTheEncoderDoes)
{
    // A start that fails still leaves an encoder alive, so stopRecording is needed even when
    // startRecording returned false. In the row where initialize fails it finds nothing to stop
    // and must cope with that.
    struct Case {
        bool initOk, startOk, result;
        int aliveAfterStart;
    } cases[] = {
        {true, true, true, 1},
        {false, true, false, 0}, // deleted at once
        {true, false, false, 1}, // kept, receiving nothing, until stopRecording
    };
    for (const Case& c : cases) {
        // The script has to be set first, since the encoder is made and started inside
        // startRecording.
        script.initializeOk = c.initOk;
        script.startOk = c.startOk;
        MediaPreset preset;
        GeneratedSource source(preset);
        ASSERT_TRUE(source.loadMedia(true));
        source.setSize(32, 16);
        CodecPreset codec;
        EXPECT_EQ(source.startRecording(&codec), c.result);
        EXPECT_EQ(source.isRecording(), c.result);
        EXPECT_EQ(script.alive.load(), c.aliveAfterStart);
        if (c.result) {
            // The codec preset went in without a size; startRecording filled it from the source's
            // 32 by 16.
            EXPECT_EQ(codec.videoCodec()->width, 32);
            EXPECT_EQ(codec.videoCodec()->height, 16);
            EXPECT_DOUBLE_EQ(codec.videoCodec()->frameRate, 25.0);
            EXPECT_EQ(codec.videoCodec()->field, 0);
            EXPECT_EQ(codec.videoOutput()->width, 32);
        }
        source.stopRecording();
        EXPECT_EQ(script.alive.load(), 0);
    }
}

TEST_F(MediaRecording, RecordedFramesAreCopiesOfTheFirstSize)
{
    MediaPreset preset;
    GeneratedSource source(preset);
    ASSERT_TRUE(source.loadMedia(true));
    source.setSize(16, 8);
    auto pixels = source.frame();
    source.enqueueVideo(pixels.data(), 16, 8, EnumType::BGRA); // before any recording
    CodecPreset codec;
    ASSERT_TRUE(source.startRecording(&codec));
    ASSERT_NE(last, nullptr);
    // A frame sent before the recording is dropped, not kept for the encoder to come.
    EXPECT_EQ(last->videoFrames, 0);

    // All rows share one recording, so their order counts: the first fixes the staging copy at 16
    // x 8 x 4 = 512 bytes. An 8 x 8 frame needs 256 and fits, a 32 x 16 frame needs 2048 and does
    // not.
    struct Case {
        int width, height, format;
        bool reaches;
    } cases[] = {
        {16, 8, EnumType::BGRA, true},
        {8, 8, EnumType::BGRA, true},     // smaller fits the staging copy
        {32, 16, EnumType::BGRA, false},  // larger than the first frame: dropped
        {16, 8, 9999, false},             // unknown format
    };
    // Sized for the largest row, so no row describes more pixels than the buffer holds. The value
    // 7 is what identifies the copied data.
    std::vector<unsigned char> big(32 * 16 * 4, 7);
    for (const Case& c : cases) {
        const int before = last->videoFrames;
        source.enqueueVideo(big.data(), c.width, c.height, c.format);
        EXPECT_EQ(last->videoFrames - before, c.reaches ? 1 : 0) << c.width << "x" << c.height;
        if (c.reaches) {
            EXPECT_NE(last->lastVideo, big.data()) << "the encoder reads a copy";
            EXPECT_EQ(last->lastFirstByte, 7);
        }
    }
    source.pushAudio(4096);
    EXPECT_EQ(last->audioBytes, 4096);
    source.stopRecording();
    // The encoder is gone by now, so last must not be read until the next startRecording sets it
    // again.
    source.enqueueVideo(big.data(), 16, 8, EnumType::BGRA);
    // A new recording makes a new staging copy at its first frame's size.
    ASSERT_TRUE(source.startRecording(&codec));
    // The size dropped before is accepted as the first frame of this recording. The count of 1
    // also shows that the frame sent between the recordings was not carried over.
    source.enqueueVideo(big.data(), 32, 16, EnumType::BGRA);
    EXPECT_EQ(last->videoFrames, 1);
}
