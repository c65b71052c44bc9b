/*
 * Applies gain and pan to audio blocks and publishes a peak level per channel. Setters store a
 * target and move a counter; beginBlock() picks that up on the audio thread, computeGains() turns
 * it into channel gains, and runBlock() hands each buffer to the chosen sample loops, ramping for
 * one block after a change. The 16-bit entry points share convertBlock(), which splits the data
 * into float scratch buffers, runs the block and joins it back only if there is an output. Only
 * that path publishes levels; process() just updates the peaks.
 */
#include "libcommon/audio/AudioMonitor.h"

#include "libcommon/audio/MeterScale.h"

#include <QtGlobal>

#include <algorithm>
#include <cmath>

namespace {

// Read once when a monitor is built, so a later change leaves existing monitors on their loops.
std::atomic<int> g_defaultRoutines{static_cast<int>(AudioMonitor::Routines::Automatic)};

const SampleRoutines::Set* selectRoutines(AudioMonitor::Routines r)
{
    switch (r) {
    case AudioMonitor::Routines::Scalar:
        return &SampleRoutines::scalar();
    case AudioMonitor::Routines::Vector:
        return &SampleRoutines::vector();
    case AudioMonitor::Routines::Automatic:
        break;
    }
    // Only the automatic choice asks the processor; a forced choice is taken as given.
    return SampleRoutines::processorHasSse() ? &SampleRoutines::vector() : &SampleRoutines::scalar();
}

} // namespace

AudioMonitor::AudioMonitor(unsigned short channels, float gain, float panning)
    : gainValue(std::isfinite(gain) ? gain : 1.0f),
      panValue(std::isfinite(panning) ? panning : 0.0f),
      routines(selectRoutines(static_cast<Routines>(g_defaultRoutines.load(std::memory_order_relaxed))))
{
    setChannels(channels);
}

AudioMonitor::~AudioMonitor() = default;

void AudioMonitor::setDefaultRoutines(Routines r)
{
    g_defaultRoutines.store(static_cast<int>(r), std::memory_order_relaxed);
}

void AudioMonitor::setRoutines(Routines r)
{
    routines = selectRoutines(r);
}

void AudioMonitor::setChannels(unsigned short n)
{
    if (n == channelCount)
        return;
    channelCount = n;
    peaks.assign(n, 0.0f);
    currentGains.assign(n, 0.0f);
    previousGains.assign(n, 0.0f);
    levels.reset(n > 0 ? new std::atomic<float>[n] : nullptr);
    // Before C++20 a new array of atomics holds no defined values, so each level is stored before
    // value() can read it.
    for (unsigned short c = 0; c < n; ++c)
        levels[c].store(0.0f, std::memory_order_relaxed);
    // Taken before the gains are read: a change arriving in between moves the counter again and is
    // picked up by the next block.
    appliedChanges = changeCounter.load(std::memory_order_acquire);
    if (n > 0) {
        // The first block fades in from silence.
        computeGains();
        rampPending = true;
    }
}

void AudioMonitor::setGain(float gain)
{
    if (!std::isfinite(gain)) {
        qWarning("AudioMonitor: ignoring gain that is not a finite number");
        return;
    }
    // An unchanged gain leaves the counter alone and so causes no extra ramp.
    if (gain == gainValue.load(std::memory_order_relaxed))
        return;
    gainValue.store(gain, std::memory_order_relaxed);
    update();
}

void AudioMonitor::setPanning(float panning)
{
    if (!std::isfinite(panning)) {
        qWarning("AudioMonitor: ignoring panning that is not a finite number");
        return;
    }
    if (panning == panValue.load(std::memory_order_relaxed))
        return;
    panValue.store(panning, std::memory_order_relaxed);
    update();
}

void AudioMonitor::update()
{
    // Release, so the audio thread that sees the new count also sees the gain and pan before it.
    changeCounter.fetch_add(1, std::memory_order_release);
}

void AudioMonitor::reset()
{
    for (unsigned short c = 0; c < channelCount; ++c)
        levels[c].store(0.0f, std::memory_order_relaxed);
    // The peaks and ramp starts are plain floats owned by the audio thread, so they are only
    // flagged here and cleared in beginBlock().
    resetPending.store(true, std::memory_order_release);
}

void AudioMonitor::panGains(float gain, float panning, float* left, float* right)
{
    const float a = (panning + 1.0f) * 0.5f;
    if (a < 0.499f || a > 0.501f) {
        // The pan becomes an angle from 0 to 90 degrees, and the root of 2 makes the curve meet
        // the centre case. With gain 1, a pan of 0.5 gives about 0.54 left and 1.31 right; the
        // squares add up to 2, as they do at centre.
        const float angle = a * static_cast<float>(M_PI / 2.0);
        *left = static_cast<float>(static_cast<double>(std::cos(angle)) * M_SQRT2 * gain);
        *right = static_cast<float>(static_cast<double>(std::sin(angle)) * M_SQRT2 * gain);
    } else {
        *left = gain;
        *right = gain;
    }
}

void AudioMonitor::computeGains()
{
    const float gain = gainValue.load(std::memory_order_relaxed);
    float left = 0.0f;
    float right = 0.0f;
    panGains(gain, panValue.load(std::memory_order_relaxed), &left, &right);
    // Channels are panned in left and right pairs. An odd last channel has no partner and takes
    // the plain gain, so three channels get left, right, gain, and a mono monitor ignores the pan.
    const unsigned short paired = channelCount & ~1u;
    for (unsigned short i = 0; i < paired; ++i) {
        // The gains in force become the ramp start, so a second call before a block has run would
        // lose the real starting point.
        previousGains[i] = currentGains[i];
        currentGains[i] = (i % 2 == 0) ? left : right;
    }
    if (paired < channelCount) {
        previousGains[paired] = currentGains[paired];
        currentGains[paired] = gain;
    }
}

