// What a remote input may open on its own: a play list fetched over HTTP whose entry points at
// a local file opens nothing, while the same play list with an HTTP entry plays. The server is
// python's on 127.0.0.1.
#include "libkinetengine/playback/demux/Demuxer.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>
#include <gtest/gtest.h>

namespace {

quint16 freeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

struct HttpServer {
    QProcess process;
    quint16 port = freeTcpPort();
    bool start(const QString& folder)
    {
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start("python3", {"-m", "http.server", "--bind", "127.0.0.1", "--directory", folder,
                                  QString::number(port)});
        if (!process.waitForStarted(5000))
            return false;
        for (int i = 0; i < 250; ++i) {
            QTcpSocket probe;
            probe.connectToHost(QHostAddress::LocalHost, port);
            if (probe.waitForConnected(100))
                return true;
            QThread::msleep(20);
        }
        return false;
    }
    ~HttpServer()
    {
        process.kill();
        process.waitForFinished(3000);
    }
};

bool writeText(const QString& path, const QString& text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) > 0;
}

QString playList(const QString& entry)
{
    return "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:2\n#EXT-X-MEDIA-SEQUENCE:0\n"
           "#EXTINF:2.0,\n" + entry + "\n#EXT-X-ENDLIST\n";
}

} // namespace

TEST(DemuxerProtocols, ARemotePlayListCannotReachLocalFiles)
{
    auto dir = tqtest::scratchDir();
    const QString served = dir->filePath("www");
    const QString secret = dir->filePath("private");
    ASSERT_TRUE(QDir().mkpath(served));
    ASSERT_TRUE(QDir().mkpath(secret));
    for (const QString& path : {served + "/seg.ts", secret + "/seg.ts"})
        ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=160x90:rate=25", "-t", "2", "-c:v", "mpeg2video",
                                    "-f", "mpegts", path}));
    ASSERT_TRUE(writeText(served + "/good.m3u8", playList("seg.ts")));
    ASSERT_TRUE(writeText(served + "/file.m3u8", playList("file://" + secret + "/seg.ts")));
    ASSERT_TRUE(writeText(served + "/path.m3u8", playList(secret + "/seg.ts")));
    HttpServer http;
    ASSERT_TRUE(http.start(served));
    const QString base = QString("http://127.0.0.1:%1/").arg(http.port);

    {
        Demuxer demuxer;
        EXPECT_TRUE(demuxer.open(base + "good.m3u8", true, false)) << "an HTTP entry plays";
    }
    for (const char* list : {"file.m3u8", "path.m3u8"}) {
        SCOPED_TRACE(list);
        Demuxer demuxer;
        EXPECT_FALSE(demuxer.open(base + list, true, false));
    }
}
