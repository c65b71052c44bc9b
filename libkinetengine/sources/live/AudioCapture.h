#pragma once
// The engine source of an audio-only input (source kind 2): one system audio device recorded
// through AudioCaptureQt, converted to the project format when the device gives another, kept
// in a 100 ms ring and handed one block per audio callback to the mixer, the audio monitor and
// the decoded callbacks. No picture. The device keeps capturing in every play state.
//
// Threads: the capturer's pulse thread converts and queues (audio mutex); decodeAudio on the
// engine's audio thread; loadMedia, formatChange and the destructor on the owner's thread.
// A device change stops the old capturer's deliveries before it is freed.

#include "libcommon/presets/MediaPreset.h"
#include "libingest/audio/IAudioCapture.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/live/CapturedAudio.h"

#include <QMutex>

#include <atomic>

class AudioCapture : public Media, public MediaPreset, public IAudioInputCallback {
public:
    explicit AudioCapture(MediaPreset& preset);
    ~AudioCapture() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return this; }
    void decodeAudio(int size) override;
    void play(bool fromStart) override;
    void pause() override;
    void stop() override;
    bool enableAudioDelay() override { return true; }
    unsigned char* audioBuffer() override;
    void formatChange(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio) override;
    int width() override { return 0; }
    int height() override { return 0; }
    double fps() override { return 0.0; }

    void audioCaptureData(unsigned char* data, int frames) override;
    void audioInputCallback(const float** planes, int channels, int frames) override;

    bool isLoaded() const { return m_loaded.load() != 0; }
    const CapturedAudio& queue() const { return m_queue; }
    IAudioCapture* capturer() const { return m_capturer; }

private:
    bool openDevice(const MediaModel::AudioDevice& device);
    void closeDevice();

    CapturedAudio m_queue;
    std::atomic<int> m_loaded{0};
    IAudioCapture* m_capturer = nullptr;
    QMutex m_audioMutex; // conversion state against device changes
};
