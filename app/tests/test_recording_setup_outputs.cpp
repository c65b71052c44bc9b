// Recordings set up in the recording setup, as the operator clicks them, recorded by the engine
// the way the program starts them (each entry of codecPresets() merged with the running project):
// every container and codec pair the containers allow gives a file of that container, codec and
// size; a 3 s MJPEG recording in MOV is one file named by the pattern, upright in the middle.
// Per-input recordings of two camera sources of different sizes and rates, one file each; a
// source gone after the dialog ran is not recorded.

#include "app/control/ModelManager.h"
#include "app/inputs/MediaManager.h"
#include "app/macro/MacroManager.h"
#include "app/outputs/CodecManager.h"
#include "app/outputs/ImageSetup.h"
#include "app/outputs/EncoderListWidget.h"
#include "app/outputs/IsoCorderSetup.h"
#include "app/outputs/RecordingSetup.h"
#include "app/tests/CodecPresetSupport.h"
#include "app/tests/ProjectWindow.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/WindowManager.h"
#include "libcommon/image/ImageOps.h"
#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetengine/tests/GeneratedSource.h"
#include "testsupport/MediaFixtures.h"

#include <QDialogButtonBox>
#include <QImage>
#include <QMessageBox>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

using enginetest::EngineRunTest;
using enginetest::waitFor;
using namespace presettest;

namespace {

// Returns the first stream of the given type. With no such stream it gives an empty object, whose
// values read as "" and 0, so the callers' checks fail plainly; the "with sound" check relies on
// isEmpty() for this.
QJsonObject streamOf(const QJsonObject& probe, const char* type)
{
    for (const QJsonValue& s : probe.value("streams").toArray())
        if (s.toObject().value("codec_type").toString() == type)
            return s.toObject();
    return QJsonObject();
}

// Text that is not valid JSON parses to a null document and so to an empty object: a file ffprobe
// cannot read shows up as missing streams.
QJsonObject probeOf(const QString& path)
{
    return QJsonDocument::fromJson(tqtest::ffprobeJson(path).toUtf8()).object();
}

// Called with the same arguments once to write a preset and again to find it in the dialog's list
// by the name derived from it. It must therefore stay a pure function of its arguments.
CodecPreset storedPreset(const QString& codec, const QString& audio, int width, int height)
{
    CodecPreset p;
    p.videoCodec()->codec = codec;
    p.videoCodec()->width = width;
    p.videoCodec()->height = height;
    p.videoCodec()->frameRate = 25.0;
    p.videoCodec()->bitRate = codec == "MJPEG" ? 25000 : 2000;
    // MJPEG and ProRes consist of intra frames only, so they get 0 for the key frame setting.
    // QuickTime Animation is not in this group and gets 1 like the H.264 and VP8 presets.
    p.videoCodec()->keyFrame = codec == "MJPEG" || codec == "Apple ProRes" ? 0 : 1;
    p.videoCodec()->quality = 0;
    // The check for "Constrained Baseline" further down depends on "ultrafast"; a slower x264
    // preset would turn CABAC and B-frames on and give another profile.
    p.videoCodec()->preset = codec == "X264" ? "ultrafast" : "";
    p.audioCodec()->codec = audio;
    p.audioCodec()->sampleRate = 48000;
    // PCM is uncompressed, its data rate follows from the sample format, so no bit rate is set.
    p.audioCodec()->bitRate = audio == "PCM" ? 0 : 128;
    return p;
}

// Fixture on top of the engine fixture: presets go through the store into a temporary folder,
// addEntry() picks them in the dialog by name, and record() runs the resulting entries through the
// engine.
class RecordingSetupOutputs : public EngineRunTest {
protected:
    void SetUp() override
    {
        EngineRunTest::SetUp();
        // A fatal failure or a skip in the base SetUp() only returns from that function, so it has
        // to be asked for here before going on.
        if (HasFatalFailure() || IsSkipped())
            return;
        ContentsSettings folders;
        folders.codecProfilesPath = profiles.path();
        store = std::make_unique<CodecManager>(folders);
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp(). The grab test has already emptied the
        // pointer by then, and resetting it again does nothing.
        store.reset();
        EngineRunTest::TearDown();
    }

