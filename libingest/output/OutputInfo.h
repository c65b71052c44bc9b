#pragma once
// What the engine hands to the device outputs: the description of one configured output, and
// one picture or one audio block addressed by usage (a layout type: 7 program, 8 clean
// program, 10 preview, otherwise an input slot's layout type) and index (-1 for the mixes).

#include <QSize>
#include <QString>

struct OutputInfo {
    int deviceType = 0;
    int usage = 0;
    int index = -1;
    int format = 11; // UYVY
    QString deviceName;
    QString text2;
    int deviceIndex = -1; // -1: any device of that name
    int streamNumber = 0; // from a codec preset's streaming record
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
