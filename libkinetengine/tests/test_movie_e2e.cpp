// A movie file played through the engine: made by the engine's source factory, cut to program,
// its pictures read back from the program mix as the frame loop is ticked by hand, and a
// frame-number seek landing on the asked picture.

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/playback/player/MediaState.h"
#include "libkinetengine/playback/player/MpegDecoder.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using enginetest::EngineRunTest;

class MovieThroughEngine : public EngineRunTest {
protected:
    // The picture number shown in the program mix's lower half (grey 10 n), -1 when the
    // upper half is not the clip's red.
    int programFrame()
    {
        const QImage program = view.image(0);
        if (program.size() != QSize(kW, kH))
            return -1;
        QString why;
        if (!tqtest::pixelClose(program, kW / 2, kH / 4, 200, 40, 40, 255, 10, &why))
            return -1;
        const QColor c = program.pixelColor(kW / 2, kH * 3 / 4);
        if (std::abs(c.red() - c.green()) > 8 || std::abs(c.green() - c.blue()) > 8)
            return -1;
        return int(std::lround((c.red() + c.green() + c.blue()) / 30.0));
    }

    // One second at 25 fps: the upper half red, the lower half grey 10 n in picture n.
    QString rampClip(QTemporaryDir& dir)
    {
        const QString path = dir.filePath("ramp.mp4");
        const bool made = tqtest::ffmpeg({"-f", "lavfi", "-i",
                                          QString("color=black:s=%1x%2:r=25:d=1,format=gbrp,"
                                                  "geq=r='if(lt(Y,H/2),200,10*N)':g='if(lt(Y,H/2),40,10*N)':"
                                                  "b='if(lt(Y,H/2),40,10*N)',format=yuv420p")
                                              .arg(kW)
                                              .arg(kH),
                                          "-c:v", "libx264", "-g", "1", "-bf", "0", "-qp", "0", "-pix_fmt",
                                          "yuv420p", path});
        return made ? path : QString();
    }

    // The engine's movie of a ramp clip made in dir; null when either could not be made.
    Movie* rampMovie(QTemporaryDir& dir)
    {
        const QString path = rampClip(dir);
        if (path.isEmpty())
            return nullptr;
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaStream;
        p.mediaInfo()->url = path;
        return dynamic_cast<Movie*>(engine->createMedia(&owner, p, false));
    }

    // Ticks until the program shows picture frame; false after limit ticks.
    bool tickUntil(int frame, int limit = 60)
    {
        for (int i = 0; i < limit; ++i) {
            if (!tick())
                return false;
            if (programFrame() == frame)
                return true;
        }
        return false;
    }
};

TEST_F(MovieThroughEngine, FileCutToProgramShowsItsPicturesAndSeeksToTheAskedOne)
{
    auto dir = tqtest::scratchDir();
    Movie* movie = rampMovie(*dir);
    ASSERT_NE(movie, nullptr);
    Media* media = movie;
    movie->createThread();
    ASSERT_TRUE(enginetest::waitFor([&] { return movie->isReady(); }));
    EXPECT_EQ(movie->playState(), int(EnumType::Paused)) << "a loaded file waits on its first picture";
    engine->setProgram(0, media);
    engine->fadeToBlack(false, 0.04);

    EXPECT_TRUE(tickUntil(0)) << "first picture, got " << programFrame();

    struct Seek {
        int frame;
    };
    const Seek seeks[] = {{17}, {6}, {23}};
    for (const Seek& s : seeks) {
        SCOPED_TRACE(s.frame);
        movie->setSeekFrame(s.frame, false, false);
        EXPECT_TRUE(tickUntil(s.frame)) << "got " << programFrame();
        // Paused: the picture stays.
        for (int i = 0; i < 3; ++i) {
            ASSERT_TRUE(tick());
            EXPECT_EQ(programFrame(), s.frame);
        }
    }

    // A lever moved faster than the frames take its pictures: each seek hands one over before
    // a frame takes any, more of them than the upload queue holds. The paused clip shows the
    // picture of the last seek, where the lever stopped, and stays on it.
    const int queued = std::max(1, preset.processing()->uploadQueueSize);
    int stop = 2;
    for (int i = 0; i < queued + 3; ++i) {
        stop += 3;
        SCOPED_TRACE(stop);
        movie->updateRequest()[0] = 0;
        movie->setSeekFrame(stop, false, false);
        // A seek that handed its picture over asks the frames to take it.
        ASSERT_TRUE(enginetest::waitFor([&] { return movie->updateRequest()[0] == 3; }));
    }
    EXPECT_TRUE(tickUntil(stop)) << "the last seek's picture never showed, got " << programFrame();
    for (int i = 0; i < queued + 2; ++i) {
        ASSERT_TRUE(tick());
        EXPECT_EQ(programFrame(), stop);
    }

    // Playing on from picture 6: the pictures follow in order.
    movie->setSeekFrame(6, false, false);
    ASSERT_TRUE(tickUntil(6));
    movie->play(false);
    int last = 6;
    bool advanced = false;
    for (int i = 0; i < 60 && last < 20; ++i) {
        ASSERT_TRUE(tick());
        const int shown = programFrame();
        ASSERT_GE(shown, last) << "pictures go forward only";
        advanced = advanced || shown > last;
        last = shown;
    }
    EXPECT_TRUE(advanced);
    movie->pause();

    engine->setProgram(0, nullptr);
    tick();
    engine->deleteMedia(&owner, media);
}

TEST_F(MovieThroughEngine, APlayedOutClipStandsOnItsLastPictureThoughTheFullQueueRefusedIt)
{
    auto dir = tqtest::scratchDir();
    Movie* movie = rampMovie(*dir);
    ASSERT_NE(movie, nullptr);
    // The decoding is run here, not on a thread of its own: the clip's pictures come faster
    // than the frames take them, as from a decoding a busy engine left behind.
    movie->movieDecoder()->play(); // as the decoding thread does
    ASSERT_TRUE(enginetest::waitFor([&] {
        movie->decoding(-1);
        return movie->isReady();
    }));
    engine->setProgram(0, movie);
    engine->fadeToBlack(false, 0.04);
    EXPECT_TRUE(tickUntil(0)) << "first picture, got " << programFrame();

    // The whole clip decoded before the next frame: the upload queue fills with its first
    // pictures and refuses the others, its last among them.
    movie->play(false);
    ASSERT_TRUE(enginetest::waitFor([&] {
        movie->decoding(-1);
        return movie->playState() == int(EnumType::Finished);
    }));
    movie->updateRequest()[0] = 3; // as the decoding thread asks for the pictures at the end
    const int queued = std::max(1, preset.processing()->uploadQueueSize);
    EXPECT_TRUE(tickUntil(24, queued + 3)) << "the clip's last picture never showed, got " << programFrame();
    for (int i = 0; i < queued + 2; ++i) {
        ASSERT_TRUE(tick());
        EXPECT_EQ(programFrame(), 24);
    }

    engine->setProgram(0, nullptr);
    tick();
    engine->deleteMedia(&owner, movie);
}

} // namespace
