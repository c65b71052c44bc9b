#pragma once
// The embedded browser's client: what a page's browser asks of the object it renders for, and
// where it delivers the page's pictures, sound and addresses. The engine's browser source and
// the sign-in view implement it; the owner deletes the implementation through its own type.
//
// Threads: every call comes from the browser's (user-interface) thread; implementations guard
// their own state. Buffers are valid only during the call and are copied by the receiver.

#include <QSize>
#include <QString>
#include <QUrl>
#include <QtGlobal>

class ICefCaptureCallback {
public:
    // One painted frame: width x height pixels of B, G, R, A bytes, colour premultiplied by
    // alpha (as the page is drawn, so no frame is converted on its way), rows from the top,
    // each exactly width * 4 bytes.
    virtual void videoCaptureData(const unsigned char* buffer, int width, int height) = 0;
    // One packet of page sound: channels planes of frames 32-bit float samples at sampleRate.
    // data null with frames 0: the page's sound has stopped.
    virtual void audioCaptureData(const float** data, int channels, int sampleRate, int frames) = 0;
    virtual QSize viewSize() = 0;
    virtual int frameRate() = 0;
    // The address loaded when the browser is created.
    virtual QString url() = 0;
    // A native view handle; 0 asks for an off-screen browser.
    virtual quintptr handleID() = 0;
    virtual bool captureFlag() = 0;
    // The page's address changed, a load ended or a load failed.
    virtual void urlChange(const QUrl& url) = 0;

protected:
    ~ICefCaptureCallback() = default;
};
