#include "CodecTestSupport.h"
#include "EncodeRun.h"
#include "StreamReceivers.h"

#include "libencoder/mux/FFMpegMuxer.h"
#include "libencoder/mux/StreamTarget.h"

#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

namespace {

// The codec, the picture size and the default AAC sound match what expectStream looks for, so a
// change here needs the same change there. The protocol number is stored as the streaming type,
// and the key is kept apart from the URL, since the target decides whether and where the key goes.
CodecPreset* streamPreset(const QString& url, const QString& key, int protocol = 0, const QString& audio = "AAC")
{
    CodecPreset* p = enctest::makePreset("flv", "H264", audio, 320, 180, 25, QString());
    p->streaming()->enabled = true;
    p->streaming()->type = protocol;
    p->streaming()->url = url;
    p->streaming()->key = key;
    return p;
}

// The lower limit of 40 frames leaves room for loss at the ends: a run of 60 may lose 20, a run of
// 50 only 10. ASSERT_FALSE leaves just this helper, so the calling test goes on after an
// unreadable file. A null audioName skips the sound checks.
void expectStream(const QString& file, const char* audioName = "aac")
{
    auto p = enctest::probe(file);
    ASSERT_FALSE(p.isEmpty()) << qPrintable(file);
    EXPECT_EQ(p.value("stream.0.codec_name"), "h264");
    EXPECT_EQ(p.value("stream.0.width"), "320");
    EXPECT_EQ(p.value("stream.0.height"), "180");
    EXPECT_GE(p.value("stream.0.nb_read_frames").toInt(), 40);
    if (audioName) {
        EXPECT_EQ(p.value("stream.1.codec_name"), audioName);
        EXPECT_EQ(p.value("stream.1.sample_rate"), "48000");
    }
}

// The time-outs are static state of FFMpegMuxer and outlive a test, so the destructor sets the
// longer ones again, even when a failed ASSERT returns early. It writes fixed values and does not
// restore what was set before. Each test declares it first, so it is destroyed last, after the
// receivers.
struct Timeouts {
    Timeouts() { FFMpegMuxer::setNetworkTimeouts(3000, 2000); }
    ~Timeouts() { FFMpegMuxer::setNetworkTimeouts(10000, 5000); }
};

} // namespace

TEST(StreamTargets, RtmpToNginx)
{
    Timeouts t;
    auto dir = tqtest::scratchDir();
    enctest::Receiver nginx;
    const quint16 port = enctest::freeTcpPort();
    ASSERT_TRUE(nginx.startNginxRtmp(dir->path(), port));
    // The key is the last part of the stream path and names the recording: "stream1" is read back
    // below as rec/stream1.flv.
    auto r = enctest::runEncoder({streamPreset(QString("rtmp://127.0.0.1:%1/live").arg(port), "stream1")}, 60);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.laterFailures, 0);
    // The encoder is done, but its last packets may still be on their way through the server;
    // stopping at once could cut the recording short.
    QThread::msleep(300);
    nginx.stop();
    expectStream(dir->path() + "/rec/stream1.flv");
}

// Credentials of an authorised custom server go in percent-encoded: a password holding
// "@ / : ?" neither changes the host nor the stream path.
TEST(StreamTargets, RtmpCredentialsStayInTheUserInfo)
{
    Timeouts t;
    auto dir = tqtest::scratchDir();
    enctest::Receiver nginx;
    const quint16 port = enctest::freeTcpPort();
    ASSERT_TRUE(nginx.startNginxRtmp(dir->path(), port));
    // The recording's name proves the path: had the "/", "?" or "#" of the password ended the host
    // part early, the stream would not arrive as "keyed".
    CodecPreset* p = streamPreset(QString("rtmp://127.0.0.1:%1/live").arg(port), "keyed");
    p->streaming()->authorized = true;
    p->streaming()->provider = "Custom";
    p->streaming()->username = "us:er";
    p->streaming()->password = "p@ss/w:rd?x#1";
    auto r = enctest::runEncoder({p}, 50);
    ASSERT_EQ(r.result, 0);
    QThread::msleep(300);
    nginx.stop();
    expectStream(dir->path() + "/rec/keyed.flv");
}

