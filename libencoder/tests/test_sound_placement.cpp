// Where a live recording's sound goes, block by block, as the device's blocks come with the
// moments they stand for: in step from time 0, a gap of the device or the engine taken up as
// silence of its length in its place, the jitter of a block or two left alone, and a sound
// card whose clock runs apart from the system's held to its time by a tempo so gentle that no
// block moves by more than a few milliseconds in a minute, without overshoot. Every sample is
// kept.

#include "libencoder/core/SoundPlacement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

constexpr int kRate = 48000;
constexpr int kBytesPerSecond = kRate * 4; // 16-bit stereo
constexpr int kBlockFrames = 1024;
constexpr int kBlockBytes = kBlockFrames * 4;

struct Placed {
    double errorMs;        // where the block starts in the recording, less its own time
    long long silence;     // bytes of silence before it
    int cut;               // bytes left out
    double tempo;
};

struct Feed {
    std::string name;
    int blocks = 0;
    qint64 startMicros = 0; // time 0 of the recording on the blocks' clock
    // the moment block n stands for (its first sample), in microseconds
    std::function<qint64(int n)> micros;
};

// Places the blocks one by one, each judged with the blocks queued after it, as the worker
// does; each block's place against its own time.
std::vector<Placed> run(const Feed& feed)
{
    SoundPlacement place(kBytesPerSecond, 4);
    place.start(feed.startMicros);
    std::vector<Placed> placed;
    std::vector<SoundPlacement::Block> all;
    for (int n = 0; n < feed.blocks; ++n)
        all.push_back({feed.micros(n), kBlockBytes});
    for (size_t n = 0; n < all.size(); ++n) {
        std::vector<SoundPlacement::Block> window;
        for (size_t k = n; k < all.size(); ++k) {
            window.push_back(all[k]);
            if (place.canPlace(window))
                break;
        }
        const double before = place.placedBytes();
        const SoundPlacement::Decision d = place.place(window);
        // the block's first sample kept, against the moment it stands for
        const double at = before + double(d.silenceBytes);
        const double own = double(all[n].micros - feed.startMicros) * kBytesPerSecond / 1e6 + d.cutBytes;
        placed.push_back({(at - own) * 1000.0 / kBytesPerSecond, d.silenceBytes, d.cutBytes, d.tempo});
    }
    return placed;
}

double blockMicros(int n, double ppm = 0.0)
{
    // a device whose clock runs ppm fast takes its blocks that much sooner
    return n * (kBlockFrames * 1e6 / kRate) / (1.0 + ppm * 1e-6);
}

} // namespace

