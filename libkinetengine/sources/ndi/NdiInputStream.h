#pragma once
// The engine source of one NDI source in an input slot (media kind 4096, "MediaNdiStream").
// It runs an NDI receiver and is its callback: received frames go to the source's uploader
// (separate fields are woven into full frames first), received sound is converted to 48 kHz
// 16-bit stereo and queued for the mixer. When the input has its own audio device selected,
// that device's sound replaces the NDI sound. The tally the NDI source sees follows the
// engine: on program while any bus shows this source on program, on preview likewise.
//
// Threads: the receiver's thread (capVideoData, capAudioData), the external capture's thread
// (audioCaptureData, audioInputCallback), the processing thread (decodeVideo, under
// videoMutex for the set-up), the audio thread (decodeAudio, audioBuffer; the ring has its
// own lock) and the user-interface thread (loadMedia, externalAudioChange, ptzCommand). A
// picture that comes while the engine changes its canvas is kept, and queued once the change
// is done. The destructor stops the receiver and the external capture before it frees what
// their threads use.

#include "libcommon/convert/AudioResampler.h"
#include "libcommon/presets/MediaPreset.h"
#include "libingest/audio/IAudioCapture.h"
#include "libingest/ndi/INdiCallback.h"
#include "libkinetengine/gpu/WaitingPicture.h"
#include "libkinetengine/sources/Media.h"

#include <QMutex>

#include <atomic>

class CapturedAudio;
class AudioCaptureQt;
class Interlace;
class NdiInput;
class UploadTexture;

class NdiInputStream : public Media, public MediaPreset, public INdiCallback, public IAudioInputCallback {
public:
    static constexpr int kAudioBytes = 6400;
    static constexpr int kQueueBytes = 19200; // 100 ms of 16-bit stereo at 48 kHz

    explicit NdiInputStream(MediaPreset& preset);
    ~NdiInputStream() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return this; }
    bool decodeVideo(const TimeStamp* stamp) override;
    void decodeAudio(int len) override;
    unsigned char* audioBuffer() override;
    void play(bool fromStart) override;
    void pause() override;
    void stop() override;
    QPixmap snapshot(const QSize& size) const override;
    int width() override { return mediaInfo()->width; }
    int height() override { return mediaInfo()->height; }
    double fps() override { return frameRate.load(); }
    bool enableVideoDelay() override { return true; }
    bool enableAudioDelay() override { return true; }
    void presetChange() override {}
    bool isSupportPtz() const override;
    void ptzCommand(const PtzCommand& command) override;
    void externalAudioChange(const MediaModel::AudioDevice& device) override;

    // INdiCallback
    void capVideoData(NDIlib_video_frame_v2_t* frame) override;
    void capAudioData(NDIlib_audio_frame_interleaved_16s_t* frame) override;

    // Sound of the selected audio device: 16-bit interleaved stereo frames, or float planes.
    void audioCaptureData(unsigned char* data, int frames) override;
    void audioInputCallback(const float** planes, int channels, int frames) override;
    // Makes and starts a capture of the device for this source without selecting it.
    bool createAudioInstance(const MediaModel::AudioDevice& device);
    bool isExternalAudio() const { return externalAudio; }

    bool isVideoStarted() const { return videoStarted.load(); }
    // Video frames received so far (statistics).
    long long receivedFrames() const { return framesReceived.load(); }
    bool isAudioStarted() const { return audioStarted.load(); }
    int queuedAudioBytes() const;
    // The deinterlace type and field order the frames were set up with.
    int deinterlaceType() const { return mediaInfo()->deinterlace; }
    // Bytes of one frame of the last delivered code (0 before the first).
    int frameBytes() const { return lastFrameBytes.load(); }
    // The tally last sent to the NDI source.
    bool tallyProgram() const { return tallyState.load() & 1; }
    bool tallyPreview() const { return tallyState.load() & 2; }

private:
    bool setUpVideo(const NDIlib_video_frame_v2_t* frame, int colourSpace);
    void deliver(unsigned char* data, int size, int colourSpace, int pitch, int width, int height);
    void queueAudio(const unsigned char* samples, unsigned frames, int rate, int format, int channels, bool planar);
    void clearAudio();
    void updateTally();

    QMutex videoMutex;
    UploadTexture* uploader = nullptr;
    // A picture the uploader's full queue refused, queued once there is room (its own lock).
    WaitingPicture waiting;
    CapturedAudio* audioQueue = nullptr;
    AudioResampler* audioResampler = nullptr;
    std::atomic<bool> videoStarted{false};
    std::atomic<bool> keepSoundOnSetUp{false}; // the set-up after the first sound keeps the ring
    std::atomic<bool> audioStarted{false};
    NdiInput* receiver = nullptr;
    Interlace* interlacer = nullptr;
    std::atomic<double> frameRate{0.0};
    QMutex audioMutex;
    bool externalAudio = false;
    bool externalAudioRunning = false;
    AudioCaptureQt* audioCapture = nullptr;
    AudioInfo resamplerInput;
    std::atomic<int> lastFrameBytes{0};
    std::atomic<int> tallyState{-1};
    std::atomic<long long> framesReceived{0};
};
