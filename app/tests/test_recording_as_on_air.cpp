// A recording is what went on air, on the engine's own pulse and sound output: a clip whose
// pictures show their number, with a beep at the start of each second, on program.
// - Recorded while the test holds the whole engine (its frame lock and its sound mixer) for 0.1
//   to 0.5 s now and then, between beeps: both files decoded (MJPEG with PCM in MOV, the x264
//   helper with AAC in MP4), each beep's offset from its picture is the offset it had on air
//   (the engine's pictures as drawn, for the periods of its pulse; its program sound as mixed,
//   at the moments the sound output asked for it), through every stall. The sound output is
//   SDL's silent one, which asks for each block at its time; a sound card's callbacks come late
//   by their jitter, and what a recording makes of that is the encoding library's test.
// - Stopped while the x264 helper is held (as a burst of load holds it): both files end with the
//   last picture the engine drew before the click (also one still on its way from the read-back
//   at the click), hold no picture drawn after it and no more time, and the stop is told at the
//   click's time, not when the files were done.
#include "app/inputs/MediaGroup.h"
#include "app/tests/ProgramFrames.h"
#include "app/tests/PulsedProgramFixture.h"
#include "libcommon/presets/CodecPreset.h"
#include "libcommon/timing/MonotonicClock.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/audio/AudioMixer.h"
#include "libkinetengine/audio/IAudioRender.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "testsupport/BeepsAndPictures.h"
#include "testsupport/ChildProcess.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kFps = 25;
// How far a beep's offset from its picture in a file may move against its offset on air from
// the first beep's (a file's codec may hold its sound back by a constant delay of its own).
constexpr double kAsOnAirMs = 5.0;
// How far a beep's offset from its picture on air may move, through the stalls, from the offset
// the clip's beeps had before them: the clip's sound and pictures leave out the same time after
// a stall, so it stays; a picture late or passed over at a beep moves it by a frame.
constexpr double kOnAirMs = 10.0;

// The program's sound as the mixer hands it on, listened to for the beeps: the moments they
// begin, as the outputs are told them. Adds nothing to the speakers.
class BeepsOnAir : public IAudioRender {
public:
    explicit BeepsOnAir(AudioMixer* mixer) : m_mixer(mixer) {}
    void audioMixerCallback(unsigned char*, int size) override
    {
        const auto* s = reinterpret_cast<const int16_t*>(m_mixer->programBuffer());
        const qint64 micros = m_mixer->pieceMicros();
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_silence.size() < size_t(size))
            m_silence.assign(size_t(size), 0);
        for (int i = 0; i < size / 4; ++i) {
            if (std::abs(int(s[2 * i])) > 4000) {
                if (m_quiet > 48000 / 5)
                    m_onsets.push_back(micros + qint64(i * 1e6 / 48000));
                m_quiet = 0;
            } else {
                ++m_quiet;
            }
        }
    }
    unsigned char* audioBuffer() override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        if (m_silence.size() < 65536)
            m_silence.assign(65536, 0);
        return m_silence.data();
    }
    int volume() override { return 0; }
    std::vector<qint64> onsets() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_onsets;
    }

private:
    AudioMixer* m_mixer;
    mutable std::mutex m_mutex;
    std::vector<unsigned char> m_silence;
    std::vector<qint64> m_onsets;
    int m_quiet = 48000;
};

struct Drawn {
    long long number; // the clip's picture on program, -1 for none of its
    qint64 tick;      // the frame's tick
    qint64 pulse;     // the engine's pulse it was drawn for
};

class RecordingAsOnAir : public apptest::PulsedProgramTest {
protected:
    void TearDown() override
    {
        if (engine && tap)
            engine->removeAudioRender(tap.get());
        takeOff(movie);
        apptest::PulsedProgramTest::TearDown();
    }

    // The numbered clip with its beeps playing on program, its fade-in over.
    void beepsOnProgram(const QString& folder, double seconds)
    {
        const QString clip = folder + "/beeps.mp4";
        ASSERT_TRUE(tqtest::makeBeepClip(clip, seconds, 320, 180, kFps));
        movie = clipOnProgram(clip);
        ASSERT_TRUE(movie && cameraSlot()->media() == movie) << "the clip did not open";
        ASSERT_TRUE(apptest::waitUntil(
            [&] { return engine->framesRendered() > 10 && !engine->isFading() && engine->programOpacity() >= 1.0; },
            20000));
    }

