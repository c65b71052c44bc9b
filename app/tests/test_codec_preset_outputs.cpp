// Presets made in the editor, as the operator clicks them, recorded and streamed by the engine:
// each file holds the codec, size, rate and sound the editor showed, and a streaming preset
// reaches a local RTMP server at its size; the software H.264 presets offered where none is
// stored follow the project's rate and record at it.

#include "app/outputs/CodecManager.h"
#include "app/outputs/CodecPresetDialog.h"
#include "app/outputs/EncoderListWidget.h"
#include "app/outputs/StreamingManager.h"
#include "app/tests/CodecPresetSupport.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/RtmpReceiver.h"
#include "testsupport/MediaFixtures.h"

#include <QJsonArray>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>

using enginetest::EngineRunTest;
using enginetest::RtmpReceiver;
using enginetest::waitFor;
using namespace presettest;

namespace {

// Drives the codec preset editor and picker through their widgets, then records or streams the
// chosen preset with a running engine and checks the resulting file with ffprobe and ffmpeg.
// fromEditor() clicks a preset together and keeps the sound settings the editor showed; record()
// and run() push frames and sound through the engine, and streamOf() finds a stream in the probe's
// JSON. The shown settings are shared state, so they are valid for comparison only after
// fromEditor(). Each test sets a program source and ticks once before it picks a preset. This mask
// has every bit set, so it excludes no codec.
constexpr unsigned AllCodes = ~0u;

class PresetOutputs : public EngineRunTest {
protected:
    // The editor's preset for the choices, on the running project.
    CodecPreset* fromEditor(PresetMode mode, const QString& codec, const QString& audio)
    {
        // The third argument is the preset to edit; null opens the editor on the defaults for the
        // mode and the project.
        CodecPresetDialog editor(nullptr, mode, nullptr, AllCodes, AllCodes, AllCodes, AllCodes);
        editor.show();
        if (!QTest::qWaitForWindowExposed(&editor))
            return nullptr;
        Ui_CodecPresetDialog& ui = editor.form();
        // The size has to come before the rate, because a new size puts the rate list back to the
        // project's rate. The || chain keeps that order and stops at the first entry that can't be
        // chosen.
        if (!choose(ui.videoCodecList, codec) || !choose(ui.videoSizeList, "WEB (640x360)") ||
            !choose(ui.frameRateList, "25p"))
            return nullptr;
        // An empty audio name accepts whatever codec the editor selected by itself. A codec
        // already shown is not chosen again.
        if (!audio.isEmpty() && ui.audioCodecList->currentText() != audio && !choose(ui.audioCodecList, audio))
            return nullptr;
        // Taken from the controls rather than from the saved preset, so that the tests compare the
        // file with what the operator saw.
        shownAudio = ui.audioCodecList->currentText();
        shownRate = ui.sampleRateList->currentData().toInt();
        shownChannels = ui.channelList->currentData().toInt();
        click(ui.buttonBox->button(QDialogButtonBox::Ok));
        auto* profile = new CodecPreset(preset); // the project part of the running engine
        // Only the codec part comes from the editor. The container, the folder or server and the
        // name are still to be filled in by the caller.
        profile->codecModel = editor.codecPreset().codecModel;
        return profile;
    }

    // Frames with the sound the audio device would ask for meanwhile (two 20 ms blocks).
    bool run(int frames, LibEncoder* encoder)
    {
        // 20 ms of 48 kHz stereo in 16-bit samples: 960 x 2 x 2 = 3840 bytes. Two blocks make 40
        // ms, one frame period at 25 fps, so sound and picture advance together.
        std::vector<unsigned char> block(3840, 0);
        for (int i = 0; i < frames; ++i) {
            if (!tick())
                return false;
            KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
            KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
            // Lets the encoder empty its video queue before the next frame, so the loop doesn't
            // run ahead of it. The result is not checked: after 5 s the loop simply goes on.
            waitFor([&] { return encoder->queuedVideoFrames(0) == 0; }, 5000);
        }
        return true;
    }

