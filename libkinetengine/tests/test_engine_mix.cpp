// Mix buses without a GPU: cuts on the background and keyer buses, effect takes with their
// signal sequence and audio cross-fade, the T-bar, and the buses' audio mixing.

#include "libkinetengine/mix/CrossFade.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/tests/EngineTestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <thread>

using enginetest::FakeTransition;
using enginetest::SolidSource;

namespace {

std::unique_ptr<SolidSource> makeSource()
{
    MediaPreset preset;
    preset.mediaInfo()->kind = 128;
    auto source = std::make_unique<SolidSource>(preset, Qt::red, 32, 18);
    source->loadMedia(true);
    return source;
}


} // namespace

TEST(EngineMixCrossFade, VolumesFollowTheEffectAndZeroLengthEffectsArrive)
{
    struct Case {
        int end, current, outgoing, incoming;
    } cases[] = {
        {25, 10, 76, 51}, {25, 0, 128, 0}, {25, 25, 0, 128}, {5, 1, 102, 25},
        // An effect without frames has arrived at once (no division by zero, no NaN).
        {0, 0, 0, 128}, {-3, 0, 0, 128},
    };
    for (const Case& c : cases) {
        const CrossFadeVolumes v = crossFadeVolumes(c.end, c.current);
        EXPECT_EQ(v.outgoing, c.outgoing) << c.end << "/" << c.current;
        EXPECT_EQ(v.incoming, c.incoming) << c.end << "/" << c.current;
    }
}

TEST(EngineMixCrossFade, MixingAddsAtVolumeAndClips)
{
    struct Case {
        short dst, src;
        int volume;
        short expected;
    } cases[] = {{100, 200, 128, 300}, {100, 200, 64, 200}, {30000, 10000, 128, 32767},
                 {-30000, -10000, 128, -32768}, {5, 1000, 0, 5}};
    for (const Case& c : cases) {
        short d = c.dst;
        short s = c.src;
        mixAudioS16(reinterpret_cast<unsigned char*>(&d), reinterpret_cast<unsigned char*>(&s), 2, c.volume);
        EXPECT_EQ(d, c.expected) << c.dst << "+" << c.src << "@" << c.volume;
    }
}

TEST(EngineMixBus, CutsOnBackgroundAndKeyerBuses)
{
    auto a = makeSource();
    auto b = makeSource();
    struct Case {
        const char* name;
        int bus;
        Media* preview;
        Media* program;
        Media* previewAfter;
        Media* programAfter;
    } cases[] = {
        {"background swap", 0, a.get(), b.get(), b.get(), a.get()},
        {"background empty program", 0, a.get(), nullptr, a.get(), a.get()},
        {"background empty preview", 0, nullptr, b.get(), nullptr, nullptr},
        {"keyer on", 1, a.get(), nullptr, a.get(), a.get()},
        {"keyer off", 1, a.get(), a.get(), nullptr, nullptr},
    };
    for (const Case& c : cases) {
        GfxTransition bus(c.bus);
        auto spy = enginetest::recordStates(&bus);
        bus.setPreview(c.preview, true);
        bus.setProgram(c.program);
        bus.startTransition(true);
        EXPECT_EQ(bus.previewMedia(), c.previewAfter) << c.name;
        EXPECT_EQ(bus.programMedia(), c.programAfter) << c.name;
        EXPECT_EQ(bus.state(), GfxTransition::Idle) << c.name;
        const auto& seen = *spy;
        ASSERT_EQ(seen.size(), 2u) << c.name;
        EXPECT_EQ(seen[0].state, 0);
        EXPECT_TRUE(seen[0].immediate);
        EXPECT_EQ(seen[1].state, 2);
        EXPECT_TRUE(seen[1].immediate);
        EXPECT_EQ(seen[1].bus, c.bus);
        if (c.bus != 0) {
            EXPECT_FALSE(bus.isPreviewVisible()) << c.name;
        }
    }
}

TEST(EngineMixBus, TakeOnAnEmptyBusReportsIdleAndChangesNothing)
{
    GfxTransition bus(2);
    auto spy = enginetest::recordStates(&bus);
    bus.startTransition(false);
    const auto& seen = *spy;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].bus, 2);
    EXPECT_EQ(seen[0].state, 2);
    EXPECT_FALSE(seen[0].immediate);
    EXPECT_EQ(bus.programMedia(), nullptr);
}

