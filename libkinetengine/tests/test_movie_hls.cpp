// The movie source on HLS master lists and M3U channel lists served on 127.0.0.1: the chosen
// variant or entry is opened, an operator's change reopens the other one, and a list fetched
// over the network never makes the source open a local file.

#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/LocalHttpServer.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

namespace {

// Looks up request paths below root, which needs no trailing slash because a request path starts
// with one. An absolute path of this machine asked of the server is therefore joined to root and
// normally answers 404.
tqtest::LocalHttpServer::Handler folderHandler(const QString& root, const QByteArray& channels)
{
    // Both values are captured by copy, since the handler is called after this function has
    // returned.
    return [root, channels](const tqtest::HttpRequest& r) {
        // The query is cut off before the lookup: "/v0/index.m3u8?a=1" reads "/v0/index.m3u8".
        const QString path = QString::fromUtf8(r.target).section('?', 0, 0);
        if (path == "/channels.m3u")
            return tqtest::httpReply(200, channels);
        if (path.contains(".."))
            return tqtest::httpReply(404, "no");
        QFile file(root + path);
        if (!file.open(QIODevice::ReadOnly))
            return tqtest::httpReply(404, "no");
        return tqtest::httpReply(200, file.readAll());
    };
}

// Three variants (320x180, 256x144, 160x90) under v0, v1, v2 and a master.m3u8.
bool makeHls(const QString& dir)
{
    for (const char* v : {"v0", "v1", "v2"})
        if (!QDir(dir).mkpath(v))
            return false;
    // A keyframe every 25 pictures at 25 fps lets each one-second segment start on one. The map
    // order fixes the numbering the tests rely on: v0 is 320 wide, v1 256 and v2 160.
    return tqtest::ffmpeg(
        {"-f", "lavfi", "-i", "testsrc2=size=320x180:rate=25:duration=2", "-filter_complex",
         "[0:v]split=3[a][b][c];[b]scale=256:144[b2];[c]scale=160:90[c2]", "-map", "[a]", "-map",
         "[b2]", "-map", "[c2]", "-c:v", "libx264", "-b:v:0", "800k", "-b:v:1", "400k", "-b:v:2",
         "200k", "-g", "25", "-f", "hls", "-hls_time", "1", "-hls_playlist_type", "vod",
         "-master_pl_name", "master.m3u8", "-var_stream_map", "v:0 v:1 v:2",
         "-hls_segment_filename", dir + "/v%v/seg%d.ts", dir + "/v%v/index.m3u8"},
        120000);
}

// An entry or variant of -1 stands for no choice made.
MediaPreset livePreset(const QString& url, int entry = -1, int variant = -1)
{
    MediaPreset preset;
    preset.mediaInfo()->kind = EnumType::MediaStream;
    preset.mediaInfo()->url = url;
    preset.mediaInfo()->live = true;
    preset.mediaInfo()->playlist = entry;
    preset.mediaInfo()->bandwidth = variant;
    preset.videoOutput()->frameRate = 25.0;
    return preset;
}

// Matches by prefix, so "/v0/" finds the variant's list as well as its segments. It searches all
// that the server has recorded, not just the latest opening.
bool requested(const tqtest::LocalHttpServer& server, const QByteArray& path)
{
    for (const tqtest::HttpRequest& r : server.requests())
        if (r.target.startsWith(path))
            return true;
    return false;
}

// The encoded folder is shared by the tests, which only read it. When the encoding failed, the
// assertion in SetUp keeps each test body from running.
class MovieHls : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // release() hands over ownership, so TearDownTestSuite has to delete the folder object.
        dir = tqtest::scratchDir().release();
        ok = makeHls(dir->path());
    }
    static void TearDownTestSuite()
    {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override { ASSERT_TRUE(ok); }
    static QTemporaryDir* dir;
    static bool ok;
};
QTemporaryDir* MovieHls::dir = nullptr;
bool MovieHls::ok = false;

} // namespace

