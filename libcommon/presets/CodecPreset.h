#pragma once
// One encoding target: a recording file, a stream to a server, an ISO recording of one
// source, a peer send stream or an offline export. The project part carries the canvas and
// the processing values the encoder reads next to the codec settings.
//
// The stream key, user name and password are kept as stored; never log them directly, pass
// addresses and texts through SecretMask first.

#include "libcommon/presets/MediaPreset.h"
#include "libcommon/presets/ProjectPreset.h"

#include <QMetaType>
#include <QString>

struct CodecModel {
    struct Container {
        QString name = QStringLiteral("mov"); // muxer format and file extension
    };

    struct VideoCodec {
        bool enabled = true;
        QString codec = QStringLiteral("H264");
        int bitRate = 1200; // kbit/s
        double frameRate = 29.97;
        int field = 0; // 0 progressive, non-zero interlaced
        int reservedWidth = 1280; // copied only
        int width = 1280;
        int height = 720;
        bool reservedFlag = true; // copied only
        int scalingMode = 1;
        int quality = 0; // ProRes profile index for "Apple ProRes"
        int keyFrame = 1;
        int encoderSlot = 0; // copied only; the encoder library zeroes it
        QString preset;
        QString tune;
        int profile = 77; // H.264 profile_idc (Main)
        int bFrames = 0;
    };

    struct AudioCodec {
        bool enabled = true;
        QString codec = QStringLiteral("AAC");
        int sampleRate = 44100;
        int bitRate = 128; // kbit/s
        int bitsPerSample = 16;
        int channels = 2;
    };

    struct Streaming {
        enum Type { Rtmp = 0, Rtsp = 1, WebM = 3 };
        bool enabled = false;
        int type = Rtmp;
        int outputType = 0; // handed on to output devices started from this preset
        QString url;
        QString key; // secret
        int reserved1 = 80; // copied only
        int reserved2 = 255; // copied only
        bool authorized = false;
        QString username;
        QString password; // secret
        QString provider; // "Custom" for a typed-in server
        QString serverName;
        QString pageName;
        QString channelName;
    };

    struct Local {
        bool enabled = false;
        QString path; // folder
        QString fileTag = QStringLiteral("%P %Y-%M-%D %h-%m-%s %C_%B_%R");
        QString outputFile;
        int splitTime = 0; // seconds, 0 never splits
    };

    struct Transcoding {
        bool enabled = false;
    };

    Container container;
    VideoCodec videoCodec;
    AudioCodec audioCodec;
    Streaming streaming;
    Local local;
    Transcoding transcoding;
};

class CodecPreset : public ProjectPreset {
public:
    // Which picture is encoded.
    enum VideoSource { Program = 0, CleanProgram = 1, Preview = 2, CleanPreview = 3 };

    CodecPreset();
    explicit CodecPreset(const ProjectPreset& project);
    CodecPreset(const CodecPreset&) = default;
    CodecPreset& operator=(const CodecPreset&) = default;
    ~CodecPreset() override;

    // Codec fields and videoSource back to their defaults. The video codec's preset and tune,
    // the streaming provider, serverName, pageName and channelName, audioDevice, presetName
    // and the project part keep their values.
    void reset();

    CodecModel* getCodecModel() { return &codecModel; }
    const CodecModel* getCodecModel() const { return &codecModel; }
    QString* container() { return &codecModel.container.name; }
    const QString* container() const { return &codecModel.container.name; }
    CodecModel::VideoCodec* videoCodec() { return &codecModel.videoCodec; }
    const CodecModel::VideoCodec* videoCodec() const { return &codecModel.videoCodec; }
    CodecModel::AudioCodec* audioCodec() { return &codecModel.audioCodec; }
    const CodecModel::AudioCodec* audioCodec() const { return &codecModel.audioCodec; }
    CodecModel::Streaming* streaming() { return &codecModel.streaming; }
    const CodecModel::Streaming* streaming() const { return &codecModel.streaming; }
    CodecModel::Local* local() { return &codecModel.local; }
    const CodecModel::Local* local() const { return &codecModel.local; }
    bool* transcoding() { return &codecModel.transcoding.enabled; }
    const bool* transcoding() const { return &codecModel.transcoding.enabled; }

    CodecModel codecModel;
    MediaModel::AudioDevice audioDevice; // copied only
    QString presetName;
    int videoSource = Program;
};

Q_DECLARE_METATYPE(CodecPreset)
