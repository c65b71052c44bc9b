#pragma once
// The engine source of a DeckLink board input (source kind 4): the board's frames and audio
// packets arrive on the runtime's input thread; pictures go to the uploader and, on the
// processing thread, into the texture; sound (the board's, or a chosen system audio device's)
// goes into a 100 ms byte ring for the mixer. It follows format and connector changes the
// board reports, and feeds the source's recording and per-source outputs.
//
// Threads: the input thread (VideoInputFrameArrived, formatChanged, connectionChanged), the
// external audio capturer's thread (audio mutex), decodeVideo on the processing thread,
// decodeAudio/audioBuffer on the audio thread, the rest on the user-interface thread.

#include "libcommon/presets/MediaPreset.h"
#include "libingest/audio/IAudioCapture.h"
#include "libingest/decklink/DecklinkController.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/live/CapturedAudio.h"
#include "libkinetengine/sources/live/LiveUploader.h"

#include <QMutex>

#include <atomic>

class AudioCaptureQt;

class DecklinkCapture : public Media, public MediaPreset, public DecklinkController, public IAudioInputCallback {
public:
    static constexpr int kAudioBlockBytes = 6400;

    explicit DecklinkCapture(MediaPreset& preset);
    ~DecklinkCapture() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return this; }
    void loadFinished() override;
    bool decodeVideo(const TimeStamp* stamp) override;
    void decodeAudio(int size) override;
    void play(bool fromStart) override;
    void pause() override;
    void stop() override;
    bool enableVideoDelay() override { return true; }
    bool enableAudioDelay() override { return true; }
    unsigned char* audioBuffer() override;
    void formatChange(const MediaModel::VideoDevice& video, const MediaModel::AudioDevice& audio) override;
    void externalAudioChange(const MediaModel::AudioDevice& audio) override;
    QPixmap snapshot(const QSize& size) const override { return m_uploader.snapshot(size); }
    int width() override { return m_width.load(); }
    int height() override { return m_height.load(); }
    double fps() override { return m_format.frameRate; }

    decklink::HRESULT VideoInputFrameArrived(decklink::IDeckLinkVideoInputFrame* video,
                                             decklink::IDeckLinkAudioInputPacket* audio) override;
    void audioCaptureData(unsigned char* data, int frames) override;
    void audioInputCallback(const float** planes, int channels, int frames) override;

    // Connector index <-> driver bit.
    static unsigned bitOfIndex(int index, int count);
    static int indexOfBits(unsigned bits, int count);

    bool isReady() const { return m_ready.load(); }
    int64_t streamTime() const { return m_streamTime.load(); }
    int64_t packetTime() const { return m_packetTime.load(); }
    const CapturedAudio& audioRing() const { return m_ring; }
    int64_t framesTaken() const { return m_frames.load(); }

protected:
    void formatChanged(int mode, unsigned int pixelFormat) override;
    void connectionChanged(unsigned int video, unsigned int audio) override;

private:
    void takeFormat(int index);
    void updateDeinterlace();
    void resetAudio();
    void pushAudio(const unsigned char* data, int bytes);

    LiveUploader m_uploader;
    CapturedAudio m_ring;
    MediaModel::VideoDeviceFormat m_format;
    std::atomic<int> m_width{0}, m_height{0};
    std::atomic<bool> m_ready{false}, m_clear{false}, m_formatReported{false}, m_connectionReported{false};
    std::atomic<bool> m_externalChosen{false}, m_externalRunning{false};
    QMutex m_audioMutex;
    QMutex m_formatMutex; // the current format between the input thread and the others
    AudioCaptureQt* m_external = nullptr;
    std::atomic<int64_t> m_streamTime{0}, m_packetTime{0}, m_frames{0};
    int m_uploaderFormat = -1;
};
