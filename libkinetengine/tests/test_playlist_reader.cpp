#include "libkinetengine/playback/playlist/PlayListParser.h"
#include "libkinetengine/playback/playlist/MediaUrlRules.h"
#include "libkinetengine/tests/LocalHttpServer.h"
#include "libkinetengine/tests/QtPrinters.h"
#include "libkinetengine/tests/SubtitleFixtures.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <gtest/gtest.h>

using tqtest::HttpReply;
using tqtest::HttpRequest;
using tqtest::LocalHttpServer;

namespace {

QVector<PlayListParserInterface::PlayListItem> itemsOf(const PlayListParserInterface& p)
{
    QVector<PlayListParserInterface::PlayListItem> out;
    p.getFileList(&out);
    return out;
}

QStringList pathsOf(const PlayListParserInterface& p)
{
    QStringList out;
    for (const auto& item : itemsOf(p))
        out << item.path;
    return out;
}

TEST(PlayListUtils, LocalOrRemoteAndSuffixes)
{
    const struct {
        const char* name;
        bool local;
    } names[] = {{"/media/a.mp4", true},          {"a.mp4", true},
                 {"file:///media/a.mp4", true},   {"dtv://1", true},
                 {"http://h/a.m3u", false},       {"rtmp://h/app", false},
                 {"FILE:///media/a.mp4", false},  {"udp://239.0.0.1:1234", false}};
    for (const auto& c : names)
        EXPECT_EQ(MediaUrlRules::isLocal(c.name), c.local) << c.name;
    for (const char* s : {"m3u", "M3U8", "pls", "cue", "asx", "b4s", "WPL"})
        EXPECT_TRUE(MediaUrlRules::isValidPlayListExt(s)) << s;
    for (const char* s : {"mp4", "", "m3u ", "txt"})
        EXPECT_FALSE(MediaUrlRules::isValidPlayListExt(s)) << s;
    EXPECT_EQ(MediaUrlRules::FILE_PROTOCOL, "file://");
    EXPECT_EQ(MediaUrlRules::DTV_PROTOCOL, "dtv://");
}

TEST(PlayListUtils, EntriesOfRemoteListsStayOnTheNetwork)
{
    const QString base = "http://h:8080/lists/main.m3u?token=1";
    const struct {
        const char* entry;
        const char* resolved;  // empty: refused
    } cases[] = {
        {"clip.mp4", "http://h:8080/lists/clip.mp4"},
        {"../media/clip.mp4", "http://h:8080/media/clip.mp4"},
        {"/etc/passwd", "http://h:8080/etc/passwd"},
        {"/dev/zero", "http://h:8080/dev/zero"},
        {"file:///etc/passwd", ""},
        {"dtv://1", ""},
        {"rtmp://other/live/key", "rtmp://other/live/key"},
        {"https://cdn/x.m3u8", "https://cdn/x.m3u8"},
        {"udp://239.0.0.1:1234", "udp://239.0.0.1:1234"},
        {"clip\r\nX-Injected: 1", ""},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaUrlRules::resolveRemoteEntry(base, c.entry), QString(c.resolved)) << c.entry;
}

class LocalPlayLists : public ::testing::Test {
protected:
    void SetUp() override { dir = tqtest::scratchDir(); }
    QString write(const QString& name, const QByteArray& text)
    {
        const QString path = dir->filePath(name);
        EXPECT_TRUE(tqtest::writeFixture(path, text));
        return path;
    }
    std::unique_ptr<QTemporaryDir> dir;
};

TEST_F(LocalPlayLists, EntriesTitlesAndMalformedLines)
{
    const struct {
        const char* name;
        const char* text;
        bool open;
        bool success;
        QStringList paths;
        QStringList titles;
    } cases[] = {
        {"empty.m3u", "", false, true, {}, {}},
        {"blank.m3u", "\n  \n\n", false, true, {}, {}},
        {"noheader.m3u", "#EXTINF:1,A\na.mp4\n", false, false, {}, {}},
        {"basic.m3u8",
         "\xEF\xBB\xBF#EXTM3U\r\n#EXTINF:10,  First, with, commas  \r\n/abs/a.mp4\r\n"
         "#EXTINF:5 no comma\r\nignored.mp4\r\nbare.mp4\r\n#EXTINF:3,Last\r\n",
         true, true, {"/abs/a.mp4", ""}, {"First, with, commas", "Last"}},
        {"proto.m3u", "#EXTM3U\n#EXTINF:1,F\nfile:///x.mp4\n#EXTINF:1,R\nrtmp://h/app/key\n",
         true, true, {"file:///x.mp4", "rtmp://h/app/key"}, {"F", "R"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        M3UParser parser;
        EXPECT_EQ(parser.open(write(c.name, c.text)), c.open);
        EXPECT_EQ(parser.isSuccess(), c.success);
        QStringList titles;
        for (const auto& item : itemsOf(parser))
            titles << item.title;
        EXPECT_EQ(pathsOf(parser), c.paths);
        EXPECT_EQ(titles, c.titles);
    }
    M3UParser parser;
    EXPECT_FALSE(parser.open(dir->filePath("missing.m3u")));
}

TEST_F(LocalPlayLists, NestedListsExpandOnceAndCyclesEnd)
{
    write("a.m3u", "#EXTM3U\n#EXTINF:1,A1\na1.mp4\n#EXTINF:1,B\nb.M3U\n#EXTINF:1,Self\na.m3u\n"
                   "#EXTINF:1,P\nother.pls\n#EXTINF:1,A2\na2.mp4\n");
    write("b.M3U", "#EXTM3U\n#EXTINF:1,B1\nb1.mp4\n#EXTINF:1,BackToA\na.m3u\n");
    const QString root = dir->path() + QDir::separator();

    M3UParser top;  // open: entries stay relative (and so does the nested list's name)
    ASSERT_TRUE(top.open(dir->filePath("a.m3u")));
    EXPECT_EQ(pathsOf(top), QStringList({"a1.mp4", "a2.mp4"}));

    M3UParser loader;  // loadPlayList: the list's own folder becomes the root
    ASSERT_TRUE(loader.loadPlayList(dir->filePath("a.m3u")));
    EXPECT_EQ(pathsOf(loader), QStringList({root + "a1.mp4", root + "b1.mp4", root + "a2.mp4"}));
    QStringList loaded;
    loader.getLoadedPlayList(&loaded);
    EXPECT_EQ(loaded.count(QDir::toNativeSeparators(dir->filePath("a.m3u"))), 2);
    EXPECT_TRUE(loaded.contains(QDir::toNativeSeparators(dir->filePath("b.M3U"))));
}

TEST_F(LocalPlayLists, ReaderChoiceBySuffix)
{
    PlayListParserGenerator generator;
    for (const char* s : {"m3u", "M3U8"}) {
        std::unique_ptr<PlayListParserInterface> p(generator.getParser(s));
        EXPECT_NE(p, nullptr) << s;
    }
    for (const char* s : {"pls", "cue", ""}) {
        std::unique_ptr<PlayListParserInterface> p(generator.getParser(s));
        EXPECT_EQ(p, nullptr) << s;
    }
}

// A remote list names local files, relative entries and a nested remote list.
HttpReply remoteRoute(const HttpRequest& r)
{
    if (r.target == "/lists/main.m3u")
        return tqtest::httpReply(
            200, "#EXTM3U\n"
                 "#EXTINF:1,Relative\nclips/one.mp4\n"
                 "#EXTINF:1,Absolute path\n/etc/passwd\n"
                 "#EXTINF:1,File scheme\nfile:///etc/passwd\n"
                 "#EXTINF:1,Device\ndtv://0\n"
                 "#EXTINF:1,Stream\nrtmp://127.0.0.1/live/stream\n"
                 "#EXTINF:1,Nested\nsub/nested.m3u\n"
                 "#EXTINF:1,Again\nmain.m3u\n");
    if (r.target == "/lists/sub/nested.m3u")
        return tqtest::httpReply(200, "#EXTM3U\n#EXTINF:1,Deep\n../deep.mp4\n"
                                      "#EXTINF:1,Up\n../main.m3u\n");
    if (r.target == "/moved.m3u")
        return tqtest::redirectReply("/lists/main.m3u");
    return tqtest::httpReply(404, "none");
}

TEST(RemotePlayLists, EntriesResolveAgainstTheListUrlAndLocalPathsAreRefused)
{
    LocalHttpServer server(remoteRoute);
    tqtest::LogCapture log;
    for (const char* start : {"/lists/main.m3u", "/moved.m3u"}) {
        SCOPED_TRACE(start);
        M3UParser parser;
        ASSERT_TRUE(parser.open(server.url(start)));
        EXPECT_TRUE(parser.isSuccess());
        EXPECT_EQ(pathsOf(parser),
                  QStringList({server.url("/lists/clips/one.mp4"), server.url("/etc/passwd"),
                               "rtmp://127.0.0.1/live/stream", server.url("/lists/deep.mp4")}));
    }
    EXPECT_TRUE(tqtest::LogCapture::all().contains("refused"));
}

TEST(RemotePlayLists, FailedDownloadsGiveNothingAndLogNoSecrets)
{
    LocalHttpServer server(remoteRoute);
    tqtest::LogCapture log;
    const QString url =
        QString("http://viewer:s3cret@127.0.0.1:%1/nothing.m3u?token=t0k").arg(server.port());
    M3UParser parser;
    EXPECT_FALSE(parser.open(url));
    EXPECT_FALSE(parser.isSuccess());
    QStringList loaded;
    parser.getLoadedPlayList(&loaded);
    EXPECT_TRUE(loaded.contains(url));
    const QString text = tqtest::LogCapture::all();
    EXPECT_TRUE(text.contains("download failed")) << text.toStdString();
    EXPECT_FALSE(text.contains("s3cret")) << text.toStdString();
    EXPECT_FALSE(text.contains("t0k")) << text.toStdString();
}

} // namespace
