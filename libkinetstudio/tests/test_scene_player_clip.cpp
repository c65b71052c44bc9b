// End to end with sound: a scene holding a clip of a 1 kHz tone plays on program in the real
// engine; the recording, decoded by ffmpeg, carries the tone while the clip plays, and the
// clip's Remove end takes its picture off the program.

#include "EngineSourceFixture.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/media/BaseKinet.h"
#include "libkinetstudio/media/ClipEditor.h"

#include "libkinetengine/tests/MovieEngineFixture.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace KStudio;

namespace {

// Plays a generated clip inside a scene on the program output, records the output, then measures
// the sound of the recorded file. The test itself supplies what normally runs on timers: each loop
// turn ticks one engine frame, pulls two audio blocks, and lets the encoder and the clip's decoder
// catch up before going on. The player must be on program and the recording under way before play
// starts the clip. Afterwards the recording is stopped and the player taken down before the file
// is decoded.
class ScenePlayerClip : public StudioTest::EngineSourceTest {};

TEST_F(ScenePlayerClip, TheClipsToneIsRecordedAndItsPictureGoesAtTheEnd)
{
    auto dir = tqtest::scratchDir();
    const QString file = dir->filePath("tone.mkv");
    ASSERT_TRUE(tqtest::makeTestClip(file, 1.0, kW, kH, 25.0, true));

    MediaPreset p;
    p.videoOutput()->width = kW;
    p.videoOutput()->height = kH;
    p.mediaInfo()->kind = EnumType::MediaScene;
    auto* player = new BaseKinet(p, true);
    ASSERT_TRUE(player->newScene());
    MediaPreset clipPreset(project);
    clipPreset.mediaInfo()->kind = EnumType::MediaStream;
    clipPreset.mediaInfo()->url = file;
    clipPreset.mediaInfo()->id = file;
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    map.insert("finishAction", PropertyValue{PT_INT, int(ClipEditor::Remove), QString()});
    map.insert("mediaPreset", PropertyValue{PT_MEDIA_PRESET, QVariant::fromValue(clipPreset), QString()});
    auto* clip = dynamic_cast<ClipEditor*>(
        player->sceneManager()->createEditorObject(player->scene(), "Clip", map, false, true, true));
    ASSERT_NE(clip, nullptr);
    clip->setPosition(QPointF(kW / 2, kH / 2));
    auto* movie = dynamic_cast<Movie*>(clip->media());
    ASSERT_NE(movie, nullptr);
    ASSERT_TRUE(enginetest::waitFor([&] { return movie->isReady() && !clip->nativeRect().isEmpty(); }));

    engine->addMedia(player);
    engine->setProgram(0, player);
    engine->fadeToBlack(false, 0.04);
    const QString folder = dir->filePath("rec");
    QDir().mkpath(folder);
    engine->addRecordingProfile(enginetest::soundRecordingPreset(folder, kW, kH));
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(enginetest::waitFor([&] { return engine->isRecording(); }));
    player->play(false); // starts the clip
    std::vector<unsigned char> block(3840);
    // The 45 turns are an upper bound: the loop leaves as soon as the clip has removed itself, and
    // the longer wait after the loop covers a clip that is still there.
    for (int i = 0; i < 45 && !clip->isRemoved(); ++i) {
        ASSERT_TRUE(enginetest::tickEngine(*engine, view));
        KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
        KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
        // The result of this wait is ignored, so an encoder still busy after 5 seconds slows the
        // loop but does not fail the test.
        enginetest::waitFor([&] { return engine->libEncoder()->queuedVideoFrames(0) == 0; }, 5000);
        QCoreApplication::processEvents();
        // Audio is pulled at the loop's own pace, so the picture is given time to follow. With the
        // audio clock at 0.500 the wait ends once the video clock reaches 0.455; it also ends when
        // the decoder is no longer playing or has no video.
        if (MpegDecoder* decoder = movie->movieDecoder())
            enginetest::waitFor([&] {
                return decoder->getStatus() != EnumType::Playing || !decoder->isEnableVideo() ||
                       decoder->getVideoData()->videoClock >= decoder->getAudioData()->audioClock - 0.045;
            }, 2000);
    }
    ASSERT_TRUE(enginetest::waitFor([&] { return clip->isRemoved(); }, 15000)) << "the Remove end";
    engine->stopRecording();
    engine->setProgram(0, nullptr);
    // One frame is run with the program empty before the player is deleted.
    ASSERT_TRUE(enginetest::tickEngine(*engine, view));
    engine->deleteMedia(&owner, player);

    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString pcm = dir->filePath("sound.raw");
    // Mono, 48000 Hz and signed 16-bit raw output are what the sample cast and the window
    // arithmetic below depend on.
    ASSERT_TRUE(tqtest::ffmpeg({"-i", folder + "/" + files[0], "-map", "0:a:0", "-ac", "1", "-ar", "48000", "-f",
                                "s16le", pcm}));
    QFile raw(pcm);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    const auto* samples = reinterpret_cast<const int16_t*>(bytes.constData());
    const int count = bytes.size() / 2;
    ASSERT_GT(count, 48000 / 2);
    // The loudest 0.2 s window holds the tone: about 400 zero crossings at 1 kHz, and sound.
    int best = 0;
    double bestRms = 0;
    // A window is 9600 samples, 0.2 s, and the step is half of that, so a tone lasting 0.3 s or
    // more fills at least one window wherever it starts.
    for (int start = 0; start + 9600 <= count; start += 4800) {
        double sum = 0;
        int crossings = 0;
        for (int i = start; i < start + 9600; ++i) {
            sum += double(samples[i]) * samples[i];
            // Zero counts as positive. The first sample of a window has no predecessor in it,
            // which also keeps the index from going below 0.
            if (i > start && (samples[i - 1] < 0) != (samples[i] < 0))
                ++crossings;
        }
        const double rms = std::sqrt(sum / 9600);
        if (rms > bestRms) {
            bestRms = rms;
            best = crossings;
        }
    }
    EXPECT_GT(bestRms, 500.0) << "the clip's sound reached the recording";
    // A sine crosses zero twice per cycle, so 1000 Hz gives 2 x 1000 x 0.2 = 400. The margin of 40
    // admits roughly 900 to 1100 Hz.
    EXPECT_NEAR(best, 400, 40) << "a 1 kHz tone";
}

} // namespace