TEST(StreamTargets, SrtToListener)
{
    Timeouts t;
    auto dir = tqtest::scratchDir();
    const QString out = dir->path() + "/srt.ts";
    enctest::Receiver srt;
    const quint16 port = enctest::freeUdpPort();
    ASSERT_TRUE(srt.startSrtListener(port, out));
    CodecPreset* p = streamPreset(QString("srt://127.0.0.1:%1").arg(port), "unused-key", 0);
    // For an srt URL the provider field holds the connection mode, so this target ends in
    // "?mode=caller" and the receiver is the listening side. The key is left out of the target.
    p->streaming()->provider = "caller";
    auto r = enctest::runEncoder({p}, 60, 1, [](int) {
        QThread::msleep(20); // live SRT drops what it has not sent when it closes
        return true;
    });
    ASSERT_EQ(r.result, 0); // no TCP probe of an SRT target
    EXPECT_EQ(r.laterFailures, 0);
    QThread::msleep(300);
    srt.stop();
    expectStream(out);
}

TEST(StreamTargets, UdpAndTcpMpegTs)
{
    Timeouts t;
    for (const bool tcp : {false, true}) {
        SCOPED_TRACE(tcp ? "tcp" : "udp");
        auto dir = tqtest::scratchDir();
        const QString out = dir->path() + "/recv.ts";
        enctest::Receiver ffmpeg;
        std::unique_ptr<enctest::UdpDump> udp;
        QString url;
        if (tcp) {
            const quint16 port = enctest::freeTcpPort();
            // a one-shot listener: a probe connection would use up its only accept
            ASSERT_TRUE(ffmpeg.startFfmpeg({}, QString("tcp://127.0.0.1:%1?listen=1").arg(port), out));
            url = QString("tcp://127.0.0.1:%1").arg(port);
        } else {
            const quint16 port = enctest::freeUdpPort();
            udp = std::make_unique<enctest::UdpDump>(port, out);
            ASSERT_TRUE(udp->ok());
            // 1316 bytes are seven MPEG-TS packets of 188, so each datagram holds whole packets
            // and a lost one leaves no packet torn.
            url = QString("udp://127.0.0.1:%1?pkt_size=1316").arg(port);
        }
        CodecPreset* p = streamPreset(url, QString(), 0);
        auto r = enctest::runEncoder({p}, 60, 1, [&](int) {
            if (!tcp)
                QThread::msleep(5); // UDP has no flow control
            return true;
        });
        ASSERT_EQ(r.result, 0);
        EXPECT_EQ(r.laterFailures, 0);
        QThread::msleep(300);
        // Ends the UDP dump before its file is read; in the TCP pass the pointer is null and
        // nothing happens. The stop below runs in both passes, so it has to accept a receiver that
        // was not started.
        udp.reset();
        ffmpeg.stop(8000);
        if (!QFileInfo(out).size())
            ADD_FAILURE() << qPrintable(ffmpeg.output().right(1500));
        expectStream(out);
    }
}

TEST(StreamTargets, RtspRecordingServer)
{
    Timeouts t;
    auto dir = tqtest::scratchDir();
    const QString out = dir->path() + "/rtsp.mkv";
    enctest::Receiver ffmpeg;
    const quint16 backend = enctest::freeTcpPort();
    ASSERT_TRUE(ffmpeg.startFfmpeg({"-rtsp_flags", "listen", "-rtsp_transport", "tcp"},
                                   QString("rtsp://127.0.0.1:%1/live").arg(backend), out));
    // ffmpeg serves one connection; the host probe must not use it up
    const quint16 port = enctest::freeTcpPort();
    enctest::LazyForwarder forwarder(port, backend);
    ASSERT_TRUE(forwarder.listening());
    // The key completes the path, giving ".../live", which is the path the listener behind the
    // forwarder was started with.
    CodecPreset* p = streamPreset(QString("rtsp://127.0.0.1:%1").arg(port), "live", 1);
    auto r = enctest::runEncoder({p}, 60);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.laterFailures, 0);
    ffmpeg.stop(8000); // ends by itself at the TEARDOWN
    if (!QFileInfo(out).size())
        ADD_FAILURE() << qPrintable(ffmpeg.output().right(1500));
    expectStream(out);
}

