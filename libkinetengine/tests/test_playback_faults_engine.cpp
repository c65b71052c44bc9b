// Users' files played as movie sources through the engine and recorded: the recording's sound
// is the file's tone at its pitch (44.1 kHz and mono files too), its pictures follow from the
// first one (TS with B-frames), and a source's audio delay moves its sound against its
// pictures by that delay.

#include "libkinetengine/tests/MovieEngineFixture.h"
#include "libkinetengine/tests/PlaybackFaultSupport.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QUdpSocket>
#include <QFile>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace {

using enginetest::waitFor;

class PlaybackThroughEngine : public enginetest::MovieThroughEngine {
};

TEST_F(PlaybackThroughEngine, RecordingOfA44kFileHasItsToneAtItsPitch)
{
    struct Case {
        const char* file;
        int rate;
        int channels;
    } cases[] = {{"tone44.mp4", 44100, 2}, {"tone44-mono.ts", 44100, 1}, {"tone48.mp4", 48000, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        auto dir = tqtest::scratchDir();
        const QString path = dir->filePath(c.file);
        ASSERT_TRUE(faulttest::makeToneFile(path, c.rate, c.channels, {"-c:a", "aac"}, true, 3.0, 1000));
        Movie* movie = playMovie(path);
        ASSERT_NE(movie, nullptr);
        const QString recorded = record(*dir, 50);
        removeMovie(movie);
        ASSERT_FALSE(recorded.isEmpty());
        const std::vector<short> sound = faulttest::decodeAudioWithTool(recorded, dir->path());
        ASSERT_GT(sound.size(), 2u * 48000);
        // The second half of the recording: the tone, steady, at 1 kHz.
        const std::vector<short> tail(sound.begin() + long(sound.size() / 2), sound.end());
        const faulttest::ToneMeasure m = faulttest::measureTone(tail);
        EXPECT_NEAR(m.frequency, 1000.0, 20.0);
        EXPECT_GT(m.rms, 1000.0);
    }
}

} // namespace

namespace {

// Time of the first picture with a bright centre and of the first loud sample in a recording,
// in seconds; -1 when none.
std::pair<double, double> flashAndBeep(const QString& recorded, QTemporaryDir& dir, int width, int height)
{
    double flash = -1.0;
    const std::vector<QByteArray> pictures = faulttest::toolLuma(recorded, width, height, dir.path());
    for (size_t n = 0; n < pictures.size() && flash < 0.0; ++n) {
        const int centre = quint8(pictures[n][(height / 2) * width + width / 2]);
        if (centre > 128)
            flash = n / 25.0;
    }
    double beep = -1.0;
    const std::vector<short> sound = faulttest::decodeAudioWithTool(recorded, dir.path());
    for (size_t i = 0; i < sound.size(); ++i) {
        if (std::abs(int(sound[i])) > 4000) {
            beep = double(i / 2) / 48000.0;
            break;
        }
    }
    return {flash, beep};
}

} // namespace

TEST_F(PlaybackThroughEngine, AudioDelayMovesTheBeepAgainstTheFlash)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("flash.mp4");
    // Black pictures with a white flash at 1.0 s; silence with a 1 kHz beep at 1.0 s (44.1 kHz).
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i",
                                "color=black:s=160x96:r=25:d=2.4,format=gray,geq=lum='if(between(N,25,27),255,0)',"
                                "format=yuv420p",
                                "-f", "lavfi", "-i",
                                "aevalsrc='if(between(t,1,1.12),0.5*sin(2*PI*1000*t),0)':s=44100:d=2.4",
                                "-c:v", "libx264", "-bf", "2", "-g", "12", "-c:a", "aac", "-ar", "44100", path}));
    double offsets[2] = {0.0, 0.0};
    const int delays[2] = {0, 300};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(delays[i]);
        auto run = tqtest::scratchDir();
        Movie* movie = playMovie(path, delays[i]);
        ASSERT_NE(movie, nullptr);
        const QString recorded = record(*run, 55, movie);
        removeMovie(movie);
        ASSERT_FALSE(recorded.isEmpty());
        const auto [flash, beep] = flashAndBeep(recorded, *run, kW, kH);
        ASSERT_GE(flash, 0.0) << "the flash is recorded";
        ASSERT_GE(beep, 0.0) << "the beep is recorded";
        offsets[i] = beep - flash;
    }
    // The decoding thread runs beside the hand-driven frames, so either offset may be off by
    // a frame or so; a delay that is not applied leaves the two alike.
    EXPECT_LT(std::fabs(offsets[0]), 0.15) << "without a delay the beep comes with the flash";
    EXPECT_NEAR(offsets[1] - offsets[0], 0.3, 0.12) << "the delay moves the beep by 300 ms";
}

