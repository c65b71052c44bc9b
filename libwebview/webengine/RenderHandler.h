#pragma once
// Paint and sound capture of one page. Pictures: the page's view is shown but never mapped and
// drawn by a software scene graph; whenever it or one of its open popups (a drop-down list's
// menu) has drawn something new, the next tick of a timer at the client's frame rate grabs it,
// draws the popups over it at their place and size, and hands it over as it was drawn: B, G,
// R, A bytes with the colour premultiplied by alpha. Sound: the page's audio tap sends float planes over the page's web channel;
// each packet reaches the client with the channel count and rate it came with, and the end of
// the page's sound (silence, a new document, deletion) gives one stop call.
//
// Threads: user-interface thread only; the client is reached through the browser's gate.

#include <QObject>
#include <QPointer>
#include <QTimer>

#include <memory>

class AudioBridge;
class CaptureGate;
class PagePopups;
class QQuickWidget;
class QWebEngineView;

class RenderHandler : public QObject {
    Q_OBJECT
public:
    RenderHandler(QWebEngineView* view, std::shared_ptr<CaptureGate> gate, int frameRate);
    ~RenderHandler() override;

    // The object the page's audio tap talks to, registered on the page's web channel.
    QObject* audioBridge() const;
    // The page's open popups.
    const PagePopups& popups() const { return *m_popups; }

    void setFrameRate(int frameRate);
    // Stops the grabs (the browser goes).
    void stopCapture();
    // One stop call when the page's sound had started.
    void stopAudio();

    int channelCount() const { return m_channelCount; }
    int sampleRate() const { return m_sampleRate; }
    qint64 framesDelivered() const { return m_frames; }

    // From the audio tap: frames samples of channels planes (base64 of 32-bit floats).
    void audioPacket(int channels, int sampleRate, int frames, const QByteArray& planes);

private:
    void tick();
    void watchScene();

    QWebEngineView* m_view;
    std::shared_ptr<CaptureGate> m_gate;
    QTimer m_timer;
    QPointer<QQuickWidget> m_scene;
    QPointer<AudioBridge> m_bridge;
    std::unique_ptr<PagePopups> m_popups;
    bool m_dirty = true;
    bool m_grabbing = false;
    bool m_sounding = false;
    int m_channelCount = 2;
    int m_sampleRate = 48000;
    qint64 m_frames = 0;
};

// The web-channel object of the audio tap.
class AudioBridge : public QObject {
    Q_OBJECT
public:
    explicit AudioBridge(RenderHandler* handler) : QObject(handler), m_handler(handler) {}

public slots:
    void audioData(int channels, int sampleRate, int frames, const QString& planes)
    {
        m_handler->audioPacket(channels, sampleRate, frames, QByteArray::fromBase64(planes.toLatin1()));
    }
    void audioStopped() { m_handler->stopAudio(); }

private:
    RenderHandler* m_handler;
};