TEST_F(MovieHls, OpensTheChosenVariantAndReopensOnAChange)
{
    tqtest::LocalHttpServer server(folderHandler(dir->path(), QByteArray()));
    struct Case {
        int chosen;   // the project's variant
        int recorded; // what the media info holds after opening
        int width;    // picture opened
        const char* path;
    };
    // No choice opens the first variant and records 0. Choice 7 lies beyond the three variants:
    // the 160 wide one is opened, while the recorded number stays 7.
    const Case cases[] = {{-1, 0, 320, "/v0/"}, {1, 1, 256, "/v1/"}, {7, 7, 160, "/v2/"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        MediaPreset preset = livePreset(server.url("/master.m3u8"), -1, c.chosen);
        Movie movie(preset);
        ASSERT_TRUE(movie.loadMedia(true));
        ASSERT_TRUE(movie.openLive());
        ASSERT_EQ(movie.hlsStreams().size(), 3);
        EXPECT_TRUE(movie.playList().isEmpty());
        EXPECT_EQ(movie.mediaPreset()->mediaInfo()->bandwidth, c.recorded);
        ASSERT_NE(movie.movieDecoder(), nullptr);
        EXPECT_EQ(movie.movieDecoder()->getWidth(), c.width);
        EXPECT_TRUE(requested(server, c.path));
        movie.stop();
    }

    // The operator picks another variant: the next check reopens on it.
    MediaPreset preset = livePreset(server.url("/master.m3u8"));
        Movie movie(preset);
    ASSERT_TRUE(movie.loadMedia(true));
    ASSERT_TRUE(movie.openLive());
    MpegDecoder* first = movie.movieDecoder();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->getWidth(), 320);
    movie.reconnectCheck(); // nothing changed, no time-out: same player
    EXPECT_EQ(movie.movieDecoder(), first);
    // Marks where the later requests begin, so the search for "/v2/" below counts only what the
    // change caused.
    const int before = server.requestCount();
    movie.setHlsChange(-1, 2);
    movie.reconnectCheck();
    ASSERT_NE(movie.movieDecoder(), nullptr);
    EXPECT_EQ(movie.movieDecoder()->getWidth(), 160);
    EXPECT_EQ(movie.movieDecoder()->getStatus(), EnumType::Playing);
    bool sawV2 = false;
    const QList<tqtest::HttpRequest> all = server.requests();
    for (int i = before; i < all.size(); ++i)
        sawV2 = sawV2 || all[i].target.startsWith("/v2/");
    EXPECT_TRUE(sawV2);
    // A second change starts from a source that has already been reopened once: 160 wide becomes
    // 256.
    movie.setHlsChange(-1, 1);
    movie.reconnectCheck();
    ASSERT_NE(movie.movieDecoder(), nullptr);
    EXPECT_EQ(movie.movieDecoder()->getWidth(), 256);
    movie.stop();
}

TEST_F(MovieHls, RemoteChannelListOpensOnlyNetworkEntries)
{
    // A clip on this machine that a fetched list names in several ways.
    const QString local = dir->filePath("v0/seg0.ts");
    ASSERT_TRUE(QFile::exists(local));
    QByteArray channels;
    tqtest::LocalHttpServer* self = nullptr;
    // The list is captured by reference and read at each request, because its text needs the
    // server's address and can only be filled in once the server exists. It is declared before the
    // server so that it outlives it, and must be complete before the movie asks for it.
    tqtest::LocalHttpServer server([&](const tqtest::HttpRequest& r) {
        return folderHandler(dir->path(), channels)(r);
    });
    self = &server;
    channels = "#EXTM3U\n#EXTINF:-1,Local\n" + local.toUtf8() + "\n#EXTINF:-1,File\nfile://" +
               local.toUtf8() + "\n#EXTINF:-1,Master\n" + self->base() +
               "/master.m3u8\n#EXTINF:-1,Relative\nv2/index.m3u8\n";

    MediaPreset preset = livePreset(server.url("/channels.m3u"));
    Movie movie(preset);
    ASSERT_TRUE(movie.loadMedia(true));
    // The bare path names a resource of the list's server, the file:// entry is dropped.
    EXPECT_FALSE(movie.openLive());
    EXPECT_EQ(movie.movieDecoder(), nullptr);
    // The request shows that the path was asked of the server, whose 404 is why nothing opened
    // although the file exists on disk.
    EXPECT_TRUE(requested(server, local.toUtf8()));
    const QList<HlsTitleInfo> entries = movie.playList();
    // Four entries less the dropped one leave Local at 0, Master at 1 and Relative at 2, the
    // numbers the steps below use.
    ASSERT_EQ(entries.size(), 3);
    for (const HlsTitleInfo& e : entries)
        EXPECT_TRUE(e.url.startsWith(QString::fromUtf8(server.base()))) << e.url.toStdString();
    EXPECT_EQ(movie.mediaPreset()->mediaInfo()->playlist, 0); // none chosen: the first, recorded

    struct Step {
        int entry;
        int variants;
        int width;
    };
    // Entry 1 is a master list with three variants, entry 2 a plain media list with none. Going 1,
    // 2, 1 checks that the variants of the former entry are cleared and then listed again.
    const Step steps[] = {{1, 3, 320}, {2, 0, 160}, {1, 3, 320}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.entry);
        movie.setHlsChange(step.entry, -1);
        movie.reconnectCheck();
        EXPECT_EQ(movie.hlsStreams().size(), step.variants);
        ASSERT_NE(movie.movieDecoder(), nullptr);
        EXPECT_EQ(movie.movieDecoder()->getWidth(), step.width);
    }
    movie.stop();
}
