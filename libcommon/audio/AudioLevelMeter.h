#pragma once
// A self-contained two-channel meter model: it owns a monitor, meters blocks of interleaved
// 16-bit stereo through it, and turns the levels into bar heights in pixels with falling bars,
// a decaying peak mark and a colour zone per channel.

#include "libcommon/audio/AudioMonitor.h"

#include <QColor>
#include <QSize>

#include <memory>

class AudioLevelMeter;

// Colours of the meters: zones 0 (full scale) to 4 (below 75 %), then a dark and a light grey.
extern const QColor g_defaultColors[7];
extern QColor g_currentColors[7];

class LevelMeter {
public:
    LevelMeter(AudioLevelMeter* meter, unsigned int channel);

    // Follows the owner's monitor level for this meter's channel.
    void refresh();

    int value() const { return barValue; }
    int peak() const { return barPeak; }
    int colorZone() const { return zone; }
    void reset();

private:
    AudioLevelMeter* meter;
    unsigned short channel;
    int barValue = 0;
    float valueDecay = 0.99f;
    int barPeak = 0;
    int peakHold = 0;
    float peakDecay = 0.999999f;
    int zone = 3;
};

class AudioLevelMeter {
public:
    AudioLevelMeter();
    ~AudioLevelMeter();
    AudioLevelMeter(const AudioLevelMeter&) = delete;
    AudioLevelMeter& operator=(const AudioLevelMeter&) = delete;

    // Meters a block of interleaved signed 16-bit stereo without changing it, then refreshes both
    // meters.
    void process(const unsigned char* data, unsigned int bytes);
    void resize(const QSize& size);

    // Bar length in pixels for a level in decibels.
    int iec_scale(float dB) const;
    // The bar thresholds: 0, full bar, 92.5 %, 85 %, 75 %, and the peak hold in refreshes.
    int iec_level(int index) const;

    LevelMeter* levelMeter(int index);
    int channels() const { return 2; }
    void reset();

    float barHeight() const { return height; }
    AudioMonitor* audioMonitor() { return monitor.get(); }
    const AudioMonitor* audioMonitor() const { return monitor.get(); }

    static QColor color(int index);

private:
    std::unique_ptr<AudioMonitor> monitor;
    float height = 0.0f;
    int iecLevels[6] = {0, 0, 0, 0, 0, 0};
    std::unique_ptr<LevelMeter> meters[2];
};
