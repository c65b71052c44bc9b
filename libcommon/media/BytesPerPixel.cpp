#include "libcommon/media/BytesPerPixel.h"

#include "libcommon/constants/SharedConstants.h"

namespace BytesPerPixel {

namespace {

// The one table: 0 for a code without a picture size (compressed data, textures, unknown).
double tableOf(int format)
{
    switch (format) {
    case EnumType::YUV420P:
    case EnumType::YUVJ420P:
    case EnumType::YV12:
    case EnumType::NV12:
        return 1.5;
    case EnumType::YUV422P:
    case EnumType::UYVY:
    case EnumType::YUYV:
        return 2.0;
    case EnumType::UYVA: // 2 bytes of 4:2:2 and an alpha plane of 1 byte
    case EnumType::BGR24:
    case EnumType::RGB24:
        return 3.0;
    case EnumType::YUV422P10:
    case EnumType::BGR32:
    case EnumType::RGB32:
    case EnumType::ARGB:
    case EnumType::BGRA:
    case EnumType::BGRX:
    case EnumType::RGBA:
    case EnumType::RGBX:
        return 4.0;
    default:
        return 0.0;
    }
}

// The formats of the table a reader does not count.
bool leftOut(int format, Reader reader)
{
    switch (reader) {
    case Reader::Interlace:
        return format == EnumType::BGRX || format == EnumType::RGBX;
    case Reader::VideoQueue:
        return format == EnumType::YV12 || format == EnumType::RGBX;
    case Reader::Resampler:
        return format == EnumType::UYVA || format == EnumType::RGBX;
    case Reader::Upload:
        return format == EnumType::YUVJ420P || format == EnumType::YUV422P10 || format == EnumType::BGR24 ||
               format == EnumType::BGR32;
    }
    return true;
}

} // namespace

double of(int format, Reader reader)
{
    // What a reader gives a format it does not count.
    const double unknown = reader == Reader::Resampler ? 1.0 : 0.0;
    const double bytes = tableOf(format);
    return bytes > 0.0 && !leftOut(format, reader) ? bytes : unknown;
}

} // namespace BytesPerPixel
