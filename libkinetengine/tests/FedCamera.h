#pragma once
// A camera source whose frames the test hands in (through deliver), as Qt Multimedia would:
// opening, starting and stopping the camera do nothing but count the opens.
//
// Threads: the test's thread hands frames in; the source's own threads as in AVCapture.

#include "libkinetengine/sources/live/AVCapture.h"

namespace enginetest {

class FedCamera : public AVCapture {
public:
    using AVCapture::AVCapture;
    int opened = 0;

protected:
    bool openCamera(const QByteArray&) override
    {
        ++opened;
        return true;
    }
    void startCamera() override {}
    void stopCamera() override {}
};

} // namespace enginetest
