#pragma once
// Test sources and buses for the audio mixer: a Media that plays a sine tone (or a constant) into
// its audio buffer block after block, and a mix bus that puts one source on preview and program.

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/audio/IAudioMixBus.h"
#include "libkinetengine/sources/Media.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace tqtest {

class ToneSource : public Media {
public:
    static constexpr int kBufferBytes = 6400;

    // amplitude: peak of the sine; frequency 0 plays the constant amplitude instead.
    explicit ToneSource(int amplitude, double frequency = 1000.0, int rate = 48000, int kind = EnumType::MediaStream)
        : m_amplitude(amplitude), m_frequency(frequency), m_rate(rate)
    {
        m_audioBuffer = static_cast<unsigned char*>(std::calloc(kBufferBytes, 1));
        m_preset.mediaInfo()->kind = kind;
        m_enableAudio.store(true);
        m_playState.store(2);
    }

    bool loadMedia(bool) override { return true; }
    MediaPreset* mediaPreset() override { return &m_preset; }
    int width() override { return 16; }
    int height() override { return 16; }
    double fps() override { return 25.0; }

    void decodeAudio(int size) override
    {
        ++decodeCalls;
        largestRequest = std::max(largestRequest, size);
        if (size > kBufferBytes) {
            overflowRequests++;
            size = kBufferBytes; // never write past the buffer, but count the request
        }
        auto* out = reinterpret_cast<int16_t*>(m_audioBuffer);
        for (int i = 0; i + 1 < size / 2; i += 2) {
            const int16_t v = sampleAt(m_frame++);
            out[i] = v;
            out[i + 1] = v;
        }
    }

    // The sample of frame n of the tone (both channels carry it).
    int16_t sampleAt(long n) const
    {
        if (m_frequency <= 0.0)
            return int16_t(m_amplitude);
        return int16_t(std::lround(m_amplitude * std::sin(2.0 * M_PI * m_frequency * double(n) / m_rate)));
    }

    // Gives the source a user (so its audio monitor exists) and turns its headphone switch on.
    ToneSource& onHeadphones(bool on = true)
    {
        addUser(this);
        audioMonitor()->setEenableHeadphone(on);
        return *this;
    }
    void setPlaying(bool on) { m_playState.store(on ? 2 : 0); }
    void setAudioOn(bool on) { m_enableAudio.store(on); }
    void setLive(bool on) { m_preset.mediaInfo()->live = on; }
    long framesMade() const { return m_frame; }

    int decodeCalls = 0;
    int largestRequest = 0;
    int overflowRequests = 0;

private:
    MediaPreset m_preset;
    int m_amplitude;
    double m_frequency;
    int m_rate;
    long m_frame = 0;
};

// A bus with one source on preview and one on program, mixed at the sources' volumes. reportPreset
// false stands for a bus in transition (it names no preset).
class OneSourceBus : public IAudioMixBus {
public:
    Media* preview = nullptr;
    Media* program = nullptr;
    bool reportPreset = true;
    bool headphoneOnly = false; // mode 1 mixes only when the source's headphone switch is on

    void previewMixingAudio(unsigned char* buffer, int size, int mode) override
    {
        mixSource(preview, buffer, size, mode);
    }
    MediaPreset* programMixingAudio(unsigned char* buffer, int size, int mode) override
    {
        if (!mixSource(program, buffer, size, mode))
            return nullptr;
        return reportPreset ? program->mediaPreset() : nullptr;
    }

private:
    bool mixSource(Media* media, unsigned char* buffer, int size, int mode)
    {
        if (!media || !media->audioBuffer())
            return false;
        if (mode == 1 && !media->enableAudioHeadphone())
            return false;
        SDL_MixAudioFormat(buffer, media->audioBuffer(), AUDIO_S16LSB, Uint32(size), media->volume());
        return true;
    }
};

inline std::vector<int16_t> samplesOf(const unsigned char* data, int bytes)
{
    std::vector<int16_t> out(size_t(bytes / 2));
    std::memcpy(out.data(), data, out.size() * 2);
    return out;
}

// Sample of a source mixed at volume into silence, as SDL computes it.
inline int16_t scaled(int sample, int volume)
{
    return int16_t(std::clamp((sample * volume) / 128, -32768, 32767));
}

} // namespace tqtest
