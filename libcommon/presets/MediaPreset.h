#pragma once
// A project preset extended with the settings of one source (capture device, file, stream,
// browser page, screen capture ...). Engine and studio sources derive from it, so a source is
// its own settings record. Copying copies everything; nothing is shared between copies.

#include "libcommon/presets/ProjectPreset.h"

#include <QList>
#include <QMetaType>
#include <QRect>
#include <QString>

struct MediaModel {
    // Screen, window and game capture; lowLatency also serves browser sources.
    struct ScreenCaptureInfo {
        QString screenId; // decimal text of the display identifier
        QRect rect; // geometry of the chosen display (null by default)
        QString className;
        QString windowName;
        QString exeName;
        bool cursor = true;
        bool lowLatency = true;
        qint64 windowHandle = 0; // filled by the device layer, copied only
        int captureFlags = 0; // filled by the device layer, copied only
    };

    // What the source is and how it plays. The texts are general slots whose meaning
    // depends on the kind.
    struct MediaInfo {
        QString id;
        QString url;
        int width = 0;
        int height = 0;
        double duration = 10.0; // play duration of a still image, seconds
        int deinterlace = 0; // 0 progressive, 2 deinterlace
        int videoDelay = 0; // ms
        int audioDelay = 0; // ms
        int playlist = -1;
        int bandwidth = -1;
        QString transport;
        bool connect = true;
        int kind = EnumType::MediaNone; // EnumType::MediaType bit value, -1 for none
        bool live = false;
        bool useAlpha = false;
        bool premultipliedAlpha = true;
        int remoteMode = 0;
        QString remoteText1;
        QString remoteText2;
        QString display;
        QString source;
        QString ndiUrl;
        bool lowBandwidth = false;
        bool audioOnly = false;
    };

    struct VideoDeviceFormat {
        QString name;
        int pixelFormat = 0; // EnumType::ColorSpace
        int width = 0;
        int height = 0;
        double frameRate = 0.0;
        int fieldOrder = 0; // 0 progressive, 1 upper field first, 2 lower field first
        int colorimetry = 0; // 0 Rec. 601, 1 Rec. 709
        bool driverMode = false; // true for modes reported by a DeckLink driver
        qint64 modeId = 0; // the driver's own mode code, copied only
    };

    struct VideoDevice {
        QString name;
        bool formatDetection = false;
        bool internalKeying = false;
        bool externalKeying = false;
        bool hdKeying = false;
        int connection = 0;
        int format = 0; // index into formats
        QList<int> connections;
        QList<VideoDeviceFormat> formats;
        int deviceIndex = -1; // a device is identified by name plus deviceIndex
    };

    struct AudioDeviceFormat {
        QString name;
        int channels = 0;
        int sampleRate = 0;
        int bitsPerSample = 0;
    };

    struct AudioDevice {
        QString id;
        QString name;
        int connection = 0;
        int format = 0;
        QList<int> connections;
        QList<AudioDeviceFormat> formats;
        int api = -1;
        bool input = true;
    };

    ScreenCaptureInfo screenCaptureInfo;
    MediaInfo mediaInfo;
    VideoDevice videoDevice;
    AudioDevice audioDevice;
    int colorSpace[2] = {1, 1}; // source pixel format, upload conversion option
    double positionMark[2] = {-1.0, -1.0}; // mark-in, mark-out in seconds; negative: none
    int updateRequest[2] = {0, 0}; // frames to render while stopped, one-shot scene request
    qint32 faceTracking = 0;
    qint16 faceDetector = 0;
};

class MediaPreset : public ProjectPreset {
public:
    MediaPreset() = default;
    explicit MediaPreset(const ProjectPreset& project);
    MediaPreset(const MediaPreset&) = default;
    MediaPreset& operator=(const MediaPreset&) = default;
    ~MediaPreset() override;

    // Colour space, position mark, update request and the face flags back to their
    // defaults; everything else, the project part included, keeps its value.
    void reset();

    MediaModel* getMediaModel() { return &mediaModel; }
    const MediaModel* getMediaModel() const { return &mediaModel; }
    MediaModel::ScreenCaptureInfo* screenCaptureInfo() { return &mediaModel.screenCaptureInfo; }
    const MediaModel::ScreenCaptureInfo* screenCaptureInfo() const { return &mediaModel.screenCaptureInfo; }
    MediaModel::MediaInfo* mediaInfo() { return &mediaModel.mediaInfo; }
    const MediaModel::MediaInfo* mediaInfo() const { return &mediaModel.mediaInfo; }
    MediaModel::VideoDevice* videoDevice() { return &mediaModel.videoDevice; }
    const MediaModel::VideoDevice* videoDevice() const { return &mediaModel.videoDevice; }
    MediaModel::AudioDevice* audioDevice() { return &mediaModel.audioDevice; }
    const MediaModel::AudioDevice* audioDevice() const { return &mediaModel.audioDevice; }
    // First of two ints / doubles; index 1 is the second value.
    int* colorSpace() { return mediaModel.colorSpace; }
    const int* colorSpace() const { return mediaModel.colorSpace; }
    double* positionMark() { return mediaModel.positionMark; }
    const double* positionMark() const { return mediaModel.positionMark; }
    int* updateRequest() { return mediaModel.updateRequest; }
    const int* updateRequest() const { return mediaModel.updateRequest; }
    qint32* faceTracking() { return &mediaModel.faceTracking; }
    const qint32* faceTracking() const { return &mediaModel.faceTracking; }
    qint16* faceDetector() { return &mediaModel.faceDetector; }
    const qint16* faceDetector() const { return &mediaModel.faceDetector; }

    MediaModel mediaModel;
};

Q_DECLARE_METATYPE(MediaPreset)
Q_DECLARE_METATYPE(MediaModel::AudioDevice)
Q_DECLARE_METATYPE(MediaModel::VideoDeviceFormat)
