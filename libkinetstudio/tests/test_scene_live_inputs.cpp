// Live inputs of a played scene over real servers, end to end: a scene on program in the real
// engine takes a sound server's input (a PulseAudio null sink fed with a tone) and the
// recording, decoded by ffmpeg, carries the tone.

#include "EngineSourceFixture.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/media/AudioCaptureEditor.h"
#include "libkinetstudio/media/BaseKinet.h"

#include "libkinetengine/tests/MovieEngineFixture.h"
#include "testsupport/LiveServers.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace KStudio;

namespace {

const bool kPulseFirst = tqtest::PulseServer::startFirstFor({"SceneLiveInputs"});

class SceneLiveInputs : public StudioTest::EngineSourceTest {
protected:
    // A scene player of the canvas's size with a new scene.
    BaseKinet* newPlayer()
    {
        MediaPreset p;
        p.videoOutput()->width = kW;
        p.videoOutput()->height = kH;
        p.mediaInfo()->kind = EnumType::MediaScene;
        auto* player = new BaseKinet(p, true);
        if (!player->newScene()) {
            delete player;
            return nullptr;
        }
        return player;
    }

    BaseEditor* addObject(BaseKinet* player, const QString& kind, const MediaPreset& preset)
    {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("mediaPreset", PropertyValue{PT_MEDIA_PRESET, QVariant::fromValue(preset), QString()});
        return player->sceneManager()->createEditorObject(player->scene(), kind, map, false, true, true);
    }

    void onProgram(BaseKinet* player)
    {
        onAir = player;
        engine->addMedia(player);
        engine->setProgram(0, player);
        engine->fadeToBlack(false, 0.04);
    }

    bool record(const QString& folder)
    {
        QDir().mkpath(folder);
        engine->addRecordingProfile(enginetest::soundRecordingPreset(folder, kW, kH));
        return engine->startRecording() && enginetest::waitFor([&] { return engine->isRecording(); });
    }

    // One frame at the project's pace: the picture and 40 ms of sound through the mixer; the
    // scene's mixed sound lands in heard.
    bool frame(QElapsedTimer& clock, int index, QByteArray* heard = nullptr)
    {
        if (!enginetest::tickEngine(*engine, view))
            return false;
        std::vector<unsigned char> block(3840);
        for (int half = 0; half < 2; ++half) {
            std::fill(block.begin(), block.end(), 0);
            KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
            if (heard && onAir && onAir->audioBuffer())
                heard->append(reinterpret_cast<const char*>(onAir->audioBuffer()), int(block.size()));
        }
        if (engine->libEncoder())
            enginetest::waitFor([&] { return engine->libEncoder()->queuedVideoFrames(0) == 0; }, 5000);
        QCoreApplication::processEvents();
        const qint64 due = qint64(index + 1) * 40;
        if (clock.elapsed() < due)
            QThread::msleep(unsigned(due - clock.elapsed()));
        return true;
    }

    void endProgram(BaseKinet* player)
    {
        engine->stopRecording();
        engine->setProgram(0, nullptr);
        enginetest::tickEngine(*engine, view);
        engine->deleteMedia(&owner, player);
        onAir = nullptr;
    }

    void TearDown() override
    {
        if (onAir)
            endProgram(onAir);
        StudioTest::EngineSourceTest::TearDown();
    }

    BaseKinet* onAir = nullptr;
};

TEST_F(SceneLiveInputs, AnAudioInputInAPlayedSceneIsHeardInTheRecording)
{
    ASSERT_TRUE(kPulseFirst);
    tqtest::PulseServer& server = tqtest::PulseServer::shared();
    ASSERT_TRUE(server.running());
    BaseKinet* player = newPlayer();
    ASSERT_NE(player, nullptr);
    MediaPreset input(project);
    input.mediaInfo()->kind = EnumType::MediaAudioInput;
    input.audioDevice()->id = input.audioDevice()->name = "null"; // the null sink's monitor
    input.audioDevice()->api = 3;
    auto* audio = dynamic_cast<AudioCaptureEditor*>(addObject(player, "AudioCapture", input));
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(audio->media(), nullptr) << "the input is open";
    EXPECT_TRUE(listed(audio->media()));

    auto dir = tqtest::scratchDir();
    const QString folder = dir->filePath("rec");
    onProgram(player);
    player->play(false);
    std::atomic<bool> stop{false};
    const QByteArray tone = tqtest::PulseServer::tone(1000.0, 2000);
    std::thread feeder([&] {
        while (!stop.load())
            server.play("null", tone);
    });
    // The sound server takes a moment to deliver the first block; recording starts once the
    // program is heard.
    QElapsedTimer clock;
    clock.start();
    bool ticked = true;
    int at = 0;
    for (QByteArray heard; ticked && at < 250 && tqtest::PulseServer::rms(heard) < 0.1; ++at) {
        heard.clear();
        ticked = frame(clock, at, &heard);
    }
    const bool heard = ticked && at < 250;
    if (!heard) {
        stop.store(true);
        feeder.join();
        FAIL() << "the input is never heard in the scene";
    }
    ticked = record(folder);
    for (int i = 0; i < 40 && ticked; ++i)
        ticked = frame(clock, at + i);
    stop.store(true);
    feeder.join();
    ASSERT_TRUE(ticked);
    endProgram(player);

    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString pcm = dir->filePath("sound.raw");
    ASSERT_TRUE(tqtest::ffmpeg({"-i", folder + "/" + files[0], "-map", "0:a:0", "-ac", "2", "-ar", "48000", "-f",
                                "s16le", pcm}));
    QFile raw(pcm);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    int loud = 0;
    const double frequency = tqtest::PulseServer::toneFrequency(bytes, 0.1, &loud);
    EXPECT_GE(loud, 60) << "most of the 1.6 s of the input's sound reached the recording";
    EXPECT_NEAR(frequency, 1000.0, 20.0) << "the 1 kHz tone";
}

} // namespace
