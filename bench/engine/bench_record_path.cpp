// The whole program-to-file path: a 1280x720 source uploaded every frame on program, the engine
// paced at 25 fps by the wall clock, the program read back as NV12 and recorded to H.264/MP4
// through the engine's recording encoder. Reports the process's CPU seconds per second of
// recording and the frames the encoder dropped (target: none). Run under xvfb-run; never run by
// CTest.

#include "bench/engine/EngineBench.h"
#include "libcommon/interfaces/AVSync.h"
#include "libcommon/presets/CodecPreset.h"
#include "libencoder/core/LibEncoder.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>

#include <ctime>
#include <memory>

namespace {

// Adds up the CPU time of all threads in the process, so rendering, read-back and encoding threads
// count along with the caller.
double processCpuSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

// Sets up one engine and source, then records for the given number of seconds while this thread
// issues the frame pulses. CPU time and wall time are taken around the pulse loop alone, leaving
// out set-up and the stop.
void BM_RecordProgram(benchmark::State& state)
{
    const int width = 1280;
    const int height = 720;
    const int seconds = int(state.range(0));
    ProjectPreset preset;
    preset.videoOutput()->width = width;
    preset.videoOutput()->height = height;
    preset.videoOutput()->frameRate = 25.0;
    preset.processing()->downloadUsage = 1;
    std::unique_ptr<KinetEngine> engine = enginebench::makeEngine(preset);
    if (!engine) {
        state.SkipWithError("engine initialization failed");
        return;
    }
    MediaPreset media(preset);
    media.mediaInfo()->kind = EnumType::MediaImage;
    auto* source = new enginebench::UploadedSource(media, width, height, 13, 0); // the registry deletes it
    engine->addMedia(source);
    engine->setProgram(0, source);
    enginebench::CountingView view;
    enginebench::startManualFrames(*engine, view);

    // The recording goes into a temporary directory that is deleted with its contents when the
    // function returns.
    QTemporaryDir dir;
    for (auto _ : state) {
        auto* profile = new CodecPreset;
        *profile->container() = "mp4";
        profile->videoCodec()->codec = "H264";
        profile->videoCodec()->width = width;
        profile->videoCodec()->height = height;
        profile->videoCodec()->frameRate = 25.0;
        profile->videoCodec()->bitRate = 4000;
        // With audio off, the figures cover the video path only.
        profile->audioCodec()->enabled = false;
        profile->videoOutput()->width = width;
        profile->videoOutput()->height = height;
        profile->videoOutput()->frameRate = 25.0;
        profile->local()->enabled = true;
        profile->local()->path = dir.path();
        profile->local()->fileTag = "bench %C";
        engine->addRecordingProfile(profile);
        if (!engine->startRecording()) {
            state.SkipWithError("recording did not start");
            break;
        }
        QElapsedTimer wait;
        wait.start();
        // Recording does not have to be active as soon as startRecording returns. Events are
        // processed meanwhile so that work queued to this thread can run, for at most ten seconds.
        while (!engine->isRecording() && wait.elapsed() < 10000) {
            QCoreApplication::processEvents();
            QThread::msleep(1);
        }
        const int frames = seconds * 25;
        const double cpuStart = processCpuSeconds();
        QElapsedTimer clock;
        clock.start();
        for (int f = 0; f < frames; ++f) {
            // 40 ms is one frame at 25 fps. Due times count from the common start, so frame 3 is
            // due at 120 ms however late frame 2 was, and delays do not add up.
            const qint64 due = qint64(f) * 40;
            // Short sleeps keep the pulse close to its due time without a busy loop, whose CPU
            // time would end up in the result.
            while (clock.elapsed() < due)
                QThread::usleep(500);
            engine->timerCallback();
        }
        const double wall = double(clock.nsecsElapsed()) / 1e9;
        const double cpu = processCpuSeconds() - cpuStart;
        uint64_t drops = 0;
        uint64_t in = 0;
        // The sync counters are read while the encoders still run, so frames handled during the
        // stop are not included.
        for (IEncoder* e : engine->libEncoder()->encoders()) {
            drops += e->getSyncInfo()->inputDrops + e->getSyncInfo()->outputDrops;
            in += e->getSyncInfo()->videoFramesIn;
        }
        engine->stopRecording();
        // A value of 1.0 means one core fully busy throughout; several threads together can exceed
        // it.
        state.counters["cpu_s_per_s"] = wall > 0 ? cpu / wall : 0.0;
        state.counters["dropped"] = double(drops);
        state.counters["frames_in"] = double(in);
        state.counters["pulses"] = frames;
        state.counters["rendered"] = double(engine->framesRendered());
    }

    // The early break above also arrives here, so the engine is ended after a failed start too.
    enginebench::endEngine(engine, nullptr, {source});
}

// One iteration of 8 seconds gives 200 pulses, and its length is fixed by the clock, so repeating
// it to reach a minimum time is unnecessary.
BENCHMARK(BM_RecordProgram)->Arg(8)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

} // namespace

int main(int argc, char** argv)
{
    return enginebench::benchMain(argc, argv, enginebench::runBenchmarks);
}
