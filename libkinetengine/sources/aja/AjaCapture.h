#pragma once
// The engine source of an AJA board input (source kind 0x10000): owns a capture controller made
// by libingest's factory and receives its frames on the controller's capture thread. It keeps
// the input's format in step with the signal, uploads each frame (deinterlaced on the
// processing thread), feeds the delay lines, the per-source recording and outputs, and keeps the
// audio as 48 kHz 16-bit stereo in a ring of four frames for the mixer.
//
// Threads: inputFrameArrived on the capture thread, decodeVideo on the processing thread,
// decodeAudio/audioBuffer on the audio thread, the rest on the user-interface thread.

#include "libcommon/convert/AudioResampler.h"
#include "libcommon/presets/MediaPreset.h"
#include "libingest/aja/AjaInterface.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/live/CapturedAudio.h"
#include "libkinetengine/sources/live/LiveUploader.h"

#include <QMutex>

#include <atomic>
#include <memory>

class AjaCapture : public Media, public MediaPreset, public AjaInterface {
public:
    static constexpr int kAudioBlockBytes = 6400;
    static constexpr int kConversionBytes = 192000;

    explicit AjaCapture(MediaPreset& preset);
    ~AjaCapture() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return this; }
    void loadFinished() override {}
    bool decodeVideo(const TimeStamp* stamp) override;
    void decodeAudio(int size) override;
    void play(bool fromStart) override;
    void pause() override;
    void stop() override;
    bool enableVideoDelay() override { return true; }
    bool enableAudioDelay() override { return true; }
    unsigned char* audioBuffer() override;
    void formatChange(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio) override;
    QPixmap snapshot(const QSize& size) const override { return m_uploader.snapshot(size); }
    int width() override { return m_format.width; }
    int height() override { return m_format.height; }
    double fps() override { return m_format.frameRate; }

    void inputFrameArrived(AjaVideoFrame* video, AjaAudioFrame* audio) override;

    bool isRunning() const { return m_running.load() != 0; }
    int audioQueueCapacity() const { return m_queue ? m_queue->capacity() : 0; }
    int audioQueued() const { return m_queue ? m_queue->count() : 0; }
    QString lastTimeCode() const;
    int64_t framesTaken() const { return m_frames.load(); }
    AjaControllerInterface* controller() const { return m_controller; }

private:
    void takeFormat(int index);
    void startRunning(bool announce);
    bool audioResample(int bytes, const unsigned char* data, int* outSize, unsigned char* out);

    AjaControllerInterface* m_controller = nullptr;
    LiveUploader m_uploader;
    std::unique_ptr<CapturedAudio> m_queue;
    unsigned char* m_conversion = nullptr;
    std::unique_ptr<AudioResampler> m_resampler;
    MediaModel::VideoDeviceFormat m_format;
    std::atomic<int> m_running{0};
    std::atomic<bool> m_noSignal{false};
    int m_uploaderFormat = -1;
    mutable QMutex m_timeCodeMutex;
    QString m_timeCode;
    std::atomic<int64_t> m_frames{0};
};
