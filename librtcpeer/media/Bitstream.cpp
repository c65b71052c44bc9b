/*
 * Finds start codes and the VP9 key-frame bit in raw bytes, and converts a codec between its name,
 * its call number and its host number. Names enter through codecTypeFromName and leave through
 * codecName or hostCodecId. An unknown name becomes Generic, which turns into an empty name and
 * host number 0.
 */
#include "librtcpeer/media/Bitstream.h"

namespace Bitstream {

long nextNaluPosition(const unsigned char* data, unsigned long size, unsigned long* length)
{
    if (!data || size < 4)
        return -1;
    // A start code must begin more than 4 bytes before the end.
    for (unsigned long i = 0; i + 4 < size; ++i) {
        if (data[i] != 0 || data[i + 1] != 0)
            continue;
        // For bytes 00 00 00 01 this test fails at offset 0 and the next one matches, so the
        // result is offset 0 with length 4, not the 3-byte code at offset 1.
        if (data[i + 2] == 1) {
            if (length)
                *length = 3;
            return long(i);
        }
        if (data[i + 2] == 0 && data[i + 3] == 1) {
            if (length)
                *length = 4;
            return long(i);
        }
    }
    return -1;
}

bool vp9IsKeyFrame(const unsigned char* data, unsigned long size)
{
    if (!data || size < 3)
        return false;
    const unsigned char b = data[0];
    auto bit = [b](int fromTop) { return (b >> (7 - fromTop)) & 1; };
    // The low profile bit comes first. 0x82 reads as profile 0 with frame type 0, a key frame;
    // 0x86 has the frame-type bit set. Profile 3 carries a reserved bit, which moves both later
    // fields down by one.
    const int profile = bit(2) | (bit(3) << 1);
    const int showExisting = profile == 3 ? bit(5) : bit(4);
    const int frameType = profile == 3 ? bit(6) : bit(5);
    if (showExisting)
        return false;
    return frameType == 0;
}

VideoCodecType codecTypeFromName(const QString& name)
{
    if (name.compare(QLatin1String("VP8"), Qt::CaseInsensitive) == 0)
        return VideoCodecType::VP8;
    if (name.compare(QLatin1String("VP9"), Qt::CaseInsensitive) == 0)
        return VideoCodecType::VP9;
    if (name.compare(QLatin1String("H264"), Qt::CaseInsensitive) == 0)
        return VideoCodecType::H264;
    return VideoCodecType::Generic;
}

QString codecName(VideoCodecType type)
{
    switch (type) {
    case VideoCodecType::VP8:
        return QStringLiteral("VP8");
    case VideoCodecType::VP9:
        return QStringLiteral("VP9");
    case VideoCodecType::H264:
        return QStringLiteral("H264");
    default:
        return QString();
    }
}

int hostCodecId(VideoCodecType type)
{
    switch (type) {
    case VideoCodecType::VP8:
        return HostVP8;
    case VideoCodecType::VP9:
        return HostVP9;
    case VideoCodecType::H264:
        return HostH264;
    default:
        return 0;
    }
}

} // namespace Bitstream
