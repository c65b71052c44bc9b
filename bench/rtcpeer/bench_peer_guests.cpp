// Guests in one process, each a bridge of its own joined to the program's room through a
// relay on 127.0.0.1 (ICE on loopback only). For 1, 2 and 4 VP8 guests the program bridge
// sends a 1280x720 test picture at 30 fps for a few seconds; reported: the shared encoders
// running (one per codec), the CPU of the whole process in % of one core, the time from join
// to each guest's first picture, and the mean delay from handing a frame to the bridge to its
// arrival at a guest (frames counted in order: where the encoder drops frames under load the
// figure is an upper bound).
//   bench_peer_guests [seconds]

#include "librtcpeer/tests/FakeRelay.h"

#include "librtcpeer/peer/Conductor.h"
#include "librtcpeer/peer/GuestCallServices.h"
#include "librtcpeer/peer/WebrtcManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QThread>

#include <atomic>
#include <cstdio>
#include <ctime>
#include <deque>
#include <memory>
#include <vector>

namespace {

double cpuSeconds()
{
    timespec t;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) / 1e9;
}

struct Guest : public IWebrtcReciveInterface {
    QElapsedTimer* clock = nullptr;
    std::atomic<qint64> firstPicture{-1};
    std::atomic<long long> frames{0};
    void uncompressAudio(const unsigned char*, int, int, int, int) override {}
    void compressVideo(int, int, const unsigned char*, int, int, bool key) override
    {
        if (firstPicture.load() < 0 && key)
            firstPicture.store(clock->elapsed());
        if (firstPicture.load() >= 0)
            frames.fetch_add(1);
    }
    void onUserName(const QString&) override {}
    void uncompressVideo(const unsigned char**, int*, int, int, int) override {}
};

CodecPreset preset()
{
    CodecPreset p;
    p.videoCodec()->width = 1280;
    p.videoCodec()->height = 720;
    p.videoCodec()->frameRate = 30;
    p.videoCodec()->bitRate = 2500;
    return p;
}

void run(int guests, int seconds)
{
    FakeRelay relay(1000, 2000);
    relay.listen();
    QElapsedTimer clock;
    clock.start();
    // Declared before the bridges: the encoders read the picture after enqueueVideo returns,
    // and calls reach their receivers until the bridges are gone.
    std::vector<unsigned char> picture(1280 * 720 * 3 / 2, 128);
    std::vector<std::unique_ptr<Guest>> receivers;
    std::vector<std::unique_ptr<Guest>> programReceivers;
    WebrtcManager program;
    program.setCodecPreset(preset());
    std::vector<std::unique_ptr<WebrtcManager>> sides;
    for (int i = 0; i < guests; ++i) {
        auto g = std::make_unique<Guest>();
        g->clock = &clock;
        auto side = std::make_unique<WebrtcManager>();
        const QString room = QString("bench-%1").arg(i);
        auto at = std::make_unique<Guest>();
        at->clock = &clock;
        program.createWebrtc(at.get(), relay.url(), room, "Program", 0);
        side->createWebrtc(g.get(), relay.url(), room, "Guest", 1);
        receivers.push_back(std::move(g));
        programReceivers.push_back(std::move(at));
        sides.push_back(std::move(side));
    }
    QElapsedTimer connectWait;
    connectWait.start();
    while (connectWait.elapsed() < 20000) {
        bool all = true;
        for (const auto& c : program.conductors())
            all = all && c->isConnected();
        if (all)
            break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    const double cpu0 = cpuSeconds();
    const qint64 wall0 = clock.elapsed();
    std::deque<qint64> sent;
    long long frame = 0;
    double delaySum = 0;
    long long delayCount = 0;
    long long seen = 0;
    while (clock.elapsed() - wall0 < seconds * 1000) {
        for (int y = 0; y < 720; ++y)
            picture[size_t(y) * 1280 + size_t(frame % 1280)] = 255;
        program.enqueueVideo(picture.data(), 1280, 720, 1);
        sent.push_back(clock.elapsed());
        ++frame;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        const long long now = receivers[0]->frames.load();
        while (seen < now && !sent.empty()) {
            delaySum += double(clock.elapsed() - sent.front());
            ++delayCount;
            sent.pop_front();
            ++seen;
        }
        const qint64 next = wall0 + frame * 1000 / 30;
        while (clock.elapsed() < next)
            QThread::usleep(500);
    }
    const double cpu = (cpuSeconds() - cpu0) / (double(clock.elapsed() - wall0) / 1000.0) * 100.0;
    std::printf("%d guest(s): encoders %s, CPU %.0f %% of one core\n", guests,
                program.encoderNames().join(",").toUtf8().constData(), cpu);
    for (int i = 0; i < guests; ++i)
        std::printf("  guest %d: first picture %lld ms after joining, %lld frames\n", i,
                    (long long)receivers[size_t(i)]->firstPicture.load(), receivers[size_t(i)]->frames.load());
    if (delayCount > 0)
        std::printf("  delay program -> guest 0: %.1f ms mean over %lld frames\n", delaySum / double(delayCount),
                    delayCount);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 5;
    GuestCallServices::setLocalAddresses({QStringLiteral("127.0.0.1")});
    for (int guests : {1, 2, 4})
        run(guests, seconds);
    return 0;
}
