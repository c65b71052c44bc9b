// The movie source driven step by step: start-up without blocking its caller, the first
// picture, seeks by frame number, live inputs that fail and come back, masked URLs.

#include "libcommon/media/VideoQueue.h"
#include "libkinetengine/playback/demux/Demuxer.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/PlaybackTestSupport.h"
#include "testsupport/LogCapture.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QSemaphore>
#include <QTcpServer>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <cmath>
#include <vector>

namespace {

struct Owner : InitializeCallback {
    std::atomic<int> initialized{0};
    std::atomic<int> textures{0};
    QSemaphore* gate = nullptr; // when set, initializeCallback waits for the test
    std::atomic<QThread*> calledOn{nullptr};
    void initializeCallback() override
    {
        calledOn = QThread::currentThread();
        if (gate)
            gate->acquire();
        ++initialized;
    }
    void textureCreated(Media*) override { ++textures; }
    void formatChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    void connectionChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    int layoutType() override { return 0; }
    int layoutIndex() override { return 0; }
};

MediaPreset moviePreset(const QString& url, bool live = false, int kind = EnumType::MediaStream)
{
    MediaPreset preset;
    preset.mediaInfo()->kind = kind;
    preset.mediaInfo()->url = url;
    preset.mediaInfo()->live = live;
    preset.videoOutput()->frameRate = 25.0;
    return preset;
}

QString clip(QTemporaryDir& dir, const QString& name, double seconds = 3.0)
{
    const QString path = dir.filePath(name);
    return playtest::makeClip(path, seconds, true, true, {"-c:v", "libx264", "-bf", "0", "-g", "10"}, 160, 96)
               ? path
               : QString();
}

// A local port with nobody listening: connections are refused at once.
int closedPort()
{
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0))
        return 0;
    const int port = server.serverPort();
    server.close();
    return port;
}

// Runs paced steps until the source is ready (bounded; the demuxer's thread fills the lists).
bool stepUntilReady(Movie& movie, int timeoutMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!movie.isReady() && timer.elapsed() < timeoutMs) {
        if (!movie.decoding(-1))
            QThread::msleep(2);
    }
    return movie.isReady();
}

struct FakeClock {
    qint64 ms = 1000;
    Movie::Clock clock()
    {
        return [this] { return ms; };
    }
};

} // namespace

TEST(MovieSource, FileShowsItsFirstFrameAndWaitsForPlay)
{
    auto dir = tqtest::scratchDir();
    const QString path = clip(*dir, "first.mp4");
    ASSERT_FALSE(path.isEmpty());
    MediaPreset preset = moviePreset(path);
    Movie movie(preset);
    Owner owner;
    movie.addRef(&owner);
    ASSERT_TRUE(movie.loadMedia(true));
    EXPECT_FALSE(movie.isReady());
    EXPECT_TRUE(movie.enableVideo());
    EXPECT_TRUE(movie.enableAudio());
    EXPECT_NEAR(movie.duration(), 3.0, 0.1);
    EXPECT_DOUBLE_EQ(movie.fps(), 25.0);

    // Before the first picture there is neither picture nor sound.
    unsigned char* sound = movie.audioBuffer();
    ASSERT_NE(sound, nullptr);
    std::fill(sound, sound + Movie::kAudioBytes, 0x11);
    movie.decodeAudio(1920);
    EXPECT_EQ(sound[0], 0x11); // left alone
    sound = movie.audioBuffer();
    EXPECT_EQ(std::count(sound, sound + Movie::kAudioBytes, 0), Movie::kAudioBytes);

    movie.movieDecoder()->play(); // as the decoding thread does
    ASSERT_TRUE(stepUntilReady(movie));
    EXPECT_EQ(owner.initialized.load(), 1);
    EXPECT_EQ(movie.width(), 160);
    EXPECT_EQ(movie.height(), 96);
    EXPECT_EQ(movie.boundingRect(), QRect(0, 0, 160, 96));
    EXPECT_EQ(movie.mediaPreset()->colorSpace()[0], int(EnumType::YUV420P));
    EXPECT_EQ(movie.playState(), int(EnumType::Paused)); // paused on its first picture
    EXPECT_EQ(movie.mediaPreset()->updateRequest()[0], 1);
    EXPECT_NEAR(movie.movieDecoder()->getVideoData()->videoClock, 0.0, 1e-3);
    movie.removeRef(&owner);
}