    // The two entries the operator records with: MJPEG with PCM in MOV, the x264 helper with AAC
    // in MP4 (every picture a key frame, so each decodes to the grey drawn).
    void addEntries(const QString& folder)
    {
        for (const bool mp4 : {false, true}) {
            auto* profile = new CodecPreset;
            *profile->container() = mp4 ? "mp4" : "mov";
            profile->videoCodec()->codec = mp4 ? "X264" : "MJPEG";
            profile->videoCodec()->preset = "ultrafast";
            profile->videoCodec()->width = 320;
            profile->videoCodec()->height = 180;
            profile->videoCodec()->frameRate = kFps;
            profile->videoCodec()->bitRate = 8000;
            profile->videoCodec()->keyFrame = 1;
            profile->audioCodec()->enabled = true;
            profile->audioCodec()->codec = mp4 ? "AAC" : "PCM";
            profile->audioCodec()->bitRate = 192;
            profile->audioCodec()->sampleRate = 48000;
            *profile->processing() = *engine->projectPreset()->processing();
            *profile->videoOutput() = *engine->projectPreset()->videoOutput();
            *profile->audioOutput() = *engine->projectPreset()->audioOutput();
            profile->local()->enabled = true;
            profile->local()->path = folder;
            profile->local()->fileTag = mp4 ? "helper %C" : "mjpeg %C";
            profile->presetName = mp4 ? "Helper" : "Mjpeg";
            engine->addRecordingProfile(profile);
        }
    }

    // The two entries' files in folder, each decoded (its name first); an empty list when there
    // are not two.
    static std::vector<std::pair<QString, tqtest::DecodedRecording>> decodedFiles(const QString& folder)
    {
        std::vector<std::pair<QString, tqtest::DecodedRecording>> decoded;
        const QStringList files = QDir(folder).entryList({"mjpeg *", "helper *"}, QDir::Files);
        if (files.size() != 2)
            return decoded;
        for (const QString& name : files) {
            auto scratch = tqtest::scratchDir();
            decoded.push_back({name, tqtest::decodeRecording(folder + "/" + name, scratch->path())});
        }
        return decoded;
    }

    // Every frame's program as drawn: the clip's number, the frame's tick and its pulse.
    std::unique_ptr<apptest::ProgramFrames<Drawn>> watchProgram()
    {
        KinetEngine* e = engine;
        return std::make_unique<apptest::ProgramFrames<Drawn>>(
            e,
            [e](const QImage& image) {
                const auto digit = [&](int x) {
                    const double d = (qGreen(image.pixel(x, image.height() / 2)) - 16) / 8.0;
                    return std::abs(d - std::round(d)) < 0.3 ? int(std::lround(d)) : -1;
                };
                const int lo = digit(image.width() / 4), hi = digit(image.width() * 3 / 4);
                return Drawn{lo < 0 || hi < 0 ? -1 : hi * tqtest::kDigitLevels + lo, e->frameStamp().tickMicros,
                             e->frameStamp().pulse};
            },
            QSize(64, 36));
    }

    // A beep heard on air: its offset from its picture, in ms, and whether that picture was on
    // program in its step (the clip's picture of the beep's moment, the one before it on program
    // for the period just before); a picture passed over, or one before it standing for more
    // than its period (a decoding a slow machine held up), moves the offset by a frame.
    struct HeardBeep {
        double ms;
        bool inStep;
    };

