#include "libwebview/webengine/RenderHandler.h"

#include "libcommon/image/ImageOps.h"
#include "libwebview/browser/CaptureGate.h"
#include "libwebview/webengine/PagePopups.h"

#include <QImage>
#include <QQuickWidget>
#include <QQuickWindow>
#include <QWebEngineView>

RenderHandler::RenderHandler(QWebEngineView* view, std::shared_ptr<CaptureGate> gate, int frameRate)
    : m_view(view)
    , m_gate(std::move(gate))
{
    m_bridge = new AudioBridge(this);
    m_popups = std::make_unique<PagePopups>(view, [this] {
        if (!m_grabbing)
            m_dirty = true;
    });
    m_timer.setTimerType(Qt::PreciseTimer);
    connect(&m_timer, &QTimer::timeout, this, &RenderHandler::tick);
    setFrameRate(frameRate);
    m_timer.start();
}

RenderHandler::~RenderHandler()
{
    stopCapture();
}

QObject* RenderHandler::audioBridge() const
{
    return m_bridge.data();
}

void RenderHandler::setFrameRate(int frameRate)
{
    // Rounded up: never faster than the client's rate, so its queue of pictures never fills.
    const int rate = frameRate > 0 ? qMin(frameRate, 240) : 30;
    m_timer.setInterval(qMax(1, (1000 + rate - 1) / rate));
}

void RenderHandler::stopCapture()
{
    m_timer.stop();
    if (m_scene && m_scene->quickWindow())
        disconnect(m_scene->quickWindow(), nullptr, this, nullptr);
    m_scene.clear();
}

void RenderHandler::watchScene()
{
    // The page's scene widget appears after the first load and is replaced when the render
    // process is started again.
    auto* scene = qobject_cast<QQuickWidget*>(m_view->focusProxy());
    if (scene == m_scene.data())
        return;
    if (m_scene && m_scene->quickWindow())
        disconnect(m_scene->quickWindow(), nullptr, this, nullptr);
    m_scene = scene;
    m_dirty = true;
    if (scene && scene->quickWindow()) {
        connect(scene->quickWindow(), &QQuickWindow::afterRendering, this,
                [this] {
                    if (!m_grabbing)
                        m_dirty = true;
                },
                Qt::DirectConnection);
    }
}

void RenderHandler::tick()
{
    watchScene();
    if (!m_dirty || !m_scene)
        return;
    m_dirty = false;
    m_grabbing = true;
    QImage picture = m_scene->grabFramebuffer();
    if (!picture.isNull())
        m_popups->drawOver(picture);
    m_grabbing = false;
    if (picture.isNull() || picture.width() <= 0 || picture.height() <= 0)
        return;
    // The software scene graph grabs premultiplied B, G, R, A bytes, the form the client takes,
    // so the picture is handed over as it is: no conversion on this thread for every frame. A
    // picture of opaque RGB32 has the same bytes with every alpha at 255.
    if (picture.format() != QImage::Format_ARGB32_Premultiplied && picture.format() != QImage::Format_RGB32)
        picture = ImageOps::converted(picture, QImage::Format_ARGB32_Premultiplied); // another scene graph's grab
    if (picture.bytesPerLine() != qsizetype(picture.width()) * 4)
        return;
    ++m_frames;
    const unsigned char* bits = picture.constBits();
    const int w = picture.width(), h = picture.height();
    m_gate->with([&](ICefCaptureCallback* client) { client->videoCaptureData(bits, w, h); });
}

void RenderHandler::audioPacket(int channels, int sampleRate, int frames, const QByteArray& planes)
{
    constexpr int kMaxChannels = 8;
    if (channels < 1 || channels > kMaxChannels || sampleRate < 8000 || sampleRate > 384000 || frames <= 0 ||
        frames > 65536 || planes.size() != qsizetype(channels) * frames * int(sizeof(float)))
        return;
    m_channelCount = channels;
    m_sampleRate = sampleRate;
    m_sounding = true;
    const float* data[kMaxChannels];
    const auto* first = reinterpret_cast<const float*>(planes.constData());
    for (int c = 0; c < channels; ++c)
        data[c] = first + qsizetype(c) * frames;
    m_gate->with([&](ICefCaptureCallback* client) { client->audioCaptureData(data, channels, sampleRate, frames); });
}

void RenderHandler::stopAudio()
{
    if (!m_sounding)
        return;
    m_sounding = false;
    m_gate->with([&](ICefCaptureCallback* client) {
        client->audioCaptureData(nullptr, m_channelCount, m_sampleRate, 0);
    });
}
