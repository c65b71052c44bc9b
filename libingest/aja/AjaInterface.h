#pragma once
// What the engine's AJA source and the AJA capture controllers share: the frame records handed
// over on the capture thread (valid only during the call, owned by the controller), the
// callback the source implements, the controller interface and its exported factory (the
// controller is made and freed inside libingest).

#include <QString>

struct AjaVideoFrame {
    int width = 0;
    int height = 0;
    int linePitch = 0;
    int size = 0;
    QString formatName;
    int pixelFormat = 0; // shared pixel format: 4 YUV422P10, 11 UYVY, 20 BGRA, 0 none
    unsigned char* data = nullptr;
    QString timeCode; // the frame's input time code (RP188, index 1) as hh:mm:ss:ff
};

struct AjaAudioFrame {
    int samples = 0; // sample frames of interleaved 16-bit stereo
    short* data = nullptr;
};

class AjaInterface {
public:
    virtual ~AjaInterface() = default;
    // Both null: no signal. Called on the controller's capture thread.
    virtual void inputFrameArrived(AjaVideoFrame* video, AjaAudioFrame* audio) = 0;
};

class AjaControllerInterface {
public:
    virtual bool initialize(QString name, int connection) = 0;
    virtual bool isAvailable() = 0;
    virtual bool isCapturing() = 0;
    virtual bool startCapture(QString name, int connection, int format, int audio) = 0;
    virtual void stopCapture() = 0;
    virtual ~AjaControllerInterface() = default;
};

AjaControllerInterface* createAjaController(AjaInterface* callback);
void destroyAjaController(AjaControllerInterface* controller);
// Channel of a board name ending in its number ("... Input 3" gives 2): the last two
// characters without spaces as n, n - 1, 8 above 9, 0 below 1.
int ajaChannelOfName(const QString& name);
