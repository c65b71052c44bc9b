// What a clip's audio calls leave out of its sound to keep the frames' time, judged by how far
// the sound on air stands behind the pictures (the offset a beep shows) along a play of many
// minutes: the frames by their exact periods, the sound output's blocks stamped late by a busy
// machine's wake (up to 3 ms), its clock as fast as the frames', slower or faster by tens of
// parts per million, stalls of the sound output of a tenth of a second to two and a half, a start
// behind (the frames a period of the engine ahead of the sound, at a low frame rate too).
// A stall is taken up at once by exactly what it lasted; a drift either way a little at a time
// (no cut or sound played again over a millisecond, the offset never moving by more than a few
// milliseconds a minute and never past where the play settled): a sound output that runs slow
// has its sound's time left out as it drifts and plays nothing again, one that runs fast plays
// that time again and loses nothing; a steady one does neither over ten minutes.

#include "libkinetengine/playback/player/SoundLead.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr double kBlock = 0.02;   // s of sound a call
constexpr double kJitter = 0.003; // s a call's stamp may be late
constexpr double kFewMs = 0.004;  // s the offset may move in a minute

struct Stall {
    double at;     // s into the play
    double length; // s the sound output lost
};

struct Case {
    const char* name;
    double startBehind; // s the sound starts behind the frames
    double ppm;         // the sound output's clock slower (+) or faster (-) than the frames'
    std::vector<Stall> stalls;
    double minutes;
    double period = 0.0; // s of the engine's frame: the lead a start that keeps time has
};

// One call's record: its moment (s) on the sound output's own time (the stalls' left out) and
// on the frames', what it left out, the offset on air after it.
struct Call {
    double device;
    double at;
    double cut;
    double offset;
};

std::vector<Call> play(const Case& c)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<double> late(0.0, kJitter);
    SoundLead lead;
    lead.expectLead(c.period);
    std::vector<Call> calls;
    double sound = 0.0;   // the sound's time taken before the call
    double lost = 0.0;    // the sound output's time lost in the stalls so far
    size_t stall = 0;
    const long blocks = long(c.minutes * 60.0 / kBlock);
    for (long k = 0; k < blocks; ++k) {
        const double device = double(k) * kBlock * (1.0 + c.ppm * 1e-6);
        for (; stall < c.stalls.size() && c.stalls[stall].at <= device; ++stall)
            lost += c.stalls[stall].length;
        const double due = device + lost;    // when the block is played
        const double at = due + late(random); // when its call says it is
        // The frames' time at a moment is that moment and the start's lead.
        const double cut = lead.leftOut(at + c.startBehind - sound, kBlock, at);
        sound += cut;
        calls.push_back(Call{device, due, cut, due + c.startBehind - sound});
        sound += kBlock;
    }
    return calls;
}

class SoundLeadPlay : public ::testing::TestWithParam<Case> {
};