    // On air: each beep heard from the moment soundFrom on (by the clip's second) less the
    // moment the period began that its picture was on program for. The first frame drawn for a
    // pulse was on program for that pulse's period (a second one for the same pulse, drawn at
    // once as a stall ends, for none), and pulse n's period begins n periods after pulse 0's,
    // however late a tick came by its wake. Where pulse 0's period lies on the sound's clock,
    // the least late of the ticks against their pulses, is a constant that judging the offsets
    // against each other leaves out. A beep's picture is the first one at or after its frame
    // drawn from the moment framesFrom on: a play's first picture is on program from the frame
    // the play begins with, however long it stood there before. eachByItsPicture: every beep's
    // second is that of the picture on program as it sounded (a clip whose sound leaves some
    // of its seconds' beeps out), not the next after the one before, and a beep whose picture
    // the clip passed over (as it may on a starved machine) is judged against that picture's
    // place on the frames' time.
    static std::map<int, HeardBeep> heardBeeps(const std::vector<Drawn>& drawn, const std::vector<qint64>& onsets,
                                               qint64 framesFrom = 0, qint64 soundFrom = 0,
                                               bool eachByItsPicture = false)
    {
        std::map<int, HeardBeep> onAir;
        std::vector<Drawn> frames;
        for (const Drawn& d : drawn) {
            if (d.pulse <= 0) {
                ADD_FAILURE() << "every frame drawn for a pulse of the engine's own";
                return onAir;
            }
            if (frames.empty() || d.pulse > frames.back().pulse)
                frames.push_back(d);
        }
        if (frames.empty())
            return onAir;
        const double period = 1e6 / kFps;
        double begins = double(frames.front().tick) - double(frames.front().pulse) * period;
        for (const Drawn& d : frames)
            begins = std::min(begins, double(d.tick) - double(d.pulse) * period);
        const auto periodOf = [&](size_t i) { return begins + double(frames[i].pulse) * period; };
        int first = -1;
        int heard = 0;
        for (const qint64 onset : onsets) {
            if (onset < soundFrom)
                continue;
            // the clip's second whose beep this is: the first one's of the picture on program as
            // it sounded (or the play's first, for a beep that sounded before it), each after it
            // the next second's
            if (first < 0 || eachByItsPicture) {
                long long shown = -1;
                size_t at = 0;
                for (size_t i = 0; i < frames.size(); ++i)
                    if (frames[i].tick >= framesFrom && frames[i].number >= 0
                        && (shown < 0 || frames[i].tick <= onset)) {
                        shown = frames[i].number;
                        at = i;
                    }
                if (shown < 0)
                    continue;
                // (by its picture: the clip's time on the frames' time as it sounded, from the
                // picture on program then and the time since its period began, which a machine
                // that held the engine up makes longer than a period)
                const double clipTime =
                    double(shown) / kFps + (eachByItsPicture ? (double(onset) - periodOf(at)) / 1e6 : 0.0);
                first = int(std::lround(clipTime));
                heard = 0;
            }
            const int second = first + heard++;
            for (size_t i = 0; i < frames.size(); ++i)
                if (frames[i].tick >= framesFrom && frames[i].number >= (long long)second * kFps) {
                    const bool inStep = i > 0 && frames[i].number == (long long)second * kFps
                                        && frames[i - 1].number == frames[i].number - 1
                                        && frames[i].pulse == frames[i - 1].pulse + 1;
                    // (by its picture: one the clip passed over stood where the next one on
                    // program stands, less the periods of the pictures passed over)
                    const double passedOver =
                        eachByItsPicture ? double(frames[i].number - (long long)second * kFps) * period : 0.0;
                    onAir[second] = {(double(onset) - periodOf(i) + passedOver) / 1000.0, inStep};
                    break;
                }
        }
        return onAir;
    }

    Media* movie = nullptr;
    std::unique_ptr<BeepsOnAir> tap;
};

class RecordingThroughStalls : public RecordingAsOnAir {};

