// An mp4 file (with B-frames) played as a movie source on program while the engine records it
// to a file and streams it to a local RTMP server: both are decoded back with the ffmpeg tool,
// and every picture must be upright and unmirrored, with the file's pictures in their order.

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/presets/CodecPreset.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/playback/player/MediaState.h"
#include "libkinetengine/sources/movie/Movie.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/RtmpReceiver.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>

#include <cmath>
#include <vector>

namespace {

using enginetest::EngineRunTest;
using enginetest::RtmpReceiver;
using enginetest::waitFor;

CodecPreset* profile(const QString& folder, int width, int height)
{
    return enginetest::mp4Profile(folder, width, height, "movie %C", 3000);
}

// Decodes every picture of a file into upright RGB24 frames of width x height.
std::vector<QByteArray> decodeAll(const QString& file, const QString& raw, int width, int height)
{
    std::vector<QByteArray> frames;
    if (!tqtest::ffmpeg({"-i", file, "-vf", "scale=in_color_matrix=bt709:in_range=tv", "-f", "rawvideo", "-pix_fmt",
                         "rgb24", raw}))
        return frames;
    QFile f(raw);
    if (!f.open(QIODevice::ReadOnly))
        return frames;
    const QByteArray all = f.readAll();
    const int size = width * height * 3;
    for (int at = 0; at + size <= all.size(); at += size)
        frames.push_back(all.mid(at, size));
    return frames;
}

class MovieOutputs : public EngineRunTest {
protected:
    // The clip's picture n: red top left, green top right, blue bottom left, grey 5 n bottom
    // right. -1 when the three fixed quadrants are not where they belong (upside down,
    // mirrored or not the clip at all).
    static int pictureNumber(const QByteArray& rgb, int width, int height)
    {
        auto at = [&](int x, int y) {
            const int i = (y * width + x) * 3;
            return QColor(quint8(rgb[i]), quint8(rgb[i + 1]), quint8(rgb[i + 2]));
        };
        auto close = [](const QColor& c, int r, int g, int b) {
            return std::abs(c.red() - r) <= 40 && std::abs(c.green() - g) <= 40 && std::abs(c.blue() - b) <= 40;
        };
        if (!close(at(width / 4, height / 4), 255, 0, 0) || !close(at(width * 3 / 4, height / 4), 0, 255, 0)
            || !close(at(width / 4, height * 3 / 4), 0, 0, 255))
            return -1;
        const QColor grey = at(width * 3 / 4, height * 3 / 4);
        return int(std::lround((grey.red() + grey.green() + grey.blue()) / 15.0));
    }

    // The numbers of the decoded pictures; fails the test when one is not upright or the
    // numbers go backwards, and wants them to move on over the run.
    void expectUprightInOrder(const std::vector<QByteArray>& frames, const char* what)
    {
        SCOPED_TRACE(what);
        ASSERT_GE(frames.size(), 20u);
        int last = -1, first = -1;
        for (size_t i = 0; i < frames.size(); ++i) {
            const int n = pictureNumber(frames[i], kW, kH);
            ASSERT_GE(n, 0) << "picture " << i << " is not upright";
            if (first < 0)
                first = n;
            EXPECT_GE(n, last) << "picture " << i << " goes back from " << last << " to " << n;
            last = n;
        }
        EXPECT_GE(last - first, 15) << "the pictures move on (" << first << " to " << last << ")";
    }
};

TEST_F(MovieOutputs, RecordingAndStreamOfAPlayingFileAreUprightAndInOrder)
{
    auto dir = tqtest::scratchDir();
    const QString clip = dir->filePath("quadrants.mp4");
    // Two seconds at 25 fps, coded with B-frames as files users have are.
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i",
                                QString("color=black:s=%1x%2:r=25:d=2,format=gbrp,"
                                        "geq=r='if(lt(Y,H/2),if(lt(X,W/2),255,0),if(lt(X,W/2),0,5*N))':"
                                        "g='if(lt(Y,H/2),if(lt(X,W/2),0,255),if(lt(X,W/2),0,5*N))':"
                                        "b='if(lt(Y,H/2),0,if(lt(X,W/2),255,5*N))',format=yuv420p")
                                    .arg(kW)
                                    .arg(kH),
                                "-c:v", "libx264", "-bf", "2", "-crf", "8", "-pix_fmt", "yuv420p", clip}));

    RtmpReceiver receiver;
    ASSERT_TRUE(receiver.start(dir->path()));

    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaStream;
    p.mediaInfo()->url = clip;
    Media* media = engine->createMedia(&owner, p, false);
    ASSERT_NE(media, nullptr);
    auto* movie = dynamic_cast<Movie*>(media);
    ASSERT_NE(movie, nullptr);
    movie->createThread();
    ASSERT_TRUE(waitFor([&] { return movie->isReady(); }));
    engine->setProgram(0, media);
    engine->fadeToBlack(false, 0.04);
    ASSERT_TRUE(tick());
    ASSERT_TRUE(tick());

    const QString recordings = dir->filePath("out");
    QDir().mkpath(recordings);
    engine->addRecordingProfile(profile(recordings, kW, kH));
    CodecPreset* stream = profile(QString(), kW, kH);
    *stream->container() = "flv";
    stream->local()->enabled = false;
    stream->streaming()->enabled = true;
    stream->streaming()->url = QString("rtmp://127.0.0.1:%1/live").arg(receiver.port);
    stream->streaming()->key = "movie";
    engine->addStreamingProfile(stream);
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(engine->startStreaming());
    ASSERT_TRUE(waitFor([&] { return engine->isRecording() && engine->isStreaming(); }, 20000));

    movie->play(false);
    for (int i = 0; i < 45; ++i) {
        ASSERT_TRUE(tick());
        waitFor([&] {
            return engine->libEncoder()->queuedVideoFrames(0) == 0
                && engine->streamingEncoder()->queuedVideoFrames(0) == 0;
        },
                5000);
        QThread::msleep(20); // the movie plays at its own pace, near real time
    }
    movie->pause();
    ASSERT_TRUE(engine->stopRecording());
    ASSERT_TRUE(engine->stopStreaming());
    engine->setProgram(0, nullptr);
    tick();
    engine->deleteMedia(&owner, media);

    const QStringList files = QDir(recordings).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    expectUprightInOrder(decodeAll(QDir(recordings).filePath(files[0]), dir->filePath("file.rgb"), kW, kH),
                         "recording");

    const QString received = dir->filePath("rec/movie.flv");
    ASSERT_TRUE(waitFor([&] { return QFileInfo(received).size() > 0; }, 5000));
    QThread::msleep(300); // nginx closes the recording once the publisher has gone
    expectUprightInOrder(decodeAll(received, dir->filePath("stream.rgb"), kW, kH), "stream");
}

} // namespace