    // The entry the operator adds: container, the stored preset, folder, pattern, name, "+".
    bool addEntry(RecordingSetup& setup, const QString& container, const CodecPreset& stored, const QString& folder,
                  const QString& tag, const QString& name)
    {
        Ui_RecordingForm& ui = *setup.form();
        if (!choose(ui.containerList, container))
            return false;
        // The stored preset itself is not handed to the dialog. Only its derived name is looked up
        // in the list, so a preset that differs from the stored one in a part of that name is not
        // found and the result is false.
        if (!choose(ui.encoderList->form()->presetList, CodecManager::namingFromPreset(&stored)))
            return false;
        for (auto [field, text] : {std::pair<QLineEdit*, QString>{ui.folder, folder}, {ui.fileTag, tag}, {ui.presetName, name}}) {
            field->setFocus();
            // Select all and Backspace clear whatever the dialog filled in beforehand; keyClicks()
            // alone would add to the text that is there.
            QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClick(field, Qt::Key_Backspace);
            QTest::keyClicks(field, text);
        }
        click(ui.addPreset);
        // True means that both list choices were found and the button was clicked, not that the
        // dialog took the entry. A refused preset gives true as well, so callers check
        // codecPresets() afterwards.
        return true;
    }

    // What the program does when recording starts: each entry merged with the project, one
    // profile each, then the engine records frames with the sound of the audio device.
    bool record(const QList<CodecPreset>& entries, int frames)
    {
        for (const CodecPreset& entry : entries) {
            // Starts as a copy of the project's preset and takes only codec, name and video source
            // from the entry, so everything else comes from the project. The raw pointer is passed
            // to the engine and not deleted here.
            auto* profile = new CodecPreset(preset);
            profile->codecModel = entry.codecModel;
            profile->presetName = entry.presetName;
            profile->videoSource = entry.videoSource;
            engine->addRecordingProfile(profile);
        }
        // Waiting for isRecording() makes sure the first tick below falls inside the recording;
        // otherwise the file could be shorter than the frame count asked for.
        if (!engine->startRecording() || !waitFor([&] { return engine->isRecording(); }))
            return false;
        // Silence. Counted as 16-bit stereo at 48 kHz, 3840 bytes are 960 samples or 20 ms, so the
        // two blocks per tick cover the 40 ms of one frame at 25 fps.
        std::vector<unsigned char> block(3840, 0);
        for (int i = 0; i < frames; ++i) {
            if (!tick())
                return false;
            KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
            KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
            // Keeps the loop from running ahead of the encoder, since ticks here come faster than
            // real time. The result is ignored: after 5 s without an empty queue the loop goes on,
            // and the checks on the file decide.
            waitFor([&] { return engine->libEncoder()->queuedVideoFrames(0) == 0; }, 5000);
        }
        return engine->stopRecording();
    }

    apptest::TempHome home;
    // Declared before the store, so that the folder is still there when the store is destroyed;
    // members go in reverse order.
    QTemporaryDir profiles;
    std::unique_ptr<CodecManager> store;
};

// A generated camera with its own device id and frame rate, so two of them can be told apart in
// one test.
class RatedSource : public tqtest::GeneratedSource {
public:
    RatedSource(MediaPreset& preset, const QString& device, double rate) : GeneratedSource(preset), m_rate(rate)
    {
        mediaPreset()->mediaInfo()->id = device;
    }
    // The per-input files are expected to carry this rate: 30.0 here has to come out as "30/1" in
    // ffprobe.
    double fps() override { return m_rate; }

private:
    double m_rate;
};

} // namespace