void AudioMonitor::beginBlock()
{
    // The plain load spares the costlier exchange on blocks without a reset request.
    const bool doReset = resetPending.load(std::memory_order_relaxed) &&
                         resetPending.exchange(false, std::memory_order_acq_rel);
    const unsigned int changes = changeCounter.load(std::memory_order_acquire);
    // Several changes since the last block collapse into one ramp to the latest values.
    if (changes != appliedChanges) {
        appliedChanges = changes;
        computeGains();
        rampPending = true;
    }
    if (doReset) {
        std::fill(peaks.begin(), peaks.end(), 0.0f);
        // Must follow computeGains(), which would otherwise overwrite the zero ramp starts with
        // the old gains.
        std::fill(previousGains.begin(), previousGains.end(), 0.0f);
        rampPending = true;
    }
}

void AudioMonitor::runBlock(float** buffers, unsigned int frames, unsigned short count, bool stereoPair)
{
    const bool ramp = rampPending;
    rampPending = false;
    if (channelCount == 0 || !buffers)
        return;
    const unsigned short n = count ? count : channelCount;
    auto apply = [&](float* buffer, unsigned short c) {
        if (!buffer)
            return;
        if (ramp)
            routines->ramp(buffer, frames, previousGains[c], currentGains[c], &peaks[c]);
        else
            routines->gain(buffer, frames, currentGains[c], &peaks[c]);
    };
    // Without this case a six-channel monitor would reach the last branch and run over the same
    // two buffers three times, multiplying the gains.
    if (stereoPair && channelCount >= 2) {
        // Interleaved stereo of a wider monitor: left and right are its channels 0 and 1.
        apply(buffers[0], 0);
        apply(buffers[1], 1);
    } else if (n >= channelCount) {
        // Surplus buffers wrap around the channels: four buffers on a stereo monitor use channels
        // 0, 1, 0, 1.
        for (unsigned short k = 0; k < n; ++k)
            apply(buffers[k], k % channelCount);
    } else {
        for (unsigned short c = 0; c < channelCount; ++c)
            apply(buffers[c % n], c);
    }
}

void AudioMonitor::process(float** buffers, unsigned int frames, unsigned short count)
{
    beginBlock();
    runBlock(buffers, frames, count, false);
}

void AudioMonitor::ensureScratch(unsigned int bytes)
{
    if (bytes == bufferBytes && !leftBuffer.empty())
        return;
    // At least one frame is kept, so a block shorter than 4 bytes still leaves the buffers
    // non-empty and the size check above can match next time.
    const unsigned int frames = std::max(1u, bytes / 4);
    leftBuffer.assign(frames, 0.0f);
    rightBuffer.assign(frames, 0.0f);
    bufferBytes = bytes;
}

void AudioMonitor::convertBlock(const unsigned char* data, unsigned int bytes, unsigned char* out)
{
    beginBlock();
    if (!data || channelCount == 0) {
        rampPending = false;
        return;
    }
    const unsigned int frames = bytes / 4;
    ensureScratch(bytes);
    const unsigned short stereo = std::min<unsigned short>(channelCount, 2);
    // Clearing first makes the published level the peak of this block alone, not a running
    // maximum.
    for (unsigned short c = 0; c < stereo; ++c)
        peaks[c] = 0.0f;
    routines->split(data, frames, leftBuffer.data(), rightBuffer.data());
    // Left and right go through channels 0 and 1; a mono monitor takes both through its channel.
    float* buffers[2] = {leftBuffer.data(), rightBuffer.data()};
    runBlock(buffers, frames, 2, true);
    // The output may be the input itself, as in processing(), because split() has already copied
    // the samples out.
    if (out)
        routines->join(leftBuffer.data(), rightBuffer.data(), frames, out);
    for (unsigned short c = 0; c < stereo; ++c)
        levels[c].store(peaks[c], std::memory_order_relaxed);
}

void AudioMonitor::processing(unsigned char* data, unsigned int bytes)
{
    convertBlock(data, bytes, data);
}

void AudioMonitor::measure(const unsigned char* data, unsigned int bytes)
{
    convertBlock(data, bytes, nullptr);
}

float AudioMonitor::value(unsigned short channel) const
{
    return channel < channelCount ? levels[channel].load(std::memory_order_relaxed) : 0.0f;
}

float AudioMonitor::currentGain(unsigned short channel) const
{
    return channel < channelCount ? currentGains[channel] : 0.0f;
}

float AudioMonitor::previousGain(unsigned short channel) const
{
    return channel < channelCount ? previousGains[channel] : 0.0f;
}

float AudioMonitor::peak(unsigned short channel) const
{
    return channel < channelCount ? peaks[channel] : 0.0f;
}

// An amplitude of 0.5 is about -6.02 dB, a fraction of 0.849, and gives roughly 8495.
float AudioMonitor::scaleFromValue(float value)
{
    return MeterScale::fractionFromDb(MeterScale::dbFromValue(value)) * 10000.0f;
}

float AudioMonitor::valueFromScale(float scale)
{
    const float dB = MeterScale::dbFromFraction(scale / 10000.0f);
    // Rounding in the division can miss 0 dB slightly; snapping makes a scale of 10000 return
    // exactly 1. Elsewhere 5000 gives -20 dB and so 0.1.
    if (dB > -0.001f && dB < 0.001f)
        return 1.0f;
    return std::pow(10.0f, 0.05f * dB);
}
