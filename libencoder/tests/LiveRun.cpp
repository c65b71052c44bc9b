/*
 * Runs a LibEncoder against the real clock: a feeding thread sleeps until each frame's tick and
 * hands on picture and sound without waiting for the encoders. Signal handlers, called directly in
 * the emitting threads, record results, faults and their times in atomics or under a mutex.
 * runLive() joins the feeder, times stop(), copies what the encoders know, times the destruction
 * and only then takes over the handlers' records. The functions after it read packet times and
 * frame counts from the recorded files through ffprobe.
 */
#include "LiveRun.h"

#include "CodecTestSupport.h"

#include "libencoder/core/Encoder.h"
#include "libencoder/core/LibEncoder.h"
#include "libencoder/mux/FragmentRemux.h"

#include "libcommon/media/TimeStamp.h"
#include "libcommon/timing/MonotonicClock.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <thread>

namespace enctest {

LiveResult runLive(const std::vector<CodecPreset*>& presets, const LiveOptions& o)
{
    LiveResult run;
    const int w = presets.front()->videoOutput()->width;
    const int h = presets.front()->videoOutput()->height;
    const double fps = presets.front()->videoOutput()->frameRate;
    auto encoder = std::make_unique<LibEncoder>();
    encoder->setKeepTime(o.keepTime);
    // This one timer dates the fault, the failure and the reported output faults, so their
    // differences are delays. It starts before start(), so the 20 s limits below include the time
    // start() takes.
    QElapsedTimer clock;
    clock.start();
    std::atomic<int> first{-99};
    std::atomic<int> later{0};
    std::atomic<long long> failureAt{-1};
    QObject::connect(encoder.get(), &LibEncoder::encoderResult, encoder.get(),
                     [&](int code) {
                         // Only the first code replaces -99. Each later -1 is counted, and the one
                         // that finds the count at 0 also notes the time, so failureAt keeps the
                         // earliest failure.
                         int expected = -99;
                         if (!first.compare_exchange_strong(expected, code) && code == -1) {
                             if (later.fetch_add(1) == 0)
                                 failureAt.store(clock.elapsed());
                         }
                     },
                     Qt::DirectConnection);
    std::atomic<int> told{0};
    std::atomic<long long> toldAt{-1};
    std::atomic<int> startFaults{0};
    std::atomic<int> lateStartFaults{0};
    std::mutex faultsMutex;
    std::vector<OutputFault> runningFaults;
    QObject::connect(encoder.get(), &LibEncoder::outputFailed, encoder.get(),
                     [&](const OutputFault& fault) {
                         // A fault of an output that is not running is a failed start. It is
                         // sorted by whether the first result is already in: before it
                         // startFaults, after it lateStartFaults. Neither kind enters
                         // runningFaults or the time in toldAt.
                         if (!fault.running) {
                             (first.load() == -99 ? startFaults : lateStartFaults).fetch_add(1);
                             return;
                         }
                         {
                             std::lock_guard<std::mutex> lock(faultsMutex);
                             runningFaults.push_back(fault);
                         }
                         if (told.fetch_add(1) == 0)
                             toldAt.store(clock.elapsed());
                     },
                     Qt::DirectConnection);
    std::vector<OutputFault> closed; // told by the stop, on the stopping thread
    QObject::connect(encoder.get(), &LibEncoder::outputClosed, encoder.get(),
                     [&](const OutputFault& file) {
                         std::lock_guard<std::mutex> lock(faultsMutex);
                         closed.push_back(file);
                     },
                     Qt::DirectConnection);
    // the worker tells the starts, one after the other
    std::vector<int> started;
    std::atomic<int> startedBeforeResult{0};
    QObject::connect(encoder.get(), &LibEncoder::outputStarted, encoder.get(),
                     [&](int entry) {
                         started.push_back(entry);
                         if (first.load() == -99)
                             startedBeforeResult.fetch_add(1);
                     },
                     Qt::DirectConnection);
    for (CodecPreset* p : presets)
        encoder->addCodecProfile(p);
    // Taken just before start(): the stamps of the frames drawn before the start count back from
    // here, and startToStopMs counts forward from it.
    const qint64 startedMicros = MonotonicClock::system().nowMicros();
    if (!encoder->start(o.skipFrames))
        return run;
    // When no result comes, result stays -99 and the run goes straight to the stop without
    // feeding.
    while (first.load() == -99 && clock.elapsed() < 20000)
        QThread::msleep(5);
    run.result = first.load();
    // The frames are drawn once the facade takes them, as the engine's are once it records.
    while (run.result == 0 && !encoder->isEncoding() && clock.elapsed() < 20000)
        QThread::msleep(1);
    // Written by the feeding thread and read after join(), which makes the plain variable
    // sufficient.
    long long faultAt = -1;
    if (run.result == 0 && o.callback)
        encoder->encodingCallback(o.callback);
    if (run.result == 0) {
        // a ring deeper than the queues on the way, as the engine's read-back keeps
        const int ring = 16;
        // The ring lives in the same block as the stop() call, so its pictures outlast the
        // encoding of frames still queued then.
        std::vector<std::vector<unsigned char>> buffers(ring);
        const int frames = int(o.seconds * fps);
        const int samplesPerFrame = int(48000 / fps);
        long long sample = 0;
        bool faulted = false;
        std::thread feeder([&] {
            // The two clocks are read back to back so that the sleeps, which use start, and the
            // stamps, which use startMicros, share one origin.
            const auto start = std::chrono::steady_clock::now();
            const qint64 startMicros = MonotonicClock::system().nowMicros();
            struct Held {
                std::vector<unsigned char> picture;
                TimeStamp stamp;
            };
            std::vector<Held> held; // on their way at the end
            const auto hand = [&](unsigned char* picture, TimeStamp* stamp) {
                unsigned char* rows[2][3] = {{picture, picture, picture}, {nullptr, nullptr, nullptr}};
                QSize sizes[3] = {QSize(w, h), QSize(w, h), QSize(w, h)};
                int formats[3] = {1, 1, 1};
                encoder->enqueueVideo(rows, sizes, formats, stamp);
            };
            for (int f = 0; f < frames; ++f) {
                const bool before = f < o.drawnBefore;
                // With drawnBefore 3 at 25 fps, frames 0 to 3 are all due at firstTickUs, frame 4
                // is due 40000 us later and frame 5 after 80000 us. Ticks are computed from the
                // frame index, so rounding and oversleeping do not add up.
                const long long tick = o.firstTickUs + (long long)(std::max(0, f - o.drawnBefore) * 1e6 / fps);
                const int late = o.lateMs ? o.lateMs(f) : 0;
                // Only the sleep includes the lateness; the stamp below uses the bare tick, so a
                // late frame still tells when it was drawn.
                std::this_thread::sleep_until(start + std::chrono::microseconds(tick + late * 1000LL));
                // faultAt 1.5 at 25 fps falls on frame 37, and the fault comes before that frame
                // is handed on. The comparison is >= with a flag, so it happens once.
                if (!faulted && o.faultAt >= 0 && f >= int(o.faultAt * fps)) {
                    faulted = true;
                    faultAt = clock.elapsed();
                    if (o.fault)
                        o.fault();
                }
                if (o.stopAtFailure && later.load() > 0)
                    break;
                if (o.until && o.until(encoder.get()))
                    break;
                if (o.starved && o.starved(f)) {
                    // A starved frame brings neither picture nor sound. Counting its samples
                    // leaves a hole in the tone instead of shifting all later sound forward.
                    sample += samplesPerFrame; // the engine's clock went on
                    continue;
                }
                auto& buf = buffers[size_t(f % ring)];
                buf = o.picture ? o.picture(f) : pattern(w, h, 1, f);
                if (o.noise) {
                    // A xorshift generator seeded from the frame index, so each frame's noise
                    // differs but is the same in every run. The seed must not be zero, as xorshift
                    // would then stay at zero.
                    uint32_t x = 2463534242u + uint32_t(f);
                    for (size_t i = 0; i < size_t(w) * h; ++i) {
                        x ^= x << 13;
                        x ^= x >> 17;
                        x ^= x << 5;
                        // Halving the pattern leaves at most 127 and the noise adds at most 127,
                        // so the sum of 254 fits the byte.
                        buf[i] = uint8_t(buf[i] / 2 + (x & 0x7f));
                    }
                }
                unsigned char* rows[2][3] = {{buf.data(), buf.data(), buf.data()}, {nullptr, nullptr, nullptr}};
                // Only the first picture pointer is cleared; the other two still show the frame.
                if (o.noProgram && o.noProgram(f))
                    rows[0][0] = nullptr;
                QSize sizes[3] = {QSize(w, h), QSize(w, h), QSize(w, h)};
                int formats[3] = {1, 1, 1};
                TimeStamp stamp;
                stamp.frame = f;
                stamp.frameRate = fps;
                // With drawnBefore 3 at 25 fps, frames 0, 1 and 2 are stamped 81, 41 and 1 ms
                // before start() was called.
                stamp.tickMicros = before ? startedMicros - 1000 - (long long)((o.drawnBefore - 1 - f) * 1e6 / fps)
                                          : startMicros + tick;
                // With 100 frames and 3 on their way, frames 97 to 99 are copied and kept back, as
                // their ring slots do not belong to them for good. Their sound is still handed on
                // in time.
                if (f >= frames - o.onTheirWayAtTheEnd)
                    held.push_back({buf, stamp});
                else
                    encoder->enqueueVideo(rows, sizes, formats, &stamp);
                auto audio = tone(samplesPerFrame, 48000, sample);
                sample += samplesPerFrame;
                unsigned char* blocks[3] = {audio.data(), audio.data(), audio.data()};
                encoder->enqueueAudio(blocks, int(audio.size()));
            }
            // Without held frames the end is not marked and the caller's stop() alone ends the
            // run.
            if (held.empty())
                return;
            // The stop comes once the clock has passed the last frame's tick (the encoder's
            // clock and the stamps' are both the monotonic one): those frames were drawn before it.
            while (MonotonicClock::system().nowMicros() <= held.back().stamp.tickMicros)
                std::this_thread::yield();
            // The mark comes before the held frames, so the encoder has to judge them by their
            // stamps and not by their arrival.
            encoder->markEnd();
            for (Held& frame : held)
                hand(frame.picture.data(), &frame.stamp);
            std::vector<unsigned char> after = o.picture ? o.picture(frames) : pattern(w, h, 1, frames);
            // The additional frame takes the next index and a tick read after the mark, so it lies
            // beyond the end although it arrives before stop().
            TimeStamp stamp = held.back().stamp;
            stamp.frame += 1;
            stamp.tickMicros = MonotonicClock::system().nowMicros();
            hand(after.data(), &stamp);
        });
        feeder.join();
        QElapsedTimer t;
        t.start();
        run.startToStopMs = (MonotonicClock::system().nowMicros() - startedMicros) / 1000;
        encoder->stop();
        run.stopMs = t.elapsed();
    } else {
        encoder->stop();
    }
    // Set only when both moments exist: a fault at 1500 ms and a failure at 1730 ms give 230.
    if (failureAt.load() >= 0 && faultAt >= 0)
        run.failureAfterFaultMs = failureAt.load() - faultAt;
    if (toldAt.load() >= 0 && faultAt >= 0)
        run.outputFaultAfterFaultMs = toldAt.load() - faultAt;
    for (IEncoder* e : encoder->encoders())
        if (auto* enc = dynamic_cast<Encoder*>(e)) {
            // The encoders go with the facade, so file names and counters are copied before the
            // reset.
            run.files << enc->currentFile();
            run.syncs.push_back(*enc->getSyncInfo());
        }
    run.facade = *encoder->syncInfo();
    QElapsedTimer t;
    t.start();
    encoder.reset();
    // Measured before the wait for the background work, so destroyMs covers the facade's
    // destructor alone.
    run.destroyMs = t.elapsed();
    FragmentRemux::waitForBackground(); // files of earlier time splits get their index there
    run.laterFailures = later.load();
    run.outputFaults = told.load();
    run.startFaults = startFaults.load();
    run.lateStartFaults = lateStartFaults.load();
    run.started = started;
    run.startedBeforeResult = startedBeforeResult.load();
    {
        std::lock_guard<std::mutex> lock(faultsMutex);
        run.runningFaults = runningFaults;
        run.closed = closed;
    }
    return run;
}

namespace {
// One row per packet of the given stream, in the order of the file: the time, then the duration.
// The tool's return value is not used, so a failed run shows only as missing rows.
std::vector<QStringList> packetRows(const QString& file, const char* stream)
{
    QString out;
    tqtest::runTool("ffprobe", {"-v", "error", "-select_streams", stream, "-show_entries", "packet=pts_time,duration_time",
                                "-of", "csv=p=0", file},
                    60000, &out);
    std::vector<QStringList> rows;
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts))
        rows.push_back(line.trimmed().split(','));
    return rows;
}
} // namespace

