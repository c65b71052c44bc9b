#include "libcommon/media/BytesPerPixel.h"

#include "libcommon/constants/SharedConstants.h"

namespace BytesPerPixel {

double of(int format, Reader reader)
{
    // What a reader gives a format it does not handle.
    const double unknown = reader == Reader::Resampler ? 1.0 : 0.0;
    switch (format) {
    case EnumType::YUV420P:
    case EnumType::YUVJ420P:
    case EnumType::NV12:
        return 1.5;
    case EnumType::YV12:
        return reader == Reader::VideoQueue ? unknown : 1.5;
    case EnumType::YUV422P:
    case EnumType::UYVY:
    case EnumType::YUYV:
        return 2.0;
    case EnumType::UYVA:
        // 2 bytes of 4:2:2 and an alpha plane of 1 byte
        return reader == Reader::Resampler ? unknown : 3.0;
    case EnumType::BGR24:
    case EnumType::RGB24:
        return 3.0;
    case EnumType::YUV422P10:
    case EnumType::BGR32:
    case EnumType::RGB32:
    case EnumType::ARGB:
    case EnumType::BGRA:
    case EnumType::RGBA:
        return 4.0;
    case EnumType::BGRX:
        return reader == Reader::Interlace ? unknown : 4.0;
    default:
        return unknown;
    }
}

} // namespace BytesPerPixel