TEST(EngineMixBus, AutoTransitionRunsFrameByFrameWithCrossFade)
{
    auto a = makeSource();
    auto b = makeSource();
    FakeTransition effect(5);
    GfxTransition bus(0);
    bus.setFrameRate(25.0);
    ASSERT_TRUE(bus.setTransition(&effect));
    bus.setPreview(a.get(), true);
    bus.setProgram(b.get());
    EXPECT_EQ(effect.slot[0], b.get()) << "outgoing program in slot 0";
    EXPECT_EQ(effect.slot[1], a.get()) << "incoming preview in slot 1";
    auto spy = enginetest::recordStates(&bus);

    bus.startTransition(false);
    EXPECT_TRUE(bus.isStartPending());
    EXPECT_EQ(bus.state(), GfxTransition::Idle) << "nothing changes before the next frame";
    EXPECT_EQ(spy->size(), 0u);

    // Volumes before each frame's effect step: (outgoing, incoming).
    const int expectedVolumes[][2] = {{128, 0}, {102, 25}, {76, 51}, {51, 76}};
    for (int frame = 0; frame < 4; ++frame) {
        bus.processing();
        EXPECT_EQ(bus.state(), GfxTransition::TakeRunning) << frame;
        EXPECT_EQ(b->volume(), expectedVolumes[frame][0]) << frame;
        EXPECT_EQ(a->volume(), expectedVolumes[frame][1]) << frame;
        ASSERT_FALSE(bus.setTransition(nullptr)) << "refused while the effect plays";
    }
    // The frame that draws the effect's last picture ends the take and swaps: the mix of that
    // frame already shows the incoming source, never the outgoing one again.
    bus.processing();
    EXPECT_EQ(bus.state(), GfxTransition::Idle);
    EXPECT_EQ(a->volume(), 128) << "the new program at full level";
    EXPECT_EQ(bus.programMedia(), a.get());
    EXPECT_EQ(bus.previewMedia(), b.get());
    EXPECT_EQ(b->volume(), 128) << "the new preview is back at full level";
    EXPECT_EQ(effect.currentFrame(), 0) << "reset for the next take";
    EXPECT_EQ(effect.starts, 1);
    EXPECT_FALSE(effect.reverse());

    const auto& seen = *spy;
    ASSERT_EQ(seen.size(), 6u);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(seen[i].state, 0) << i;
        EXPECT_FALSE(seen[i].immediate) << i;
        EXPECT_NEAR(seen[i].seconds, (i + 1) / 25.0, 1e-9) << i;
    }
    EXPECT_EQ(seen[5].state, 2);
    EXPECT_DOUBLE_EQ(seen[5].seconds, 0.0);
    EXPECT_TRUE(bus.setTransition(nullptr)) << "accepted once idle";
}

TEST(EngineMixBus, ZeroLengthEffectTakesWithoutNaNLevels)
{
    auto a = makeSource();
    auto b = makeSource();
    FakeTransition effect(0);
    GfxTransition bus(0);
    bus.setTransition(&effect);
    bus.setPreview(a.get(), true);
    bus.setProgram(b.get());
    bus.startTransition(false);
    bus.processing(); // levels final at once, the effect ends in the same frame
    EXPECT_EQ(a->volume(), 128);
    EXPECT_EQ(bus.programMedia(), a.get());
    EXPECT_EQ(bus.state(), GfxTransition::Idle);
}

TEST(EngineMixBus, OnAirKeyerEffectRunsBackwardsAndEmptiesTheBus)
{
    auto k = makeSource();
    FakeTransition effect(3);
    GfxTransition bus(1);
    bus.setPreview(k.get(), true);
    bus.startTransition(true); // key on
    ASSERT_EQ(bus.programMedia(), k.get());
    bus.setTransition(&effect);
    bus.startTransition(false);
    bus.processing();
    EXPECT_EQ(effect.slot[0], nullptr) << "keyer slot 0 stays transparent";
    EXPECT_EQ(effect.slot[1], k.get());
    EXPECT_TRUE(effect.reverse()) << "taking an on-air key off plays backwards";
    for (int i = 0; i < 5 && bus.state() == GfxTransition::TakeRunning; ++i)
        bus.processing();
    EXPECT_EQ(bus.state(), GfxTransition::Idle);
    EXPECT_EQ(bus.programMedia(), nullptr);
    EXPECT_EQ(bus.previewMedia(), nullptr);
}

