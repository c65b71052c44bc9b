// Pulse pacing on the real clock: the pulse timer at 60 and 59.94 frames per second, each for a
// fixed time (10 s unless given as the first argument), idle or with a callback that works for
// most of each period (--busy). Prints the interval jitter (|interval - ideal|, p50/p99/max), the
// drift of the last tick against the ideal schedule of the frame rate and of the 100 ns period
// the timer is given, and the ticks missing against the ideal count.
//
//   bench_pulse_timer [seconds] [--busy]
#include "libcommon/timing/MonotonicClock.h"
#include "libcommon/timing/PulseTimer.h"

#include <QCoreApplication>
#include <QSemaphore>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

class Recorder : public IPulseTimerCallBack {
public:
    Recorder(qint64 durationUs, qint64 busyUs) : durationUs(durationUs), busyUs(busyUs)
    {
        ticks.reserve(size_t(durationUs / 10000) + 16);
    }

    void timerCallback() override
    {
        const qint64 now = MonotonicClock::system().nowMicros();
        if (ticks.empty())
            firstUs = now;
        if (done)
            return;
        ticks.push_back(now);
        if (now - firstUs >= durationUs) {
            done = true;
            finished.release();
            return;
        }
        while (busyUs > 0 && MonotonicClock::system().nowMicros() - now < busyUs) {
        }
    }

    std::vector<qint64> ticks;
    QSemaphore finished;

private:
    qint64 durationUs, busyUs;
    qint64 firstUs = 0;
    bool done = false;
};

double percentile(std::vector<double> v, double p)
{
    if (v.empty())
        return 0.0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void run(double fps, double seconds, bool busy)
{
    const unsigned period = unsigned(10000000 / fps);
    const double idealUs = 1e6 / fps;
    const double periodUs = period / 10.0;
    Recorder client(qint64(seconds * 1e6), busy ? qint64(idealUs * 0.6) : 0);
    PulseTimer timer;
    timer.initialize2(&client, period);
    timer.start();
    client.finished.acquire();
    timer.shutdown();

    const std::vector<qint64>& t = client.ticks;
    if (t.size() < 2) {
        std::printf("%6.2f fps: too few ticks\n", fps);
        return;
    }
    std::vector<double> jitter;
    jitter.reserve(t.size());
    for (size_t i = 1; i < t.size(); ++i)
        jitter.push_back(std::fabs(double(t[i] - t[i - 1]) - idealUs));
    const double spanUs = double(t.back() - t.front());
    const double n = double(t.size() - 1);
    const double driftFpsMs = (spanUs - n * idealUs) / 1000.0;
    const double driftPeriodMs = (spanUs - n * periodUs) / 1000.0;
    const long missing = std::lround(spanUs / idealUs) - long(n);
    std::printf("%6.2f fps%s: %zu ticks in %.3f s, mean interval %.4f ms (ideal %.4f)\n", fps,
                busy ? " busy" : "", t.size(), spanUs / 1e6, spanUs / n / 1000.0, idealUs / 1000.0);
    std::printf("    jitter p50 %.3f ms, p99 %.3f ms, max %.3f ms\n", percentile(jitter, 0.5) / 1000.0,
                percentile(jitter, 0.99) / 1000.0, percentile(jitter, 1.0) / 1000.0);
    std::printf("    drift %.3f ms against %.2f fps, %.3f ms against the %u-unit period; %ld ticks missing\n",
                driftFpsMs, fps, driftPeriodMs, period, missing);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double seconds = 10.0;
    bool busy = false;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--busy") == 0)
            busy = true;
        else if (std::atof(argv[i]) > 0)
            seconds = std::atof(argv[i]);
    }
    for (double fps : {60.0, 59.94})
        run(fps, seconds, busy);
    return 0;
}