// WebM over HTTP: a chunked POST to a listening server; the host probe goes through a
// forwarder that keeps it away from the one-shot listener.
TEST(StreamTargets, WebmOverHttp)
{
    Timeouts t;
    auto dir = tqtest::scratchDir();
    const QString out = dir->path() + "/recv.webm";
    enctest::Receiver ffmpeg;
    const quint16 backend = enctest::freeTcpPort();
    ASSERT_TRUE(ffmpeg.startFfmpeg({"-listen", "1"}, QString("http://127.0.0.1:%1/ingest").arg(backend), out));
    const quint16 port = enctest::freeTcpPort();
    enctest::LazyForwarder forwarder(port, backend);
    ASSERT_TRUE(forwarder.listening());
    CodecPreset* p = streamPreset(QString("http://127.0.0.1:%1").arg(port), "ingest", 3, "");
    // streamPreset fills in H264 and flv, and WebM can hold neither, so codec and container are
    // both replaced before the run.
    p->videoCodec()->codec = "VP8";
    *p->container() = "webm";
    auto r = enctest::runEncoder({p}, 50);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.laterFailures, 0);
    ffmpeg.stop(8000);
    // expectStream does not fit here, as it asks for h264 and a sound stream.
    auto probe = enctest::probe(out);
    EXPECT_EQ(probe.value("stream.0.codec_name"), "vp8");
    EXPECT_GE(probe.value("stream.0.nb_read_frames").toInt(), 40);
}

// A host that refuses, and a receiver that vanishes mid-stream, end in encoderResult(-1)
// without hanging the caller.
TEST(StreamTargets, RefusedAndVanishingTargets)
{
    Timeouts t;
    {
        const quint16 port = enctest::freeTcpPort(); // nothing listens
        auto r = enctest::runEncoder({streamPreset(QString("rtmp://127.0.0.1:%1/live").arg(port), "k")}, 5, 1, {},
                                     500);
        EXPECT_EQ(r.result, -1);
        EXPECT_FALSE(r.timedOut);
    }
    {
        // an SRT caller to a port nobody listens on: the open gives up within its deadline
        const quint16 port = enctest::freeUdpPort();
        // An srt URL is not probed beforehand, so this failure has to come from the open itself,
        // unlike the refused RTMP case above.
        CodecPreset* p = streamPreset(QString("srt://127.0.0.1:%1").arg(port), QString(), 0);
        auto r = enctest::runEncoder({p}, 5);
        EXPECT_EQ(r.result, -1);
        EXPECT_FALSE(r.timedOut);
    }
    {
        auto dir = tqtest::scratchDir();
        enctest::Receiver nginx;
        const quint16 port = enctest::freeTcpPort();
        ASSERT_TRUE(nginx.startNginxRtmp(dir->path(), port));
        // The server dies at frame 20. The 5 ms pause after each later frame spreads the remaining
        // 380 or so over about 1.9 s, time for the broken connection to be noticed while frames
        // still come.
        auto r = enctest::runEncoder({streamPreset(QString("rtmp://127.0.0.1:%1/live").arg(port), "gone")}, 400, 1,
                                     [&](int f) {
                                         if (f == 20)
                                             nginx.kill();
                                         if (f > 20)
                                             QThread::msleep(5);
                                         return true;
                                     });
        EXPECT_EQ(r.result, 0);
        EXPECT_EQ(r.laterFailures, 1); // reported once
    }
}

// A receiver that keeps the connection but stops reading: the write deadline ends the stall,
// the output fails once, and stop returns.
TEST(StreamTargets, StalledReceiverDoesNotBlockStop)
{
    Timeouts t;
    const quint16 port = enctest::freeTcpPort();
    enctest::StalledTcpServer server(port);
    ASSERT_TRUE(server.listening());
    CodecPreset* p = streamPreset(QString("tcp://127.0.0.1:%1").arg(port), QString(), 0);
    // A high bit rate fills the socket buffers sooner, and writes block only once those are full.
    // The run ends at the first failure counted, so 3000 frames are an upper bound.
    p->videoCodec()->bitRate = 8000;
    auto r = enctest::runEncoder({p}, 3000, 1, [](int) { return enctest::currentLaterFailures() == 0; });
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.laterFailures, 1);
}