TEST_F(RecordingSetupOutputs, EveryContainerAndCodecPairRecordsAsSetUp)
{
    programSource(QColor(200, 40, 40))->setQuadrants(true);
    ASSERT_TRUE(tick());
    // The container name also gives the file ending in lower case, "MKV" becoming ".mkv". The
    // format is compared with contains() because ffprobe reports one list of names for the whole
    // MOV/MP4 family; MP4 and MOV are thus told apart by the ending, not by the format.
    struct Case {
        const char* container;
        const char* codec;
        const char* audio;
        const char* format;    // ffprobe's format name contains this
        const char* videoName; // ffprobe's codec name
    } cases[] = {
        {"MP4", "X264", "AAC", "mp4", "h264"},
        {"MP4", "H264", "AAC", "mp4", "h264"},
        {"MOV", "X264", "MP3", "mov", "h264"},
        {"MOV", "H264", "AAC", "mov", "h264"},
        {"MOV", "MJPEG", "PCM", "mov", "mjpeg"},
        {"MOV", "Apple ProRes", "PCM", "mov", "prores"},
        {"MOV", "QuickTime Animation (RLE)", "PCM", "mov", "qtrle"},
        {"MKV", "X264", "AAC", "matroska", "h264"},
        {"MKV", "H264", "MP3", "matroska", "h264"},
        {"MKV", "VP8", "AAC", "matroska", "vp8"},
        {"MKV", "MJPEG", "PCM", "matroska", "mjpeg"},
        {"AVI", "MJPEG", "PCM", "avi", "mjpeg"},
    };
    // Some pairs repeat across containers, such as X264 with AAC for MP4 and MKV, so the store has
    // to accept writing an equal preset again.
    for (const Case& c : cases)
        ASSERT_TRUE(store->write(storedPreset(c.codec, c.audio, 480, 270))) << c.codec;

    RecordingSetup setup(nullptr, nullptr);
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.container) + " " + c.codec);
        // A new folder for each pair, so the count of one file below covers this recording alone.
        auto dir = tqtest::scratchDir();
        // The dialog stays open for all pairs and its entries pile up; the count must grow by one
        // for last() to be the entry just added.
        const int before = setup.codecPresets().size();
        ASSERT_TRUE(addEntry(setup, c.container, storedPreset(c.codec, c.audio, 480, 270), dir->path(), "%P", "Pair"));
        ASSERT_EQ(setup.codecPresets().size(), before + 1);
        ASSERT_TRUE(record({setup.codecPresets().last()}, 50)); // 2 s at 25 fps

        const QStringList files = QDir(dir->path()).entryList(QDir::Files);
        ASSERT_EQ(files.size(), 1) << files.join("|").toStdString();
        // The name is read back from the entry instead of assuming the typed "Pair", as the same
        // name is typed for every pair.
        EXPECT_EQ(files[0], setup.codecPresets().last().presetName + "." + QString(c.container).toLower());
        const QJsonObject probe = probeOf(dir->path() + "/" + files[0]);
        EXPECT_TRUE(probe.value("format").toObject().value("format_name").toString().contains(c.format));
        const QJsonObject video = streamOf(probe, "video");
        EXPECT_EQ(video.value("codec_name").toString(), c.videoName);
        EXPECT_EQ(video.value("width").toInt(), 480);
        EXPECT_EQ(video.value("height").toInt(), 270);
        EXPECT_FALSE(streamOf(probe, "audio").isEmpty()) << "with sound";
    }
}

