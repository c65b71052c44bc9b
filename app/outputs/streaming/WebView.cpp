/*
 * Displays a browser that draws off screen: CefManager creates it with this widget as the key,
 * videoCaptureData receives its pixels, and paintEvent draws the latest picture. Input events and
 * size changes travel the other way. m_frameMutex guards the pixels, picture and size, so frames
 * can arrive on another thread.
 */
#include "app/outputs/streaming/WebView.h"

#include "libwebview/browser/CefManager.h"

#include <QMetaObject>
#include <QMutexLocker>
#include <QPainter>
#include <QPalette>

#include <cstring>

WebView::WebView(QWidget* parent)
    : QWidget(parent)
{
    // A plain QWidget takes no focus, and without focus keyPressEvent would not be called.
    setFocusPolicy(Qt::StrongFocus);
    setAutoFillBackground(true);
    QPalette white = palette();
    for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
        white.setColor(group, QPalette::Window, Qt::white);
    setPalette(white);
}

WebView::~WebView()
{
    if (CefManager* browser = manager())
        browser->deleteBrowser(this);
}

CefManager* WebView::manager()
{
    return CefManager::instance();
}

void WebView::load(const QUrl& url)
{
    CefManager* browser = manager();
    if (!browser)
        return;
    if (url.isEmpty()) {
        browser->deleteBrowser(this);
        return;
    }
    m_url = url.toString();
    {
        // The lock ends with this block, before the browser is called, because viewSize takes the
        // same mutex.
        QMutexLocker lock(&m_frameMutex);
        m_size = size();
    }
    if (!browser->findBrowser(this))
        browser->createBrowser(this);
    browser->loadUrl(this, m_url);
}

QImage WebView::frame() const
{
    QMutexLocker lock(&m_frameMutex);
    // A deep copy, since m_frame reads from m_pixels and the next frame overwrites that buffer.
    return m_frame.copy();
}

void WebView::videoCaptureData(const unsigned char* pixels, int width, int height)
{
    QMutexLocker lock(&m_frameMutex);
    if (width <= 0 || height <= 0 || !pixels)
        return;
    const int bytes = width * height * 4;
    if (width != m_frame.width() || height != m_frame.height() || m_pixels.size() != bytes) {
        // Drop the picture before resizing: it points into m_pixels, which may move. At 640 x 480
        // the buffer is 1,228,800 bytes, with rows of 2,560. At an unchanged size, copying the new
        // pixels is enough to update the picture.
        m_frame = QImage();
        m_pixels.resize(bytes);
    }
    std::memcpy(m_pixels.data(), pixels, size_t(bytes));
    if (m_frame.isNull())
        m_frame = QImage(reinterpret_cast<const uchar*>(m_pixels.constData()), width, height, width * 4,
                         QImage::Format_ARGB32_Premultiplied);
    // Queued so that update runs on the widget's thread; QOverload picks the version without
    // arguments.
    QMetaObject::invokeMethod(this, QOverload<>::of(&QWidget::update), Qt::QueuedConnection);
}

void WebView::audioCaptureData(const float**, int, int, int) {}

QSize WebView::viewSize()
{
    QMutexLocker lock(&m_frameMutex);
    // A width or height of 0 counts as empty, so 0 x 300 is reported as 1 x 1.
    return m_size.isEmpty() ? QSize(1, 1) : m_size;
}

void WebView::urlChange(const QUrl& url)
{
    emit urlChanged(url);
}

void WebView::mousePressEvent(QMouseEvent* event)
{
    if (CefManager* browser = manager())
        browser->mousePressEvent(this, event);
}

void WebView::mouseReleaseEvent(QMouseEvent* event)
{
    if (CefManager* browser = manager())
        browser->mouseReleaseEvent(this, event);
}

void WebView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (CefManager* browser = manager())
        browser->mouseDoubleClickEvent(this, event);
}

void WebView::mouseMoveEvent(QMouseEvent* event)
{
    if (CefManager* browser = manager())
        browser->mouseMoveEvent(this, event);
}

void WebView::wheelEvent(QWheelEvent* event)
{
    if (CefManager* browser = manager())
        browser->wheelEvent(this, event);
}

void WebView::keyPressEvent(QKeyEvent* event)
{
    if (CefManager* browser = manager())
        browser->keyPressEvent(this, event);
}

void WebView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    QMutexLocker lock(&m_frameMutex);
    if (!m_frame.isNull())
        painter.drawImage(0, 0, m_frame);
}

void WebView::resizeEvent(QResizeEvent*)
{
    {
        QMutexLocker lock(&m_frameMutex);
        // Stored before resized is called, so a browser asking viewSize gets the new size.
        m_size = size();
    }
    if (CefManager* browser = manager())
        browser->resized(this);
}