// A take's steps are counted in the frame that shows each (the effect's start, its end) and at
// a cut, also where the bus's state alone does not tell them: a T-bar moved off its end leaves
// the bus in TakeRunning before AUTO starts the effect.
TEST(EngineMixBus, ATakesStepsAreCountedInTheFramesThatShowThem)
{
    auto a = makeSource();
    auto b = makeSource();
    FakeTransition effect(3);
    GfxTransition bus(0);
    bus.setFrameRate(25.0);
    bus.setPreview(a.get(), true);
    bus.setProgram(b.get());
    ASSERT_TRUE(bus.setTransition(&effect));
    const quint64 before = bus.takeSteps();

    bus.seeking(false, 0.0, 0);
    EXPECT_EQ(bus.state(), GfxTransition::TakeRunning) << "the T-bar off its end";
    EXPECT_EQ(bus.takeSteps(), before) << "no take yet";
    bus.startTransition(false);
    EXPECT_EQ(bus.takeSteps(), before) << "AUTO starts the effect at the next frame";
    bus.processing();
    EXPECT_EQ(bus.state(), GfxTransition::TakeRunning);
    EXPECT_EQ(bus.takeSteps(), before + 1) << "the frame that shows the effect's start";
    for (int frame = 0; frame < 10 && bus.state() != GfxTransition::Idle; ++frame)
        bus.processing();
    ASSERT_EQ(bus.state(), GfxTransition::Idle);
    EXPECT_EQ(bus.takeSteps(), before + 2) << "the frame that ends the take";
    bus.startTransition(true);
    EXPECT_EQ(bus.takeSteps(), before + 3) << "a cut";
    EXPECT_EQ(bus.programMedia(), b.get()) << "the cut took the sources back";
}

// The bus takes from AUTO until the frame that ends its take, and while the T-bar holds it off
// its end; it is found so from another thread at any moment: a start asked for turns into the
// take running (at the frame that starts the effect) with no moment that shows neither, which a
// reader would take for the take's end before it has begun.
TEST(EngineMixBus, ABusIsTakingFromAutoToTheFrameThatEndsItsTakeSeenFromAnotherThread)
{
    auto a = makeSource();
    auto b = makeSource();
    // Counts the takes it ended (the bus stops it in the frame that ends a take, before it goes
    // idle), for a reader on another thread.
    struct EndCounting : FakeTransition {
        using FakeTransition::FakeTransition;
        void stop() override
        {
            FakeTransition::stop();
            ends.fetch_add(1);
        }
        std::atomic<int> ends{0};
    } effect(2);
    GfxTransition bus(0);
    bus.setFrameRate(25.0);
    bus.setPreview(a.get(), true);
    bus.setProgram(b.get());
    ASSERT_TRUE(bus.setTransition(&effect));
    EXPECT_FALSE(bus.isTaking());
    bus.startTransition(false);
    EXPECT_TRUE(bus.isTaking()) << "AUTO, before the frame that starts the effect";
    bus.processing();
    EXPECT_TRUE(bus.isTaking()) << "the take's first frame";
    for (int frame = 0; frame < 10 && bus.state() != GfxTransition::Idle; ++frame)
        bus.processing();
    EXPECT_FALSE(bus.isTaking()) << "after the frame that ends the take";
    bus.seeking(false, 0.02, 50);
    EXPECT_TRUE(bus.isTaking()) << "the T-bar part way";
    bus.seeking(true, 0.08, 100);
    EXPECT_FALSE(bus.isTaking()) << "the T-bar at its end";
    bus.startTransition(true);
    EXPECT_FALSE(bus.isTaking()) << "a cut";

    // AUTO on this thread, the frames on another: from the click until the frame that ends the
    // take stops the effect, the bus is never found idle.
    constexpr int kTakes = 300;
    std::atomic<bool> quit{false};
    std::thread frames([&] {
        while (!quit.load()) {
            bus.processing();
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        }
    });
    int idleInTake = 0;
    int ended = 0;
    for (int take = 0; take < kTakes; ++take) {
        const int before = effect.ends.load();
        bus.startTransition(false);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < until) {
            // In this order: a bus found idle after the end has been counted is no fault.
            const bool taking = bus.isTaking();
            if (effect.ends.load() != before)
                break;
            if (!taking)
                ++idleInTake;
        }
        while (bus.isTaking() && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        if (!bus.isTaking())
            ++ended;
    }
    quit.store(true);
    frames.join();
    EXPECT_EQ(idleInTake, 0) << "readings of an idle bus between AUTO and the take's end";
    EXPECT_EQ(ended, kTakes) << "every take ended";
}

