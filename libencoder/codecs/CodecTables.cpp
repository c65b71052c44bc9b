/*
 * Fixed tables pair container and codec codes with their names, and a separate name table leads to
 * FFmpeg identifiers. The listing functions build a new map on each call, so callers may change
 * their copy freely. The name table is wider than the lists: HEVC, VP9, AC3 and VORBIS resolve
 * there although no list offers them.
 */
#include "libencoder/codecs/CodecTables.h"

extern "C" {
#include <libavcodec/codec_id.h>
}

namespace CodecTables {

QMap<int, QString> containers()
{
    return {{1, "mp4"}, {2, "mov"},   {4, "flv"},   {8, "ts"},    {32, "m2ts"},
            {64, "mkv"}, {128, "avi"}, {256, "wmv"}, {512, "webm"}, {1024, "m3u8"}};
}

QMap<int, QString> videoCodecs(bool withHardware)
{
    QMap<int, QString> list;
    // QMap orders by key, not by insertion, so this entry comes first when present and X264 (64)
    // precedes H264 (8192).
    if (withHardware)
        list.insert(1, "H264(QuickSync)");
    list.insert(8192, "H264");
    list.insert(64, "X264");
    list.insert(128, "VP8");
    list.insert(512, "QuickTime Animation (RLE)");
    list.insert(2048, "MJPEG");
    list.insert(4096, "Apple ProRes");
    return list;
}

QMap<int, QString> audioCodecs()
{
    return {{1, "AAC"}, {2, "MP3"}, {16, "PCM"}};
}

int codecIdFromName(const QString& name)
{
    struct Entry {
        const char* name;
        AVCodecID id;
    };
    // Several names share an identifier, so an identifier cannot be turned back into one name.
    static const Entry table[] = {
        {"X264", AV_CODEC_ID_H264},
        {"H264", AV_CODEC_ID_H264},
        {"H264(QuickSync)", AV_CODEC_ID_H264},
        {"H264(NVENC)", AV_CODEC_ID_H264},
        {"H264(AMF)", AV_CODEC_ID_H264},
        {"HEVC(QuickSync)", AV_CODEC_ID_HEVC},
        {"HEVC(NVENC)", AV_CODEC_ID_HEVC},
        {"VP8", AV_CODEC_ID_VP8},
        {"VP9", AV_CODEC_ID_VP9},
        {"QuickTime Animation (RLE)", AV_CODEC_ID_QTRLE},
        {"MJPEG", AV_CODEC_ID_MJPEG},
        {"Apple ProRes", AV_CODEC_ID_PRORES},
        {"AAC", AV_CODEC_ID_AAC},
        {"MP3", AV_CODEC_ID_MP3},
        {"AC3", AV_CODEC_ID_AC3},
        {"VORBIS", AV_CODEC_ID_VORBIS},
        {"PCM", AV_CODEC_ID_PCM_S16LE},
    };
    for (const Entry& e : table)
        if (name == QLatin1String(e.name))
            return e.id;
    return AV_CODEC_ID_NONE;
}

} // namespace CodecTables
