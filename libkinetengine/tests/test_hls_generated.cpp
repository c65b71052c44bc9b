#include "libkinetengine/playback/playlist/HlsParser.h"
#include "libkinetengine/playback/playlist/HttpDownloader.h"
#include "libkinetengine/tests/LocalHttpServer.h"
#include "libkinetengine/tests/QtPrinters.h"
#include "testsupport/MediaFixtures.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

// Serves the files of a folder; anything outside it or missing is a 404.
tqtest::LocalHttpServer::Handler folderHandler(const QString& root)
{
    return [root](const tqtest::HttpRequest& r) {
        const QString path = QString::fromUtf8(r.target).section('?', 0, 0);
        if (path.contains(".."))
            return tqtest::httpReply(404, "no");
        QFile file(root + path);
        if (!file.open(QIODevice::ReadOnly))
            return tqtest::httpReply(404, "no");
        return tqtest::httpReply(200, file.readAll());
    };
}

TEST(HlsGenerated, MasterListOfThreeVariantsMadeByFfmpeg)
{
    auto dir = tqtest::scratchDir();
    for (const char* v : {"v0", "v1", "v2"})
        ASSERT_TRUE(QDir(dir->path()).mkpath(v));
    ASSERT_TRUE(tqtest::ffmpeg(
        {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2", "-filter_complex",
         "[0:v]split=3[a][b][c];[b]scale=256:144[b2];[c]scale=160:90[c2]", "-map", "[a]",
         "-map", "[b2]", "-map", "[c2]", "-c:v", "libx264", "-b:v:0", "800k", "-b:v:1", "400k",
         "-b:v:2", "200k", "-g", "25", "-f", "hls", "-hls_time", "1", "-hls_playlist_type",
         "vod", "-master_pl_name", "master.m3u8", "-var_stream_map", "v:0 v:1 v:2",
         "-hls_segment_filename", dir->path() + "/v%v/seg%d.ts", dir->path() + "/v%v/index.m3u8"},
        120000));
    tqtest::LocalHttpServer server(folderHandler(dir->path()));

    HLSParser master;
    ASSERT_TRUE(master.parser(server.url("/master.m3u8")));
    ASSERT_EQ(master.streams.size(), 3);
    const struct {
        int width, height, index;
        const char* path;
    } expected[] = {{320, 180, 0, "/v0/index.m3u8"},
                    {256, 144, 1, "/v1/index.m3u8"},
                    {160, 90, 2, "/v2/index.m3u8"}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(master.streams[i].width, expected[i].width);
        EXPECT_EQ(master.streams[i].height, expected[i].height);
        EXPECT_EQ(master.streams[i].index, expected[i].index);
        EXPECT_EQ(master.streams[i].url, server.url(expected[i].path));
        if (i > 0) {
            EXPECT_GT(master.streams[i - 1].bandwidth, master.streams[i].bandwidth);
        }
    }

    // The chosen variant is a media play list: this parser finds no variant in it ...
    HLSParser media;
    EXPECT_FALSE(media.parser(master.streams[0].url));
    // ... and FFmpeg plays it from the network address the parser gave.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "http,tcp", 0);
    AVFormatContext* format = nullptr;
    ASSERT_EQ(avformat_open_input(&format, master.streams[0].url.toUtf8().constData(), nullptr,
                                  &options),
              0);
    av_dict_free(&options);
    ASSERT_GE(avformat_find_stream_info(format, nullptr), 0);
    int video = 0;
    AVPacket* packet = av_packet_alloc();
    while (av_read_frame(format, packet) >= 0) {
        if (format->streams[packet->stream_index]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO)
            ++video;
        av_packet_unref(packet);
    }
    av_packet_free(&packet);
    EXPECT_EQ(format->streams[0]->codecpar->width, 320);
    avformat_close_input(&format);
    EXPECT_EQ(video, 50);
}

} // namespace