TEST_F(RecordingThroughStalls, EachBeepKeepsTheOffsetFromItsPictureItHadOnAir)
{
    ASSERT_NO_FATAL_FAILURE(startProgram("stalls.tqprj", kFps));
    auto dir = tqtest::scratchDir();
    ASSERT_NO_FATAL_FAILURE(beepsOnProgram(dir->path(), 28));
    tap = std::make_unique<BeepsOnAir>(engine->audioMixer());
    engine->addAudioRender(tap.get());
    const auto drawn = watchProgram();
    addEntries(dir->path());
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(apptest::waitUntil([&] { return engine->isRecording(); }, 20000));

    // The engine held whole, just after one of the clip's beeps, five times: the stall and the
    // part of the clip left out after it to catch up (as long as the stall, from a tenth of a
    // second on) fall between two beeps, so each beep keeps its own picture. A beep lasts a
    // tenth of a second: a stall from the fifth picture on after it (a fifth of a second) comes
    // once the beep has ended also where the sound stands a little behind its pictures, so no
    // beep is cut in two by a stall (the file would hold the end of one after the stall's
    // silence as a beep of its own).
    const auto number = [&] {
        const std::vector<Drawn> d = drawn->frames();
        return d.empty() ? -1LL : d.back().number;
    };
    ASSERT_TRUE(apptest::waitUntil([&] { return number() >= 0; }, 20000)) << "the clip's pictures on program";
    long long last = number();
    // The recording holds 15 of the clip's seconds at least, two of them after the last stall:
    // beeps enough to judge, however few pictures the waits for the stalls' places took.
    const long long atLeast = last + 15 * kFps;
    std::vector<long long> stalledAt; // the clip's picture on program as each stall began
    for (int ms : {300, 100, 500, 200, 400}) {
        const long long from = last + 2 * kFps;
        ASSERT_TRUE(apptest::waitUntil(
            [&] {
                const long long n = number();
                return n >= from && n % kFps >= 5 && n % kFps <= 7;
            },
            30000));
        stalledAt.push_back(number());
        {
            QMutexLocker frame(engine->canvasChangeMutex());
            auto sound = engine->audioMixer()->lock();
            QThread::msleep(ms);
        }
        last = number();
    }
    const long long until = std::max(number() + 2 * kFps, atLeast);
    ASSERT_TRUE(apptest::waitUntil([&] { return number() >= until; }, 30000));
    engine->stopRecording();
    drawn->stop();
    engine->removeAudioRender(tap.get());

    const std::map<int, HeardBeep> onAir = heardBeeps(drawn->frames(), tap->onsets());
    // On air each beep keeps the offset from its picture that the last one before the stalls
    // had (the clip's start has settled by then): the clip's sound and pictures take each stall
    // up at once and by the same time. A beep whose picture a slow machine showed late or passed
    // over (the clip may skip a picture, never fall behind) is no measure of that.
    {
        QString seen, off;
        size_t stall = 0;
        int judged = 0;
        const auto firstAfter = std::find_if(onAir.begin(), onAir.end(), [&](const auto& beep) {
            return (long long)beep.first * kFps > stalledAt.front();
        });
        ASSERT_NE(firstAfter, onAir.begin()) << "a beep on air before the first stall";
        const auto reference = std::prev(firstAfter);
        for (auto beep = reference; beep != onAir.end(); ++beep) {
            const auto& [second, heard] = *beep;
            for (; stall < stalledAt.size() && stalledAt[stall] < (long long)second * kFps; ++stall)
                seen += " |";
            seen += QString(" %1:%2%3").arg(second).arg(heard.ms, 0, 'f', 1).arg(heard.inStep ? "" : "(late)");
            if (!heard.inStep)
                continue;
            ++judged;
            if (std::abs(heard.ms - reference->second.ms) > kOnAirMs)
                off += QString(" %1").arg(second);
        }
        ASSERT_TRUE(reference->second.inStep) << "the last beep before the stalls with its picture in step";
        EXPECT_GE(judged, 10) << "beeps on air with their pictures in step";
        std::printf("  on air: beep offsets from their pictures (| a stall), ms:%s\n", qPrintable(seen));
        EXPECT_TRUE(off.isEmpty()) << "beeps whose offset on air moved more than " << kOnAirMs
                                   << " ms from the last one's before the stalls:" << off.toStdString()
                                   << "; second:offset:" << seen.toStdString();
    }
    const auto decoded = decodedFiles(dir->path());
    ASSERT_EQ(decoded.size(), 2u) << "a file of each entry";
    for (const auto& [name, r] : decoded) {
        SCOPED_TRACE(qPrintable(name));
        const std::vector<tqtest::BeepOffset> offsets = tqtest::beepOffsets(r, kFps);
        const double within = kAsOnAirMs;
        int judged = 0;
        double first = 0.0;
        QString seen, off;
        for (const tqtest::BeepOffset& o : offsets) {
            const auto air = onAir.find(o.second);
            if (o.pictureAt < 0 || air == onAir.end())
                continue;
            const double apart = o.offsetMs - air->second.ms;
            if (judged++ == 0)
                first = apart;
            seen += QString(" %1:%2(%3)").arg(o.second).arg(o.offsetMs, 0, 'f', 1).arg(air->second.ms, 0, 'f', 1);
            if (std::abs(apart - first) > within)
                off += QString(" %1").arg(o.second);
        }
        std::printf("  %s: beep offsets in the file (on air), ms:%s\n", qPrintable(name), qPrintable(seen));
        EXPECT_GE(judged, 10) << "beeps found with their pictures";
        EXPECT_TRUE(off.isEmpty()) << "beeps whose offset moved more than " << within
                                   << " ms against its offset on air:" << off.toStdString()
                                   << "; second:file(on air):" << seen.toStdString();
    }
}

// How far a beep's offset from its picture on air may stand from the clip's steady offset, that
// of the beeps after its start, at its first beep after a start (a block of the sound output
// is 21 ms at most, a period of the frames 40 ms: within both, the first beep is at its place).
constexpr double kStartOnAirMs = 10.0;

enum class ClipStart {
    Take,              // the cued clip taken to program with its play
    PlayedAgainFromItsStart, // played a while, paused, rewound to its first picture on program, played
};

struct ClipStartCase {
    const char* name;
    ClipStart start;
};

