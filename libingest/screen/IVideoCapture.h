#pragma once
// A display capturer: opened for one display of a screen-capture preset, started and stopped,
// and asked once per project frame for the newest picture. captureData returns the capturer's
// own buffer, valid until the next request, with the display's size in rect (the caller passes
// an empty rectangle at 0, 0), the row stride and the shared pixel format of the bytes.
// Called from one thread at a time (the screen source's pulse thread, or its owner's thread
// while the pulse is stopped).

#include "libcommon/presets/MediaPreset.h"

#include <QRect>

class IVideoCapture {
public:
    virtual ~IVideoCapture() = default;
    virtual bool initializeVideo(const MediaModel::ScreenCaptureInfo& info) = 0;
    virtual bool isRunning() = 0;
    virtual void startVideo() = 0;
    virtual void stopVideo() = 0;
    virtual bool captureData(QRect& rect, unsigned char** data, int& stride, int& format, bool flag) = 0;
    virtual int reserved1() { return 0; }
    virtual int reserved2() { return 0; }
    virtual bool reserved3() { return true; }
    virtual int reserved4() { return 0; }
    virtual int reserved5() { return 0; }
};