std::vector<double> videoTimes(const QString& file)
{
    std::vector<double> times;
    for (const QStringList& r : packetRows(file, "v:0")) {
        bool ok = false;
        // value(0) is empty for a row without fields, and N/A does not convert; ok is false for
        // both and the packet is skipped.
        const double t = r.value(0).toDouble(&ok);
        if (ok)
            times.push_back(t);
    }
    return times;
}

double audioEnd(const QString& file)
{
    double end = -1;
    for (const QStringList& r : packetRows(file, "a:0")) {
        bool ok = false;
        const double t = r.value(0).toDouble(&ok);
        // Takes the largest end and not the last row's: a packet at 3.98 lasting 0.02 ends at 4.0.
        // A duration that does not convert adds 0.
        if (ok)
            end = std::max(end, t + r.value(1).toDouble());
    }
    return end;
}

double firstPacketTime(const QString& file, const char* stream)
{
    // The first packet in the file with a readable time, which need not be the one with the
    // smallest time.
    for (const QStringList& r : packetRows(file, stream)) {
        bool ok = false;
        const double t = r.value(0).toDouble(&ok);
        if (ok)
            return t;
    }
    return -1;
}

int decodedFrames(const QString& file)
{
    QString out;
    tqtest::runTool("ffprobe", {"-v", "error", "-select_streams", "v:0", "-count_frames", "-show_entries",
                                "stream=nb_read_frames", "-of", "csv=p=0", file},
                    60000, &out);
    // the tool's complaints about a cut-off file may come with the count
    for (const QString& line : out.split('\n', Qt::SkipEmptyParts)) {
        bool ok = false;
        const int n = line.trimmed().toInt(&ok);
        if (ok)
            return n;
    }
    return 0;
}

double largestGap(std::vector<double> times)
{
    // The times may come in decoding order, where neighbours are not neighbours on screen. 0,
    // 0.12, 0.04, 0.08 has a largest gap of 0.04 once sorted. Fewer than two times give 0.
    std::sort(times.begin(), times.end());
    double gap = 0;
    for (size_t i = 1; i < times.size(); ++i)
        gap = std::max(gap, times[i] - times[i - 1]);
    return gap;
}

} // namespace enctest
