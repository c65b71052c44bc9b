// The audio mixer driven block by block from the test thread: which sources are pulled, what the
// preview, program, clean-program and headphone mixes hold, and what each consumer gets.

#include "libcommon/audio/AudioMonitor.h"
#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/audio/AudioMixer.h"
#include "libkinetengine/audio/EngineAudioTargets.h"
#include "libkinetengine/audio/IAudioRender.h"
#include "libencoder/core/LibEncoder.h"
#include "libingest/output/DeviceOutputManager.h"
#include "librtcpeer/peer/WebrtcManager.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/OutputDelay.h"
#include "libkinetengine/sources/SourceCallbacks.h"
#include "libkinetengine/tests/AudioMixFakes.h"
#include "libkinetengine/tests/ToneSource.h"

#include <gtest/gtest.h>

#include "libcommon/timing/MonotonicClock.h"

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

using tqtest::OneSourceBus;
using tqtest::RecordingAudioTargets;
using tqtest::scaled;
using tqtest::ToneSource;

namespace {

// Sizes handed to the mixer are in bytes. With 16-bit stereo a frame takes 4 bytes, so 4096 bytes
// hold 2048 samples or 1024 frames, which is where the 1024 in the frame arithmetic further down
// comes from.
constexpr int kBlock = 4096;
constexpr int kConstant = 8000; // a constant "tone": every sample of every block is this value

// A mixer that is ready to sound: both monitors and the recording fakes are connected and the two
// start conditions are set, so a test adds sources and buses and turns on the consumers it wants.
// The mixer is declared last on purpose. Members are destroyed in reverse order, so it goes before
// the monitors and targets whose addresses it was given.
struct MixerRig {
    MixerRig()
    {
        mixer.setMonitors(&previewMonitor, &programMonitor);
        mixer.setTargets(&targets);
        mixer.setInitialized(true);
        mixer.setFrameMixed(true);
    }
    // Runs n blocks and returns the last speaker block.
    std::vector<int16_t> run(int n = 1, int size = kBlock)
    {
        // The buffer starts as non-zero garbage, so a mixer that left it unwritten, or added to it
        // instead of replacing it, would show up in the samples. All n blocks go through this one
        // buffer, which is why just the last block can be returned. Earlier blocks are found in
        // the lists kept by the targets.
        std::vector<unsigned char> stream(size_t(size), 0xAB);
        for (int i = 0; i < n; ++i)
            mixer.mix(stream.data(), size);
        return tqtest::samplesOf(stream.data(), size);
    }
    AudioMonitor previewMonitor{2, 1.0f, 0.0f};
    AudioMonitor programMonitor{2, 1.0f, 0.0f};
    RecordingAudioTargets targets;
    AudioMixer mixer;
};

// An empty vector counts as a failure, so a check on a block that holds no samples cannot pass by
// accident. The expected value is an int and is compared without narrowing, so a sum outside the
// 16-bit range would match no sample.
bool allEqual(const std::vector<int16_t>& v, int value)
{
    for (int16_t s : v) {
        if (s != value)
            return false;
    }
    return !v.empty();
}

int distinctUser = 0; // address used as the sources' user, so their audio monitors exist

} // namespace

TEST(AudioMixer, SilentAndUntouchedUntilInitialisedAndAFrameIsMixed)
{
    struct Case {
        bool initialized;
        bool frameMixed;
        bool expectSound;
    };
    // Each flag is tried alone and with the other: sound needs both. The three silent rows must
    // also leave the source undecoded, so that a source does not advance while nothing can be
    // heard.
    const Case cases[] = {{false, false, false}, {true, false, false}, {false, true, false}, {true, true, true}};
    for (const Case& c : cases) {
        MixerRig rig;
        ToneSource tone(kConstant, 0.0);
        tone.onHeadphones();
        OneSourceBus bus;
        bus.program = &tone;
        rig.mixer.setSources({&tone});
        rig.mixer.setBuses({&bus});
        // The headphone path and the recording are both switched on in every row, so silence in
        // the first three can come from nothing but the two flags.
        rig.programMonitor.setEenableHeadphone(true);
        rig.targets.recording = true;
        rig.mixer.setInitialized(c.initialized);
        rig.mixer.setFrameMixed(c.frameMixed);
        const std::vector<int16_t> out = rig.run(2);
        SCOPED_TRACE(testing::Message() << "initialized " << c.initialized << " frameMixed " << c.frameMixed);
        if (c.expectSound) {
            EXPECT_EQ(tone.decodeCalls, 2);
            EXPECT_TRUE(allEqual(out, scaled(kConstant, 100)));
        } else {
            EXPECT_EQ(tone.decodeCalls, 0);
            EXPECT_TRUE(allEqual(out, 0)) << "stream must be zero-filled";
            EXPECT_TRUE(rig.targets.recordingIn.empty());
        }
    }
}

