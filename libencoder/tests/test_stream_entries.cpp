// The stream entries of one facade connect each on its own, to servers of the test's own on
// 127.0.0.1: a server that takes the connection and never answers holds back no other entry
// (the facade runs, and every frame it is fed reaches the working server, before the silent
// entry is told as not started at its time-out); one that answers late joins the codec the
// others run with, from a key frame asked for as it joins, its pictures and sound in step.

#include "EncodeRun.h"
#include "LiveRun.h"
#include "StreamReceivers.h"

#include "libencoder/core/IEncoder.h"
#include "libencoder/core/LibEncoder.h"
#include "libencoder/mux/FFMpegMuxer.h"

#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QFileInfo>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>

namespace {

CodecPreset* streamTo(quint16 port, const QString& key)
{
    CodecPreset* p = enctest::makePreset("flv", "H264", "AAC", 320, 180, 25, QString());
    p->streaming()->enabled = true;
    p->streaming()->type = 0;
    p->streaming()->url = QString("rtmp://127.0.0.1:%1/live").arg(port);
    p->streaming()->key = key;
    p->presetName = key;
    return p;
}

// The server writes what it received; a file is read once it holds what was sent.
bool received(const QString& file, int frames)
{
    QElapsedTimer clock;
    clock.start();
    while (QFileInfo(file).size() == 0 || enctest::decodedFrames(file) < frames) {
        if (clock.elapsed() > 20000)
            return false;
        QThread::msleep(50);
    }
    return true;
}

class StreamEntries : public ::testing::Test {
protected:
    void TearDown() override { FFMpegMuxer::setNetworkTimeouts(10000, 5000); }
};

TEST_F(StreamEntries, AServerThatNeverAnswersHoldsBackNoOtherEntry)
{
    // a time-out long against the start of a stream, short enough for the test
    FFMpegMuxer::setNetworkTimeouts(4000, 3000);
    auto dir = tqtest::scratchDir();
    enctest::Receiver nginx;
    const quint16 port = enctest::freeTcpPort();
    ASSERT_TRUE(nginx.startNginxRtmp(dir->path(), port));
    // takes the connection and never says a word
    const quint16 silentPort = enctest::freeTcpPort();
    enctest::StalledTcpServer silent(silentPort);
    ASSERT_TRUE(silent.listening());

    enctest::LiveOptions o;
    o.seconds = 5; // past the silent entry's time-out
    o.keepTime = true;
    const enctest::LiveResult r = enctest::runLive({streamTo(silentPort, "silent"), streamTo(port, "good")}, o);
    nginx.stop(2000);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.startedBeforeResult, 1) << "the good entry runs with the start";
    EXPECT_EQ(r.started, std::vector<int>({1}));
    EXPECT_EQ(r.startFaults, 0) << "the start did not wait for the silent entry";
    EXPECT_EQ(r.lateStartFaults, 1) << "the silent entry is told once, at its time-out, while the other runs";
    EXPECT_EQ(r.laterFailures, 0) << "the stream goes on";
    // Every frame fed reaches the good server but those a stream lets go when it lags (on a
    // loaded machine), which are counted, and their time passes in the stream: its pictures run
    // from the feed's start with no gap a held-back entry would leave (the silent entry's time-out
    // is 4 s).
    const int fed = int(o.seconds * 25);
    int dropped = r.facade.outputDrops;
    for (const AVSync& sync : r.syncs)
        dropped += sync.outputDrops;
    const QString good = dir->path() + "/rec/good.flv";
    EXPECT_TRUE(received(good, fed - 3 - dropped))
        << enctest::decodedFrames(good) << " of " << fed << " frames reached the server, " << dropped
        << " let go as the stream lagged";
    std::vector<double> times = enctest::videoTimes(good);
    ASSERT_FALSE(times.empty());
    std::sort(times.begin(), times.end());
    double gap = 0.0;
    for (size_t i = 1; i < times.size(); ++i)
        gap = std::max(gap, times[i] - times[i - 1]);
    std::printf("  the good server: %d of %d frames, %d let go, from %.2f s to %.2f s, the longest gap %.2f s\n",
                enctest::decodedFrames(good), fed, dropped, times.front(), times.back(), gap);
    EXPECT_LT(times.front(), 0.5) << "the good entry's pictures begin with the feed";
    EXPECT_LT(gap, 1.0) << "the good entry's pictures stood still";
    EXPECT_GT(times.back(), o.seconds - 1.0) << "the good entry's pictures run to the feed's end";
}

