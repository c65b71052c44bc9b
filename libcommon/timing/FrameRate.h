#pragma once
// Frames-per-second meter fed once per frame: the current rate over the last ten frame
// intervals and, after a warm-up of 120 frames, the minimum, maximum and average. Written by
// one thread; readers on other threads may see a value one frame old.

#include <QtGlobal>

#include <atomic>

class MonotonicClock;

class FrameRate {
public:
    FrameRate();

    // Clears the meter; the first frame is measured from here.
    void start();
    void newFrame();

    double curFps() const { return currentRate.load(std::memory_order_relaxed); }
    double minFps() const { return minimumRate.load(std::memory_order_relaxed); }
    double maxFps() const { return maximumRate.load(std::memory_order_relaxed); }
    double avgFps() const { return averageRate.load(std::memory_order_relaxed); }
    quint64 totalFrames() const { return frameCount.load(std::memory_order_relaxed); }

    // Null restores the system clock. The clock must outlive the meter.
    void setClock(const MonotonicClock* clock);

private:
    static constexpr int kIntervals = 10;
    static constexpr quint64 kWarmUpFrames = 120;

    qint64 intervalsMs[kIntervals] = {};
    qint64 lastFrameMs = 0;
    // Published to readers on other threads: relaxed atomics, plain moves on x86-64.
    std::atomic<quint64> frameCount{0};
    std::atomic<double> currentRate{0.0};
    std::atomic<double> minimumRate{0.0};
    std::atomic<double> maximumRate{0.0};
    std::atomic<double> averageRate{0.0};
    double rateSum = 0.0;
    quint64 rateSamples = 0;
    const MonotonicClock* clock;
};
