#pragma once
// What the engine hands to the device outputs: the description of one configured output, and
// one picture or one audio block addressed by usage (a layout type: 7 program, 8 clean
// program, 10 preview, 11 multiview, otherwise an input slot's layout type) and index (-1 for
// the mixes).
//
// deviceType: 1 a monitor window made by createDevice, 2 NDI sender, 3 DeckLink playout,
// 4 system audio output, 6 AJA playout; any other value makes no device. format is the shared
// pixel format the device wants (11 UYVY, 20 BGRA when keying).

#include <QSize>
#include <QString>

#include <functional>

class IOutputDevice;

struct OutputInfo {
    int deviceType = 0;
    int usage = 7;
    int index = -1;
    int format = 11; // UYVY
    QString deviceName; // board name, or the system audio device's name
    QString text2; // name of the video standard, e.g. "1080i59.94"
    int keyer = 0; // 0 none, 1 internal, 2 external
    int deviceIndex = -1; // -1: any device of that name
    int streamNumber = 0; // from a codec preset's streaming record
    std::function<IOutputDevice*(OutputInfo*)> createDevice; // type 1 only
    QString ndiName;
    int width = 0;
    int height = 0;
    float frameRate = 0.0f;
    int fieldOrder = 0;
    int channels = 2;
    int sampleRate = 48000;
    int samplesPerBlock = 1024;
};

struct VideoOutputData {
    int usage = 0;
    int index = -1;
    unsigned char* data = nullptr;
    QSize size;
    int format = 0;
};

struct AudioOutputData {
    unsigned char* data = nullptr;
    int usage = 0;
    int index = -1;
};
