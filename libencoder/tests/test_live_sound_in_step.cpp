// A live recording's sound against its pictures over minutes of a clock this test keeps, fed as
// fast as the recording takes it: the engine's frames come once a period by the system's clock
// (a tick late now and then, a frame the engine missed now and then), the sound card asks for
// its blocks by a clock of its own, a little fast or slow, with callbacks late by a few
// milliseconds; the clip on program plays at the card's pace, each picture shown once its sound
// has been mixed, and stands with its sound when the engine stalls. The file decoded: each
// beep's offset from its picture is what it was on air, to a few milliseconds, at every beep.

#include "CodecTestSupport.h"
#include "EncodeRun.h"

#include "libcommon/media/TimeStamp.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libencoder/core/Encoder.h"
#include "libencoder/core/LibEncoder.h"
#include "testsupport/BeepsAndPictures.h"
#include "testsupport/EventWait.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr int kW = 160;
constexpr int kH = 96;
constexpr int kFps = 25;
constexpr int kRate = 48000;
constexpr int kBlockFrames = 1024;
// how far a beep's offset in the file may lie from its offset on air
constexpr double kWithinMs = 5.0;

struct Stall {
    double at;  // seconds into the recording
    double ms;  // how long nothing is drawn or mixed
};

struct Case {
    const char* name;
    double seconds;
    double cardPpm;          // the sound card's clock against the system's
    std::vector<Stall> stalls;
    int callbackJitterMs = 0; // device callbacks late by up to this
    bool loaded = false;      // late ticks and missed frames now and then
};

std::string caseName(const ::testing::TestParamInfo<Case>& info)
{
    return info.param.name;
}

// The clip's sound from content sample `from`: a beep at the start of every second.
std::vector<unsigned char> beeps(long long from, int frames)
{
    std::vector<unsigned char> out(size_t(frames) * 4);
    int16_t* s = reinterpret_cast<int16_t*>(out.data());
    for (int i = 0; i < frames; ++i) {
        const long long n = from + i;
        const double t = double(n) / kRate;
        const double v = std::fmod(t, 1.0) < 0.1 ? 0.5 * std::sin(2 * M_PI * 1000 * t) : 0.0;
        s[2 * i] = s[2 * i + 1] = int16_t(std::lround(v * 32767));
    }
    return out;
}

// The clip's picture of frame n (YUV420P): its number in two greys.
std::vector<unsigned char> numbered(long long n)
{
    std::vector<unsigned char> p(size_t(kW) * kH * 3 / 2, 128);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            p[size_t(y) * kW + x] = uint8_t(x < kW / 2 ? tqtest::lowerGrey(n) : tqtest::upperGrey(n));
    return p;
}

class LiveSound : public ::testing::TestWithParam<Case> {};