// The moments the device's blocks stand for, and where each block goes: sound in step from
// time 0 is placed one block after the other; sound from before time 0 is cut to the sample,
// a first block after it has silence before it; a gap becomes silence of its length before the
// first block after it, as long as it lasts; a late or early block alone moves nothing, and
// callbacks late by a few milliseconds each are no gap.
TEST(SoundPlacement, GapsAreSilenceInTheirPlaceAndJitterIsLeftAlone)
{
    const double block = kBlockFrames * 1e6 / kRate;
    struct Case {
        Feed feed;
        std::vector<std::pair<int, double>> silences; // block, milliseconds of silence before it
        int cutFrames;                                // of the first block kept
        double jitterMs;                              // the farthest a block may be from its time
    };
    // a block's own moment, less the jitter of its callback
    const auto steady = [block](int n) { return qint64(n * block); };
    const std::vector<Case> cases = {
        {{"InStep", 500, 0, steady}, {}, 0, 0.1},
        {{"StartsInsideABlock", 500, qint64(300 * 1e6 / kRate), steady}, {}, 300, 0.1},
        {{"FirstBlockAfterTimeZero", 500, 0, [&](int n) { return qint64(30000 + n * block); }}, {{0, 30.0}}, 0, 0.1},
        {{"AStallOf300ms", 500, 0, [&](int n) { return qint64(n * block + (n >= 200 ? 300000 : 0)); }},
         {{200, 300.0}},
         0,
         0.1},
        {{"StallsOf100And500ms", 500, 0,
          [&](int n) { return qint64(n * block + (n >= 100 ? 100000 : 0) + (n >= 300 ? 500000 : 0)); }},
         {{100, 100.0}, {300, 500.0}},
         0,
         0.1},
        {{"ALateBlockAlone", 500, 0, [&](int n) { return qint64(n * block + (n == 200 ? 18000 : 0)); }}, {}, 0, 18.1},
        {{"TwoLateBlocks", 500, 0, [&](int n) { return qint64(n * block + (n == 200 || n == 201 ? 15000 : 0)); }},
         {},
         0,
         15.1},
        {{"AnEarlyBlockAsTheDeviceRefills", 500, 0,
          [&](int n) { return qint64(n * block - (n == 200 ? 20000 : 0)); }},
         {},
         0,
         20.1},
        {{"CallbacksLateByAFewMilliseconds", 2000, 0,
          [&](int n) { return qint64(n * block + (n * 7919 % 13) * 500); }},
         {},
         0,
         6.1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feed.name);
        const std::vector<Placed> placed = run(c.feed);
        ASSERT_EQ(placed.size(), size_t(c.feed.blocks));
        // the first block kept
        size_t first = 0;
        while (first < placed.size() && placed[first].cut == kBlockBytes)
            ++first;
        EXPECT_EQ(placed[first].cut, c.cutFrames * 4);
        std::vector<std::pair<int, double>> silences;
        for (size_t n = first + 1; n < placed.size(); ++n)
            if (placed[n].silence > 0)
                silences.push_back({int(n), placed[n].silence * 1000.0 / kBytesPerSecond});
        // the first block begins at its time: after the silence before it, if any, which jitter
        // makes no longer than itself
        const double start = placed[first].silence * 1000.0 / kBytesPerSecond;
        if (!c.silences.empty() && c.silences.front().first == int(first))
            silences.insert(silences.begin(), {int(first), start});
        else
            EXPECT_LT(start, c.jitterMs);
        ASSERT_EQ(silences.size(), c.silences.size());
        for (size_t i = 0; i < silences.size(); ++i) {
            EXPECT_EQ(silences[i].first, c.silences[i].first);
            EXPECT_NEAR(silences[i].second, c.silences[i].second, 0.05);
        }
        double worst = 0.0;
        for (size_t n = first; n < placed.size(); ++n)
            worst = std::max(worst, std::abs(placed[n].errorMs));
        EXPECT_LT(worst, c.jitterMs) << "the farthest a block is from its time, in ms";
        for (const Placed& p : placed)
            EXPECT_NEAR(p.tempo, 1.0, 300e-6) << "no more tempo than a card's drift for what is no drift";
    }
}

// A sound card whose clock runs apart from the system's, 10 minutes of it: the drift is taken up
// by the tempo and never as silence, each block stays within milliseconds of its time, and no
// block moves by more than a few milliseconds in any minute, in either direction, so the
// correction never overshoots.
TEST(SoundPlacement, ASoundCardsDriftIsTakenUpGentlyByTheTempo)
{
    for (double ppm : {-300.0, -100.0, 50.0, 200.0, 1000.0}) {
        SCOPED_TRACE(ppm);
        Feed feed{"Drift", int(600.0 * kRate / kBlockFrames), 0, [ppm](int n) { return qint64(blockMicros(n, ppm)); }};
        const std::vector<Placed> placed = run(feed);
        long long silence = 0;
        double worst = 0.0, lastTempo = 1.0;
        for (const Placed& p : placed) {
            silence += &p == &placed.front() ? 0 : p.silence; // the first block begins at its time
            worst = std::max(worst, std::abs(p.errorMs));
            lastTempo = p.tempo;
        }
        EXPECT_EQ(silence, 0) << "a drift is no gap";
        EXPECT_LT(worst, std::abs(ppm) <= 300 ? 5.0 : 15.0) << "the farthest a block is from its time, in ms";
        // learnt: the tempo the card's clock asks for (a fast card gives too much sound)
        EXPECT_NEAR(lastTempo, 1.0 + ppm * 1e-6, 20e-6);
        const size_t minute = size_t(60.0 * kRate / kBlockFrames);
        double fastest = 0.0;
        for (size_t n = minute; n < placed.size(); ++n)
            fastest = std::max(fastest, std::abs(placed[n].errorMs - placed[n - minute].errorMs));
        EXPECT_LT(fastest, std::abs(ppm) <= 300 ? 3.0 : 10.0) << "ms a block moves in a minute";
        // no overshoot: the error, once it peaked, comes back without crossing over
        const double sign = placed[placed.size() / 20].errorMs >= 0 ? 1.0 : -1.0;
        double crossed = 0.0;
        for (const Placed& p : placed)
            crossed = std::max(crossed, -sign * p.errorMs);
        EXPECT_LT(crossed, 0.5) << "ms the correction overshoots";
    }
}
