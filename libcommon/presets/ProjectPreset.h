#pragma once
// The settings record of one production project: canvas, audio output, processing options of
// the engine and what the engine learns about the graphics processor. A plain copyable value;
// the accessors hand out writable pointers into the record.

#include "libcommon/constants/SharedConstants.h"

#include <QString>

struct ProjectModel {
    struct ProjectInfo {
        int mode = 0; // 0 live program, non-zero studio
        QString name;
    };

    // Written by the engine at start-up from the current OpenGL context.
    struct DeviceInfo {
        int gpuVendor = 0; // 1 ATI/AMD, 0 NVIDIA, 2 Intel; other vendors leave it alone
        QString vendor;
        QString renderer;
        int maxSamples = 0;
        int maxTextureSize = 0;
    };

    // Fourteen ints; the quoted settings keys live with the main program.
    struct Processing {
        int meCount = 4;
        int reserved1 = 0;
        int enableVsync = 1;
        int enableEffect = 1;
        int multiSamples = 0;
        int deinterlaceUsage = 0;
        int uploadQueueSize = 2;
        int outputVideoQueueSize = 10;
        int reserved8 = 0; // shown as the second number of the render statistics' queue size
        int downloadUsage = 0; // EnumType::DownloadUsage
        int uploadUsage = 0; // 0 "OpenGL(PBO)", 1 "DIRECT", 2 "D3D9"
        int decoderUsage = 1; // EnumType::DecoderUsage
        int encoderUsage = 1; // 0 "H/W(Copy)", 1 "H/W(Direct)"
        int streamTimeout = 10000; // ms
    };

    struct AudioOutput {
        int channels = 2;
        int sampleRate = 48000;
        int bitsPerSample = 16;
        int samplesPerBuffer = 4096;
    };

    struct VideoOutput {
        int width = 1920;
        int height = 1080;
        EnumType::ColorSpace pixelFormat = EnumType::YUV420P;
        double frameRate = 60.0;
        bool interlaced = false;
        int scalingMode = 1;
        bool encoderSync = true;
        QString definition;
    };

    ProjectInfo projectInfo;
    DeviceInfo deviceInfo;
    Processing processing;
    AudioOutput audioOutput;
    VideoOutput videoOutput;
};

class ProjectPreset {
public:
    ProjectPreset() = default;
    ProjectPreset(const ProjectPreset&) = default;
    ProjectPreset& operator=(const ProjectPreset&) = default;
    virtual ~ProjectPreset();

    // Numbers and flags back to their defaults. Texts, gpuVendor, maxTextureSize and
    // reserved1 keep their values.
    void reset();

    ProjectModel* getProjectModel() { return &projectModel; }
    const ProjectModel* getProjectModel() const { return &projectModel; }
    ProjectModel::ProjectInfo* projectInfo() { return &projectModel.projectInfo; }
    const ProjectModel::ProjectInfo* projectInfo() const { return &projectModel.projectInfo; }
    ProjectModel::DeviceInfo* deviceInfo() { return &projectModel.deviceInfo; }
    const ProjectModel::DeviceInfo* deviceInfo() const { return &projectModel.deviceInfo; }
    ProjectModel::Processing* processing() { return &projectModel.processing; }
    const ProjectModel::Processing* processing() const { return &projectModel.processing; }
    ProjectModel::AudioOutput* audioOutput() { return &projectModel.audioOutput; }
    const ProjectModel::AudioOutput* audioOutput() const { return &projectModel.audioOutput; }
    ProjectModel::VideoOutput* videoOutput() { return &projectModel.videoOutput; }
    const ProjectModel::VideoOutput* videoOutput() const { return &projectModel.videoOutput; }

    ProjectModel projectModel;
};