    // Records two seconds (50 frames at 25 fps) through the profile into folder, as one file of
    // the container named name and tag; false when the engine did not record.
    bool record(CodecPreset* profile, const QString& container, const QString& folder, const QString& name,
                const QString& tag)
    {
        *profile->container() = container;
        profile->local()->enabled = true;
        profile->local()->path = folder;
        // In the tag %P becomes the preset name and %C the codec: "%P %C" with the name Editor and
        // X264 in mp4 gives "Editor X264.mp4".
        profile->local()->fileTag = tag;
        profile->presetName = name;
        engine->addRecordingProfile(profile);
        // The order matters: frames are fed only once the engine reports that it records, and
        // libEncoder() is asked for only then. The file is ready to probe after stopRecording()
        // has succeeded.
        return engine->startRecording() && waitFor([&] { return engine->isRecording(); })
               && run(50, engine->libEncoder()) && engine->stopRecording();
    }

    // What the editor showed at the last fromEditor() call; each call overwrites it, so compare
    // before making the next preset.
    QString shownAudio;
    int shownRate = 0;
    int shownChannels = 0;
};

// The first stream of the type in ffprobe's output. Without one the result is an empty object,
// whose fields read as "" or 0, so a missing stream fails the comparisons instead of crashing the
// test.
QJsonObject streamOf(const QJsonObject& probe, const char* type)
{
    for (const QJsonValue& s : probe.value("streams").toArray())
        if (s.toObject().value("codec_type").toString() == type)
            return s.toObject();
    return QJsonObject();
}

} // namespace

TEST_F(PresetOutputs, EachEditorPresetRecordsAsTheEditorShowedIt)
{
    programSource(QColor(200, 40, 40))->setQuadrants(true);
    ASSERT_TRUE(tick());
    // The first three are what is chosen, the last two the names ffprobe gives the streams. X264
    // and H264 both read back as h264, since the probe names the format and not the encoder. An
    // empty audio keeps the editor's own choice, expected as pcm_s16le in the file.
    struct Case {
        const char* codec;
        const char* container;
        const char* audio;
        const char* videoName;
        const char* audioName;
    } cases[] = {
        {"X264", "mp4", "AAC", "h264", "aac"},
        {"H264", "mkv", "MP3", "h264", "mp3"},
        {"VP8", "avi", "MP3", "vp8", "mp3"},
        {"MJPEG", "avi", "", "mjpeg", "pcm_s16le"},
        {"Apple ProRes", "mov", "", "prores", "pcm_s16le"},
        {"QuickTime Animation (RLE)", "mov", "AAC", "qtrle", "aac"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.codec);
        auto dir = tqtest::scratchDir();
        CodecPreset* profile = fromEditor(PresetMode::Recording, c.codec, c.audio);
        ASSERT_NE(profile, nullptr);
        EXPECT_EQ(profile->videoCodec()->codec, c.codec);
        ASSERT_TRUE(record(profile, c.container, dir->path(), "Editor", "%P %C"));

        const QStringList files = QDir(dir->path()).entryList(QDir::Files);
        // The folder is new for each case, so a single file means that this recording wrote one
        // file and no more.
        ASSERT_EQ(files.size(), 1) << files.join("|").toStdString();
        EXPECT_EQ(files[0], QString("Editor %1.%2").arg(c.codec, c.container));
        const QJsonObject probe =
            QJsonDocument::fromJson(tqtest::ffprobeJson(dir->path() + "/" + files[0]).toUtf8()).object();
        const QJsonObject video = streamOf(probe, "video");
        EXPECT_EQ(video.value("codec_name").toString(), c.videoName);
        EXPECT_EQ(video.value("width").toInt(), 640);
        EXPECT_EQ(video.value("height").toInt(), 360);
        EXPECT_EQ(video.value("r_frame_rate").toString(), "25/1");
        const QJsonObject audio = streamOf(probe, "audio");
        EXPECT_EQ(audio.value("codec_name").toString(), c.audioName) << "the editor showed " << shownAudio.toStdString();
        // ffprobe writes the sample rate as a JSON string but the channel count as a number, hence
        // the two ways of reading them.
        EXPECT_EQ(audio.value("sample_rate").toString().toInt(), shownRate);
        EXPECT_EQ(audio.value("channels").toInt(), shownChannels);
        // Decodes the whole file and throws the output away: the probe reads mostly headers, and
        // this also covers the coded pictures and sound.
        EXPECT_TRUE(tqtest::ffmpeg({"-v", "error", "-i", dir->path() + "/" + files[0], "-f", "null", "-"}))
            << "the file decodes";
    }
}