// An x264 codec preset file without "Profile" records with the encoder's default profile; a
// codec preset the encoder cannot open is turned down with the reason when the entry is added.
TEST_F(RecordingSetupOutputs, AProfileLessX264PresetRecordsAndARefusedOneIsTurnedDown)
{
    programSource(QColor(200, 40, 40))->setQuadrants(true);
    ASSERT_TRUE(tick());
    const CodecPreset noProfile = storedPreset("X264", "AAC", 480, 270);
    QJsonObject file = CodecManager::jsonFromCodecPreset(noProfile);
    // toObject() returns a copy, so the shortened object has to be inserted back for the removal
    // to reach the file.
    QJsonObject video = file.value("VideoCodec").toObject();
    video.remove("Profile");
    file.insert("VideoCodec", video);
    // Written past the store, straight into its folder, to get a file that lacks the key.
    QFile json(profiles.path() + "/no profile.json");
    ASSERT_TRUE(json.open(QIODevice::WriteOnly));
    json.write(QJsonDocument(file).toJson());
    json.close();
    CodecPreset refused = storedPreset("X264", "AAC", 480, 270);
    // An x264 preset name that does not exist. Writing it to the store still succeeds; the refusal
    // is expected only when the entry is added.
    refused.videoCodec()->preset = "warpspeed";
    refused.videoCodec()->bitRate = 2100;
    ASSERT_TRUE(store->write(refused));
    ContentsSettings folders;
    folders.codecProfilesPath = profiles.path();
    store = std::make_unique<CodecManager>(folders); // the program's next start reads the folder

    RecordingSetup setup(nullptr, nullptr);
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    auto dir = tqtest::scratchDir();
    QString told;
    // Must be set before the click that opens the message, because a modal box holds up the code
    // that opened it.
    apptest::answerNextModal([&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            told = box->text();
        modal->close();
    });
    ASSERT_TRUE(addEntry(setup, "MP4", refused, dir->path(), "%P", "Refused"));
    ASSERT_TRUE(waitFor([&] { return !told.isEmpty(); }));
    EXPECT_TRUE(told.startsWith("This codec preset cannot be used for recording: ")) << told.toStdString();
    EXPECT_TRUE(told.contains("warpspeed")) << told.toStdString();
    EXPECT_TRUE(setup.codecPresets().isEmpty());

    CodecPreset read = noProfile;
    // A missing "Profile" is expected to be read as 0, and the preset used for the lookup has to
    // match what was read from the file.
    read.videoCodec()->profile = 0;
    ASSERT_TRUE(addEntry(setup, "MP4", read, dir->path(), "%P", "Default profile"));
    ASSERT_EQ(setup.codecPresets().size(), 1);
    EXPECT_EQ(setup.codecPresets().last().videoCodec()->profile, 0);
    ASSERT_TRUE(record({setup.codecPresets().last()}, 50));
    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1) << files.join("|").toStdString();
    const QJsonObject video0 = streamOf(probeOf(dir->path() + "/" + files[0]), "video");
    EXPECT_EQ(video0.value("codec_name").toString(), "h264");
    // x264's own profile for "ultrafast" (no CABAC, no B-frames)
    EXPECT_EQ(video0.value("profile").toString(), "Constrained Baseline");
    // ffprobe gives nb_frames as a string, hence the detour through toString(). 50 frames are fed,
    // and up to five may be missing.
    EXPECT_GE(video0.value("nb_frames").toString().toInt(), 45);
}

TEST_F(RecordingSetupOutputs, AnMjpegRecordingInMovIsOnePlayableUprightFile)
{
    programSource(QColor(0, 160, 0))->setQuadrants(true);
    ASSERT_TRUE(tick());
    const CodecPreset mjpeg = storedPreset("MJPEG", "PCM", 640, 360);
    ASSERT_TRUE(store->write(mjpeg));
    RecordingSetup setup(nullptr, nullptr);
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    auto dir = tqtest::scratchDir();
    ASSERT_TRUE(addEntry(setup, "MOV", mjpeg, dir->path(), "%P %C_%R", "Main"));
    // The entries have to survive closing the dialog, as they are read from it afterwards.
    click(setup.form()->buttonBox->button(QDialogButtonBox::Close));
    ASSERT_EQ(setup.codecPresets().size(), 1);
    ASSERT_TRUE(record(setup.codecPresets(), 75)); // 3 s

    const QStringList files = QDir(dir->path()).entryList(QDir::Files);
    // The pattern "%P %C_%R" traced: %P gives "Main", %C gives "MJPEG" and %R gives "640x360".
    ASSERT_EQ(files, QStringList({"Main MJPEG_640x360.mov"}));
    const QString file = dir->path() + "/" + files[0];
    const QJsonObject probe = probeOf(file);
    const QJsonObject video = streamOf(probe, "video");
    EXPECT_EQ(video.value("codec_name").toString(), "mjpeg");
    EXPECT_EQ(video.value("width").toInt(), 640);
    EXPECT_EQ(video.value("height").toInt(), 360);
    EXPECT_EQ(streamOf(probe, "audio").value("codec_name").toString(), "pcm_s16le");
    // The tolerance of 0.3 s is about seven frames at 25 fps.
    EXPECT_NEAR(probe.value("format").toObject().value("duration").toString().toDouble(), 3.0, 0.3);

    const QString middle = dir->path() + "/middle.png";
    // 1.5 s is halfway through the 3 s, so the picture comes from the running recording and not
    // from its first or last frames.
    ASSERT_TRUE(tqtest::ffmpeg({"-v", "error", "-ss", "1.5", "-i", file, "-frames:v", "1", middle}));
    QImage frame(middle);
    ASSERT_FALSE(frame.isNull());
    QString why;
    EXPECT_TRUE(enginetest::quadrantsUpright(ImageOps::converted(frame, QImage::Format_RGB888), &why))
        << why.toStdString();
    const QImage shown = view.image(0);
    ASSERT_FALSE(shown.isNull());
    EXPECT_TRUE(enginetest::quadrantsUpright(ImageOps::converted(shown, QImage::Format_RGB888), &why))
        << "the program view shows the same picture: " << why.toStdString();
}