class ClipStartOnAir : public RecordingAsOnAir, public ::testing::WithParamInterface<ClipStartCase> {};

TEST_P(ClipStartOnAir, TheFirstBeepHasTheOffsetFromItsPictureOfTheBeepsAfterIt)
{
    ASSERT_NO_FATAL_FAILURE(startProgram("start.tqprj", kFps));
    auto dir = tqtest::scratchDir();
    const QString clip = dir->path() + "/beeps.mp4";
    ASSERT_TRUE(tqtest::makeBeepClip(clip, 10, 320, 180, kFps));
    // The program's fade-in over: the first beep sounds at its full level.
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return engine->framesRendered() > 10 && !engine->isFading() && engine->programOpacity() >= 1.0; },
        20000));
    tap = std::make_unique<BeepsOnAir>(engine->audioMixer());
    engine->addAudioRender(tap.get());
    const auto drawn = watchProgram();
    const auto number = [&] {
        const std::vector<Drawn> d = drawn->frames();
        return d.empty() ? -1LL : d.back().number;
    };
    // The moment the play judged begins: its frames are those drawn for the periods from it on.
    // Its beeps are those heard since the clip was silent before it: all of them for a take
    // (nothing sounds on program before the clip), those after the pause for a play again. A
    // block of sound stands for the device's stamp, which may come before the moment it was
    // mixed, so the take's first beep may stand a little before the moment the clip was taken.
    qint64 from = MonotonicClock::system().nowMicros();
    qint64 silent = 0;
    movie = clipOnProgram(clip);
    ASSERT_TRUE(movie && cameraSlot()->media() == movie) << "the clip did not open";
    if (GetParam().start == ClipStart::PlayedAgainFromItsStart) {
        ASSERT_TRUE(apptest::waitUntil([&] { return number() >= 2 * kFps + 10; }, 30000));
        movie->pause();
        silent = MonotonicClock::system().nowMicros();
        movie->setSeekFrame(0, true, true);
        ASSERT_TRUE(apptest::waitUntil([&] { return number() == 0; }, 30000)) << "the first picture on program";
        from = MonotonicClock::system().nowMicros();
        movie->play(false);
    }
    // Half a second into the play the frames are held for three periods (a frame as late as a
    // loaded machine makes one), the sound going on: the clip catches up with the frames' clock
    // at the frame after, passing pictures over, as from any start.
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            const std::vector<Drawn> d = drawn->frames();
            return !d.empty() && d.back().tick > from && d.back().number >= kFps / 2;
        },
        30000));
    {
        // Held until the pulse timer has ticked three times past the held frame's (bounded: a
        // pulse timer that stood would end the hold, and the judgements below then fail).
        QMutexLocker frame(engine->canvasChangeMutex());
        EXPECT_TRUE(engine->waitForPulses(engine->pulses() + 3, 5000)) << "the pulse timer went on while the frame stood";
    }
    // Five beeps after the start's.
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            const std::vector<Drawn> d = drawn->frames();
            return !d.empty() && d.back().tick > from && d.back().number >= 5 * kFps + 10;
        },
        30000));
    drawn->stop();
    engine->removeAudioRender(tap.get());

    const std::map<int, HeardBeep> onAir = heardBeeps(drawn->frames(), tap->onsets(), from, silent);
    QString seen;
    for (const auto& [second, heard] : onAir)
        seen += QString(" %1:%2%3").arg(second).arg(heard.ms, 0, 'f', 1).arg(heard.inStep ? "" : "(late)");
    std::printf("  beep offsets on air from the start, ms:%s\n", qPrintable(seen));
    ASSERT_TRUE(onAir.count(0) && onAir.count(5)) << "the start's beep and five after it heard with their pictures:"
                                                  << seen.toStdString();
    // The steady offset: the middle one of the beeps after the start's.
    std::vector<double> after;
    for (const auto& [second, heard] : onAir)
        if (second > 0)
            after.push_back(heard.ms);
    std::nth_element(after.begin(), after.begin() + after.size() / 2, after.end());
    const double steady = after[after.size() / 2];
    for (const auto& [second, heard] : onAir)
        EXPECT_NEAR(heard.ms, steady, kStartOnAirMs) << "the beep of second " << second << " against the steady offset;"
                                                     << " second:offset on air:" << seen.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipStartOnAir,
                         ::testing::Values(ClipStartCase{"Take", ClipStart::Take},
                                           ClipStartCase{"PlayedAgainFromItsStart", ClipStart::PlayedAgainFromItsStart}),
                         [](const ::testing::TestParamInfo<ClipStartCase>& info) { return std::string(info.param.name); });