// The in-process H.264 codec makes a key frame when asked and leaves the packets' times to the
// muxer; the x264 helper times them from its first frame on and makes key frames on its own
// (the late entry's pictures then begin at the next one, its sound at once, in step).
struct LateCase {
    const char* codec;
    bool keyFrameWhenAsked;
};

class LateEntry : public StreamEntries, public ::testing::WithParamInterface<LateCase> {};

TEST_P(LateEntry, AServerThatAnswersLateJoinsTheRunningCodecAtAKeyFrameInStep)
{
    auto dir = tqtest::scratchDir();
    enctest::Receiver nginx;
    const quint16 port = enctest::freeTcpPort();
    ASSERT_TRUE(nginx.startNginxRtmp(dir->path(), port));
    const quint16 latePort = enctest::freeTcpPort();
    enctest::LazyForwarder late(latePort, port, 1500);
    ASSERT_TRUE(late.listening());
    CodecPreset* first = streamTo(port, "first");
    CodecPreset* second = streamTo(latePort, "late");
    // key frames far apart: the late entry's start at one is asked for, not waited for
    for (CodecPreset* p : {first, second}) {
        p->videoCodec()->codec = GetParam().codec;
        p->videoCodec()->keyFrame = 10;
    }

    enctest::LiveOptions o;
    o.seconds = 5;
    o.keepTime = true;
    bool joined = false;
    bool shared = false;
    o.until = [&](LibEncoder* facade) {
        const QVector<IEncoder*> running = facade->encoders();
        if (!joined && running.size() == 2) {
            joined = true;
            shared = running[0]->videoCodec() == running[1]->videoCodec();
        }
        return false;
    };
    const enctest::LiveResult r = enctest::runLive({first, second}, o);
    nginx.stop(2000);
    ASSERT_EQ(r.result, 0);
    EXPECT_EQ(r.started, std::vector<int>({0, 1}));
    EXPECT_EQ(r.startedBeforeResult, 1) << "the late entry joined the running stream";
    ASSERT_TRUE(joined);
    EXPECT_TRUE(shared) << "both stream from one codec";
    EXPECT_EQ(r.lateStartFaults + r.startFaults + r.laterFailures, 0);

    const int fed = int(o.seconds * 25);
    EXPECT_TRUE(received(dir->path() + "/rec/first.flv", fed - 3));
    const QString file = dir->path() + "/rec/late.flv";
    ASSERT_TRUE(received(file, 25)) << enctest::decodedFrames(file) << " frames of the late entry";
    QString errors;
    EXPECT_TRUE(tqtest::runTool("ffmpeg", {"-v", "error", "-i", file, "-f", "null", "-"}, 60000, &errors));
    EXPECT_TRUE(errors.trimmed().isEmpty()) << "it decodes from its first packet on: " << qPrintable(errors);
    const double video = enctest::firstPacketTime(file, "v:0");
    const double audio = enctest::firstPacketTime(file, "a:0");
    ASSERT_GE(video, 0);
    ASSERT_GE(audio, 0);
    const std::vector<double> times = enctest::videoTimes(file);
    ASSERT_FALSE(times.empty());
    const double videoEnd = *std::max_element(times.begin(), times.end()) + 1.0 / 25;
    const double audioEnd = enctest::audioEnd(file);
    std::printf("  the late entry: pictures from %.2f s to %.2f s, sound from %.2f s to %.2f s\n", video, videoEnd,
                audio, audioEnd);
    EXPECT_NEAR(audioEnd, videoEnd, 0.3) << "pictures and sound end together: they are in step";
    if (GetParam().keyFrameWhenAsked) {
        EXPECT_NEAR(video, audio, 0.3) << "and begin together, at the key frame asked for";
    }
    EXPECT_GT(videoEnd - video, 2.0) << "it streamed from when it joined to the end";
}

INSTANTIATE_TEST_SUITE_P(Codecs, LateEntry, ::testing::Values(LateCase{"H264", true}, LateCase{"X264", false}),
                         [](const auto& info) { return std::string(info.param.codec); });

} // namespace
