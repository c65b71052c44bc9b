#pragma once
// The engine source of a camera or capture device that Qt Multimedia offers (source kind 1,
// made by the device capture source). The device runs in the mode Qt picks among the accepted
// pixel formats (NV12, YUV420P, UYVY, YUYV, RGB24, RGB32); frames arrive through the video
// surface, RGB frames are converted to NV12, and every frame goes to the GPU uploader, the
// per-input recording and outputs. The sound of a chosen audio device is read in the engine's
// audio callback. A camera that the system does not list fails to load.
//
// Threads: present on Qt Multimedia's delivery thread under the capture mutex (as is
// formatChange, on the user-interface thread); decodeVideo on the processing thread,
// decodeAudio on the audio thread. The uploader is swapped without freeing one in use
// (LiveUploader).

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/live/LiveUploader.h"

#include <QAbstractVideoSurface>
#include <QAudioDeviceInfo>
#include <QAudioFormat>
#include <QList>
#include <QMutex>

#include <atomic>
#include <memory>
#include <vector>

class AVResampler;
class QAudioInput;
class QCamera;
class QIODevice;

class AVCapture : public Media, public MediaPreset, public QAbstractVideoSurface {
public:
    static constexpr int kReadBufferBytes = 64000;

    explicit AVCapture(MediaPreset& preset);
    ~AVCapture() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return this; }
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
    QPixmap snapshot(const QSize& size) const override;
    int width() override { return m_width.load(); }
    int height() override { return m_height.load(); }
    double fps() override { return 30.0; }

    QList<QVideoFrame::PixelFormat> supportedPixelFormats(
        QAbstractVideoBuffer::HandleType type = QAbstractVideoBuffer::NoHandle) const override;
    bool start(const QVideoSurfaceFormat& format) override;
    bool present(const QVideoFrame& frame) override;

    // The shared pixel format of a camera frame format (0 for one not accepted).
    static int colorSpaceOf(QVideoFrame::PixelFormat format);
    // The audio device a name stands for: an input of that name, replaced by an output of that
    // name (recorded through its monitor source).
    static QAudioDeviceInfo findAudioDevice(const QString& name);
    bool formatKnown() const { return m_formatKnown.load() != 0; }
    const LiveUploader& uploader() const { return m_uploader; }

protected:
    // Opens the camera of the identifier and starts delivery to this surface; false when the
    // system lists no such camera.
    virtual bool openCamera(const QByteArray& id);
    virtual void startCamera();
    virtual void stopCamera();

private:
    void deliver(const QVideoFrame& frame);
    QAudioFormat projectAudioFormat(const QAudioDeviceInfo& device) const;

    LiveUploader m_uploader;
    QCamera* m_camera = nullptr;
    QList<QVideoFrame::PixelFormat> m_formats;
    QAudioFormat m_audioFormat;
    QAudioInput* m_audioInput = nullptr;
    QIODevice* m_audioStream = nullptr;
    QMutex m_captureMutex;
    QMutex m_audioMutex; // the audio input against decodeAudio
    std::atomic<int> m_width{0};
    std::atomic<int> m_height{0};
    std::atomic<int> m_formatKnown{0};
    unsigned char* m_readBuffer = nullptr;
    int m_pendingBytes = 0; // read from the stream, not yet handed out (under the audio mutex)
    std::unique_ptr<AVResampler> m_toNv12;
    std::vector<unsigned char> m_packed;
};