// A file's sound that starts at another time than its pictures by the file's own times: later
// (silence until then) or earlier (its part before the first picture in the file).
struct SoundStartCase {
    const char* name;
    const char* container;
    double soundFrom; // s from the first picture to the sound's first sample
};

// How far the offset of one take's beeps from their pictures on air may stand from another
// take's in the same run: where a take's first sound block falls against the engine's frame
// (a block and a period of the frames at most) sets its level.
constexpr double kTakeLevelMs = 1000.0 * (1024.0 / 48000 + 1.0 / kFps);

class ClipSoundStartOnAir : public RecordingAsOnAir, public ::testing::WithParamInterface<SoundStartCase> {
protected:
    // The clip taken to program (on repeat as asked) and played until its picture of second
    // `until` of the play (a pass's pictures followed on by the next's): the beeps heard from
    // the take on, by the play's second.
    std::map<int, HeardBeep> played(const QString& clip, double seconds, bool repeat, int until)
    {
        const auto drawn = watchProgram();
        const qint64 from = MonotonicClock::system().nowMicros();
        movie = clipOnProgram(clip);
        if (!movie || cameraSlot()->media() != movie) {
            ADD_FAILURE() << "the clip did not open";
            return {};
        }
        movie->setRepeat(repeat);
        const long long pass = std::lround(seconds * kFps);
        const auto followedOn = [&] {
            std::vector<Drawn> d = drawn->frames();
            long long passes = 0;
            long long before = -1;
            for (Drawn& f : d) {
                // The play's pictures from its first second on: a picture of the clip before
                // (the read-back's last of it) is none of them.
                if (before < 0 && f.number > kFps)
                    f.number = -1;
                if (f.tick < from || f.number < 0)
                    continue;
                if (f.number + pass * passes < before - pass / 2)
                    ++passes;
                f.number += pass * passes;
                before = f.number;
            }
            return d;
        };
        const bool reached = apptest::waitUntil(
            [&] {
                const std::vector<Drawn> d = followedOn();
                return !d.empty() && d.back().tick > from && d.back().number >= (long long)until * kFps + 10;
            },
            60000);
        drawn->stop();
        takeOff(movie);
        EXPECT_TRUE(reached) << "the clip played to its second " << until;
        // The beeps the tap heard since the play before was taken off. A block of sound stands
        // for its place in the output's schedule, and a late tick mixes the blocks due since: the
        // take's first block may stand before the take (before the clip was even opened), so no
        // moment tells the take's beeps from the play before's; the order they were heard in does.
        const std::vector<qint64> onsets = tap->onsets();
        const std::vector<qint64> heard(onsets.begin() + std::ptrdiff_t(std::min(m_heardBefore, onsets.size())),
                                        onsets.end());
        m_heardBefore = onsets.size();
        m_pictures.clear();
        for (const Drawn& d : followedOn())
            if (d.tick >= from && d.number >= 0)
                m_pictures.insert(d.number);
        return heardBeeps(followedOn(), heard, from, 0, true);
    }

    static QString shown(const std::map<int, HeardBeep>& beeps)
    {
        QString seen;
        for (const auto& [second, heard] : beeps)
            seen += QString(" %1:%2%3").arg(second).arg(heard.ms, 0, 'f', 1).arg(heard.inStep ? "" : "(late)");
        return seen;
    }

    // Each beep of the play's seconds up to `until` is heard whose picture went on program (a
    // sound that begins soundFrom s after its first picture has no beep at the first second of
    // a pass of the clip's `seconds`): a machine that held the clip up for longer than a second
    // has it leave that time out, its sound and its pictures alike, and a beep left out goes
    // with its picture.
    void expectBeepsOfThePicturesShown(const std::map<int, HeardBeep>& beeps, double seconds, double soundFrom,
                                       int until) const
    {
        for (int second = 0; second <= until; ++second) {
            if (second % int(seconds) < soundFrom)
                continue;
            if (!m_pictures.count((long long)second * kFps)) {
                std::printf("  the picture of second %d passed over, its beep with it%s\n", second,
                            beeps.count(second) ? " (heard)" : "");
                continue;
            }
            EXPECT_TRUE(beeps.count(second)) << "the beep of second " << second << " heard:" << shown(beeps).toStdString();
        }
    }

    // The beeps the tap had heard as the last play was taken off (none before the first).
    size_t m_heardBefore = 0;
    // The pictures of the last play that went on program (by the play's count).
    std::set<long long> m_pictures;
};

