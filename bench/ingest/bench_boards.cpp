// One 1080p59.94 output and one input through each board layer (our DeckLink runtime and our
// AJA board layer), playout looped back into capture: CPU seconds per second, frames played and
// captured per second, and frames dropped (target: none); and a UHD 2160p29.97 playout over four
// AJA links into a quad-link capture. Run by hand:
//   build/bench/ingest/bench_boards [seconds]   (default 10)

#include "libcommon/media/TimeStamp.h"
#include "libcommon/presets/ProjectPreset.h"
#include "libingest/aja/AjaController.h"
#include "libingest/aja/AjaManager.h"
#include "libingest/aja/AjaOutput.h"
#include "libingest/decklink/DecklinkController.h"
#include "libingest/decklink/DecklinkOutput.h"
#include "runtimes/decklink/DeckLinkRuntimeControl.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

namespace {

double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

class CountingInput : public DecklinkController {
public:
    decklink::HRESULT VideoInputFrameArrived(decklink::IDeckLinkVideoInputFrame* v, decklink::IDeckLinkAudioInputPacket*) override
    {
        if (v && !(v->GetFlags() & decklink::bmdFrameHasNoInputSource))
            ++frames;
        return decklink::S_OK;
    }
    void formatChanged(int, unsigned) override {}
    void connectionChanged(unsigned, unsigned) override {}
    std::atomic<long> frames{0};
};

class CountingAja : public AjaInterface {
public:
    void inputFrameArrived(AjaVideoFrame* v, AjaAudioFrame*) override
    {
        if (v)
            ++frames;
    }
    std::atomic<long> frames{0};
};

// How late the feeder itself handed frames over (a starved feeder is a late engine, not a late
// board layer).
struct FeedLateness {
    double maxMs = 0.0;
    long framesLate = 0; // handed over more than a frame time after their time
};

// Feeds the engine's side: a frame in the output's format (4:2:2, as the engine reads back for
// these outputs) and the sound of a frame time, at 59.94 fps (or the rate given).
template <typename Output>
FeedLateness feed(Output& output, double seconds, int width = 1920, int height = 1080, long long rateNum = 60000)
{
    FeedLateness lateness;
    const double frameMs = 1001000.0 / double(rateNum);
    std::vector<unsigned char> frame(size_t(width) * size_t(height) * 2, 90);
    std::vector<unsigned char> sound(size_t(48000 * 1001 / rateNum + 1) * 4, 0);
    TimeStamp stamp;
    stamp.highRate = true;
    const auto start = std::chrono::steady_clock::now();
    for (long n = 0;; ++n) {
        const auto due = start + std::chrono::nanoseconds(n * 1001000000000LL / rateNum);
        if (std::chrono::duration<double>(due - start).count() > seconds)
            break;
        std::this_thread::sleep_until(due);
        const double lateMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - due).count();
        lateness.maxMs = std::max(lateness.maxMs, lateMs);
        if (lateMs > frameMs)
            ++lateness.framesLate;
        stamp.phase = (n % 2) ? 2 : 1;
        output.enqueueVideo(frame.data(), width, height, 11, &stamp);
        output.enqueueAudio(sound.data(), int(sound.size()));
    }
    return lateness;
}

void reportFeed(const FeedLateness& f)
{
    std::printf("          feeder late at most %.1f ms, %ld frames more than a frame time late\n", f.maxMs, f.framesLate);
}

void report(const char* name, double seconds, double cpu, long played, long captured, long dropped)
{
    std::printf("%-9s CPU %.3f s/s  played %.2f fps  captured %.2f fps  dropped %ld\n", name, cpu / seconds,
                double(played) / seconds, double(captured) / seconds, dropped);
}

// One AJA playout looped back into one capture on the board model given.
void benchAja(ProjectPreset& preset, double seconds, const char* name, const char* model, const char* outputName,
              const char* mode, const char* inputName, int width, int height, long long rateNum)
{
    ntv2sim::loadModel(model);
    AjaManager manager;
    OutputInfo info;
    info.deviceName = outputName;
    info.text2 = mode;
    info.format = 11;
    AjaOutput output;
    CountingAja receiver;
    AjaController input(&receiver);
    if (output.initialize(&preset, info) && output.start() && input.startCapture(inputName, 0, 0, 0)) {
        const double cpu0 = cpuSeconds();
        const long before = receiver.frames.load();
        const FeedLateness late = feed(output, seconds, width, height, rateNum);
        report(name, seconds, cpuSeconds() - cpu0, long(ntv2sim::framesPlayed(0)), receiver.frames.load() - before,
               long(output.queueDrops()));
        reportFeed(late);
    } else {
        std::printf("%s: the bench board did not start\n", name);
    }
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 10.0;
    ProjectPreset preset;
    preset.videoOutput()->frameRate = 59.94;

    // DeckLink: our runtime from the build folder.
    const QString exe = QFileInfo("/proc/self/exe").canonicalFilePath();
    DecklinkApi::setLibraryFolder(QFileInfo(exe).dir().absoluteFilePath("../runtimes/decklink"));
    if (auto load = reinterpret_cast<TqDeckLinkLoadModelFn>(DecklinkApi::symbol("TqDeckLinkLoadModel"))) {
        load(R"({"boards":[{"displayName":"Bench","modelName":"Bench","inputModes":["1080p59.94"],"outputModes":["1080p59.94"]}]})");
        OutputInfo info;
        info.deviceName = "Bench";
        info.text2 = "1080p59.94";
        info.format = 11;
        DecklinkOutput output;
        CountingInput input;
        if (output.initialize(&preset, info) && output.start() && input.initialize("Bench", -1) &&
            input.startCapture(0, 0, false)) {
            const double cpu0 = cpuSeconds();
            const FeedLateness late = feed(output, seconds);
            int64_t in = 0, shown = 0, dropped = 0;
            reinterpret_cast<TqDeckLinkStatsFn>(DecklinkApi::symbol("TqDeckLinkStats"))(0, &in, &shown, &dropped);
            report("DeckLink", seconds, cpuSeconds() - cpu0, long(shown), input.frames.load(),
                   long(dropped) + long(output.queueDrops()));
            std::printf("          of which dropped by the board %ld, by the output's queue %ld; shown late %ld\n",
                        long(dropped), long(output.queueDrops()), long(output.lateFrames()));
            reportFeed(late);
            input.stopCapture();
        } else {
            std::printf("DeckLink: the bench board did not start\n");
        }
    } else {
        std::printf("DeckLink: our runtime was not found\n");
    }

    // AJA: our board layer; then UHD, square division out of frame stores 5-8 and a quad-link
    // SDI capture into 1-4.
    benchAja(preset, seconds, "AJA", R"({"boards":[{"displayName":"Bench","formats":[15]}]})", "Bench Output 1",
             "1080p59.94", "Bench Input 2", 1920, 1080, 60000);
    benchAja(preset, seconds, "AJA UHD",
             R"({"boards":[{"displayName":"Bench UHD","sdiInputs":8,"sdiOutputs":8,"videoChannels":8,
                 "frameStores":8,"audioSystems":8,"argb":false,"formats":[6,201]}]})",
             "Bench UHD Output 5", "2160p29.97", "Bench UHD Input 1", 3840, 2160, 30000);
    return 0;
}
