#pragma once
// The page of a web sign-in, drawn by an off-screen browser of the browser manager: the view
// owns one browser while a page is loaded, paints the browser's last frame unscaled at its
// top-left corner (white where no frame reaches), passes mouse, wheel and key presses on to
// the page and reports every address the page reaches. Without a browser manager it stays
// white and reports nothing.
//
// Threads: videoCaptureData and urlChange come from the browser thread (the frame is copied
// under a mutex, the repaint is queued); everything else on the user-interface thread.

#include "libwebview/browser/ICefCaptureCallback.h"

#include <QByteArray>
#include <QImage>
#include <QMutex>
#include <QUrl>
#include <QWidget>

class CefManager;

class WebView : public QWidget, public ICefCaptureCallback {
    Q_OBJECT
public:
    explicit WebView(QWidget* parent);
    ~WebView() override;

    // An empty address closes the browser (the last frame stays); any other one opens a
    // browser when there is none and navigates it there.
    void load(const QUrl& url);
    // A copy of the last frame (null before the first).
    QImage frame() const;

    void videoCaptureData(const unsigned char* pixels, int width, int height) override;
    void audioCaptureData(const float** data, int channels, int sampleRate, int frames) override;
    QSize viewSize() override;
    int frameRate() override { return 60; }
    QString url() override { return m_url; }
    quintptr handleID() override { return 0; }
    bool captureFlag() override { return false; }
    void urlChange(const QUrl& url) override;

signals:
    void urlChanged(const QUrl& url);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    static CefManager* manager();

    QString m_url;
    mutable QMutex m_frameMutex;
    QByteArray m_pixels;
    QImage m_frame;
    // The size the browser lays its page out at, read from the browser thread.
    QSize m_size;
};
