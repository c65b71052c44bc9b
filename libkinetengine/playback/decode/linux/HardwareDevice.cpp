/*
 * Asks a replaceable factory for a VAAPI device and returns null, meaning software decoding,
 * whenever none is wanted or none can be had.
 */
#include "libkinetengine/playback/decode/linux/HardwareDevice.h"

#include "libkinetengine/playback/decode/DecoderRules.h"

#include <QtDebug>

namespace HardwareDevice {

Factory defaultFactory()
{
    return [](AVBufferRef** device, AVHWDeviceType type) {
        return av_hwdevice_ctx_create(device, type, nullptr, nullptr, 0);
    };
}

AVBufferRef* select(bool hardwareUsage, int codecId, const Factory& factory)
{
    // An empty std::function would throw when called, so it counts as no device; this exit logs
    // nothing.
    if (!hardwareUsage || !DecoderRules::isSupportHWCodecID(codecId) || !factory)
        return nullptr;
    AVBufferRef* device = nullptr;
    const int result = factory(&device, AV_HWDEVICE_TYPE_VAAPI);
    if (result < 0 || !device) {
        // A factory may report an error and still have set a device, whose reference would
        // otherwise leak.
        if (device)
            av_buffer_unref(&device);
        qInfo("Decoder: no VAAPI device (%d), decoding H.264 in software", result);
        return nullptr;
    }
    qInfo("Decoder: decoding H.264 through VAAPI");
    return device;
}

AVPixelFormat pixelFormat(AVHWDeviceType type)
{
    return type == AV_HWDEVICE_TYPE_VAAPI ? AV_PIX_FMT_VAAPI : AV_PIX_FMT_NONE;
}

} // namespace HardwareDevice