TEST_F(PlaybackThroughEngine, TsWithOneKeyFrameShowsItsPicturesFromTheFirst)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("ramp.ts");
    // Upper half red, lower half grey 10 n in picture n; B-frames, one key frame, 44.1 kHz sound.
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i",
                                QString("color=black:s=%1x%2:r=25:d=1,format=gbrp,"
                                        "geq=r='if(lt(Y,H/2),200,10*N)':g='if(lt(Y,H/2),40,10*N)':"
                                        "b='if(lt(Y,H/2),40,10*N)',format=yuv420p")
                                    .arg(kW)
                                    .arg(kH),
                                "-f", "lavfi", "-i", "sine=frequency=1000:sample_rate=44100:duration=1", "-c:a", "aac",
                                "-c:v", "libx264", "-bf", "3", "-g", "1000", "-qp", "0", "-pix_fmt", "yuv420p", path}));
    Movie* movie = playMovie(path);
    ASSERT_NE(movie, nullptr);
    movie->pause();
    auto programFrame = [&] {
        const QImage program = view.image(0);
        if (program.size() != QSize(kW, kH))
            return -1;
        const QColor top = program.pixelColor(kW / 2, kH / 4);
        if (std::abs(top.red() - 200) > 12 || top.green() > 60)
            return -1;
        const QColor c = program.pixelColor(kW / 2, kH * 3 / 4);
        return int(std::lround((c.red() + c.green() + c.blue()) / 30.0));
    };
    std::vector<unsigned char> block(3840);
    int first = -1;
    for (int i = 0; i < 20 && first < 0; ++i) {
        ASSERT_TRUE(tick());
        first = programFrame();
    }
    EXPECT_EQ(first, 0) << "the loaded file shows its first picture";
    movie->play(false);
    int last = first;
    int distinct = 0;
    for (int i = 0; i < 80 && last < 20; ++i) {
        ASSERT_TRUE(tick());
        KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
        KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
        // As real time gives the decoding a frame's period to play on by the frame.
        ASSERT_TRUE(enginetest::waitForDecoding(*movie)) << "the decoding plays on";
        const int shown = programFrame();
        ASSERT_GE(shown, last) << "pictures go forward only";
        distinct += shown > last ? 1 : 0;
        last = shown;
    }
    EXPECT_GE(last, 20) << "the picture moves on";
    EXPECT_GE(distinct, 15);
    removeMovie(movie);
}

TEST_F(PlaybackThroughEngine, DeletingALiveSourceWhoseOpenBlocksTakesUnderASecond)
{
    // A UDP input nobody sends to: its open waits for data on the decoding thread.
    quint16 port = 0;
    {
        QUdpSocket socket;
        ASSERT_TRUE(socket.bind(QHostAddress(QHostAddress::LocalHost), 0));
        port = socket.localPort();
    }
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaStream;
    p.mediaInfo()->url = QString("udp://127.0.0.1:%1").arg(port);
    p.mediaInfo()->live = true;
    Media* media = engine->createMedia(&owner, p, false);
    auto* movie = dynamic_cast<Movie*>(media);
    ASSERT_NE(movie, nullptr);
    movie->createThread();
    ASSERT_TRUE(waitFor([&] { return movie->openAttempts() > 0; }));
    QThread::msleep(200); // inside the open
    ASSERT_TRUE(tick());
    QElapsedTimer clock;
    clock.start();
    engine->deleteMedia(&owner, media);
    EXPECT_LT(clock.elapsed(), 1000);
    ASSERT_TRUE(tick()) << "frames go on";
}