// Follows one sine through a whole block chain and compares it sample by sample, then checks that
// streaming, peer, delay and device outputs hold the same blocks as the recording. Program and
// preview use different sources, so swapped mixes would be noticed.
TEST(AudioMixer, ToneOnProgramReachesEveryConsumerAtItsLevel)
{
    MixerRig rig;
    ToneSource tone(12000, 1000.0);
    ToneSource previewTone(kConstant, 0.0);
    OneSourceBus bus;
    bus.program = &tone;
    bus.preview = &previewTone;
    // The source volume is out of 128: 96 / 128 is 0.75, so a peak of 12000 arrives as 9000. The
    // expected samples below apply the same scaling to the source's own samples.
    tone.setVolume(96);
    rig.mixer.setSources({&tone, &previewTone});
    rig.mixer.setBuses({&bus});
    rig.targets.outputDelay = true;
    rig.targets.devices = true;
    rig.targets.recording = true;
    rig.targets.streaming = true;
    rig.targets.peer = true;
    // Three blocks are needed for two reasons: the preview mix lags its source by a block, so the
    // first one has nothing to show, and reading the third proves that the program advances 1024
    // frames with every block.
    rig.run(3);

    // Block 3 carries frames 2048..3071 of the tone at volume 96.
    const long first = 2 * 1024;
    // The recording gets three blocks per call, in a fixed order: program at 0, clean program at
    // 1, preview at 2. The other tests index them in the same way.
    const auto& rec = rig.targets.recordingIn.back();
    for (int i = 0; i < 1024; ++i) {
        const int16_t want = scaled(tone.sampleAt(first + i), 96);
        ASSERT_EQ(rec[0][size_t(2 * i)], want) << "program frame " << i;
        ASSERT_EQ(rec[0][size_t(2 * i + 1)], want);
        ASSERT_EQ(rec[1][size_t(2 * i)], want) << "clean frame " << i;
    }
    // The preview mix is built before the sources decode: the previous block of the preview source.
    EXPECT_TRUE(allEqual(rec[2], kConstant));
    EXPECT_EQ(rig.targets.streamingIn.back(), rec);
    EXPECT_EQ(rig.targets.peerIn.back(), rec[0]);
    EXPECT_EQ(rig.targets.delayIn.back(), rec[0]);

    const auto& dev = rig.targets.deviceIn.back();
    // The three mixes lead the device list as usages 7, 8 and 10, in the order program, clean
    // program, preview, and carry the index -1. Blocks of input sources follow from entry 3 on,
    // with their own type and index.
    ASSERT_EQ(dev.usages, (std::vector<int>{7, 8, 10}));
    EXPECT_EQ(dev.indexes, (std::vector<int>{-1, -1, -1}));
    EXPECT_EQ(dev.blocks[0], rec[0]);
    EXPECT_EQ(dev.blocks[1], rec[1]);
    EXPECT_EQ(dev.blocks[2], rec[2]);
}

TEST(AudioMixer, FadeScalesTheProgramButNotTheCleanProgram)
{
    struct Case {
        double opacity;
        int volume;
    };
    // The opacity becomes a volume out of 128 with the fraction cut off: 0.75 gives 96, and 0.01
    // gives 1.28 and so 1. At volume 1 the constant 8000 is barely audible but not yet zero, which
    // separates a nearly finished fade from a finished one.
    const Case cases[] = {{1.0, 128}, {0.75, 96}, {0.5, 64}, {0.01, 1}, {0.0, 0}};
    for (const Case& c : cases) {
        MixerRig rig;
        ToneSource tone(kConstant, 0.0);
        tone.onHeadphones();
        OneSourceBus bus;
        bus.program = &tone;
        rig.mixer.setSources({&tone});
        rig.mixer.setBuses({&bus});
        rig.mixer.setProgramOpacity(c.opacity);
        rig.targets.outputDelay = true;
        rig.targets.devices = true;
        rig.targets.recording = true;
        rig.programMonitor.setEenableHeadphone(true);
        const std::vector<int16_t> speakers = rig.run(2);
        SCOPED_TRACE(testing::Message() << "opacity " << c.opacity);
        // The two scalings on the headphone path are applied one after the other, each with its
        // own rounding. At opacity 0.5 the 8000 becomes 4000 on the program, and 4000 * 100 / 128
        // gives 3125 on the speakers.
        const int16_t faded = scaled(kConstant, c.volume);
        EXPECT_TRUE(allEqual(rig.targets.recordingIn.back()[0], faded));
        EXPECT_TRUE(allEqual(rig.targets.recordingIn.back()[1], kConstant)) << "clean program is not faded";
        // Faded, the program still goes to the output delay and the device outputs.
        EXPECT_TRUE(allEqual(rig.targets.delayIn.back(), faded));
        EXPECT_TRUE(allEqual(rig.targets.deviceIn.back().blocks[0], faded));
        // The headphone program is faded too, then played at 100/128.
        EXPECT_TRUE(allEqual(speakers, scaled(faded, 100)));
    }
}