TEST_P(LiveSound, EachBeepKeepsItsOffsetFromItsPictureAsOnAir)
{
    const Case c = GetParam();
    auto dir = tqtest::scratchDir();
    auto encoder = std::make_unique<LibEncoder>();
    encoder->setKeepTime(true);
    std::atomic<int> result{-99};
    enctest::keepFirstResult(*encoder.get(), result);
    CodecPreset* preset = enctest::makePreset("mov", "MJPEG", "PCM", kW, kH, kFps, dir->path());
    preset->videoCodec()->bitRate = 20000; // each picture's greys as they were
    encoder->addCodecProfile(preset);
    ASSERT_TRUE(encoder->start(0));
    ASSERT_TRUE(tqtest::pumpUntil([&] { return result.load() != -99; }, 20000));
    ASSERT_EQ(result.load(), 0);
    ASSERT_TRUE(tqtest::pumpUntil([&] { return encoder->isEncoding(); }, 20000));

    // The test's clock: from a moment after the recording began, as far ahead as the feed goes.
    const double period = 1e6 / kFps;
    const double block = kBlockFrames * 1e6 / kRate / (1.0 + c.cardPpm * 1e-6);
    const qint64 t0 = MonotonicClock::system().nowMicros() + 200000;
    const qint64 end = t0 + qint64(c.seconds * 1e6);
    const auto stalledUntil = [&](double t) {
        for (const Stall& s : c.stalls) {
            const double from = t0 + s.at * 1e6, to = from + s.ms * 1000;
            if (t >= from && t < to)
                return to;
        }
        return -1.0;
    };
    // the device's blocks: its clock, jittered callbacks, none while the engine stands
    struct Block {
        qint64 micros;      // as the callback tells it
        double due;         // on the card's own clock: when it plays
        long long content;  // the clip's sample it begins with
    };
    std::vector<Block> blocks;
    unsigned jitter = 12345u;
    for (double t = double(t0); t < end;) {
        const double resume = stalledUntil(t);
        if (resume > 0)
            t = resume;
        jitter = jitter * 1103515245u + 12345u;
        const double late = c.callbackJitterMs > 0 ? double(jitter >> 16) / 65536.0 * c.callbackJitterMs * 1000 : 0;
        blocks.push_back({qint64(t + late), t, (long long)blocks.size() * kBlockFrames});
        t += block;
    }
    // the engine's ticks: on the pulse but for stalls (a tick as one ends, then the pulse's)
    std::vector<qint64> ticks;
    for (long long k = 0;; ++k) {
        double t = t0 + k * period + 300;
        if (t >= end)
            break;
        const double resume = stalledUntil(t);
        if (resume > 0) {
            if (ticks.empty() || ticks.back() < qint64(resume))
                ticks.push_back(qint64(resume) + 1500);
            continue;
        }
        if (c.loaded && k % 211 == 105)
            continue; // a frame the engine missed
        if (c.loaded && k % 97 == 50)
            t += 0.7 * period; // a tick late by most of a period
        ticks.push_back(qint64(t));
    }
    // The clip shows the picture whose sound has been mixed (the blocks due by the tick).
    std::vector<long long> shown;
    size_t mixed = 0;
    for (qint64 tick : ticks) {
        while (mixed < blocks.size() && blocks[mixed].micros <= tick)
            ++mixed;
        shown.push_back((long long)mixed * kBlockFrames * kFps / kRate);
    }
    // On air: each beep's sound, as the card plays it, less the first picture of its frame, on
    // air for the period its tick lies in.
    std::map<int, double> onAir;
    for (int second = 1; second < int(c.seconds) - 1; ++second) {
        const long long sample = (long long)second * kRate;
        const Block& b = blocks[size_t(sample / kBlockFrames)];
        const double sound = b.due + double(sample - b.content) * 1e6 / kRate;
        for (size_t i = 0; i < ticks.size(); ++i)
            if (shown[i] >= (long long)second * kFps) {
                const double period0 = std::floor((double(ticks[i]) - t0) / period) * period + t0 + 300;
                onAir[second] = (sound - period0) / 1000.0;
                break;
            }
    }

    // Fed in the order it happened, the recording let keep up (a frame ring of its own).
    std::vector<std::vector<unsigned char>> ring(16);
    size_t b = 0, f = 0;
    QSize sizes[3] = {QSize(kW, kH), QSize(kW, kH), QSize(kW, kH)};
    int formats[3] = {1, 1, 1};
    while (f < ticks.size() || b < blocks.size()) {
        if (b < blocks.size() && (f >= ticks.size() || blocks[b].micros <= ticks[f])) {
            auto sound = beeps(blocks[b].content, kBlockFrames);
            unsigned char* rows[3] = {sound.data(), sound.data(), sound.data()};
            encoder->enqueueAudio(rows, int(sound.size()), blocks[b].micros);
            ++b;
            continue;
        }
        auto& picture = ring[f % ring.size()];
        picture = numbered(shown[f]);
        unsigned char* rows[2][3] = {{picture.data(), picture.data(), picture.data()}, {nullptr, nullptr, nullptr}};
        TimeStamp stamp;
        stamp.frame = qint64(f);
        stamp.frameRate = kFps;
        stamp.tickMicros = ticks[f];
        encoder->enqueueVideo(rows, sizes, formats, &stamp);
        ++f;
        if (f % 8 == 0) {
            ASSERT_TRUE(tqtest::pumpUntil(
                [&] {
                    for (IEncoder* e : encoder->encoders())
                        if (auto* own = dynamic_cast<Encoder*>(e); own && own->videoQueueCount() > 4)
                            return false;
                    return encoder->queuedVideoFrames(0) <= 2;
                },
                30000));
        }
    }
    ASSERT_TRUE(tqtest::pumpUntil([&] { return encoder->queuedVideoFrames(0) == 0; }, 30000));
    const AVSync sync = *encoder->syncInfo();
    encoder->stop();
    const QStringList files = QDir(dir->path()).entryList({"rec *"}, QDir::Files);
    encoder.reset();
    ASSERT_EQ(files.size(), 1);
    const tqtest::DecodedRecording r = tqtest::decodeRecording(dir->filePath(files.first()), dir->path(), 0);
    const std::vector<tqtest::BeepOffset> offsets = tqtest::beepOffsets(r, kFps);

    int judged = 0;
    double worst = 0.0, first = 0.0, lowest = 1e9, highest = -1e9;
    QString off;
    for (const tqtest::BeepOffset& o : offsets) {
        const auto air = onAir.find(o.second);
        if (air == onAir.end() || o.pictureAt < 0)
            continue;
        const double d = o.offsetMs - air->second;
        if (judged == 0)
            first = o.offsetMs;
        ++judged;
        lowest = std::min(lowest, o.offsetMs);
        highest = std::max(highest, o.offsetMs);
        worst = std::max(worst, std::abs(d));
        if (std::abs(d) > kWithinMs)
            off += QString(" %1:%2(%3)").arg(o.second).arg(o.offsetMs, 0, 'f', 1).arg(air->second, 0, 'f', 1);
    }
    std::printf("  %s: %d beeps, offset %+.1f ms at the first, %+.1f .. %+.1f ms, at most %.1f ms from on air; "
                "frames in %llu (%llu repeated, %d left out)\n",
                c.name, judged, first, lowest, highest, worst, (unsigned long long)sync.videoFramesIn,
                (unsigned long long)sync.repeatedFrames, sync.inputDrops);
    EXPECT_GE(judged, int(onAir.size()) - 1) << "beeps found with their pictures";
    EXPECT_TRUE(off.isEmpty()) << "beeps more than " << kWithinMs
                               << " ms from their offset on air (second:file(on air) ms):"
                               << off.toStdString();
}

const Case kCases[] = {
    {"InStep", 60, 0.0, {}},
    {"SoundCardFast", 150, 300.0, {}},
    {"SoundCardSlow", 150, -300.0, {}},
    // between beeps: half a second into the clip's seconds
    {"StallsOf100To500ms", 40, 0.0, {{5.5, 100}, {11.6, 300}, {17.9, 500}, {24.4, 150}, {30.55, 250}, {36.8, 400}}},
    {"LoadedMachine", 90, 100.0, {{20.5, 200}, {61.7, 350}}, 8, true},
};

INSTANTIATE_TEST_SUITE_P(Clocks, LiveSound, ::testing::ValuesIn(kCases), caseName);

} // namespace