TEST(EngineMixBus, TBarSeeksThenFinishes)
{
    auto a = makeSource();
    auto b = makeSource();
    FakeTransition effect(10);
    GfxTransition bus(0);
    bus.setPreview(a.get(), true);
    bus.setProgram(b.get());
    bus.setTransition(&effect); // the sources reach the effect at the first manual position
    auto spy = enginetest::recordStates(&bus);

    bus.seeking(false, 0.2, 50);
    EXPECT_EQ(effect.slot[0], b.get());
    EXPECT_EQ(bus.state(), GfxTransition::TakeRunning);
    EXPECT_TRUE(bus.isSeekingActive());
    EXPECT_EQ(effect.lastPercent, 50);
    const int decodes = effect.decodes;
    bus.processing();
    EXPECT_EQ(effect.decodes, decodes + 1) << "the frame renders the manual position";

    bus.seeking(false, 0.3, 70); // levels from the position before this move (5 of 10)
    EXPECT_EQ(b->volume(), 64);
    EXPECT_EQ(a->volume(), 64);

    bus.seeking(false, 0.4, 100);
    EXPECT_EQ(bus.state(), GfxTransition::Idle);
    EXPECT_EQ(a->volume(), 128);
    bus.seeking(true, 0.4, 100);
    EXPECT_FALSE(bus.isSeekingActive());
    EXPECT_EQ(bus.programMedia(), a.get());
    EXPECT_EQ(bus.previewMedia(), b.get());
    const auto& seen = *spy;
    ASSERT_EQ(seen.size(), 1u);
    EXPECT_EQ(seen[0].state, 2);
    EXPECT_FALSE(seen[0].immediate);

    // Finishing at 0.0 seconds on a keyer bus takes the key off.
    auto k = makeSource();
    GfxTransition keyer(3);
    keyer.setPreview(k.get(), true);
    keyer.setProgram(k.get());
    keyer.setTransition(&effect);
    keyer.seeking(false, 0.1, 10);
    keyer.seeking(true, 0.0, 0);
    EXPECT_EQ(keyer.programMedia(), nullptr);
    EXPECT_EQ(keyer.previewMedia(), nullptr);

    // An abandoned manual take: cleared, nothing swapped.
    GfxTransition other(0);
    other.setPreview(a.get(), true);
    other.setProgram(b.get());
    other.setTransition(&effect);
    other.seeking(false, 0.1, 20);
    other.seekingClear();
    EXPECT_EQ(other.state(), GfxTransition::Idle);
    EXPECT_EQ(other.programMedia(), b.get());
}

TEST(EngineMixBus, ProgramAudioMixesAtOwnLevelAndReportsThePresetOutsideATake)
{
    auto a = makeSource();
    auto b = makeSource();
    const int size = 64;
    for (SolidSource* s : {a.get(), b.get()}) {
        auto* samples = reinterpret_cast<short*>(s->audioBuffer());
        for (int i = 0; i < size / 2; ++i)
            samples[i] = 1000;
    }
    GfxTransition bus(0);
    bus.setPreview(a.get(), true);
    bus.setProgram(b.get());
    b->setVolume(64);
    std::vector<short> out(size / 2, 0);
    MediaPreset* reported = bus.programMixingAudio(reinterpret_cast<unsigned char*>(out.data()), size, 0);
    EXPECT_EQ(reported, b->mediaPreset());
    EXPECT_EQ(out[0], 500);
    EXPECT_EQ(bus.previewMixingAudio(reinterpret_cast<unsigned char*>(out.data()), size, 0), nullptr)
        << "the preview is mixed only with an effect set";
    EXPECT_EQ(bus.programMixingAudio(reinterpret_cast<unsigned char*>(out.data()), size, 7), nullptr);
    EXPECT_EQ(out[0], 500) << "an unknown mode mixes nothing";

    // During a take both sources sound at their cross-fade levels and no preset is reported.
    FakeTransition effect(4);
    bus.setTransition(&effect);
    bus.startTransition(false);
    bus.processing();
    bus.processing(); // frame 1 of 4: outgoing 96, incoming 32
    std::fill(out.begin(), out.end(), 0);
    EXPECT_EQ(bus.programMixingAudio(reinterpret_cast<unsigned char*>(out.data()), size, 0), nullptr);
    EXPECT_EQ(out[0], 1000 * 96 / 128 + 1000 * 32 / 128);
}