// A forced source is added to the program even when no bus carries it, but it must not be added
// twice when the bus already does. The mixer can tell this only while the bus names its preset, so
// the row with a bus in transition expects the source two times.
TEST(AudioMixer, ForcedSourcesJoinTheProgramOnce)
{
    struct Case {
        const char* name;
        bool onBus;        // the forced source is also the bus's program source
        bool busReports;   // the bus names its preset (false: mid transition)
        bool forced;
        bool playing;
        bool scene;
        bool mixingOn;     // the source's own mixer switch
        int expectedTimes; // how often the constant reaches the program
    };
    // A forced source has to be playing, unless it is a scene, and its own mixer switch has to be
    // on. Each refusing row changes one of these conditions from the first row, so a failure
    // points at the condition that was lost.
    const Case cases[] = {
        {"forced, not on a bus", false, true, true, true, false, true, 1},
        {"forced and on program", true, true, true, true, false, true, 1},
        {"forced, bus in transition", true, false, true, true, false, true, 2},
        {"not forced", false, true, false, true, false, true, 0},
        {"forced but stopped", false, true, true, false, false, true, 0},
        {"forced scene, stopped", false, true, true, false, true, true, 1},
        {"forced, mixer switch off", false, true, true, true, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MixerRig rig;
        // The tone is a quarter of the constant, 2000, so the program sample reads directly as a
        // count: 0, 2000 or 4000 for none, once or twice, all far from clipping.
        ToneSource tone(kConstant / 4, 0.0, 48000, c.scene ? EnumType::MediaScene : EnumType::MediaStream);
        tone.setPlaying(c.playing);
        // The user has to be added before the monitor is asked for, because the source's monitor
        // exists once it has a user. The assertion that follows stops the test before a null
        // monitor would be dereferenced.
        tone.addUser(&distinctUser);
        ASSERT_NE(tone.audioMonitor(), nullptr);
        tone.audioMonitor()->setEnableForcePgm(c.forced);
        tone.audioMonitor()->setEnableMixer(c.mixingOn);
        OneSourceBus bus;
        bus.reportPreset = c.busReports;
        if (c.onBus)
            bus.program = &tone;
        rig.mixer.setSources({&tone});
        rig.mixer.setBuses({&bus});
        rig.targets.recording = true;
        rig.run(2);
        // The clean program is checked against the bus alone. In the first row the program holds
        // 2000 while the clean program stays at 0, so forcing a source must not leak into the
        // clean mix.
        const int busTimes = c.onBus ? 1 : 0;
        EXPECT_TRUE(allEqual(rig.targets.recordingIn.back()[0], (kConstant / 4) * c.expectedTimes))
            << "program sample " << rig.targets.recordingIn.back()[0][0];
        // The clean program gets the bus only.
        EXPECT_TRUE(allEqual(rig.targets.recordingIn.back()[1], (kConstant / 4) * busTimes));
    }
}

// The program monitor's switch covers the program and the clean program, the preview monitor's
// switch covers the preview, and the four combinations show that neither affects the other. Device
// outputs keep the full mixes throughout, so the switch must not be applied to a mix before the
// device outputs have taken it.
TEST(AudioMixer, MixerSwitchOffSilencesEncodersAndPeerButNotDeviceOutputs)
{
    for (bool programOn : {true, false}) {
        for (bool previewOn : {true, false}) {
            SCOPED_TRACE(testing::Message() << "program " << programOn << " preview " << previewOn);
            MixerRig rig;
            ToneSource tone(kConstant, 0.0);
            OneSourceBus bus;
            bus.program = &tone;
            bus.preview = &tone;
            rig.mixer.setSources({&tone});
            rig.mixer.setBuses({&bus});
            rig.programMonitor.setEnableMixer(programOn);
            rig.previewMonitor.setEnableMixer(previewOn);
            rig.targets.devices = true;
            rig.targets.recording = true;
            rig.targets.peer = true;
            rig.run(2);
            const auto& rec = rig.targets.recordingIn.back();
            EXPECT_TRUE(allEqual(rec[0], programOn ? kConstant : 0));
            EXPECT_TRUE(allEqual(rec[1], programOn ? kConstant : 0));
            EXPECT_TRUE(allEqual(rec[2], previewOn ? kConstant : 0));
            EXPECT_TRUE(allEqual(rig.targets.peerIn.back(), programOn ? kConstant : 0));
            const auto& dev = rig.targets.deviceIn.back();
            EXPECT_TRUE(allEqual(dev.blocks[0], kConstant));
            EXPECT_TRUE(allEqual(dev.blocks[1], kConstant));
            EXPECT_TRUE(allEqual(dev.blocks[2], kConstant));
        }
    }
}

// The delay is fed the live program, and what it hands back takes the program's place for the
// recording, the peer and the device outputs. The clean program is not replaced.
TEST(AudioMixer, OutputDelayReplacesTheProgramForConsumersWhenEnabled)
{
    MixerRig rig;
    ToneSource tone(kConstant, 0.0);
    OneSourceBus bus;
    bus.program = &tone;
    rig.mixer.setSources({&tone});
    rig.mixer.setBuses({&bus});
    rig.targets.outputDelay = true;
    // Two separate flags are at work. With outputDelay alone the delay receives the program while
    // the consumers keep the live one, as in the level and fade tests. With delayEnabled as well
    // they get the delay's audio.
    rig.targets.delayEnabled = true;
    // Filling every byte with 0x10 makes each 16-bit sample 0x1010, or 4112, whatever the byte
    // order. That cannot be mistaken for the live 8000.
    std::fill(rig.targets.delayedAudio.begin(), rig.targets.delayedAudio.end(), 0x10); // 0x1010
    rig.targets.devices = true;
    rig.targets.recording = true;
    rig.targets.peer = true;
    rig.run(2);
    EXPECT_TRUE(allEqual(rig.targets.delayIn.back(), kConstant));
    EXPECT_TRUE(allEqual(rig.targets.recordingIn.back()[0], 0x1010));
    EXPECT_TRUE(allEqual(rig.targets.recordingIn.back()[1], kConstant));
    EXPECT_TRUE(allEqual(rig.targets.peerIn.back(), 0x1010));
    EXPECT_TRUE(allEqual(rig.targets.deviceIn.back().blocks[0], 0x1010));
}


namespace {

class ConstantRender : public IAudioRender {
public:
    // The buffer is filled once and holds kBlock / 2 samples, exactly one block of 4096 bytes. It
    // must not be mixed with a larger size, since the mixer reads straight from this memory.
    explicit ConstantRender(int value, int volume) : m_volume(volume), m_buffer(kBlock / 2, int16_t(value)) {}
    // Leaves the buffer alone and notes the call, so a test can tell whether the render was asked
    // for a block, and of what size, apart from what was heard of it.
    void audioMixerCallback(unsigned char*, int size) override { calls++, lastSize = size; }
    unsigned char* audioBuffer() override { return reinterpret_cast<unsigned char*>(m_buffer.data()); }
    int volume() override { return m_volume; }
    int calls = 0;
    int lastSize = 0;

private:
    int m_volume;
    std::vector<int16_t> m_buffer;
};

} // namespace

// The speakers do not carry the program as such: a source has to be on headphones and the monitor
// of its mix has to have its headphone on too. The rows switch these conditions one by one.
TEST(AudioMixer, SpeakersPlayHeadphoneMixesAndAudioRendersOnly)
{
    struct Case {
        const char* name;
        bool programHeadphone;
        bool previewHeadphone;
        bool sourceHeadphone; // the source's own headphone switch (bus mode 1 and forced sources)
        float programGain;
        int expected; // speaker sample for a program constant of 8000 and a preview constant of 4000
    };
    // Worked through at 100 / 128, the program constant gives 6250 and the preview constant 3125,
    // so the row with both expects 9375. The different constants show which of the two mixes was
    // heard.
    const Case cases[] = {
        {"nothing on", false, false, true, 1.0f, 0},
        {"program headphone at unity", true, false, true, 1.0f, scaled(8000, 100)},
        {"preview headphone at unity", false, true, true, 1.0f, scaled(4000, 100)},
        {"both", true, true, true, 1.0f, scaled(8000, 100) + scaled(4000, 100)},
        {"source not on headphones", true, true, false, 1.0f, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MixerRig rig;
        ToneSource program(8000, 0.0);
        ToneSource preview(4000, 0.0);
        for (ToneSource* t : {&program, &preview}) {
            t->addUser(&distinctUser);
            t->audioMonitor()->setEenableHeadphone(c.sourceHeadphone);
        }
        OneSourceBus bus;
        bus.program = &program;
        bus.preview = &preview;
        rig.mixer.setSources({&program, &preview});
        rig.mixer.setBuses({&bus});
        rig.programMonitor.setEenableHeadphone(c.programHeadphone);
        rig.previewMonitor.setEenableHeadphone(c.previewHeadphone);
        rig.programMonitor.setGain(c.programGain);
        // The message to the right of the check is evaluated just when the check fails, so the
        // extra run(1) does not mix another block in a passing test.
        EXPECT_TRUE(allEqual(rig.run(2), c.expected)) << "speaker sample " << rig.run(1)[0];
        // The headphone mix is read before the monitor's volume is applied, hence 8000 and not
        // 6250. It is filled even in the row where both monitor headphones are off; it depends on
        // the source's own switch.
        EXPECT_TRUE(allEqual(tqtest::samplesOf(rig.mixer.programHeadphoneBuffer(), kBlock), c.sourceHeadphone ? 8000 : 0));
    }
}

TEST(AudioMixer, ProgramHeadphoneFollowsTheProgramFader)
{
    // The fader scale reads 10000 at unity; the headphone volume is the scale / 100.
    for (float gain : {0.5f, 0.25f}) {
        MixerRig rig;
        ToneSource program(8000, 0.0);
        program.onHeadphones();
        OneSourceBus bus;
        bus.program = &program;
        rig.mixer.setSources({&program});
        rig.mixer.setBuses({&bus});
        rig.programMonitor.setEenableHeadphone(true);
        rig.programMonitor.setGain(gain);
        // The small addition protects the cut to an int: a quotient that should be a whole number
        // but comes out a hair below it would otherwise lose a full step. The check that the
        // volume is below 100 makes sure the fader really changed something.
        const int volume = int(AudioMonitor::scaleFromValue(gain) / 100.0f + 1e-4f);
        SCOPED_TRACE(testing::Message() << "gain " << gain << " volume " << volume);
        EXPECT_LT(volume, 100);
        EXPECT_TRUE(allEqual(rig.run(3), scaled(8000, volume)));
    }
}

TEST(AudioMixer, AudioRendersAreCalledAndMixedAtTheirVolume)
{
    MixerRig rig;
    ConstantRender loud(6000, 128);
    ConstantRender quiet(6000, 32);
    // There are no sources, buses or headphones here, so all that is heard comes from the renders.
    // Volume 128 leaves the first at 6000, and 32 / 128 adds a quarter of the second, 1500, for a
    // sample of 7500.
    rig.mixer.setAudioRenders({&loud, &quiet});
    EXPECT_TRUE(allEqual(rig.run(1), 6000 + scaled(6000, 32)));
    EXPECT_EQ(loud.calls, 1);
    EXPECT_EQ(quiet.lastSize, kBlock);
}

// In studio mode the scene goes to the speakers and the encoders without being on a bus or on
// headphones, and at full level, not at 100 / 128. The source on the program bus is heard nowhere
// and the clean program and preview stay silent.
TEST(AudioMixer, StudioModePlaysAndEncodesSceneSourcesOnly)
{
    MixerRig rig;
    ToneSource scene(5000, 0.0, 48000, EnumType::MediaScene);
    ToneSource live(7000, 0.0);
    live.setPlaying(false);
    live.setLive(true);
    ToneSource stopped(7000, 0.0);
    stopped.setPlaying(false);
    OneSourceBus bus;
    bus.program = &live;
    rig.mixer.setSources({&scene, &live, &stopped});
    rig.mixer.setBuses({&bus});
    rig.mixer.setStudioMode(true);
    // Every consumer is switched on, so the empty lists at the end show that studio mode itself
    // bypasses the device outputs, the peer and the delay.
    rig.targets.recording = true;
    rig.targets.streaming = true;
    rig.targets.devices = true;
    rig.targets.peer = true;
    rig.targets.outputDelay = true;
    EXPECT_TRUE(allEqual(rig.run(2), 5000));
    EXPECT_EQ(scene.decodeCalls, 2);
    EXPECT_EQ(live.decodeCalls, 2) << "live sources still decode";
    EXPECT_EQ(stopped.decodeCalls, 0);
    ASSERT_EQ(rig.targets.recordingIn.size(), 2u);
    EXPECT_TRUE(allEqual(rig.targets.recordingIn.back()[0], 5000));
    EXPECT_TRUE(allEqual(rig.targets.recordingIn.back()[1], 0));
    EXPECT_TRUE(allEqual(rig.targets.recordingIn.back()[2], 0));
    EXPECT_EQ(rig.targets.streamingIn.size(), 2u);
    EXPECT_TRUE(rig.targets.deviceIn.empty());
    EXPECT_TRUE(rig.targets.peerIn.empty());
    EXPECT_TRUE(rig.targets.delayIn.empty());
}

TEST(AudioMixer, DecodesPlayingLiveAndSceneSourcesWithAudioOn)
{
    struct Case {
        const char* name;
        bool playing;
        bool live;
        bool audioOn;
        bool scene;
        int decodes;
    };
    // Taken together the rows say: audio must be on, and the source must be playing, live or a
    // scene. No bus is set, so decoding does not depend on whether a source is part of a mix.
    const Case cases[] = {
        {"playing", true, false, true, false, 1},   {"stopped", false, false, true, false, 0},
        {"stopped live", false, true, true, false, 1}, {"audio off", true, false, false, false, 0},
        {"stopped scene", false, false, true, true, 1}, {"scene audio off", true, false, false, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MixerRig rig;
        ToneSource tone(1000, 0.0, 48000, c.scene ? EnumType::MediaScene : EnumType::MediaStream);
        tone.setPlaying(c.playing);
        tone.setLive(c.live);
        tone.setAudioOn(c.audioOn);
        rig.mixer.setSources({&tone});
        rig.run(1);
        EXPECT_EQ(tone.decodeCalls, c.decodes);
    }
}

TEST(AudioMixer, DeviceOutputsGetTheInputSourcesBySlot)
{
    MixerRig rig;
    ToneSource input(3000, 0.0);
    rig.mixer.setSources({&input});
    // The source is in both lists because they do different jobs: the first gets it decoded, the
    // second gives it an entry of its own on the device outputs. It reaches them at its full 3000
    // although no bus carries it.
    rig.mixer.setInputSources({&input});
    rig.targets.devices = true;
    rig.run(1);
    const auto& dev = rig.targets.deviceIn.back();
    ASSERT_EQ(dev.usages.size(), 4u);
    EXPECT_EQ(dev.usages[3], input.layoutType());
    EXPECT_EQ(dev.indexes[3], input.layoutIndex());
    EXPECT_TRUE(allEqual(dev.blocks[3], 3000));
}

// A device that asks for more than one engine block at a time: the mixer works in engine-sized
// pieces, so no source is asked for more than its buffer holds and the tone stays continuous.
TEST(AudioMixer, LargerDeviceBlocksAreMixedInEngineSizedPieces)
{
    struct Case {
        int size;
        int channels;
        int pieces;
    };
    // A size that is no multiple of the piece ends in a short one: 6000 bytes make 4096 and 1904.
    // With six channels 12288 bytes are 1024 frames of 12 bytes, and three pieces of 4092 cover
    // 12276, which leaves a single frame for the fourth.
    const Case cases[] = {{8192, 2, 2}, {16384, 2, 4}, {6000, 2, 2}, {4096, 2, 1}, {2048, 2, 1}, {12288, 6, 4}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "block " << c.size << " channels " << c.channels);
        MixerRig rig;
        rig.mixer.setChannels(c.channels);
        ToneSource tone(12000, 750.0);
        tone.onHeadphones();
        OneSourceBus bus;
        bus.program = &tone;
        rig.mixer.setSources({&tone});
        rig.mixer.setBuses({&bus});
        rig.programMonitor.setEenableHeadphone(true);
        rig.targets.recording = true;
        const std::vector<int16_t> out = rig.run(1, c.size);
        EXPECT_EQ(tone.overflowRequests, 0);
        EXPECT_LE(tone.largestRequest, AudioMixer::kDefaultMaxBlockBytes);
        EXPECT_EQ(tone.decodeCalls, c.pieces);
        EXPECT_LE(rig.targets.largestBlock, AudioMixer::kDefaultMaxBlockBytes);
        EXPECT_EQ(int(rig.targets.recordingIn.size()), c.pieces);
        if (c.channels == 2) {
            for (int i = 0; i < c.size / 4; ++i)
                ASSERT_EQ(out[size_t(2 * i)], scaled(tone.sampleAt(i), 100)) << "frame " << i;
        } else {
            // Pieces are whole 12-byte frames (4092 bytes), so 1024 six-channel frames take four.
            EXPECT_EQ(tone.largestRequest % 12, 0);
        }
    }
}

// The recordings get each piece with the moment it stands for: the block's own (when the sound
// output asked for it), and a piece after the first the moment its first sample comes after
// that; a block the output gives no moment for stands for the moment it is mixed.
TEST(AudioMixer, EachPieceGoesToTheRecordingsWithTheMomentItStandsFor)
{
    MixerRig rig;
    rig.mixer.setSampleRate(48000);
    ToneSource tone(12000, 750.0);
    OneSourceBus bus;
    bus.program = &tone;
    rig.mixer.setSources({&tone});
    rig.mixer.setBuses({&bus});
    rig.targets.recording = true;
    std::vector<unsigned char> stream(16384, 0);
    // At 48000 Hz a piece of 1024 frames lasts 21333.3 microseconds, so the four pieces stand for
    // the asked moment plus 0, 21333, 42666 and 64000. The offset is computed from the start each
    // time, so the cut fractions do not add up from piece to piece.
    const qint64 asked = 5000000000LL;
    rig.mixer.mix(stream.data(), int(stream.size()), asked);
    ASSERT_EQ(rig.targets.recordingMicros.size(), 4u);
    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ(rig.targets.recordingMicros[i], asked + qint64(i * 1024 * 1e6 / 48000)) << "piece " << i;
    // Without a moment the mixer has to read the clock itself, so its value must lie between these
    // two readings of the same clock. The limits are inclusive because several readings may fall
    // into one microsecond.
    const qint64 before = MonotonicClock::system().nowMicros();
    rig.mixer.mix(stream.data(), 4096);
    const qint64 after = MonotonicClock::system().nowMicros();
    ASSERT_EQ(rig.targets.recordingMicros.size(), 5u);
    EXPECT_GE(rig.targets.recordingMicros.back(), before);
    EXPECT_LE(rig.targets.recordingMicros.back(), after);
}

// Sources are removed and deleted while the audio thread mixes; holding the mixer's lock for the
// deletion keeps the audio thread away from a half-deleted source.
TEST(AudioMixer, SourcesRemovedUnderTheLockAreNeverUsedAfterDeletion)
{
    MixerRig rig;
    OneSourceBus bus;
    rig.mixer.setBuses({&bus});
    rig.programMonitor.setEenableHeadphone(true);
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<unsigned char> stream(kBlock);
        while (!stop.load())
            rig.mixer.mix(stream.data(), kBlock);
    });
    for (int round = 0; round < 200; ++round) {
        auto* tone = new ToneSource(1000 + round, 0.0);
        {
            // The bus pointer is a plain field that the audio thread reads while mixing, so each
            // change to it is made under the mixer's lock.
            auto guard = rig.mixer.lock();
            bus.program = tone;
        }
        rig.mixer.setSources(QList<Media*>{tone});
        std::this_thread::yield();
        {
            // The source is taken off the bus, then out of the source list, and is deleted last.
            // Deleting it while either still pointed to it would leave the next block a dangling
            // pointer.
            auto guard = rig.mixer.lock();
            bus.program = nullptr;
        }
        rig.mixer.setSources(QList<Media*>{});
        {
            auto guard = rig.mixer.lock();
            delete tone;
        }
    }
    stop.store(true);
    audio.join();
    // There are no values to compare: the test passes by getting through all rounds without a
    // crash or a hang. The join before it matters, as the thread refers to the rig, the bus and
    // the stop flag on this stack.
    SUCCEED();
}