TEST_F(RecordingSetupOutputs, PerInputRecordingsGiveOneFileEachAtTheSourcesOwnFormat)
{
    MediaPreset base(preset);
    RatedSource wide(base, "Wide Camera", 25.0);
    wide.setSize(320, 180);
    RatedSource small(base, "Small Camera", 30.0);
    small.setSize(160, 120);
    ASSERT_TRUE(wide.loadMedia(true));
    ASSERT_TRUE(small.loadMedia(true));
    QMap<int, Media*> inputs{{0, &wide}, {1, &small}};
    // Looks into the map by reference, so a slot removed later is gone for the setup too without
    // setting the lookup again. An empty slot gives null.
    auto lookup = [&](int slot) -> Media* { return inputs.value(slot); };

    auto dir = tqtest::scratchDir();
    IsoCorderSetup setup(nullptr, nullptr);
    setup.setSlotLookup(lookup);
    setup.setSources(IsoCorderSetup::cameraSources(24, lookup));
    apptest::answerNextModal([&](QWidget* modal) {
        Ui_IsoCorderSetup& ui = *setup.form();
        ui.folder->setText(dir->path());
        ui.fileTag->setText("%R");
        for (int row = 0; row < ui.presetList->count(); ++row) {
            // The rectangle is in viewport coordinates, which is why the click goes to the
            // viewport and not to the list widget.
            const QRect r = ui.presetList->visualItemRect(ui.presetList->item(row));
            QTest::mouseClick(ui.presetList->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        }
        click(ui.buttonBox->button(QDialogButtonBox::Ok));
        // If OK did not close the dialog, closing it here lets exec() return, so the test fails
        // instead of hanging.
        if (modal->isVisible())
            modal->close();
    });
    ASSERT_EQ(setup.exec(), QDialog::Accepted);
    ASSERT_TRUE(setup.validCheck());

    // As the program starts them: one preset, every chosen source.
    auto startAll = [&] {
        CodecPreset codec = setup.codecPreset();
        int started = 0;
        // The sources are asked for anew at each call, so the same lambda gives 2 with both inputs
        // present and 1 once a slot is emptied.
        for (Media* source : setup.sources())
            started += source->startRecording(&codec) ? 1 : 0;
        return started;
    };
    ASSERT_EQ(startAll(), 2);
    // The loop pushes far faster than either camera's rate. The rates checked below must therefore
    // come from fps() and not from when the frames arrived.
    for (int i = 0; i < 30; ++i) {
        wide.pushFrame();
        small.pushFrame();
        wide.pushAudio(3840);
        small.pushAudio(3840);
        QThread::msleep(5);
    }
    wide.stopRecording();
    small.stopRecording();
    QStringList files = QDir(dir->path()).entryList(QDir::Files);
    // The test sets only folder and pattern, so AVI with MJPEG is what the setup starts with. %R
    // keeps the names apart because the two sizes differ.
    ASSERT_EQ(files, QStringList({"160x120.avi", "320x180.avi"}));
    const struct {
        const char* file;
        int width, height;
        const char* rate;
    } expected[] = {{"160x120.avi", 160, 120, "30/1"}, {"320x180.avi", 320, 180, "25/1"}};
    for (const auto& e : expected) {
        const QJsonObject video = streamOf(probeOf(dir->path() + "/" + e.file), "video");
        EXPECT_EQ(video.value("codec_name").toString(), "mjpeg") << e.file;
        EXPECT_EQ(video.value("width").toInt(), e.width) << e.file;
        EXPECT_EQ(video.value("height").toInt(), e.height) << e.file;
        EXPECT_EQ(video.value("r_frame_rate").toString(), e.rate) << e.file;
        // Decodes the whole file and throws the result away, which catches damage that the header
        // values do not show.
        EXPECT_TRUE(tqtest::ffmpeg({"-v", "error", "-i", dir->path() + "/" + e.file, "-f", "null", "-"})) << e.file;
    }

    // The small camera's input is emptied after the dialog ran: only the wide one records.
    for (const QString& f : files)
        QFile::remove(dir->path() + "/" + f);
    // Only the map entry goes. The source object lives on, so it can still be asked at the end
    // whether it is recording.
    inputs.remove(1);
    ASSERT_EQ(startAll(), 1);
    for (int i = 0; i < 10; ++i)
        wide.pushFrame();
    wide.stopRecording();
    EXPECT_EQ(QDir(dir->path()).entryList(QDir::Files), QStringList({"320x180.avi"}));
    EXPECT_FALSE(small.isRecording());
}

TEST_F(RecordingSetupOutputs, GrabsSetUpFromTheMainWindowAreNumberedImagesOfTheProgram)
{
    programSource(QColor(40, 40, 200))->setQuadrants(true);
    ASSERT_TRUE(tick());
    store.reset(); // the program's own store is made by its start
    auto manager = std::make_unique<ProjectManager>();
    WindowManager* window = nullptr;
    ASSERT_NO_FATAL_FAILURE(apptest::showProjectWindow(window));

    auto dir = tqtest::scratchDir();
    // The test does not create this folder; the grab has to do it.
    const QString folder = dir->path() + "/grabs"; // one level below an existing folder
    ImageSetup* grabSetup = nullptr;
    apptest::answerNextModal([&](QWidget* modal) {
        // Stays null if some other modal window comes up; that one is closed below and the test
        // then fails at the null check.
        grabSetup = qobject_cast<ImageSetup*>(modal);
        if (grabSetup) {
            Ui_RecordingForm& ui = *grabSetup->form();
            // EXPECT and not ASSERT: a fatal check would return from the lambda before the dialog
            // is closed and leave the click below waiting.
            EXPECT_TRUE(choose(ui.containerList, "png"));
            for (auto [field, text] : {std::pair<QLineEdit*, QString>{ui.folder, folder}, {ui.fileTag, "%P %S"}, {ui.presetName, "Cam"}}) {
                field->setFocus();
                QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
                QTest::keyClick(field, Qt::Key_Backspace);
                QTest::keyClicks(field, text);
            }
            click(ui.addPreset);
            click(ui.buttonBox->button(QDialogButtonBox::Close));
        }
        if (modal->isVisible())
            modal->close();
    });
    click(window->form()->grabConfig);
    ASSERT_NE(grabSetup, nullptr);
    // Read after the dialog was closed, so the window has to keep the dialog object; the grabs
    // below use the same list.
    ASSERT_EQ(grabSetup->presets().size(), 1);

    // In name order, where the space before "2" sorts ahead of the dot. The first grab has no
    // number, the second gets " 2".
    const QStringList expected{"Cam PROGRAM 2.png", "Cam PROGRAM.png"};
    for (int grab = 1; grab <= 2; ++grab) {
        window->grab(grabSetup->presets());
        ASSERT_TRUE(tick());
        // The second grab waits until the first file exists, so that its number does not depend on
        // timing.
        ASSERT_TRUE(waitFor([&] { return QDir(folder).entryList(QDir::Files).size() == grab; }, 5000)) << grab;
    }
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), expected);
    for (const QString& name : expected) {
        const QImage image(folder + "/" + name);
        ASSERT_FALSE(image.isNull()) << name.toStdString();
        // No size was entered in the dialog, so the image takes that of the program.
        EXPECT_EQ(image.size(), QSize(kW, kH)) << "the program's size";
        QString why;
        EXPECT_TRUE(enginetest::quadrantsUpright(ImageOps::converted(image, QImage::Format_RGB888), &why)) << why.toStdString();
    }
    window->hide();
    manager.reset();
}
