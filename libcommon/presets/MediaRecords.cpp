/*
 * Compares settings records by value, from single device formats up to whole presets. Each record
 * overload ties its fields into tuples of references, so no field is copied, and lists of formats
 * go through a template that calls the element overloads. The two preset functions combine these
 * results and stop at the first difference. Nothing here keeps state or changes its arguments.
 */
#include "libcommon/presets/MediaRecords.h"

#include <tuple>

namespace MediaRecords {

namespace {

bool equal(const MediaModel::VideoDeviceFormat& a, const MediaModel::VideoDeviceFormat& b)
{
    // A field left out of the tuples would be ignored silently, so a new field has to be added on
    // both sides, in the same position.
    return std::tie(a.name, a.pixelFormat, a.width, a.height, a.frameRate, a.fieldOrder, a.colorimetry,
                    a.driverMode, a.modeId) ==
           std::tie(b.name, b.pixelFormat, b.width, b.height, b.frameRate, b.fieldOrder, b.colorimetry,
                    b.driverMode, b.modeId);
}

bool equal(const MediaModel::AudioDeviceFormat& a, const MediaModel::AudioDeviceFormat& b)
{
    return std::tie(a.name, a.channels, a.sampleRate, a.bitsPerSample) ==
           std::tie(b.name, b.channels, b.sampleRate, b.bitsPerSample);
}

// The element overloads must be declared above this template: the element types live outside
// MediaRecords, so argument-dependent lookup would not find later ones.
template <class T>
bool equalLists(const QList<T>& a, const QList<T>& b)
{
    // Equal lengths keep b.at(i) in range below; two empty lists are equal.
    if (a.size() != b.size())
        return false;
    // Order counts: two distinct formats listed the other way round make the lists different.
    for (int i = 0; i < a.size(); ++i)
        if (!equal(a.at(i), b.at(i)))
            return false;
    return true;
}

} // namespace

bool equal(const MediaModel::ScreenCaptureInfo& a, const MediaModel::ScreenCaptureInfo& b)
{
    return std::tie(a.screenId, a.rect, a.className, a.windowName, a.exeName, a.cursor, a.lowLatency,
                    a.windowHandle, a.captureFlags) ==
           std::tie(b.screenId, b.rect, b.className, b.windowName, b.exeName, b.cursor, b.lowLatency,
                    b.windowHandle, b.captureFlags);
}

bool equal(const MediaModel::MediaInfo& a, const MediaModel::MediaInfo& b)
{
    // duration is compared exactly, with no tolerance: 10.0 and 10.001 differ, and a NaN would
    // make a record unequal even to itself.
    return std::tie(a.id, a.url, a.width, a.height, a.duration, a.deinterlace, a.videoDelay, a.audioDelay,
                    a.playlist, a.bandwidth, a.transport, a.connect, a.kind, a.live, a.useAlpha,
                    a.premultipliedAlpha, a.remoteMode, a.remoteText1, a.remoteText2, a.display, a.source,
                    a.ndiUrl, a.lowBandwidth, a.audioOnly) ==
           std::tie(b.id, b.url, b.width, b.height, b.duration, b.deinterlace, b.videoDelay, b.audioDelay,
                    b.playlist, b.bandwidth, b.transport, b.connect, b.kind, b.live, b.useAlpha,
                    b.premultipliedAlpha, b.remoteMode, b.remoteText1, b.remoteText2, b.display, b.source,
                    b.ndiUrl, b.lowBandwidth, b.audioOnly);
}

bool equal(const MediaModel::VideoDevice& a, const MediaModel::VideoDevice& b)
{
    // connections holds ints, which QList can compare itself; VideoDeviceFormat has no operator==
    // in its declaration, so formats goes through equalLists(), and only when the other fields
    // match.
    return std::tie(a.name, a.formatDetection, a.internalKeying, a.externalKeying, a.hdKeying, a.connection,
                    a.format, a.connections, a.deviceIndex) ==
               std::tie(b.name, b.formatDetection, b.internalKeying, b.externalKeying, b.hdKeying, b.connection,
                        b.format, b.connections, b.deviceIndex) &&
           equalLists(a.formats, b.formats);
}

bool equal(const MediaModel::AudioDevice& a, const MediaModel::AudioDevice& b)
{
    return std::tie(a.id, a.name, a.connection, a.format, a.connections, a.api, a.input) ==
               std::tie(b.id, b.name, b.connection, b.format, b.connections, b.api, b.input) &&
           equalLists(a.formats, b.formats);
}

bool sameSettings(const MediaPreset& a, const MediaPreset& b)
{
    // The accessors return addresses of members, so dereferencing them needs no null check.
    return equal(*a.screenCaptureInfo(), *b.screenCaptureInfo()) && equal(*a.mediaInfo(), *b.mediaInfo()) &&
           equal(*a.videoDevice(), *b.videoDevice()) && equal(*a.audioDevice(), *b.audioDevice());
}

bool equal(const ProjectModel& a, const ProjectModel& b)
{
    // The first letter of each alias names the argument, the second the record: i project info, d
    // device, p processing, a audio, v video.
    const ProjectModel::ProjectInfo& ai = a.projectInfo;
    const ProjectModel::ProjectInfo& bi = b.projectInfo;
    const ProjectModel::DeviceInfo& ad = a.deviceInfo;
    const ProjectModel::DeviceInfo& bd = b.deviceInfo;
    const ProjectModel::Processing& ap = a.processing;
    const ProjectModel::Processing& bp = b.processing;
    const ProjectModel::AudioOutput& aa = a.audioOutput;
    const ProjectModel::AudioOutput& ba = b.audioOutput;
    const ProjectModel::VideoOutput& av = a.videoOutput;
    const ProjectModel::VideoOutput& bv = b.videoOutput;
    // Device facts count too: a preset copied before the engine filled in maxTextureSize, still 0,
    // differs from one holding 16384.
    return std::tie(ai.mode, ai.name) == std::tie(bi.mode, bi.name) &&
           std::tie(ad.gpuVendor, ad.vendor, ad.renderer, ad.maxSamples, ad.maxTextureSize) ==
               std::tie(bd.gpuVendor, bd.vendor, bd.renderer, bd.maxSamples, bd.maxTextureSize) &&
           std::tie(ap.meCount, ap.reserved1, ap.enableVsync, ap.enableEffect, ap.multiSamples, ap.deinterlaceUsage,
                    ap.uploadQueueSize, ap.outputVideoQueueSize, ap.reserved8, ap.downloadUsage, ap.uploadUsage,
                    ap.decoderUsage, ap.encoderUsage, ap.streamTimeout) ==
               std::tie(bp.meCount, bp.reserved1, bp.enableVsync, bp.enableEffect, bp.multiSamples, bp.deinterlaceUsage,
                        bp.uploadQueueSize, bp.outputVideoQueueSize, bp.reserved8, bp.downloadUsage, bp.uploadUsage,
                        bp.decoderUsage, bp.encoderUsage, bp.streamTimeout) &&
           std::tie(aa.channels, aa.sampleRate, aa.bitsPerSample, aa.samplesPerBuffer) ==
               std::tie(ba.channels, ba.sampleRate, ba.bitsPerSample, ba.samplesPerBuffer) &&
           std::tie(av.width, av.height, av.pixelFormat, av.frameRate, av.interlaced, av.scalingMode, av.encoderSync,
                    av.definition) == std::tie(bv.width, bv.height, bv.pixelFormat, bv.frameRate, bv.interlaced,
                                               bv.scalingMode, bv.encoderSync, bv.definition);
}

bool sameSource(const MediaPreset& a, const MediaPreset& b)
{
    // The project part is compared only once the settings match. Two copies of one source with
    // canvases 1920 and 1280 wide pass the first test and fail the second.
    return sameSettings(a, b) && equal(a.projectModel, b.projectModel);
}

} // namespace MediaRecords