namespace {

// Stands for a place in the layout, type 3 and index 1. The numbers are returned so that the
// device output's entry for the source can be traced back to its owner; the other callbacks have
// nothing to do.
struct SlotOwner : InitializeCallback {
    void initializeCallback() override {}
    void textureCreated(Media*) override {}
    void formatChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    void connectionChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    int layoutType() override { return 3; }
    int layoutIndex() override { return 1; }
};

} // namespace

// With the source registry, the mixer takes the registry's sources for each block under its audio
// mutex; the registry deletes a source it removed only after the block in progress.
TEST(AudioMixer, RegistrySourcesAreMixedAndDeletedBetweenBlocks)
{
    MixerRig rig;
    MediaRegistry registry;
    rig.mixer.setRegistry(&registry);
    rig.targets.devices = true;
    SlotOwner owner;

    auto* first = new ToneSource(2500, 0.0);
    first->addRef(&owner);
    registry.addMedia(first);
    registry.setInputMediaList({first});
    rig.run(1);
    EXPECT_EQ(first->decodeCalls, 1);
    ASSERT_EQ(rig.targets.deviceIn.back().usages.size(), 4u);
    EXPECT_EQ(rig.targets.deviceIn.back().usages[3], 3);
    EXPECT_EQ(rig.targets.deviceIn.back().indexes[3], 1);
    // The source leaves the input list before it is given up, so no later block can route it to
    // the device outputs. After deleteMedia the pointer must not be touched, because the registry
    // decides when the source is destroyed.
    registry.setInputMediaList({});
    registry.deleteMedia(&owner, first);

    std::atomic<bool> stop{false};
    std::thread audio([&] {
        std::vector<unsigned char> stream(kBlock);
        while (!stop.load())
            rig.mixer.mix(stream.data(), kBlock);
    });
    for (int round = 0; round < 200; ++round) {
        auto* tone = new ToneSource(1000 + round, 0.0);
        tone->addRef(&owner);
        registry.addMedia(tone);
        std::this_thread::yield();
        // Both ways of deleting run against the same audio thread, without and with the mixer's
        // lock held. The second fixes an order, the mixer's lock before whatever the registry
        // takes; a conflicting order could hang the test.
        if (round % 2 == 0) {
            registry.deleteMedia(&owner, tone);
        } else {
            // As the engine does when it swaps a consumer out: the mixer's lock first.
            auto guard = rig.mixer.lock();
            registry.deleteMedia(&owner, tone);
        }
    }
    stop.store(true);
    audio.join();
    EXPECT_TRUE(registry.mediaList().isEmpty());
    // This is read after the thread has ended, so no block is in progress any more: each removed
    // source must have been destroyed by now and not just put aside.
    EXPECT_EQ(registry.pendingDeletions(), 0);
}