TEST_P(ClipSoundStartOnAir, EachBeepSoundsWithItsPictureAsInAClipWhoseSoundStartsWithIt)
{
    const SoundStartCase& c = GetParam();
    ASSERT_NO_FATAL_FAILURE(startProgram("soundstart.tqprj", kFps));
    auto dir = tqtest::scratchDir();
    const QString together = dir->path() + "/together." + c.container;
    const QString apart = dir->path() + "/apart." + c.container;
    constexpr double kSeconds = 4.0;
    ASSERT_TRUE(tqtest::makeBeepClip(together, kSeconds, 320, 180, kFps, 0.0));
    ASSERT_TRUE(tqtest::makeBeepClip(apart, kSeconds, 320, 180, kFps, c.soundFrom));
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return engine->framesRendered() > 10 && !engine->isFading() && engine->programOpacity() >= 1.0; },
        20000));
    tap = std::make_unique<BeepsOnAir>(engine->audioMixer());
    engine->addAudioRender(tap.get());

    // Where a beep stands against its picture on air in this run: the clip whose sound starts
    // with its pictures, past its start.
    const std::map<int, HeardBeep> reference = played(together, kSeconds, false, 3);
    std::vector<double> after;
    for (const auto& [second, heard] : reference)
        if (second > 0)
            after.push_back(heard.ms);
    std::printf("  sound with the pictures, ms:%s\n", qPrintable(shown(reference)));
    expectBeepsOfThePicturesShown(reference, kSeconds, 0.0, 3);
    ASSERT_FALSE(after.empty()) << "beeps heard with their pictures:" << shown(reference).toStdString();
    std::nth_element(after.begin(), after.begin() + after.size() / 2, after.end());
    const double steady = after[after.size() / 2];

    // The other clip on repeat, through its start, its second pass and on: its beeps where the
    // first clip's stood, and each beep, the first and the pass's first included, where the
    // others of its take stand.
    const std::map<int, HeardBeep> onAir = played(apart, kSeconds, true, 6);
    std::printf("  sound from %+.1f s, ms:%s\n", c.soundFrom, qPrintable(shown(onAir)));
    expectBeepsOfThePicturesShown(onAir, kSeconds, c.soundFrom, 6);
    std::vector<double> all;
    for (const auto& [second, heard] : onAir)
        all.push_back(heard.ms);
    ASSERT_FALSE(all.empty());
    std::nth_element(all.begin(), all.begin() + all.size() / 2, all.end());
    const double level = all[all.size() / 2];
    EXPECT_NEAR(level, steady, kTakeLevelMs) << "the clip's beeps against the first clip's; second:offset on air:"
                                             << shown(onAir).toStdString();
    for (const auto& [second, heard] : onAir)
        EXPECT_NEAR(heard.ms, level, kOnAirMs)
            << "the beep of second " << second << " against the clip's others; second:offset on air:"
            << shown(onAir).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Clips, ClipSoundStartOnAir,
                         ::testing::Values(SoundStartCase{"Mp4SoundLater", "mp4", 0.2},
                                           SoundStartCase{"Mp4SoundEarlier", "mp4", -0.2},
                                           SoundStartCase{"MkvSoundLater", "mkv", 0.2},
                                           SoundStartCase{"MkvSoundEarlier", "mkv", -0.2}),
                         [](const ::testing::TestParamInfo<SoundStartCase>& info) { return std::string(info.param.name); });

class RecordingStop : public RecordingAsOnAir {};

