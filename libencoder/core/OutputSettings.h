#pragma once
// Plain values of one output's codec profile, as the encoder, the muxer and the codec adapters
// read them. Filled from a CodecPreset by settingsFromPreset(); tests fill them directly.

#include <QString>

struct VideoSettings {
    bool enabled = true;
    QString codec = "H264";
    int bitRate = 1200;        // kbit/s
    double frameRate = 29.97;
    int field = 0;             // 0 progressive, 1 top field first, 2 bottom field first
    int fieldAux = 1280;
    int width = 1280;
    int height = 720;
    bool flag = true;
    int scaling = 1;           // 0..4
    int quality = 0;
    int keyFrame = 1;          // key-frame interval in seconds
    int keyAux = 0;
    QString preset;
    QString tune;
    int profile = 77;
    int bframes = 0;

    bool operator==(const VideoSettings& o) const
    {
        return enabled == o.enabled && codec == o.codec && bitRate == o.bitRate && frameRate == o.frameRate
               && field == o.field && fieldAux == o.fieldAux && width == o.width && height == o.height
               && flag == o.flag && scaling == o.scaling && quality == o.quality && keyFrame == o.keyFrame
               && keyAux == o.keyAux && preset == o.preset && tune == o.tune && profile == o.profile
               && bframes == o.bframes;
    }
    bool operator!=(const VideoSettings& o) const { return !(*this == o); }
};

struct AudioSettings {
    bool enabled = true;
    QString codec = "AAC";
    int sampleRate = 44100;
    int bitRate = 128;         // kbit/s
    int bitsPerSample = 16;
    int channels = 2;
};

struct StreamSettings {
    bool enabled = false;
    int protocol = 0;          // 0 RTMP, 1 RTSP, 3 WebM
    QString url;
    QString key;
    bool authorized = false;
    QString username;
    QString password;
    QString provider;          // "Custom" for servers the user entered; the SRT mode for srt:// targets
};

struct LocalSettings {
    bool enabled = false;
    QString path;              // folder
    QString fileTag = "%P %Y-%M-%D %h-%m-%s %C_%B_%R";
    QString currentFile;       // empty: the muxer makes a fresh name
    int splitTime = 0;         // seconds, 0 = no split
};

struct ProjectSettings {
    int audioChannels = 2;
    int audioSampleRate = 48000;
    int audioBits = 16;
    int audioBlockSize = 4096;
    double frameRate = 29.97;
    bool masterProfile = true;
    int videoQueueSize = 10;
    int hardwareInputMode = 1; // 1 direct, 0 copy
};

struct OutputSettings {
    QString container = "mov";
    VideoSettings video;
    AudioSettings audio;
    StreamSettings stream;
    LocalSettings local;
    ProjectSettings project;
    bool transcoding = false;
    QString name;
    int sourceBus = 0;         // 0 program, 1 clean program, 2 preview, 3 clean preview

    bool hasOutput() const { return local.enabled || stream.enabled; }
};
