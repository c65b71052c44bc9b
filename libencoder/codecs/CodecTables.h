#pragma once
// The containers and codecs the encoding library offers, each with its single-bit code, and the
// mapping from the codec names stored in codec profiles to FFmpeg codec identifiers.

#include <QMap>
#include <QString>

namespace CodecTables {

// Container codes: 1 "mp4", 2 "mov", 4 "flv", 8 "ts", 32 "m2ts", 64 "mkv", 128 "avi",
// 256 "wmv", 512 "webm", 1024 "m3u8".
QMap<int, QString> containers();

// Video codec codes: 8192 "H264", 64 "X264", 128 "VP8", 512 "QuickTime Animation (RLE)",
// 2048 "MJPEG", 4096 "Apple ProRes", and 1 "H264(QuickSync)" only when withHardware is true.
QMap<int, QString> videoCodecs(bool withHardware);

// Audio codec codes: 1 "AAC", 2 "MP3", 16 "PCM".
QMap<int, QString> audioCodecs();

// FFmpeg codec id (an AVCodecID value) of a profile's codec name; exact, case-sensitive
// comparison; 0 (AV_CODEC_ID_NONE) for any other name.
int codecIdFromName(const QString& name);

} // namespace CodecTables