// The owner's transport before the first picture, and the decoding's hold of that picture: a
// play asked before it plays on from it (a clip dropped into a scene that plays), also one asked
// on another thread in the gap between the picture and its hold (widened by the hook); a pause
// asked after the play, or nothing asked, holds it.
TEST(MovieSource, APlayAskedBeforeTheFirstPictureIsKept)
{
    auto dir = tqtest::scratchDir();
    const QString path = clip(*dir, "asked.mp4");
    ASSERT_FALSE(path.isEmpty());
    enum class Asked { Nothing, Play, PlayThenPause, PlayInTheGap };
    const struct {
        const char* name;
        Asked asked;
        EnumType::MediaState after;
    } cases[] = {
        {"nothing asked", Asked::Nothing, EnumType::Paused},
        {"play asked", Asked::Play, EnumType::Playing},
        {"play, then pause asked", Asked::PlayThenPause, EnumType::Paused},
        {"play asked in the gap before the hold", Asked::PlayInTheGap, EnumType::Playing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MediaPreset preset = moviePreset(path);
        Movie movie(preset);
        Owner owner;
        movie.addRef(&owner);
        ASSERT_TRUE(movie.loadMedia(true));
        std::atomic<bool> ranInGap{false};
        if (c.asked == Asked::PlayInTheGap)
            movie.setBeforeFirstHold([&] {
                EXPECT_FALSE(movie.isReady());
                std::thread owners([&] { movie.play(false); });
                owners.join();
                ranInGap = true;
            });
        movie.movieDecoder()->play(); // as the decoding thread does
        if (c.asked == Asked::Play || c.asked == Asked::PlayThenPause)
            movie.play(false);
        if (c.asked == Asked::PlayThenPause)
            movie.pause();
        ASSERT_TRUE(stepUntilReady(movie));
        EXPECT_EQ(ranInGap.load(), c.asked == Asked::PlayInTheGap);
        EXPECT_EQ(movie.playState(), int(c.after));
        if (c.after == EnumType::Playing) {
            // It goes on from its first picture: the decoding's clock moves (its sound, the
            // clock it follows, pulled as the mixer does).
            std::vector<unsigned char> sound(3840);
            QElapsedTimer timer;
            timer.start();
            while (movie.movieDecoder()->getVideoData()->videoClock < 0.2 && timer.elapsed() < 20000) {
                movie.movieDecoder()->decodeAudio(sound.data(), 3840, 2, 48000, 16);
                if (!movie.decoding(-1))
                    QThread::msleep(2);
            }
            EXPECT_GE(movie.movieDecoder()->getVideoData()->videoClock, 0.2);
        }
        movie.stop();
        movie.removeRef(&owner);
    }
}

TEST(MovieSource, PositionsAreReportedOncePerTenthOfASecond)
{
    struct Listener : IPlayStatusCallback {
        std::vector<double> positions; // reported by the decoding, which this test runs
        std::atomic<int> ends{0};      // told by the player's thread that finds the end
        void positionCallback(double seconds, bool) override { positions.push_back(seconds); }
        void endPlayCallback() override { ++ends; }
    };
    auto dir = tqtest::scratchDir();
    const QString path = clip(*dir, "positions.mp4", 2.0);
    ASSERT_FALSE(path.isEmpty());
    MediaPreset preset = moviePreset(path);
    // Made before the movie, so that it outlives it: the player's threads may tell the end
    // until the movie stops them.
    Listener listener;
    Movie movie(preset);
    ASSERT_TRUE(movie.loadMedia(true));
    movie.addPlayStatusCallback(&listener);
    movie.play(false);
    ASSERT_TRUE(stepUntilReady(movie));
    movie.play(false);
    std::vector<unsigned char> sound(3840);
    QElapsedTimer timer;
    timer.start();
    while (movie.playState() == int(EnumType::Playing) && timer.elapsed() < 20000) {
        movie.movieDecoder()->decodeAudio(sound.data(), 3840, 2, 48000, 16);
        if (!movie.decoding(-1))
            QThread::msleep(2);
    }
    // The play ends before its end is told: the telling is waited for.
    while (listener.ends.load() < 1 && timer.elapsed() < 25000)
        QThread::msleep(2);
    EXPECT_GE(listener.ends.load(), 1);
    ASSERT_GE(listener.positions.size(), 10u);
    // Each report lies in another tenth of a second than the one before.
    for (size_t i = 1; i < listener.positions.size(); ++i)
        EXPECT_NE(std::lround(listener.positions[i] * 10), std::lround(listener.positions[i - 1] * 10)) << i;
    EXPECT_LE(listener.positions.size(), 21u);
    EXPECT_GT(listener.positions.back(), 1.8);
}

TEST(MovieSource, APlaysEndIsToldOnceAndAgainForThePlayAfterASeekOrFromTheEnd)
{
    struct Listener : IPlayStatusCallback {
        std::atomic<int> ends{0};
        void positionCallback(double, bool) override {}
        void endPlayCallback() override { ++ends; }
    };
    auto dir = tqtest::scratchDir();
    const QString path = clip(*dir, "ends.mp4", 1.0);
    ASSERT_FALSE(path.isEmpty());
    enum class Again { FromTheEnd, AfterASeekBack };
    const struct {
        const char* name;
        Again again;
    } cases[] = {
        {"played again from its end", Again::FromTheEnd},
        {"sought back, then played", Again::AfterASeekBack},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Listener listener;
        MediaPreset preset = moviePreset(path);
        Movie movie(preset);
        ASSERT_TRUE(movie.loadMedia(true));
        movie.addPlayStatusCallback(&listener);
        movie.play(false);
        ASSERT_TRUE(stepUntilReady(movie));
        std::vector<unsigned char> sound(3840);
        QElapsedTimer timer;
        timer.start();
        // The engine's frames and the mixer's pulls, as they go on while the clip plays and
        // after it has ended, until the listener has been told of `ends` ends and the player's
        // threads have then found the end again a few times (the demuxer looks for it about
        // every 10 ms until it seeks): each of those could have told it again.
        auto playUntilTold = [&](int ends) {
            int foundAtTelling = -1;
            while (timer.elapsed() < 30000) {
                if (listener.ends.load() >= ends) {
                    const int found = movie.movieDecoder()->endsFound();
                    if (foundAtTelling < 0)
                        foundAtTelling = found;
                    else if (found >= foundAtTelling + 5)
                        return true;
                }
                movie.movieDecoder()->decodeAudio(sound.data(), 3840, 2, 48000, 16);
                if (!movie.decoding(-1))
                    QThread::msleep(2);
            }
            return false;
        };
        movie.play(false);
        ASSERT_TRUE(playUntilTold(1));
        EXPECT_EQ(listener.ends.load(), 1) << "the play's end is told once";
        EXPECT_EQ(movie.playState(), int(EnumType::Finished));
        if (c.again == Again::AfterASeekBack)
            movie.movieDecoder()->seek(0.5);
        movie.play(false);
        ASSERT_TRUE(playUntilTold(2));
        EXPECT_EQ(listener.ends.load(), 2) << "the next play's end is told once more";
        movie.stop();
        EXPECT_EQ(listener.ends.load(), 2);
    }
}

TEST(MovieSource, SeekFramesDecodeOnlyTheLastRequest)
{
    auto dir = tqtest::scratchDir();
    const QString path = clip(*dir, "seek.mkv");
    ASSERT_FALSE(path.isEmpty());
    MediaPreset preset = moviePreset(path);
    Movie movie(preset);
    ASSERT_TRUE(movie.loadMedia(true));
    movie.play(false);
    ASSERT_TRUE(stepUntilReady(movie));

    EXPECT_FALSE(movie.runSeekStep()); // nothing asked for
    for (int frame : {10, 20, 30})
        movie.setSeekFrame(frame, false, false);
    EXPECT_EQ(movie.pendingSeekFrames(), 3);
    const int seeksBefore = movie.movieDecoder()->performedSeeks();
    ASSERT_TRUE(movie.runSeekStep());
    EXPECT_EQ(movie.pendingSeekFrames(), 0);
    EXPECT_EQ(movie.movieDecoder()->performedSeeks() - seeksBefore, 1);
    // Within a frame: Matroska keeps milliseconds and the sound may shift the start a little.
    EXPECT_NEAR(movie.movieDecoder()->getVideoData()->videoClock, 30 / 25.0, 0.01);
    EXPECT_EQ(movie.mediaPreset()->updateRequest()[0], 3);

    // Marks go to the player and the preset; a live source would ignore them.
    movie.setMarkIn(0.4);
    movie.setMarkOut(2.0);
    EXPECT_EQ(movie.movieDecoder()->getMark(), qMakePair(0.4, 2.0));
    EXPECT_EQ(movie.mediaPreset()->positionMark()[0], 0.4);
    EXPECT_EQ(movie.mediaPreset()->positionMark()[1], 2.0);
    movie.setVolume(0);
    EXPECT_EQ(movie.volume(), 0);

    movie.stop();
    EXPECT_EQ(movie.movieDecoder(), nullptr);
    EXPECT_FALSE(movie.isReady());
    EXPECT_EQ(movie.playState(), 0);
    movie.setSeekFrame(5, false, false); // nothing without a player
    EXPECT_EQ(movie.pendingSeekFrames(), 0);
}

TEST(MovieSource, CreateThreadReturnsBeforeTheFirstFrame)
{
    auto dir = tqtest::scratchDir();
    const QString path = clip(*dir, "thread.mp4");
    ASSERT_FALSE(path.isEmpty());
    MediaPreset preset = moviePreset(path);
    Movie movie(preset);
    Owner owner;
    QSemaphore gate;
    owner.gate = &gate;
    movie.addRef(&owner);
    ASSERT_TRUE(movie.loadMedia(true));

    // The owner's callback holds the first-frame step until the test lets it go: a start-up
    // that waited for that step here would not return.
    movie.createThread();
    gate.release();
    QElapsedTimer timer;
    timer.start();
    while (owner.initialized.load() == 0 && timer.elapsed() < 20000)
        QThread::msleep(5);
    EXPECT_EQ(owner.initialized.load(), 1);
    EXPECT_TRUE(movie.isReady());
    EXPECT_NE(owner.calledOn.load(), QThread::currentThread());
    movie.stop();
    movie.removeRef(&owner);
}

TEST(MovieSource, LiveInputWhoseFirstOpenFailsIsRetried)
{
    auto dir = tqtest::scratchDir();
    const QString path = clip(*dir, "comeback.mkv");
    ASSERT_FALSE(path.isEmpty());
    const int port = closedPort();
    ASSERT_GT(port, 0);
    MediaPreset preset = moviePreset(QString("tcp://127.0.0.1:%1").arg(port), true);
    Movie movie(preset);
    FakeClock clock;
    movie.setClock(clock.clock());
    Owner owner;
    movie.addRef(&owner);
    ASSERT_TRUE(movie.loadMedia(true)); // a live input opens on its thread
    EXPECT_TRUE(movie.enableVideo());

    struct Step {
        qint64 advanceMs;
        int attempts;
    };
    EXPECT_FALSE(movie.openLive());
    EXPECT_EQ(movie.openAttempts(), 1);
    const Step steps[] = {{5000, 1}, {4999, 1}, {2, 2}, {3000, 2}, {7001, 3}};
    for (const Step& step : steps) {
        clock.ms += step.advanceMs;
        EXPECT_FALSE(movie.decoding(-1));
        EXPECT_EQ(movie.openAttempts(), step.attempts) << clock.ms;
        EXPECT_EQ(movie.movieDecoder(), nullptr);
    }
    // The input comes back: the next attempt opens it and the first picture makes it ready.
    movie.mediaPreset()->mediaInfo()->url = path;
    clock.ms += 10001;
    movie.decoding(-1);
    EXPECT_EQ(movie.openAttempts(), 4);
    ASSERT_NE(movie.movieDecoder(), nullptr);
    EXPECT_EQ(movie.movieDecoder()->getStatus(), EnumType::Playing);
    ASSERT_TRUE(stepUntilReady(movie));
    EXPECT_EQ(owner.initialized.load(), 1);
    EXPECT_EQ(movie.playState(), int(EnumType::Playing)); // a live source is never paused

    // Frames stop for longer than the time-out: the input is opened again with a new player.
    MpegDecoder* first = movie.movieDecoder();
    clock.ms += 9000;
    movie.reconnectCheck();
    EXPECT_EQ(movie.movieDecoder(), first);
    clock.ms += 10001;
    movie.reconnectCheck();
    EXPECT_EQ(movie.openAttempts(), 5);
    ASSERT_NE(movie.movieDecoder(), nullptr);
    EXPECT_EQ(movie.movieDecoder()->getStatus(), EnumType::Playing);
    EXPECT_TRUE(movie.isReady());

    // Transport that belongs to files does nothing here.
    movie.setSeekFrame(10, false, false);
    movie.setMarkIn(1.0);
    movie.pause();
    EXPECT_EQ(movie.pendingSeekFrames(), 0);
    EXPECT_EQ(movie.mediaPreset()->positionMark()[0], -1.0);
    EXPECT_EQ(movie.playState(), int(EnumType::Playing));
    movie.removeRef(&owner);
}

// Reconnects swap the player while the operator's thread keeps using it: a call in progress
// keeps the old player alive until it returns, so no call ever reaches a deleted one (the
// sanitizer build turns a violation into a failure).
TEST(MovieSource, TransportDuringReconnectsNeverReachesADeletedPlayer)
{
    auto dir = tqtest::scratchDir();
    const QString path = clip(*dir, "swap.mkv");
    ASSERT_FALSE(path.isEmpty());
    MediaPreset preset = moviePreset(path, true);
    Movie movie(preset);
    FakeClock clock;
    movie.setClock(clock.clock());
    Owner owner;
    movie.addRef(&owner);
    ASSERT_TRUE(movie.loadMedia(true));
    ASSERT_TRUE(movie.openLive());

    std::atomic<bool> done{false};
    std::atomic<int> calls{0};
    std::thread operatorThread([&] {
        while (!done.load()) {
            movie.setVolume(64);
            (void)movie.volume();
            (void)movie.duration();
            (void)movie.playState();
            (void)movie.enableAudio();
            (void)movie.fps();
            calls.fetch_add(1);
        }
    });
    for (int swap = 0; swap < 6; ++swap) {
        clock.ms += 20001; // past every reconnect time-out
        movie.reconnectCheck();
        ASSERT_NE(movie.movieDecoder(), nullptr) << swap;
    }
    done = true;
    operatorThread.join();
    EXPECT_GT(calls.load(), 0);
    movie.removeRef(&owner);
}

TEST(MovieSource, ReconnectTimeOutsPerScheme)
{
    struct Case {
        const char* url;
        int streamTimeout;
        int expected;
    };
    const Case cases[] = {
        // SRT reopens after 1000 ms once an open gave a picture; before it, the stream time-out.
        {"srt://127.0.0.1:9000", 10000, 10000},
        {"srt://127.0.0.1:9000?mode=listener", 4000, 4000},
        {"udp://127.0.0.1:9000", 10000, 10000},
        {"rtmp://127.0.0.1/live/x", 4000, 4000},
        {"http://127.0.0.1/a.m3u8", 0, 10000},
    };
    for (const Case& c : cases) {
        MediaPreset preset = moviePreset(c.url, true);
        preset.processing()->streamTimeout = c.streamTimeout;
        Movie movie(preset);
        EXPECT_EQ(movie.reconnectTimeoutMs(), c.expected) << c.url;
    }
}

TEST(MovieSource, UrlsReachTheLogMasked)
{
    const int port = closedPort();
    ASSERT_GT(port, 0);
    struct Case {
        QString url;
        bool live;
    };
    const Case cases[] = {
        {QString("tcp://operator:hunter2@127.0.0.1:%1?token=abc123").arg(port), true},
        {QString("http://operator:hunter2@127.0.0.1:%1/clip.mp4?token=abc123").arg(port), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        tqtest::LogCapture log;
        MediaPreset preset = moviePreset(c.url, c.live);
        Movie movie(preset);
        if (c.live) {
            ASSERT_TRUE(movie.loadMedia(true));
            EXPECT_FALSE(movie.openLive());
        } else {
            EXPECT_FALSE(movie.loadMedia(true));
        }
        const QString text = tqtest::LogCapture::all();
        EXPECT_TRUE(text.contains("Open Error :")) << text.toStdString();
        EXPECT_TRUE(text.contains("127.0.0.1"));
        EXPECT_FALSE(text.contains("hunter2")) << text.toStdString();
        EXPECT_FALSE(text.contains("abc123")) << text.toStdString();
    }
}

TEST(MovieSource, HlsChangesApplyOnlyRealChanges)
{
    struct Case {
        int entry, variant;
        int storedEntry, storedVariant;
    };
    const Case cases[] = {{-1, 2, 1, 2}, {1, 1, 1, 1}, {3, -1, 3, 1}, {0, 0, 0, 0}};
    for (const Case& c : cases) {
        MediaPreset preset = moviePreset("http://127.0.0.1/x.m3u8", true);
        preset.mediaInfo()->playlist = 1;
        preset.mediaInfo()->bandwidth = 1;
        Movie movie(preset);
        movie.setHlsChange(c.entry, c.variant);
        EXPECT_EQ(movie.mediaPreset()->mediaInfo()->playlist, c.storedEntry);
        EXPECT_EQ(movie.mediaPreset()->mediaInfo()->bandwidth, c.storedVariant);
    }
}

TEST(MovieSource, FactoryMakesMoviesForFilesAndAudioFiles)
{
    auto dir = tqtest::scratchDir();
    const QString video = clip(*dir, "factory.mp4", 1.0);
    const QString tone = dir->filePath("tone.wav");
    ASSERT_TRUE(playtest::makeClip(tone, 1.0, false, true));
    MediaRegistry registry;
    Owner owner;
    struct Case {
        QString url;
        int kind;
        bool made;
        bool readyAtOnce;
    };
    const Case cases[] = {
        {video, EnumType::MediaStream, true, false},
        {tone, EnumType::MediaAudioFile, true, true},
        {dir->filePath("missing.mp4"), EnumType::MediaStream, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url.toStdString());
        MediaPreset preset = moviePreset(c.url, false, c.kind);
        Media* media = registry.createMedia(&owner, preset, false);
        EXPECT_EQ(media != nullptr, c.made);
        if (!media)
            continue;
        auto* movie = dynamic_cast<Movie*>(media);
        ASSERT_NE(movie, nullptr);
        EXPECT_EQ(movie->isReady(), c.readyAtOnce);
        EXPECT_EQ(movie->enableVideo(), c.kind == EnumType::MediaStream);
        registry.deleteMedia(&owner, media);
    }
}