// The engine's consumers as they are with nothing configured: none takes audio, absent ones are
// skipped, and the speakers still play.
TEST(AudioMixer, IdleAndAbsentEngineConsumersAreSkipped)
{
    DeviceOutputManager devices;
    LibEncoder recording;
    WebrtcManager peer;
    struct Case {
        const char* name;
        bool withConsumers;
    };
    for (const Case& c : {Case{"absent", false}, Case{"idle", true}}) {
        SCOPED_TRACE(c.name);
        // The targets are created before the rig in each round, so they outlive the mixer that is
        // pointed at them below. The consumers outside the loop outlive both.
        EngineAudioTargets targets;
        if (c.withConsumers) {
            targets.setDeviceOutputs(&devices);
            targets.setRecording(&recording);
            targets.setStreaming(&recording);
            targets.setPeer(&peer);
        }
        EXPECT_FALSE(targets.deviceOutputsWantAudio());
        EXPECT_FALSE(targets.recordingActive());
        EXPECT_FALSE(targets.streamingActive());
        EXPECT_FALSE(targets.peerActive());
        EXPECT_FALSE(targets.hasOutputDelay());

        MixerRig rig;
        ToneSource tone(kConstant, 0.0);
        tone.onHeadphones();
        OneSourceBus bus;
        bus.program = &tone;
        rig.mixer.setSources({&tone});
        rig.mixer.setBuses({&bus});
        rig.mixer.setTargets(&targets);
        rig.programMonitor.setEenableHeadphone(true);
        EXPECT_TRUE(allEqual(rig.run(2), scaled(kConstant, 100)));
    }
}

