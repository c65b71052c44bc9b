// The movie source's frame upload on a real GL context: the first picture and a picture
// reached by a frame-number seek land in the source's texture; a picture decoded before a rewind
// that clears the queue never lands after it, and one whose decoding gave up on the way comes
// at the next seek step. A clip shown on time: a frame takes its picture as soon as the decoding
// holds it, a frame that stood for several periods waits as long for a starved decoding and
// shows the picture of its time, its pictures follow the frames' time whatever its sound has
// reached, and a seek during a read-ahead pass leaves no picture of before it in the way of those
// after it.

#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/tests/EngineGpuSupport.h"
#include "libkinetengine/playback/player/MediaState.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

namespace {

class MovieUpload : public enginetest::EngineGpuTest {};

struct Colour {
    int r, g, b;
};

// Seconds of blue, then seconds of orange, at 25 fps, every picture a key frame; with a tone
// as long when asked.
bool makeTwoColourClip(const QString& path, int blueSeconds = 1, int orangeSeconds = 1, bool tone = false)
{
    QStringList args{"-f", "lavfi", "-i", QString("color=c=0x3060c0:s=160x96:r=25:d=%1").arg(blueSeconds),
                     "-f", "lavfi", "-i", QString("color=c=0xc08030:s=160x96:r=25:d=%1").arg(orangeSeconds)};
    if (tone)
        args << "-f" << "lavfi" << "-i" << QString("sine=f=440:d=%1:sample_rate=48000").arg(blueSeconds + orangeSeconds)
             << "-map" << "2:a" << "-c:a" << "aac";
    args << "-filter_complex" << "[0:v][1:v]concat=n=2:v=1[v]" << "-map" << "[v]" << "-pix_fmt" << "yuv420p"
         << "-c:v" << "libx264" << "-g" << "1" << "-bf" << "0" << path;
    return tqtest::ffmpeg(args);
}

// Runs a hook on a decoded picture, before the movie hands it over.
class OnDecoded : public IDecodedCallback {
public:
    std::function<void()> hook;
    void decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int) override
    {
        if (hook)
            std::exchange(hook, nullptr)();
    }
    void decodedAudioCallback(unsigned char*, int) override {}
};

bool shows(GLTexture* texture, int r, int g, int b, int a, QString* why)
{
    const QImage picture = tqtest::readFramebuffer(texture->tempTextureFbo(0));
    return tqtest::pixelClose(picture, 80, 48, r, g, b, a, 12, why);
}

bool showsBlue(GLTexture* texture, QString* why)
{
    return texture && shows(texture, 0x30, 0x60, 0xc0, 255, why);
}

bool showsOrange(GLTexture* texture, QString* why)
{
    return texture && shows(texture, 0xc0, 0x80, 0x30, 255, why);
}

// Holds the decoding at the first picture after a time (before it is kept) until the frame
// the test runs has returned, at most 5 s.
class HoldAfter : public IDecodedCallback {
public:
    HoldAfter(Movie& movie, double after) : m_movie(movie), m_after(after) {}
    void decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int) override
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        if (m_held || m_movie.movieDecoder()->getVideoData()->videoClock <= m_after)
            return;
        m_held = true;
        m_whileHeld = m_changed.wait_for(lock, std::chrono::seconds(5), [this] { return m_returned; });
    }
    void decodedAudioCallback(unsigned char*, int) override {}
    void frameReturned()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_returned = true;
        m_changed.notify_all();
    }
    bool heldAt() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_held;
    }
    bool frameReturnedWhileHeld() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_whileHeld;
    }

private:
    Movie& m_movie;
    const double m_after;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_returned = false;
    bool m_held = false;
    bool m_whileHeld = false;
};

// The preset of the clip at path, played at 25 fps.
MediaPreset clipPreset(const QString& path)
{
    MediaPreset preset;
    preset.mediaInfo()->kind = EnumType::MediaStream;
    preset.mediaInfo()->url = path;
    preset.videoOutput()->frameRate = 25.0;
    return preset;
}

