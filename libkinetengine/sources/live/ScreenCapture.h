#pragma once
// The engine source of display capture (source kind 8): one whole display, chosen by its
// number, captured once per project frame by a pulse thread and uploaded as the capturer
// delivers it, with the optional sound of a separately chosen audio device converted to the
// project format.
//
// Threads: the pulse thread captures and queues pictures (and serves reload requests); the
// audio capturer's pulse thread queues sound (audio mutex); decodeVideo on the processing
// thread, decodeAudio on the audio thread; the rest on the user-interface thread. stop()
// joins the pulse before releasing the capturers; the uploader and the audio ring outlive it
// until the source is deleted, so an engine thread never reads freed memory.

#include "libcommon/presets/MediaPreset.h"
#include "libcommon/timing/IPulseTimerCallBack.h"
#include "libingest/audio/IAudioCapture.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/live/CapturedAudio.h"
#include "libkinetengine/sources/live/LiveUploader.h"

#include <QMutex>

#include <atomic>
#include <functional>

class IVideoCapture;
class PulseTimer;

class ScreenCapture : public Media, public MediaPreset, public IAudioInputCallback, public IPulseTimerCallBack {
public:
    explicit ScreenCapture(MediaPreset& preset);
    ~ScreenCapture() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return this; }
    bool decodeVideo(const TimeStamp* stamp) override;
    void decodeAudio(int size) override;
    void play(bool fromStart) override;
    void pause() override;
    void stop() override;
    unsigned char* audioBuffer() override;
    void formatChange(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio) override;
    void externalAudioChange(const MediaModel::AudioDevice& audio) override;
    void presetChange() override;
    int width() override { return mediaInfo()->width; }
    int height() override { return mediaInfo()->height; }
    double fps() override { return 60.0; }

    void timerCallback() override { capture(); }
    void audioCaptureData(unsigned char* data, int frames) override;
    void audioInputCallback(const float** planes, int channels, int frames) override;

    // One capture: the newest picture queued for upload; false when the capturer gave none.
    bool capture();
    // The pulse period for a project frame rate, in 100 ns units.
    static unsigned pulsePeriod(double frameRate);
    // Whether the pulse runs (tests drive capture() by hand when it does not).
    void setAutoPulse(bool on) { m_autoPulse = on; }
    bool frameKnown() const { return m_frameKnown.load() != 0; }
    const LiveUploader& uploader() const { return m_uploader; }
    int64_t capturedFrames() const { return m_captured.load(); }
    const CapturedAudio& audioQueue() const { return m_queue; }

private:
    LiveUploader m_uploader;
    CapturedAudio m_queue;
    std::atomic<int> m_frameKnown{0};
    IVideoCapture* m_capturer = nullptr;
    IAudioCapture* m_audioCapturer = nullptr;
    PulseTimer* m_pulse = nullptr;
    QMutex m_reloadMutex; // the reload request, and the capturer against stop()
    bool m_reload = false;
    QMutex m_audioMutex;
    std::atomic<int> m_audioReady{0};
    std::atomic<int64_t> m_captured{0};
    bool m_autoPulse = true;
    bool m_stopped = false;
};
