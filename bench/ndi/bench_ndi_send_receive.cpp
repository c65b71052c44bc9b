// 1080p59.94 UYVY through the NDI layer between two processes: this program receives with the
// NDI receiver and starts itself again as the sender (the NDI sender output fed in real time).
// Reports, for TQ_BENCH_SECONDS (default 10) of sending: CPU seconds per second of each side,
// frames per second received, and frames lost (sent but never received, and dropped by the
// sender's queue).
#include "libcommon/constants/SharedConstants.h"
#include "libingest/ndi/INdiCallback.h"
#include "libingest/ndi/NdiInput.h"
#include "libingest/ndi/NdiManager.h"
#include "libingest/ndi/NdiOutput.h"
#include "runtimes/ndi/NdiLib.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <sys/resource.h>
#include <vector>

namespace {

// One executable plays both roles: started plainly it receives, and with --send it becomes the
// sender. The receiver sets up the environment, launches its own binary as a child, finds the
// announced source and attaches a counting callback to it. It measures over a window that begins
// once frames arrive, then waits for the child, whose own report appears in the same terminal. The
// sender paces picture and sound from one clock, and both sides take the duration from the same
// variable.
constexpr int kW = 1920, kH = 1080;
constexpr double kRate = 59.94;

double cpuSeconds(int who)
{
    rusage usage{};
    getrusage(who, &usage);
    return usage.ru_utime.tv_sec + usage.ru_stime.tv_sec + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The child inherits the environment, so both processes get the same length. An unset, unreadable,
// zero or negative value gives 10.
int seconds()
{
    const int s = qEnvironmentVariableIntValue("TQ_BENCH_SECONDS");
    return s > 0 ? s : 10;
}

int send()
{
    NdiManager manager;
    if (!manager.initialize())
        return 1;
    ProjectPreset project;
    project.videoOutput()->width = kW;
    project.videoOutput()->height = kH;
    project.videoOutput()->frameRate = kRate;
    OutputInfo info;
    info.ndiName = "Bench";
    info.width = kW;
    info.height = kH;
    NdiOutput output(manager.ndiLib());
    if (!output.initialize(&project, info) || !output.start())
        return 1;
    // Two different pictures alternate, so neighbouring frames are never identical. UYVY takes 2
    // bytes per pixel, 4,147,200 bytes a frame.
    std::vector<uint8_t> frames[2] = {std::vector<uint8_t>(size_t(kW) * kH * 2, 0x80), std::vector<uint8_t>(size_t(kW) * kH * 2, 0x10)};
    // One block covers 1024 sample times at 4 bytes each, matching the 1024 used in the pacing
    // below.
    std::vector<uint8_t> audio(4096, 0);
    QThread::msleep(1500); // time for the receiver to find and connect
    const double start = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer clock;
    clock.start();
    long long sent = 0, blocks = 0;
    while (clock.elapsed() < seconds() * 1000) {
        const double now = clock.nsecsElapsed() / 1e9;
        // Sends whatever is due by now, so a late wake-up is made good and the average rate holds.
        // At 0.1 s, 5.994 frames are due and the sixth has been queued.
        while (sent < now * kRate)
            output.enqueueVideo(frames[sent++ % 2].data(), kW, kH, EnumType::UYVY);
        // The same rule for sound at 48000 samples a second: at 0.1 s 4800 samples are due, so
        // five blocks (5120) have been queued.
        while (blocks * 1024 < now * 48000) {
            output.enqueueAudio(audio.data(), int(audio.size()));
            ++blocks;
        }
        // Keeps the loop from spinning. Its accuracy does not matter, because the amounts due come
        // from the clock.
        QThread::msleep(1);
    }
    QThread::msleep(300); // let the queue drain
    // The CPU time and the clock both run on through the 300 ms drain, so the quotient covers one
    // and the same period.
    std::printf("sent %lld frames, sender queue drops %d, sender cpu %.3f s/s\n", sent, int(output.sync()->outputDrops),
                (cpuSeconds(RUSAGE_SELF) - start) / (clock.elapsed() / 1000.0));
    std::fflush(stdout);
    return 0;
}

// The counters are atomic because main polls them from its own thread while the receiver delivers
// frames. Null frames are not counted.
class Counter : public INdiCallback {
public:
    void capVideoData(NDIlib_video_frame_v2_t* frame) override
    {
        if (frame)
            ++frames;
    }
    void capAudioData(NDIlib_audio_frame_interleaved_16s_t* frame) override
    {
        if (frame)
            ++audio;
    }
    std::atomic<long long> frames{0}, audio{0};
};

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc > 1 && QByteArray(argv[1]) == "--send")
        return send();

    QTemporaryDir dir;
    // Set before the manager initializes and before the child starts, so both processes see the
    // same directory.
    qputenv("TQ_NDI_DIRECTORY", dir.path().toLocal8Bit());
    NdiManager manager;
    if (!manager.initialize()) {
        std::fprintf(stderr, "no NDI runtime at %s\n", qPrintable(NdiManager::runtimePath()));
        return 1;
    }
    QProcess sender;
    sender.setProcessChannelMode(QProcess::ForwardedChannels);
    sender.start(QCoreApplication::applicationFilePath(), {"--send"});
    NDIlib_v4* lib = manager.ndiLib();
    // The first field asks the finder to include sources on this machine, which is where the
    // sender runs.
    NDIlib_find_create_t settings{true, nullptr, nullptr};
    void* finder = lib->find_create_v2(&settings);
    uint32_t count = 0;
    const NDIlib_source_t* sources = nullptr;
    QElapsedTimer clock;
    clock.start();
    while (count == 0 && clock.elapsed() < 10000) {
        lib->find_wait_for_sources(finder, 100);
        sources = lib->find_get_current_sources(finder, &count);
    }
    if (count == 0) {
        std::fprintf(stderr, "the sender did not appear\n");
        return 1;
    }
    Counter counter;
    NdiInput input(lib, &counter);
    // The source list belongs to the finder, so the name and address are passed on before
    // find_destroy releases it.
    input.initialize(sources[0].name, sources[0].address, false, false);
    lib->find_destroy(finder);
    // Measure while the sender sends.
    while (counter.frames.load() == 0 && clock.elapsed() < 20000)
        QThread::msleep(5);
    // Taken after the first frame has arrived, so discovery and connection time do not lower the
    // rate.
    const long long firstFrames = counter.frames.load();
    const double cpu0 = cpuSeconds(RUSAGE_SELF);
    QElapsedTimer window;
    window.start();
    // The window is 600 ms shorter than the sending time, 9400 ms for the default 10 s, so that it
    // closes before the sender stops.
    QThread::msleep(qint64(seconds()) * 1000 - 600);
    const double elapsed = window.elapsed() / 1000.0;
    const long long received = counter.frames.load() - firstFrames;
    const double cpu = (cpuSeconds(RUSAGE_SELF) - cpu0) / elapsed;
    // The counter keeps running during this wait, so the total printed below also takes in frames
    // after the window and can be held against the sender's count.
    sender.waitForFinished(30000);
    std::printf("received %.2f frames/s (target %.2f), receiver cpu %.3f s/s, audio blocks %lld, total frames %lld\n",
                received / elapsed, kRate, cpu, counter.audio.load(), counter.frames.load());
    return 0;
}