// A movie loaded and played until it is ready on its first picture (decoded on this thread);
// false when it does not get there.
bool readyOnItsFirstPicture(Movie& movie)
{
    if (!movie.loadMedia(true))
        return false;
    movie.play(false);
    QElapsedTimer timer;
    timer.start();
    while (!movie.isReady() && timer.elapsed() < 10000)
        if (!movie.decoding(-1))
            QThread::msleep(2);
    return movie.isReady();
}

// A movie of path at 25 fps, ready on its first picture, then shown on time and playing; false
// when it does not get there.
bool startOnTime(Movie& movie)
{
    if (!readyOnItsFirstPicture(movie))
        return false;
    movie.setPicturesOnTime(true);
    movie.play(false);
    return movie.movieDecoder()->getStatus() == EnumType::Playing;
}

// The time of the picture the player decoded last.
double decodedTime(Movie& movie)
{
    return movie.movieDecoder()->getVideoData()->videoClock;
}

// The decoding thread of a test's movie: once a frame is counted (after a hold of holdMs, as a
// starved thread wakes late), pass after pass until it is stopped (or goes).
class DecodingPasses {
public:
    explicit DecodingPasses(Movie& movie, int holdMs = 0)
        : m_thread([this, &movie, holdMs] {
              while (movie.caughtUp() && !m_stop)
                  std::this_thread::yield();
              QThread::msleep(unsigned(holdMs));
              while (!m_stop)
                  if (!movie.decoding(-1))
                      QThread::msleep(1);
          })
    {
    }
    ~DecodingPasses() { stop(); }
    void stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    std::atomic<bool> m_stop{false};
    std::thread m_thread;
};

// The engine's frame, one period of 25 fps.
TimeStamp frameStamp()
{
    TimeStamp stamp;
    stamp.frameRate = 25.0;
    return stamp;
}

} // namespace

TEST_F(MovieUpload, FirstPictureAndSeekedPictureReachTheTexture)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("two.mp4");
    ASSERT_TRUE(makeTwoColourClip(path));
    MediaPreset preset = clipPreset(path);
    Movie movie(preset);
    ASSERT_TRUE(movie.loadMedia(true));
    EXPECT_FALSE(movie.decodeVideo(static_cast<const TimeStamp*>(nullptr))); // nothing before the first picture
    movie.play(false);
    QElapsedTimer timer;
    timer.start();
    while (!movie.isReady() && timer.elapsed() < 10000)
        if (!movie.decoding(-1))
            QThread::msleep(2);
    ASSERT_TRUE(movie.isReady());

    struct Step {
        int seekFrame; // -1: the first picture
        Colour expected;
    };
    const Step steps[] = {{-1, {0x30, 0x60, 0xc0}}, {40, {0xc0, 0x80, 0x30}}, {3, {0x30, 0x60, 0xc0}}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.seekFrame);
        if (step.seekFrame >= 0) {
            movie.setSeekFrame(step.seekFrame, false, false);
            ASSERT_TRUE(movie.runSeekStep());
        }
        TimeStamp stamp;
        EXPECT_TRUE(movie.decodeVideo(&stamp));
        ASSERT_NE(movie.texture(), nullptr);
        ASSERT_EQ(movie.texture()->width(), 160);
        const QImage picture = tqtest::readFramebuffer(movie.texture()->tempTextureFbo(0));
        ASSERT_EQ(picture.size(), QSize(160, 96));
        QString why;
        for (const QPoint& at : {QPoint(10, 10), QPoint(80, 48), QPoint(150, 86)})
            EXPECT_TRUE(tqtest::pixelClose(picture, at.x(), at.y(), step.expected.r, step.expected.g,
                                           step.expected.b, 255, 12, &why))
                << why.toStdString();
        expectNoGLError("upload");
    }
    movie.stop();
}

