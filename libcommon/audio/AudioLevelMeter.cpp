/*
 * Turns the levels measured by a monitor into bar heights in pixels. Each block goes through
 * AudioLevelMeter::process(), where the monitor publishes its levels before both LevelMeters read
 * them back through their owner and move bar, peak mark and zone. Decay advances per refresh, not
 * by elapsed time, so its speed follows the block rate. Until resize() has set a height, the bars
 * stay at zero.
 */
#include "libcommon/audio/AudioLevelMeter.h"

#include "libcommon/audio/MeterScale.h"

#include <algorithm>

const QColor g_defaultColors[7] = {
    QColor(240, 0, 20),   QColor(240, 160, 20), QColor(220, 220, 20), QColor(160, 220, 20),
    QColor(40, 160, 40),  QColor(30, 30, 30),   QColor(80, 80, 80)};

QColor g_currentColors[7] = {
    QColor(240, 0, 20),   QColor(240, 160, 20), QColor(220, 220, 20), QColor(160, 220, 20),
    QColor(40, 160, 40),  QColor(30, 30, 30),   QColor(80, 80, 80)};

LevelMeter::LevelMeter(AudioLevelMeter* owner, unsigned int ch)
    : meter(owner), channel(static_cast<unsigned short>(ch))
{
}

void LevelMeter::reset()
{
    barValue = 0;
    barPeak = 0;
}

void LevelMeter::refresh()
{
    if (!meter || !meter->audioMonitor())
        return;
    const float level = meter->audioMonitor()->value(channel);
    // A peak of zero implies a bar of zero, because no refresh leaves the peak below the bar, so
    // silence has nothing left to move.
    if (level < 0.001f && barPeak <= 0)
        return;
    const float dB = std::clamp(MeterScale::dbFromValue(level), -60.0f, 6.0f);
    int bar = static_cast<int>(meter->barHeight() * MeterScale::fractionFromDb(dB));

    // A falling bar decays geometrically faster on every refresh.
    if (barValue > bar) {
        // With a level that stays much lower, a bar of 100 goes to 99, 97, then 93, as the factor
        // squares from 0.99 to 0.98 to 0.96.
        bar = static_cast<int>(static_cast<float>(barValue) * valueDecay);
        valueDecay *= valueDecay;
    } else {
        valueDecay = 0.99f;
    }

    // The zone is chosen only when the peak rises, so it belongs to the peak mark and stays while
    // the bar falls.
    if (barPeak < bar) {
        peakHold = 0;
        peakDecay = 0.999999f;
        if (bar < meter->iec_level(4))
            zone = 4;
        else if (bar < meter->iec_level(3))
            zone = 3;
        else if (bar < meter->iec_level(2))
            zone = 2;
        else if (bar < meter->iec_level(1))
            zone = 1;
        else
            zone = 0;
        barPeak = bar;
    } else if (peakHold++ >= meter->iec_level(5)) {
        // Truncation takes at least one pixel even while the factor is almost 1, so 300 becomes
        // 299.
        const int decayed = static_cast<int>(static_cast<float>(barPeak) * peakDecay);
        if (bar > decayed) {
            barPeak = bar;
        } else {
            barPeak = decayed;
            peakDecay *= peakDecay;
        }
    }
    barValue = bar;
}

AudioLevelMeter::AudioLevelMeter()
    : monitor(new AudioMonitor(2, 1.0f, 0.0f))
{
    meters[0].reset(new LevelMeter(this, 0));
    meters[1].reset(new LevelMeter(this, 1));
}

AudioLevelMeter::~AudioLevelMeter() = default;

void AudioLevelMeter::process(const unsigned char* data, unsigned int bytes)
{
    if (!monitor)
        return;
    monitor->measure(data, bytes);
    meters[0]->refresh();
    meters[1]->refresh();
}

void AudioLevelMeter::resize(const QSize& size)
{
    const float h = static_cast<float>(size.height()) * 0.85f;
    if (h == height)
        return;
    height = h;
    // On the meter scale these heights stand for 0, -3, -6 and -10 dB. A height of 400 gives 340,
    // 314, 289 and 255; the space above is for levels over 0 dB.
    iecLevels[1] = static_cast<int>(h);
    iecLevels[2] = static_cast<int>(0.925f * h);
    iecLevels[3] = static_cast<int>(0.85f * h);
    iecLevels[4] = static_cast<int>(0.75f * h);
}

int AudioLevelMeter::iec_scale(float dB) const
{
    return static_cast<int>(MeterScale::fractionFromDb(dB) * height);
}

int AudioLevelMeter::iec_level(int index) const
{
    return index >= 0 && index < 6 ? iecLevels[index] : 0;
}

LevelMeter* AudioLevelMeter::levelMeter(int index)
{
    return index >= 0 && index < 2 ? meters[index].get() : nullptr;
}

void AudioLevelMeter::reset()
{
    meters[0]->reset();
    meters[1]->reset();
}

QColor AudioLevelMeter::color(int index)
{
    return index >= 0 && index < 7 ? g_currentColors[index] : QColor();
}