// Credentials go into the URL for the provider "Custom" but not for "YouTube". In the user name
// ":" becomes %3A, because the first colon ends the name; in the password it may stay, while "@",
// "/" and "?" are encoded. With credentials a missing port is written out as 1935, and a given one
// such as 1940 is kept.
TEST(StreamTargets, TargetStrings)
{
    struct Case {
        const char* url;
        const char* key;
        int protocol;
        bool authorized;
        const char* provider;
        const char* user;
        const char* password;
        const char* target; // empty: refused
        // Judged apart from the target: the key with a line break is refused as a target, yet its
        // format is still flv.
        const char* format;
    };
    // The srt mode is joined with "?" or, after an existing query such as latency=200, with "&".
    // Only a plain mode is taken: "caller&passphrase=xyz" would bring in a second option and is
    // refused, while "Custom" adds no mode at all.
    const Case cases[] = {
        {"rtmp://a.example/live", "abc", 0, false, "", "", "", "rtmp://a.example/live/abc", "flv"},
        {"rtmp://a.example/live", "abc", 0, true, "Custom", "u:1", "p@ss/w:rd?", "rtmp://u%3A1:p%40ss%2Fw:rd%3F@a.example:1935/live/abc", "flv"},
        {"rtmp://a.example:1940/live", "abc", 0, true, "Custom", "u", "pw", "rtmp://u:pw@a.example:1940/live/abc", "flv"},
        {"rtmp://a.example/live", "abc", 0, true, "YouTube", "u", "pw", "rtmp://a.example/live/abc", "flv"},
        {"srt://h.example:9000", "ignored", 0, false, "listener", "", "", "srt://h.example:9000?mode=listener", "mpegts"},
        {"srt://h.example:9000?latency=200", "", 0, false, "caller", "", "", "srt://h.example:9000?latency=200&mode=caller", "mpegts"},
        {"srt://h.example:9000", "", 0, false, "caller&passphrase=xyz", "", "", "", "mpegts"},
        {"srt://h.example:9000", "", 0, false, "Custom", "", "", "srt://h.example:9000", "mpegts"},
        {"udp://239.0.0.1:5000", "", 1, false, "", "", "", "udp://239.0.0.1:5000", "mpegts"},
        {"tcp://h:5001", "", 3, false, "", "", "", "tcp://h:5001", "mpegts"},
        {"rtsp://h/app", "cam", 1, false, "", "", "", "rtsp://h/app/cam", "rtsp"},
        {"http://h/ingest", "k", 3, false, "", "", "", "http://h/ingest/k", "webm"},
        {"rtmp://a.example/live", "a\nb", 0, false, "", "", "", "", "flv"},
        {"http://h/x", "k", 7, false, "", "", "", "http://h/x/k", ""},
    };
    for (const Case& c : cases) {
        StreamSettings s;
        s.enabled = true;
        s.url = c.url;
        s.key = c.key;
        s.protocol = c.protocol;
        s.authorized = c.authorized;
        s.provider = c.provider;
        s.username = c.user;
        s.password = c.password;
        EXPECT_EQ(StreamTarget::build(s), QString(c.target)) << c.url << " " << c.provider;
        EXPECT_EQ(StreamTarget::formatName(s), QString(c.format)) << c.url;
    }
}

// Only TCP targets with a remote host are probed; each scheme on its default port.
TEST(StreamTargets, ProbeRule)
{
    struct Case {
        const char* url;
        bool probed;
        int port;
    };
    const Case cases[] = {
        {"rtmp://h/live", true, 1935}, {"rtmps://h/live", true, 443}, {"rtsp://h/x", true, 554},
        {"rtsp://h:8554/x", true, 8554}, {"http://h/x", true, 80}, {"https://h/x", true, 443},
        {"srt://h:9000", false, 0}, {"udp://h:5000", false, 0}, {"tcp://h:5001", false, 0},
        {"tcp://h:5001?listen=1", false, 0}, {"webm://h", false, 0},
    };
    for (const Case& c : cases) {
        StreamSettings s;
        s.url = c.url;
        QString host;
        quint16 port = 0;
        EXPECT_EQ(StreamTarget::probeTarget(s, &host, &port), c.probed) << c.url;
        // Host and port are compared only for probed rows; the 0 in the other rows is a filler and
        // promises nothing about the outputs.
        if (c.probed) {
            EXPECT_EQ(port, c.port) << c.url;
            EXPECT_EQ(host, "h");
        }
    }
}
