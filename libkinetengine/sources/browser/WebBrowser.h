#pragma once
// The engine source of a web page (media kind 8192). The embedded browser renders the page
// named by the media info's id off screen at the project's frame rate and at the media info's
// size (odd sizes raised by one) and hands every painted picture (B, G, R, A, premultiplied
// alpha) and the page's sound (float planes) to this source, its client: pictures are queued
// into the source's uploader and drawn into the source texture on the engine's next frame as
// they came (the texture holds premultiplied colour too), and reach the source's own outputs
// premultiplied, as the program's do; sound is converted to 16-bit stereo at 48 kHz and queued
// for the audio mixer, which pulls it like any source's (decodeAudio, audioBuffer). The page is driven through the source: load, reload,
// back, forward, resize, mouse, wheel and key input, and the focus loss when its user leaves it
// (an open drop-down list of the page closes).
//
// Threads: the browser's thread (the ICefCaptureCallback calls), the processing thread
// (decodeVideo, under the source mutex), the audio thread (decodeAudio, audioBuffer; the
// queue has its own lock) and the user-interface thread (load, navigation, input). No picture
// is queued while the engine changes its canvas; the last one that came then is queued on the
// first frame after the change. Destruction
// deletes the page's browser first, after which no browser call arrives.

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/gpu/WaitingPicture.h"
#include "libkinetengine/sources/Media.h"
#include "libwebview/browser/ICefCaptureCallback.h"

#include <QMutex>

#include <atomic>
#include <vector>

class CapturedAudio;
class AudioResampler;
class IWebBrowserCallback;
class UploadTexture;

class WebBrowser : public Media, public MediaPreset, public ICefCaptureCallback {
public:
    static constexpr int kAudioBytes = 6400;
    static constexpr int kQueueBytes = 19200; // 100 ms of 16-bit stereo at 48 kHz
    static constexpr int kOnloadPictures = 5;

    explicit WebBrowser(MediaPreset& preset);
    ~WebBrowser() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return this; }
    bool decodeVideo(const TimeStamp* stamp) override;
    void decodeAudio(int len) override;
    void play(bool fromStart) override;
    void pause() override;
    void stop() override;
    unsigned char* audioBuffer() override;
    int width() override { return viewSize().width(); }
    int height() override { return viewSize().height(); }
    double fps() override { return double(frameRate()); }
    void presetChange() override {}
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

    void reload();
    void goBack();
    void goForward();
    // A new page size: the browser is told and the owners hear initializeCallback().
    void resize(int width, int height);

    // ICefCaptureCallback
    void videoCaptureData(const unsigned char* bgra, int width, int height) override;
    void audioCaptureData(const float** planes, int channels, int sampleRate, int frames) override;
    QSize viewSize() override;
    int frameRate() override;
    QString url() override;
    quintptr handleID() override { return 0; }
    bool captureFlag() override;
    void urlChange(const QUrl& url) override;

    bool isStarted() const { return started.load(); }
    int queuedAudioBytes() const;

    // Set and cleared by the source's user directly; null when nobody listens.
    std::atomic<IWebBrowserCallback*> browserCallback{nullptr};

private:
    UploadTexture* uploader = nullptr;
    CapturedAudio* audioQueue = nullptr;
    AudioResampler* audioResampler = nullptr;
    int resamplerRate = 0;
    int resamplerChannels = 0;
    std::atomic<bool> started{false};
    QRecursiveMutex mutex; // uploader, started, picture size
    // The last picture that could not be queued as it came, while the engine changed its canvas
    // or its queue was full of earlier pictures: a still page sends no other, so it is queued on
    // the first frame that has room for it after the change.
    WaitingPicture waiting;
    int frameFormat;
    int onloadCountdown = 0;
    bool browserMade = false;
};