// A clip at its orange end is rewound with its queue cleared (as a take's end does) while a
// picture of its end is being decoded: that picture is dropped, and the first picture uploaded
// after the rewind is the clip's first, blue.
TEST_F(MovieUpload, APictureDecodedBeforeAClearingRewindNeverLandsAfterIt)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("two.mp4");
    ASSERT_TRUE(makeTwoColourClip(path));
    MediaPreset preset = clipPreset(path);
    Movie movie(preset);
    ASSERT_TRUE(readyOnItsFirstPicture(movie));
    movie.pause();
    TimeStamp stamp;
    movie.setSeekFrame(40, false, false);
    ASSERT_TRUE(movie.runSeekStep());
    // The pictures queued before the seek go first.
    QString why;
    bool atEnd = false;
    for (int frame = 0; frame < 8 && !atEnd; ++frame) {
        movie.decodeVideo(&stamp);
        atEnd = movie.texture() && shows(movie.texture(), 0xc0, 0x80, 0x30, 255, &why);
    }
    ASSERT_TRUE(atEnd) << qPrintable(why);

    // The next picture of the end is decoded; before it is handed over the rewind comes.
    OnDecoded rewind;
    rewind.hook = [&] { movie.setSeekFrame(0, true, true); };
    movie.addCallback(&rewind);
    movie.setSeekFrame(45, false, false);
    ASSERT_TRUE(movie.runSeekStep());
    movie.removeCallback(&rewind);
    EXPECT_FALSE(rewind.hook) << "the rewind came during the decode";
    // The frame loop takes the next picture once the rewind's seek has decoded one: the clip's
    // first, never the end's.
    ASSERT_TRUE(movie.runSeekStep()) << "the rewind's seek";
    movie.decodeVideo(&stamp);
    EXPECT_TRUE(shows(movie.texture(), 0x30, 0x60, 0xc0, 255, &why)) << "the first picture: " << qPrintable(why);
    expectNoGLError("upload");
    movie.stop();
}

// A clip at its orange end is rewound with its queue cleared (as a take's end does), and the
// decoding gives up on the rewind's picture (as it does when its demuxer answers the seek or
// refills its packets too late on a busy machine; here the decoding's pause for the demuxer is
// cancelled): the next seek step asks for it again, and the frame loop then shows the clip's
// first picture, blue, not the orange end; a seek by time before that step drops the request
// (the clip is elsewhere by then). (A demuxer may answer before the decoding's first pause: the
// rewind is then tried again from the end, until one gave up.)
TEST_F(MovieUpload, ARewindWhosePictureTheDecodingGaveUpOnComesAtTheNextSeekStep)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("two.mp4");
    ASSERT_TRUE(makeTwoColourClip(path));
    MediaPreset preset = clipPreset(path);
    Movie movie(preset);
    ASSERT_TRUE(readyOnItsFirstPicture(movie));
    movie.pause();
    MpegDecoder* player = movie.movieDecoder();
    std::atomic<bool> giveUp{false};
    player->setSleeper([&](int ms) {
        if (giveUp.exchange(false))
            player->cancel();
        else
            QThread::msleep(unsigned(ms));
    });
    TimeStamp stamp;
    QString why;
    // The clip shown at its end, then rewound, until the decoding gave up on a rewind.
    const auto rewindGivenUp = [&] {
        for (int attempt = 0; attempt < 5; ++attempt) {
            movie.setSeekFrame(40, false, false);
            if (!movie.runSeekStep())
                return false;
            bool atEnd = false;
            for (int frame = 0; frame < 8 && !atEnd; ++frame) {
                movie.decodeVideo(&stamp);
                atEnd = showsOrange(movie.texture(), &why);
            }
            if (!atEnd)
                return false;
            giveUp = true;
            movie.setSeekFrame(0, true, true);
            if (!movie.runSeekStep())
                return false;
            if (!giveUp.exchange(false))
                return true;
        }
        return false;
    };
    ASSERT_TRUE(rewindGivenUp()) << "the decoding gave up on a rewind: " << qPrintable(why);
    EXPECT_EQ(movie.pendingSeekFrames(), 1) << "the rewind is asked for again";
    movie.setSeekTime(1.2);
    EXPECT_EQ(movie.pendingSeekFrames(), 0) << "a seek by time drops it";

    ASSERT_TRUE(rewindGivenUp()) << "the decoding gave up on a rewind: " << qPrintable(why);
    EXPECT_EQ(movie.pendingSeekFrames(), 1) << "the rewind is asked for again";
    ASSERT_TRUE(movie.runSeekStep()) << "the rewind's next step";
    movie.decodeVideo(&stamp);
    EXPECT_TRUE(showsBlue(movie.texture(), &why)) << "the first picture: " << qPrintable(why);
    EXPECT_EQ(movie.pendingSeekFrames(), 0) << "nothing asked for once it came";
    expectNoGLError("upload");
    movie.stop();
}