namespace {

// The engine's consumers with the recording encoder replaced by a recorder of its blocks.
class RecordedEngineTargets : public EngineAudioTargets {
public:
    // Reports an active recording so that every block is handed over. The delay handling stays
    // that of the base class, which is the part being tested.
    bool recordingActive() override { return true; }
    void enqueueRecordingAudio(unsigned char** blocks, int size, qint64) override
    {
        // The samples are copied at once, since the mixer fills its blocks anew for the next call.
        // Keeping the pointers would make all entries show the latest block.
        program.push_back(tqtest::samplesOf(blocks[0], size));
        clean.push_back(tqtest::samplesOf(blocks[1], size));
    }
    std::vector<std::vector<int16_t>> program;
    std::vector<std::vector<int16_t>> clean;
};

} // namespace

// With the output delay on, the encoders get the program as it was some blocks ago (silence while
// the delay fills); switched off they get the live program again.
TEST(AudioMixer, OutputDelayHoldsTheProgramBackForTheEncoders)
{
    MediaPreset preset;
    OutputDelay delay(preset);
    ASSERT_TRUE(delay.trySetDuration(0.1)) << delay.lastError().toStdString();
    const int lag = OutputDelay::audioBlocks(kBlock, 0.1);
    ASSERT_GT(lag, 0);

    MixerRig rig;
    RecordedEngineTargets targets;
    targets.setOutputDelay(&delay);
    // A sine is used because a constant would look right at any lag once the delay had filled.
    ToneSource tone(15000, 330.0);
    OneSourceBus bus;
    bus.program = &tone;
    rig.mixer.setSources({&tone});
    rig.mixer.setBuses({&bus});
    rig.mixer.setTargets(&targets);
    const int blocks = lag + 8;
    rig.run(blocks);
    ASSERT_EQ(int(targets.program.size()), blocks);
    for (int n = 0; n < lag; ++n)
        EXPECT_TRUE(allEqual(targets.program[size_t(n)], 0)) << "block " << n << " while the delay fills";
    // The clean program is not delayed, so it serves as the record of what the program was: block
    // n must equal clean block n - lag. The comparison starts two blocks after the silence ends,
    // and the 8 extra blocks leave six to compare.
    for (int n = lag + 2; n < blocks; ++n)
        EXPECT_EQ(targets.program[size_t(n)], targets.clean[size_t(n - lag)]) << "block " << n;

    ASSERT_TRUE(delay.trySetDuration(0.0));
    rig.run(2);
    EXPECT_EQ(targets.program.back(), targets.clean.back()) << "no delay: the live program";
}