TEST_F(PresetOutputs, TheOfferedSoftwarePresetsFollowTheProjectsRateAndRecordIt)
{
    programSource(QColor(200, 40, 40))->setQuadrants(true);
    ASSERT_TRUE(tick());
    QTemporaryDir profiles;
    ContentsSettings folders;
    folders.codecProfilesPath = profiles.path();
    CodecManager store(folders);
    // Runs after the store is constructed, so that presets it may have put in the folder go too.
    // With no stored H.264 preset the picker has to offer the software ones.
    for (const QString& name : QDir(profiles.path()).entryList(QDir::Files))
        QFile::remove(profiles.path() + "/" + name);
    EncoderListWidget picker;
    picker.initialize(PresetMode::Recording, StreamingManager::recordingVideoMask(), StreamingManager::recordingAudioMask());
    picker.buildCodecs(AllCodes, AllCodes);
    const QStringList offered = comboTexts(picker.form()->presetList).filter("264");
    ASSERT_FALSE(offered.isEmpty()) << "no stored H.264 preset: the software ones are offered";
    // The rate follows the line count in the name: "540p25 " matches, "540p30 " does not. The
    // space after it keeps a longer number from passing as 25.
    for (const QString& name : offered)
        EXPECT_TRUE(name.contains(QRegularExpression("\\dp25 "))) << "a 25 fps project: " << qPrintable(name);

    // The operator picks the small x264 one; the engine records it for two seconds.
    const int index = picker.form()->presetList->findText(offered.filter(QRegularExpression("^X264 540p")).value(0));
    ASSERT_GE(index, 0) << qPrintable(offered.join("|"));
    picker.form()->presetList->setCurrentIndex(index);
    auto dir = tqtest::scratchDir();
    auto* profile = new CodecPreset(preset);
    // Puts the picked codec settings on a copy of the running project's preset, as fromEditor()
    // does for the editor.
    profile->codecModel = picker.codecPreset().codecModel;
    ASSERT_TRUE(record(profile, "mp4", dir->path(), "Offered", "%P"));
    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString file = dir->path() + "/" + files[0];
    const QJsonObject video = streamOf(QJsonDocument::fromJson(tqtest::ffprobeJson(file).toUtf8()).object(), "video");
    EXPECT_EQ(video.value("r_frame_rate").toString(), "25/1");
    // The average comes from the frame count and the duration, so a gap or an extra frame would
    // move it away from 25 even where the nominal rate is right.
    EXPECT_EQ(video.value("avg_frame_rate").toString(), "25/1");
    // Every picture once: the frames the engine rendered, less the two skipped at the start.
    const int frames = video.value("nb_frames").toString().toInt();
    // 50 frames are fed and two skipped, so about 48 are expected; the range leaves two on either
    // side.
    EXPECT_GE(frames, 46);
    EXPECT_LE(frames, 50);
    // 48 frames last 48 / 25 = 1.92 s. The tolerance is a little over one frame period of 0.04 s.
    EXPECT_NEAR(video.value("duration").toString().toDouble(), frames / 25.0, 0.05);
}

