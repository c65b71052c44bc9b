/*
 * Turns the gaps between successive newFrame calls into rates. Each call stores its interval in a
 * ten-slot ring, averages the filled slots and publishes the result through relaxed atomics. Call
 * start before the first frame: it sets the moment that frame is measured from, and without it the
 * first interval would be the clock's whole reading.
 */
#include "libcommon/timing/FrameRate.h"

#include "libcommon/timing/MonotonicClock.h"

#include <algorithm>
#include <iterator>

FrameRate::FrameRate()
    : clock(&MonotonicClock::system())
{
}

void FrameRate::setClock(const MonotonicClock* c)
{
    clock = c ? c : &MonotonicClock::system();
}

void FrameRate::start()
{
    std::fill(std::begin(intervalsMs), std::end(intervalsMs), 0);
    frameCount.store(0, std::memory_order_relaxed);
    currentRate.store(0.0, std::memory_order_relaxed);
    minimumRate.store(0.0, std::memory_order_relaxed);
    maximumRate.store(0.0, std::memory_order_relaxed);
    averageRate.store(0.0, std::memory_order_relaxed);
    rateSum = 0.0;
    rateSamples = 0;
    lastFrameMs = clock->nowMs();
}

void FrameRate::newFrame()
{
    const qint64 now = clock->nowMs();
    const quint64 count = frameCount.load(std::memory_order_relaxed);
    // The count before this frame picks the slot: frame 11 finds a count of 10 and overwrites slot
    // 0, the oldest interval.
    intervalsMs[count % kIntervals] = now - lastFrameMs;
    lastFrameMs = now;
    const quint64 frames = count + 1;
    frameCount.store(frames, std::memory_order_relaxed);

    // Until the ring is full only the filled slots are averaged. Ten intervals of 20 ms sum to
    // 200, which gives 1000 / (200 / 10) = 50 fps.
    const quint64 n = std::min<quint64>(frames, kIntervals);
    double sum = 0.0;
    for (quint64 i = 0; i < n; ++i)
        sum += double(quint64(intervalsMs[i]));
    // Frames within the same millisecond have no measurable rate yet.
    const double rate = sum > 0.0 ? 1000.0 / (sum / double(n)) : 0.0;
    currentRate.store(rate, std::memory_order_relaxed);

    // Up to frame 119 both extremes just follow the current rate, so start-up swings leave no
    // trace in them; frame 120 is the first to enter the average.
    if (frames < kWarmUpFrames) {
        minimumRate.store(rate, std::memory_order_relaxed);
        maximumRate.store(rate, std::memory_order_relaxed);
        return;
    }
    ++rateSamples;
    rateSum += rate;
    averageRate.store(rateSum / double(rateSamples), std::memory_order_relaxed);
    if (rate > maximumRate.load(std::memory_order_relaxed))
        maximumRate.store(rate, std::memory_order_relaxed);
    if (rate < minimumRate.load(std::memory_order_relaxed))
        minimumRate.store(rate, std::memory_order_relaxed);
}
