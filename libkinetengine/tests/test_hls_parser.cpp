#include "libkinetengine/playback/playlist/HlsParser.h"
#include "libkinetengine/tests/LocalHttpServer.h"
#include "libkinetengine/tests/QtPrinters.h"
#include "libkinetengine/tests/SubtitleFixtures.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MediaFixtures.h"

#include <QVariant>
#include <gtest/gtest.h>

using tqtest::HttpReply;
using tqtest::HttpRequest;
using tqtest::LocalHttpServer;

namespace {

const char* kMaster =
    "#EXTM3U\n#EXT-X-VERSION:3\n"
    "#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360\nlow/index.m3u8\n"
    "#EXT-X-STREAM-INF:BANDWIDTH=2500000,AVERAGE-BANDWIDTH=2400000,RESOLUTION=1920x1080\n"
    "http://cdn.example/high.m3u8?token=1\n"
    "#EXT-X-STREAM-INF:BANDWIDTH=1200000,RESOLUTION=1280x720,CODECS=\"avc1.4d401f,mp4a.40.2\"\n"
    "mid.m3u8\n"
    "#EXT-X-STREAM-INF:BANDWIDTH=3000000,RESOLUTION=1920X1080\nskipped-capital.m3u8\n"
    "#EXT-X-STREAM-INF:BANDWIDTH=64000,CODECS=\"mp4a.40.2\"\naudio-only.m3u8\n"
    "#EXT-X-STREAM-INF:BANDWIDTH=0,RESOLUTION=320x180\nzero.m3u8\n";

HttpReply route(const HttpRequest& r)
{
    if (r.target == "/live/master.m3u8?token=abc")
        return tqtest::httpReply(200, kMaster);
    if (r.target == "/live/evil.m3u8")
        return tqtest::httpReply(
            200, "#EXTM3U\n#EXT-X-VERSION:3\n"
                 "#EXT-X-STREAM-INF:BANDWIDTH=900000,RESOLUTION=640x360\nfile:///etc/passwd\n"
                 "#EXT-X-STREAM-INF:BANDWIDTH=800000,RESOLUTION=640x360\n/dev/zero\n"
                 "#EXT-X-STREAM-INF:BANDWIDTH=700000,RESOLUTION=640x360\nrtmp://h/live/x\n");
    if (r.target == "/channels.m3u")
        return tqtest::httpReply(200, "#EXTM3U\n#EXTINF:-1,News\nnews/master.m3u8\n"
                                      "#EXTINF:-1,Local\nfile:///srv/private.mp4\n"
                                      "#EXTINF:-1,Udp\nudp://239.1.1.1:1234\n"
                                      "#EXTINF:-1,\nno-title.m3u8\n");
    if (r.target == "/news/master.m3u8")
        return tqtest::httpReply(200, kMaster);
    if (r.target == "/redirected.m3u8")
        return tqtest::redirectReply("/live/master.m3u8?token=abc");
    return tqtest::httpReply(404, "missing");
}

TEST(HlsParser, MasterListServedOverHttpGivesVariantsBestFirst)
{
    LocalHttpServer server(route);
    tqtest::LogCapture log;
    for (const char* path : {"/live/master.m3u8?token=abc", "/redirected.m3u8"}) {
        SCOPED_TRACE(path);
        HLSParser parser;
        ASSERT_TRUE(parser.parser(server.url(path)));
        ASSERT_EQ(parser.streams.size(), 3);
        EXPECT_TRUE(parser.titles.isEmpty());
        const struct {
            int bandwidth, index, width, height;
            QString url;
        } expected[] = {
            {2500000, 1, 1920, 1080, "http://cdn.example/high.m3u8?token=1"},
            {1200000, 2, 1280, 720, server.url("/live/mid.m3u8")},
            {800000, 0, 640, 360, server.url("/live/low/index.m3u8")},
        };
        for (int i = 0; i < 3; ++i) {
            SCOPED_TRACE(i);
            // AVERAGE-BANDWIDTH also contains "BANDWIDTH" and, coming later, wins.
            const int bandwidth = i == 0 ? 2400000 : expected[i].bandwidth;
            EXPECT_EQ(parser.streams[i].bandwidth, bandwidth);
            EXPECT_EQ(parser.streams[i].index, expected[i].index);
            EXPECT_EQ(parser.streams[i].width, expected[i].width);
            EXPECT_EQ(parser.streams[i].height, expected[i].height);
            EXPECT_EQ(parser.streams[i].url, expected[i].url);
        }
    }
    EXPECT_FALSE(tqtest::LogCapture::all().contains("abc"));
}

TEST(HlsParser, VariantsOfARemoteListNeverOpenLocalFiles)
{
    LocalHttpServer server(route);
    HLSParser parser;
    ASSERT_TRUE(parser.parser(server.url("/live/evil.m3u8")));
    ASSERT_EQ(parser.streams.size(), 1);
    EXPECT_EQ(parser.streams[0].url, server.url("/dev/zero"));
    EXPECT_EQ(parser.streams[0].index, 0);
}

TEST(HlsParser, RemoteChannelListResolvesEntries)
{
    LocalHttpServer server(route);
    HLSParser parser;
    ASSERT_TRUE(parser.parser(server.url("/channels.m3u")));
    EXPECT_TRUE(parser.streams.isEmpty());
    ASSERT_EQ(parser.titles.size(), 2);
    EXPECT_EQ(parser.titles[0].title, "News");
    EXPECT_EQ(parser.titles[0].url, server.url("/news/master.m3u8"));
    EXPECT_EQ(parser.titles[1].title, "Udp");
    EXPECT_EQ(parser.titles[1].url, "udp://239.1.1.1:1234");

    // The chosen channel's list is read by a second parser; its best variant comes first.
    HLSParser channel;
    ASSERT_TRUE(channel.parser(parser.titles[0].url));
    ASSERT_EQ(channel.streams.size(), 3);
    EXPECT_EQ(channel.streams[0].url, "http://cdn.example/high.m3u8?token=1");
    EXPECT_EQ(channel.streams[2].url, server.url("/news/low/index.m3u8"));
}

TEST(HlsParser, LocalListsAndModes)
{
    auto dir = tqtest::scratchDir();
    const struct {
        const char* name;
        const char* text;
        bool result;
        int streams;
        int titles;
    } cases[] = {
        {"master.m3u8", kMaster, true, 3, 0},
        {"media.m3u8",
         "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXTINF:2.0,\nseg0.ts\n"
         "#EXTINF:2.0,\nseg1.ts\n#EXT-X-ENDLIST\n",
         false, 0, 0},
        {"channels.m3u",
         "#EXTM3U\n#EXTINF:-1,One\n\n\nhttp://h/one.m3u8\n#EXTINF:-1,\nhttp://h/none\n"
         "#EXTINF:-1,Two, with comma\nrel.m3u8\n",
         true, 0, 2},
        {"noheader.m3u8", "#EXT-X-VERSION:3\n", false, 0, 0},
        {"empty.m3u8", "", false, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir->filePath(c.name);
        ASSERT_TRUE(tqtest::writeFixture(path, c.text));
        HLSParser parser;
        EXPECT_EQ(parser.parser(path), c.result);
        EXPECT_EQ(parser.streams.size(), c.streams);
        EXPECT_EQ(parser.titles.size(), c.titles);
        if (c.streams == 3) {
            // A local list's relative variants get the list's folder in front.
            EXPECT_EQ(parser.streams[2].url, dir->path() + "/low/index.m3u8");
        }
        if (c.titles == 2) {
            EXPECT_EQ(parser.titles[0].url, "http://h/one.m3u8");
            EXPECT_EQ(parser.titles[1].title, " with comma");
            EXPECT_EQ(parser.titles[1].url, "rel.m3u8");  // local lists keep lines as written
        }
    }
    HLSParser parser;
    EXPECT_FALSE(parser.parser(dir->filePath("missing.m3u8")));
}

TEST(HlsParser, FailedDownloadAndMetaType)
{
    LocalHttpServer server(route);
    HLSParser parser;
    EXPECT_FALSE(parser.parser(server.url("/gone.m3u8")));
    EXPECT_TRUE(parser.streams.isEmpty());
    HlsStreamInfo info;
    info.bandwidth = 5;
    const QVariant v = QVariant::fromValue(info);
    EXPECT_EQ(QMetaType::type("HlsStreamInfo"), v.userType());
    EXPECT_EQ(v.value<HlsStreamInfo>().bandwidth, 5);
}

} // namespace