TEST_P(SoundLeadPlay, TheOffsetOnAirStaysWhereThePlaySettled)
{
    const Case& c = GetParam();
    const std::vector<Call> calls = play(c);
    // The offset the play settled at, past its start's hold and first window.
    const double settled = 2.0 * SoundLead::kDriftWindow + 1.0;
    size_t from = 0;
    while (calls[from].at < settled)
        ++from;
    const double reference = calls[from].offset;
    double total = 0.0;
    int cuts = 0;
    int replays = 0;
    for (const Call& call : calls) {
        total += call.cut;
        cuts += call.cut > 0.0;
        replays += call.cut < 0.0;
    }
    std::printf("  %s: %d cuts, %d played again, %.2f ms left out; offset settled %.2f ms, last %.2f ms\n", c.name,
                cuts, replays, total * 1000, reference * 1000, calls.back().offset * 1000);
    // How far the start stands behind the lead it should have.
    const double behind = c.startBehind - c.period;
    if (behind > 2 * kBlock + SoundLead::kSlack) {
        EXPECT_LE(reference, c.period + kBlock / 2 + kJitter) << "a start behind brought within half a block";
    }
    // Each stall is left out once, within its holds, by what it lasted (one longer than a call
    // leaves out in the calls right after it): the offset after it is the one before it.
    double lostTime = 0.0;
    for (const Stall& s : c.stalls) {
        lostTime += s.length;
        const auto cut = std::find_if(calls.begin(), calls.end(), [&](const Call& call) {
            return call.device >= s.at && call.cut > SoundLead::kDriftStep + 1e-9;
        });
        ASSERT_NE(cut, calls.end()) << "the stall at " << s.at << " s left out";
        const long pieces = long(std::ceil(s.length / SoundLead::kMostLeftOut - 1e-9));
        double left = 0.0;
        for (auto call = cut; call != calls.end() && call - cut < pieces; ++call)
            left += call->cut;
        EXPECT_NEAR(left, s.length, kJitter) << "the stall at " << s.at << " s left out by what it lasted";
        EXPECT_LE(cut->device - s.at, 4 * SoundLead::kHold + kBlock) << "the stall at " << s.at << " s";
    }
    // Past the start and its stalls' holds, no cut is more than a drift's step and the offset
    // stays within a few ms of where the play settled, never below it by more than the stamps'
    // lateness, moving by no more than a few ms in any minute.
    const auto inStall = [&](double device) {
        for (const Stall& s : c.stalls)
            if (device >= s.at
                && device < s.at + 4 * SoundLead::kHold + kBlock * std::ceil(1.0 + s.length / SoundLead::kMostLeftOut))
                return true;
        return false;
    };
    size_t minuteBefore = from;
    for (size_t i = from; i < calls.size(); ++i) {
        const Call& call = calls[i];
        if (inStall(call.device))
            continue;
        SCOPED_TRACE(std::string(c.name) + " at " + std::to_string(call.at) + " s");
        ASSERT_LE(std::fabs(call.cut), SoundLead::kDriftStep + 1e-12) << "a drift taken up a little at a time";
        const double overshoot = kJitter * double(1 + c.stalls.size());
        const double drift = SoundLead::kDriftSlack + SoundLead::kDriftStep + kJitter;
        if (c.ppm >= 0.0) {
            ASSERT_GE(call.offset, reference - overshoot) << "no overshoot";
            ASSERT_LE(call.offset, reference + drift) << "the drift taken up";
        } else {
            ASSERT_LE(call.offset, reference + overshoot) << "no overshoot";
            ASSERT_GE(call.offset, reference - drift) << "the drift taken up";
        }
        while (calls[minuteBefore].at < call.at - 60.0)
            ++minuteBefore;
        if (!inStall(calls[minuteBefore].device) && call.at - calls[from].at >= 60.0) {
            ASSERT_LE(std::fabs(call.offset - calls[minuteBefore].offset), kFewMs) << "a minute's move";
        }
    }
    // A drift's time is left out (played again) as it came; an output that runs fast or keeps
    // time loses none, one that runs slow or keeps time plays nothing again.
    const double minutes = calls.back().device / 60.0;
    const double drifted = c.ppm * 1e-6 * minutes * 60.0;
    const double startCut = behind > 2 * kBlock + SoundLead::kSlack ? behind - kBlock / 2 : 0.0;
    EXPECT_NEAR(total, drifted + lostTime + startCut,
                SoundLead::kDriftSlack + SoundLead::kDriftStep + kJitter * double(1 + c.stalls.size()));
    if (c.ppm <= 0.0 && c.stalls.empty() && startCut == 0.0) {
        EXPECT_EQ(cuts, 0) << "a sound output that keeps up loses nothing";
    }
    if (c.ppm >= 0.0) {
        EXPECT_EQ(replays, 0) << "a sound output that does not run fast plays nothing again";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Clips, SoundLeadPlay,
    ::testing::Values(Case{"Steady", 0.01, 0.0, {}, 10.0}, Case{"Slower50ppm", 0.01, 50.0, {}, 20.0},
                      Case{"Slower200ppm", 0.01, 200.0, {}, 10.0}, Case{"Faster50ppm", 0.01, -50.0, {}, 10.0},
                      Case{"Faster200ppm", 0.01, -200.0, {}, 10.0},
                      Case{"Stalls", 0.01, 0.0, {{10.0, 0.3}, {20.0, 0.1}, {30.0, 0.5}, {40.0, 0.2}, {50.0, 0.4}}, 2.0},
                      Case{"StallsSlower50ppm", 0.01, 50.0, {{30.0, 0.3}, {90.0, 0.1}, {150.0, 0.5}}, 5.0},
                      Case{"StallsFaster50ppm", 0.01, -50.0, {{30.0, 0.3}, {90.0, 0.1}, {150.0, 0.5}}, 5.0},
                      // a machine that held everything up for longer than a call leaves out
                      Case{"StallsOverASecond", 0.01, 0.0, {{10.0, 1.16}, {20.0, 2.5}, {30.0, 1.0}}, 1.0},
                      Case{"StartBehind", 0.1, 0.0, {}, 2.0},
                      // a frame of 15 fps: the lead a start that keeps time has, nothing cut
                      Case{"StartAFrameAt15fps", 1.0 / 15 + 0.002, 0.0, {}, 2.0, 1.0 / 15},
                      Case{"StartBehindAt15fps", 0.2, 0.0, {}, 2.0, 1.0 / 15}),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
