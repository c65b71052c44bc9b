#pragma once
// Chooses hardware decoding for a video stream: FFmpeg's VAAPI device where one can be made,
// otherwise software decoding (with a log line saying so). The device maker can be replaced,
// so the choice can be checked on machines with and without a device.

#include <functional>

extern "C" {
#include <libavutil/buffer.h>
#include <libavutil/hwcontext.h>
}

namespace HardwareDevice {

// Makes a device context of the type; FFmpeg's convention (0 and *device set, or an error).
using Factory = std::function<int(AVBufferRef** device, AVHWDeviceType type)>;

// av_hwdevice_ctx_create on the default device.
Factory defaultFactory();

// A new reference to a device for hardware decoding, or null for software decoding. Only
// asked for when hardwareUsage is set and the codec is H.264; null then means that no
// device exists, which is logged.
AVBufferRef* select(bool hardwareUsage, int codecId, const Factory& factory);

// The hardware picture format decoded pictures of the type have.
AVPixelFormat pixelFormat(AVHWDeviceType type);

} // namespace HardwareDevice