TEST_F(PresetOutputs, TheShippedMjpegAndProResPresetsAreOfferedAtTheProjectsRateAndRecordAtIt)
{
    programSource(QColor(40, 200, 40))->setQuadrants(true);
    ASSERT_TRUE(tick());
    QTemporaryDir profiles;
    ContentsSettings folders;
    folders.codecProfilesPath = profiles.path();
    CodecManager store(folders);
    // The MJPEG and ProRes presets as they are shipped: at 30 fps.
    for (const char* codec : {"MJPEG", "Apple ProRes"}) {
        CodecPreset shipped;
        CodecModel::VideoCodec& v = *shipped.videoCodec();
        v.codec = codec;
        v.width = 1920;
        v.height = 1080;
        v.frameRate = 30;
        v.keyFrame = 0;
        v.bitRate = 0;
        shipped.audioCodec()->codec = "PCM";
        shipped.audioCodec()->sampleRate = 48000;
        shipped.audioCodec()->channels = 2;
        // Both presets must be in the folder before buildCodecs() below makes the list from it.
        ASSERT_TRUE(store.write(shipped));
    }
    EncoderListWidget picker;
    picker.initialize(PresetMode::Recording, StreamingManager::recordingVideoMask(), StreamingManager::recordingAudioMask());
    picker.buildCodecs(AllCodes, AllCodes);
    const QStringList all = comboTexts(picker.form()->presetList);
    for (const char* codec : {"MJPEG 1080p", "Apple ProRes 1080p"}) {
        const QStringList offered = all.filter(QRegularExpression(QString("^") + codec));
        // Exactly one entry per codec: the stored 30 fps preset is shown at 25, not listed a
        // second time beside its own rate.
        EXPECT_EQ(offered.size(), 1) << codec << ": " << qPrintable(all.join("|"));
        // A comma may follow the rate directly, as in "MJPEG 1080p25, PCM", while a ProRes name
        // has its quality after a space.
        for (const QString& name : offered)
            EXPECT_TRUE(name.contains(QRegularExpression("\\dp25[ ,]"))) << "a 25 fps project: " << qPrintable(name);
    }

    const int index = picker.form()->presetList->findText(all.filter(QRegularExpression("^MJPEG ")).value(0));
    ASSERT_GE(index, 0) << qPrintable(all.join("|"));
    picker.form()->presetList->setCurrentIndex(index);
    auto dir = tqtest::scratchDir();
    auto* profile = new CodecPreset(preset);
    profile->codecModel = picker.codecPreset().codecModel;
    ASSERT_TRUE(record(profile, "avi", dir->path(), "Offered", "%P"));
    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QJsonObject video =
        streamOf(QJsonDocument::fromJson(tqtest::ffprobeJson(dir->path() + "/" + files[0]).toUtf8()).object(), "video");
    EXPECT_EQ(video.value("codec_name").toString(), "mjpeg");
    EXPECT_EQ(video.value("r_frame_rate").toString(), "25/1");
    // Every picture once, none repeated: the frames rendered, less the two skipped at the start.
    const int frames = video.value("nb_frames").toString().toInt();
    // As above, about 48 frames. Had the file been filled up to the preset's stored 30 fps, it
    // would hold about 48 x 30 / 25 = 58 and fail the upper limit.
    EXPECT_GE(frames, 46);
    EXPECT_LE(frames, 50);
}

TEST_F(PresetOutputs, AStreamingPresetReachesTheServerAtItsSize)
{
    auto dir = tqtest::scratchDir();
    RtmpReceiver receiver;
    // The server has to be running before the engine connects, and its port goes into the URL
    // below.
    ASSERT_TRUE(receiver.start(dir->path()));
    programSource(QColor(0, 200, 0))->setQuadrants(true);
    ASSERT_TRUE(tick());

    CodecPreset* profile = fromEditor(PresetMode::Streaming, "X264", "AAC");
    ASSERT_NE(profile, nullptr);
    EXPECT_EQ(profile->audioCodec()->sampleRate, 44100) << "the streaming default";
    *profile->container() = "flv";
    profile->streaming()->enabled = true;
    profile->streaming()->url = QString("rtmp://127.0.0.1:%1/live").arg(receiver.port);
    // The stream key also names the server's recording, read back below as preset.flv.
    profile->streaming()->key = "preset";
    // -99 stands for no answer yet. It is atomic because the direct connection runs the lambda on
    // whichever thread emits the signal, while the test polls it from its own.
    std::atomic<int> result{-99};
    QObject::connect(engine.get(), &KinetEngine::streamingResult, engine.get(), [&](int code) { result = code; },
                     Qt::DirectConnection);
    engine->addStreamingProfile(profile);
    ASSERT_TRUE(engine->startStreaming());
    ASSERT_TRUE(waitFor([&] { return result.load() != -99; }, 20000));
    // Zero is the successful connection. Frames are fed only after it, so none are spent while the
    // connection is still being made.
    ASSERT_EQ(result.load(), 0);
    ASSERT_TRUE(run(50, engine->streamingEncoder()));
    ASSERT_TRUE(engine->stopStreaming());

    const QString file = dir->path() + "/rec/preset.flv";
    // A new QFileInfo at every poll reads the size afresh; one kept across polls could return a
    // cached size.
    ASSERT_TRUE(waitFor([&] { return QFileInfo(file).size() > 0; }, 5000));
    QThread::msleep(300); // nginx closes the recording once the publisher has gone
    const QJsonObject probe = QJsonDocument::fromJson(tqtest::ffprobeJson(file).toUtf8()).object();
    const QJsonObject video = streamOf(probe, "video");
    EXPECT_EQ(video.value("codec_name").toString(), "h264");
    EXPECT_EQ(video.value("width").toInt(), 640);
    EXPECT_EQ(video.value("height").toInt(), 360);
    EXPECT_EQ(streamOf(probe, "audio").value("codec_name").toString(), "aac");
    ASSERT_TRUE(tqtest::ffmpeg({"-v", "error", "-i", file, "-f", "null", "-"})) << "the stream decodes";
}