TEST_F(RecordingStop, DuringTheHelpersHoldEndsAtTheClickAndIsToldAtItsTime)
{
    ASSERT_NO_FATAL_FAILURE(startProgram("stop.tqprj", kFps));
    auto dir = tqtest::scratchDir();
    ASSERT_NO_FATAL_FAILURE(beepsOnProgram(dir->path(), 20));
    const auto drawn = watchProgram();
    addEntries(dir->path());
    std::vector<OutputFault> closed;
    QObject::connect(engine, &KinetEngine::recordingClosed, engine,
                     [&closed](const OutputFault& fault) { closed.push_back(fault); });
    // The files hold what was drawn from the Record click on, however long their outputs took to
    // open, and the running time the stop is told at counts from that click too.
    const qint64 recordClick = MonotonicClock::system().nowMicros();
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(apptest::waitUntil([&] { return engine->isRecording(); }, 20000));
    const qint64 running = MonotonicClock::system().nowMicros();
    // The helper held for 2 s from a second before the click, the click at about 4 s.
    ASSERT_TRUE(apptest::waitUntil([&] { return MonotonicClock::system().nowMicros() - running >= 3000000; }, 10000));
    const pid_t helper = pid_t(tqtest::childProcessNamed("x264encoder"));
    ASSERT_GT(helper, 0);
    ASSERT_EQ(::kill(helper, SIGSTOP), 0);
    std::thread letGo([helper] {
        // the hold itself, not a wait for a state: the helper answers nothing for this long
        QThread::msleep(2000);
        ::kill(helper, SIGCONT);
    });
    ASSERT_TRUE(apptest::waitUntil([&] { return MonotonicClock::system().nowMicros() - running >= 4000000; }, 10000));
    // The stop's moment lies between the two: a frame ticked between them (the test's thread
    // held there by the machine) may be in the files or not.
    const qint64 click = MonotonicClock::system().nowMicros();
    engine->stopRecording(OutputStop::InBackground);
    const qint64 clicked = MonotonicClock::system().nowMicros();
    letGo.join();
    ASSERT_TRUE(apptest::outputsFinished(60000));
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            QCoreApplication::processEvents();
            return closed.size() >= 2;
        },
        10000));
    drawn->stop();

    // the pictures the engine drew before the click, while the stop was made, and after it
    std::vector<long long> before, during, after;
    std::vector<qint64> beforeTicks;
    long long firstRecorded = -1; // the first of the clip's pictures drawn from the Record click on
    for (const Drawn& d : drawn->frames()) {
        (d.tick < click ? before : d.tick < clicked ? during : after).push_back(d.number);
        if (d.tick < click)
            beforeTicks.push_back(d.tick);
        if (firstRecorded < 0 && d.tick >= recordClick)
            firstRecorded = d.number;
    }
    ASSERT_GE(before.size(), 2u);
    // The last picture drawn before the click is the file's last; a recording leaves a frame out
    // only as the engine's second one within a period (drawn right after the one before it, as
    // a late frame's next one on the pulse is), and then the one before it is the last.
    const size_t n = before.size();
    const bool secondInItsPeriod = beforeTicks[n - 1] - beforeTicks[n - 2] < 1000000 / kFps / 2;
    const long long lastBefore = before.back();
    const long long lastKept = secondInItsPeriod ? before[n - 2] : lastBefore;
    ASSERT_GE(firstRecorded, 0) << "the clip is on program from the Record click on";
    const auto decoded = decodedFiles(dir->path());
    ASSERT_EQ(decoded.size(), 2u) << "a file of each entry";
    for (const auto& [name, r] : decoded) {
        SCOPED_TRACE(qPrintable(name));
        ASSERT_FALSE(r.numbers.empty());
        const long long lastInFile = r.numbers.back();
        std::printf("  %s: %zu pictures, the first %lld, the last %lld; the first drawn from the Record click on %lld, "
                    "the last drawn before the stop click %lld%s, %zu drawn while the stop was made, the first after "
                    "%lld\n",
                    qPrintable(name), r.numbers.size(), r.numbers.front(), lastInFile, firstRecorded, lastBefore,
                    secondInItsPeriod ? " (a second frame in its period)" : "", during.size(),
                    after.empty() ? -1LL : after.front());
        EXPECT_GE(r.numbers.front(), firstRecorded) << "no picture drawn before the Record click";
        const bool drawnBefore = std::find(before.begin(), before.end(), lastInFile) != before.end()
                                 || std::find(during.begin(), during.end(), lastInFile) != during.end();
        EXPECT_TRUE(drawnBefore) << "the file's last picture is one the engine drew before the click";
        EXPECT_LE(lastInFile, during.empty() ? lastBefore : during.back()) << "no picture drawn after the click";
        EXPECT_GE(lastInFile, lastKept) << "the file's last picture is the last the engine drew before the click";
        // the file lasts no longer than Record ran, from its click to the stop's
        EXPECT_LE(double(r.numbers.size()) / kFps, double(click - recordClick) / 1e6 + 0.1);
    }
    for (const OutputFault& f : closed) {
        SCOPED_TRACE(qPrintable(f.entry));
        std::printf("  %s told stopped at %lld ms; clicked at %lld ms of the recording (its outputs ran from %lld ms)\n",
                    qPrintable(f.entry), (long long)f.atMs, (long long)((click - recordClick) / 1000),
                    (long long)((running - recordClick) / 1000));
        EXPECT_EQ(f.kind, OutputFaultKind::None);
        EXPECT_NEAR(double(f.atMs), double(click - recordClick) / 1000.0, 200.0) << "told at the click's time";
    }
}

} // namespace
