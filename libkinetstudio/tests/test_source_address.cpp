// Addresses that scene objects hand the engine: which schemes each kind takes from a scene
// file, and how addresses look in log lines and in the page address written back.
#include "libkinetstudio/media/SourceAddress.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace KStudio;

TEST(SourceAddress, EachKindTakesOnlyItsSchemes)
{
    const struct {
        const char* address;
        bool stream, hls, page, pageWithFiles;
    } cases[] = {
        {"rtmp://127.0.0.1/live/key", true, false, false, false},
        {"rtmps://example.org/live", true, false, false, false},
        {"rtsp://127.0.0.1:8554/cam", true, false, false, false},
        {"mms://127.0.0.1/stream", true, false, false, false},
        {"tcp://127.0.0.1:9000", true, false, false, false},
        {"udp://127.0.0.1:1234", true, false, false, false},
        {"srt://127.0.0.1:9000", true, false, false, false},
        {"https://127.0.0.1/master.m3u8", true, true, true, true},
        {"http://user:pw@127.0.0.1:8080/live.m3u8", true, true, true, true},
        // Listening to anyone, local files and concatenations never come from a file.
        {"udp://@:1234", false, false, false, false},
        {"file:///etc/passwd", false, false, false, true},
        {"/etc/passwd", false, false, false, false},
        {"concat:/a.ts|/b.ts", false, false, false, false},
        {"subfile,,start,0,end,0,,:/etc/passwd", false, false, false, false},
        {"javascript:alert(1)", false, false, false, false},
        {"data:text/html,<b>x</b>", false, false, false, false},
        {"ftp://127.0.0.1/x", false, false, false, false},
        {"", false, false, false, false},
        // A local play list is a user's HLS choice.
        {"/tmp/show/master.m3u8", false, true, false, false},
        {"file:///tmp/show/master.M3U8", false, true, false, true},
        {"/tmp/show/segment.ts", false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(SourceAddress::streamAllowed(c.address), c.stream);
        EXPECT_EQ(SourceAddress::hlsAllowed(c.address), c.hls);
        EXPECT_EQ(SourceAddress::pageAllowed(c.address, false), c.page);
        EXPECT_EQ(SourceAddress::pageAllowed(c.address, true), c.pageWithFiles);
    }
}

TEST(SourceAddress, LogLinesAndStoredPagesKeepNoSecrets)
{
    const QString shown = SourceAddress::shown("rtmp://alice:s3cret@127.0.0.1:1935/live/streamkey?token=abc#frag");
    EXPECT_FALSE(shown.contains("alice"));
    EXPECT_FALSE(shown.contains("s3cret"));
    EXPECT_FALSE(shown.contains("token"));
    EXPECT_FALSE(shown.contains("abc"));
    EXPECT_FALSE(shown.contains("streamkey")) << "the RTMP key is masked as well";
    EXPECT_TRUE(shown.startsWith("rtmp://127.0.0.1:1935/live/")) << shown.toStdString();

    EXPECT_EQ(SourceAddress::stored(QUrl("https://bob:pw@127.0.0.1:8080/page?x=1#access_token=T0K3N")),
              "https://127.0.0.1:8080/page?x=1");
    EXPECT_EQ(SourceAddress::stored(QUrl("http://127.0.0.1/a/b.html")), "http://127.0.0.1/a/b.html");
}