// A clip shown on time whose decoding is starved beside a busy engine: a frame that stood for
// three periods of 1 fps (the clip's clock moves on 3 s, into its orange part) is counted while
// the decoding has not run, and the decoding's pass comes only after more than one period (the
// test's own hold of 1.2 s, as a starved thread wakes late; the frame's wait of three periods
// leaves the pass 1.8 s more on a busy machine). The frame waits for it as long as it stood, up to
// three periods, and shows the picture of its time, orange, not the blue first picture it stood
// on.
TEST_F(MovieUpload, AFrameThatStoodLongWaitsAsLongForAStarvedDecodingAndShowsThePictureOfItsTime)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("blue then orange.mp4");
    ASSERT_TRUE(makeTwoColourClip(path, 1, 4));
    MediaPreset preset = clipPreset(path);
    Movie movie(preset);
    ASSERT_TRUE(startOnTime(movie));
    DecodingPasses decoding(movie, 1200);
    TimeStamp stamp;
    stamp.frameRate = 1.0;
    stamp.framesPassed = 3;
    movie.decodeVideo(&stamp);
    decoding.stop();
    QString why;
    EXPECT_TRUE(showsOrange(movie.texture(), &why)) << "the frame's own picture: " << qPrintable(why);
    expectNoGLError("upload");
    movie.stop();
}

// A clip shown on time, its frame waiting for the picture of its time while a decoding pass
// reads ahead on the decoding thread: the frame takes that picture as soon as the pass holds it,
// while the pass goes on reading the pictures after it; it does not wait for the pass to end.
// The frame stands for 8.2 s (an engine at a very low rate), so it would wait that long for
// nothing; the pass is held at the picture after the frame's until the frame has its picture.
TEST_F(MovieUpload, AFrameShownOnTimeTakesItsPictureOnceItIsHeldWhileTheReadAheadGoesOn)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("eight seconds blue.mp4");
    ASSERT_TRUE(makeTwoColourClip(path, 8, 4));
    MediaPreset preset = clipPreset(path);
    Movie movie(preset);
    ASSERT_TRUE(startOnTime(movie));
    constexpr double kFrameSeconds = 8.2; // the frame's picture: orange, at 8.20 s

    // The pass is held at the first picture after the frame's, before it keeps it, until the
    // frame has returned (at most 5 s: a frame that waits for the pass to end still returns,
    // within its own 8.2 s).
    HoldAfter after(movie, kFrameSeconds + 0.02);
    movie.addCallback(&after);
    DecodingPasses decoding(movie);

    TimeStamp stamp;
    stamp.frameRate = 1.0 / kFrameSeconds;
    movie.decodeVideo(&stamp);
    after.frameReturned();
    QString why;
    EXPECT_TRUE(showsOrange(movie.texture(), &why)) << "the frame's own picture: " << qPrintable(why);
    // The pass reads on past the frame's picture: on a busy machine it may come to the next one
    // only after the frame has returned.
    QElapsedTimer reading;
    reading.start();
    while (!after.heldAt() && reading.elapsed() < 10000)
        QThread::msleep(1);
    decoding.stop();
    movie.removeCallback(&after);
    EXPECT_TRUE(after.heldAt()) << "the pass came to the picture after the frame's";
    EXPECT_TRUE(after.frameReturnedWhileHeld()) << "the frame took its picture while the pass read on";
    expectNoGLError("upload");
    movie.stop();
}

// A clip with sound shown on time, its sound never mixed (as when the mix pulls it late): frame
// after frame, each followed by a pass of the decoding, its pictures follow the frames' time
// alone, and the clip's orange half shows after its blue second.
TEST_F(MovieUpload, AClipShownOnTimeShowsThePicturesOfItsTimeWhateverItsSoundHasReached)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("blue then orange with a tone.mp4");
    ASSERT_TRUE(makeTwoColourClip(path, 1, 8, true));
    MediaPreset preset = clipPreset(path);
    Movie movie(preset);
    ASSERT_TRUE(startOnTime(movie));
    ASSERT_TRUE(movie.movieDecoder()->isEnableAudio());
    const TimeStamp stamp = frameStamp();
    QString why;
    int frames = 0;
    for (; frames < 200 && !showsOrange(movie.texture(), &why); ++frames) {
        movie.decodeVideo(&stamp);
        movie.decoding(-1);
    }
    EXPECT_TRUE(showsOrange(movie.texture(), &why)) << qPrintable(why);
    EXPECT_GE(frames, 24) << "not before the blue second's end";
    EXPECT_EQ(movie.movieDecoder()->getAudioData()->audioClock.load(), 0.0) << "no sound was decoded";
    expectNoGLError("upload");
    movie.stop();
}

// A clip shown on time plays its orange end; during a read-ahead pass it is sought back into
// its blue start (by time, the pictures queued kept): the frames after the seek show the blue
// pictures of their time, none of the orange ones read before the seek standing in their way.
TEST_F(MovieUpload, ASeekDuringAReadAheadPassLeavesTheHeldPicturesInTimeOrder)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("eight seconds blue.mp4");
    ASSERT_TRUE(makeTwoColourClip(path, 8, 4));
    MediaPreset preset = clipPreset(path);
    Movie movie(preset);
    ASSERT_TRUE(startOnTime(movie));
    const TimeStamp stamp = frameStamp();
    // Frame after frame, each followed by the decoding's pass for the next, as the decoding
    // thread runs them; true once the texture shows what shown says.
    const auto playUntil = [&](const std::function<bool()>& done, int frames) {
        for (int frame = 0; frame < frames; ++frame) {
            movie.decodeVideo(&stamp);
            if (done())
                return true;
            movie.decoding(-1);
        }
        return false;
    };
    QString why;
    movie.setSeekTime(9.0);
    ASSERT_TRUE(playUntil([&] { return showsOrange(movie.texture(), &why); }, 100)) << qPrintable(why);
    ASSERT_TRUE(playUntil([&] { return decodedTime(movie) > 9.2; }, 100)) << "the orange end plays on";

    // The next pass reads ahead; after the first picture it decodes, the seek back.
    const int seeks = movie.movieDecoder()->performedSeeks();
    OnDecoded seekBack;
    movie.addCallback(&seekBack);
    seekBack.hook = [&] { movie.setSeekTime(2.0); };
    for (int frame = 0; frame < 50 && seekBack.hook; ++frame) {
        movie.decoding(-1);
        if (seekBack.hook)
            movie.decodeVideo(&stamp);
    }
    movie.removeCallback(&seekBack);
    ASSERT_FALSE(seekBack.hook) << "the seek came during a read-ahead pass";
    // The passes go on decoding what the player had read before the seek, until its reading
    // has gone back to the seek's time.
    QElapsedTimer waited;
    waited.start();
    while (movie.movieDecoder()->performedSeeks() == seeks && waited.elapsed() < 20000)
        if (!movie.decoding(-1))
            QThread::msleep(1);
    ASSERT_GT(movie.movieDecoder()->performedSeeks(), seeks) << "the player's reading went back";
    // Blue within a few frames: the decoding's next pass reaches the seek's pictures.
    EXPECT_TRUE(playUntil([&] { return showsBlue(movie.texture(), &why); }, 10)) << qPrintable(why);
    expectNoGLError("upload");
    movie.stop();
}
