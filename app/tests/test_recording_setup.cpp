// The recording, grab and per-input recording setups as the operator works them: entries added
// with "+" and named uniquely, removed with "-", kept in the project's "RECORDING", "GRAB" and
// "ISOCORDER" keys with every key the project file holds, restored after a save and a new start;
// folders only ever absolute; grabbed images numbered where the name is taken; per-input rows
// that never hand out a source its input no longer holds.

#include "app/control/ModelManager.h"
#include "app/inputs/MediaManager.h"
#include "app/macro/MacroManager.h"
#include "app/outputs/EncoderListWidget.h"
#include "app/outputs/ImageSetup.h"
#include "app/outputs/IsoCorderSetup.h"
#include "app/outputs/OutputFolders.h"
#include "app/outputs/RecordingSetup.h"
#include "app/outputs/StreamingManager.h"
#include "app/tests/CodecPresetSupport.h"
#include "app/tests/ProjectWindow.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/WindowManager.h"
#include "libkinetengine/tests/GeneratedSource.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "testsupport/MediaFixtures.h"

#include <QDialogButtonBox>
#include <QJsonArray>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>

using namespace presettest;

namespace {

// Fixture shared by the tests below. Its helpers work on the project document held by the
// inherited manager, so a test can compare what a dialog shows with what it has written there.
class RecordingSetupTest : public PresetHome {
protected:
    QJsonObject document() { return manager->jsonObject(); }
    // Replaces one key by reading the whole document, changing it and setting it back, so the
    // other keys survive. A dialog that already exists needs reloadPresets() afterwards to take up
    // the new value, as the grab test does.
    void setKey(const QString& key, const QJsonValue& value)
    {
        QJsonObject doc = manager->jsonObject();
        doc.insert(key, value);
        manager->setJsonObject(doc);
    }
    // Selects the old text, deletes it and types the new one as key events. Unlike setText(), this
    // makes the line edit emit textEdited, as it would for an operator.
    static void typeName(QLineEdit* field, const QString& text)
    {
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(field, Qt::Key_Backspace);
        QTest::keyClicks(field, text);
    }
    static QStringList names(const QListWidget* list)
    {
        QStringList n;
        for (int i = 0; i < list->count(); ++i)
            n << list->item(i)->text();
        return n;
    }
};

// Presses Yes on the question "-" asks.
void answerYes()
{
    // Has to be called before the click that opens the question, because that click does not
    // return until the box is closed. A modal of another kind is closed, so the waiting click
    // still returns.
    apptest::answerNextModal([](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(QMessageBox::Yes)->click();
        else
            modal->close();
    });
}

// A generated picture source with a device id of its own. The per-input setup stores that id as
// "DEVICE" beside the input's name, so the test can tell the cameras apart in the saved JSON.
class RecordableSource : public tqtest::GeneratedSource {
public:
    RecordableSource(MediaPreset& preset, const QString& device) : GeneratedSource(preset)
    {
        mediaPreset()->mediaInfo()->id = device;
    }
};

} // namespace

TEST_F(RecordingSetupTest, EntriesAreNamedUniquelyAndKeptWithEveryKey)
{
    RecordingSetup setup(nullptr, manager.get());
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    Ui_RecordingForm& ui = *setup.form();
    EXPECT_EQ(setup.windowTitle(), "Recording");
    EXPECT_EQ(comboTexts(ui.containerList), QStringList({"MP4", "MOV", "MKV", "AVI"}));
    EXPECT_EQ(ui.sourceList->currentText(), "Program");
    EXPECT_EQ(ui.splitTimeList->currentText(), "12 hours");
    // The list already shows "12 hours" while splitting is off, so its text alone does not say
    // whether files are split. The entries added in this state store a SplitTime of 0.
    EXPECT_FALSE(ui.splitTimeList->isEnabled());
    EXPECT_FALSE(ui.removePreset->isEnabled());
    ASSERT_TRUE(QDir::isAbsolutePath(ui.folder->text()));
    // No shipped H.264 preset suits an encoder here: MP4 offers x264 and OpenH264 in the
    // shipped sizes (three each, a separator between).
    EXPECT_EQ(ui.encoderList->codecCount(), 7);
    EXPECT_EQ(ui.encoderList->codecPreset().videoCodec()->codec, "H264");
    EXPECT_TRUE(ui.addPreset->isEnabled());

    ASSERT_TRUE(choose(ui.containerList, "MOV"));
    ASSERT_TRUE(ui.addPreset->isEnabled());
    // The name field is untouched for the first two presses, which give "Untitled" and "Untitled
    // 2". After "A" is typed, three presses give "A", "A 2" and "A 3": numbering starts at 2 and
    // goes on from the typed name, so the last is not "A 2 2".
    click(ui.addPreset);
    click(ui.addPreset);
    typeName(ui.presetName, "A");
    click(ui.addPreset);
    click(ui.addPreset);
    click(ui.addPreset);
    EXPECT_EQ(names(ui.presetList), QStringList({"Untitled", "Untitled 2", "A", "A 2", "A 3"}));
    EXPECT_TRUE(ui.removePreset->isEnabled());

    // Each press of "+" has already reached the project document; nothing was saved or closed in
    // between.
    const QJsonArray stored = document().value("RECORDING").toArray();
    ASSERT_EQ(stored.size(), 5);
    const QJsonObject first = stored[0].toObject();
    // The count and the list of names work together: the loop finds 24 different keys, and the
    // size of 24 rules out an extra one. A key added to the stored entry must be added in both
    // places.
    EXPECT_EQ(first.keys().size(), 24);
    for (const char* key : {"VideoCodec", "VideoWidth", "VideoHeight", "VideoFrameRate", "VideoField", "VideoKeyFrame",
                            "VideoBitRate", "VideoQuality", "VideoPreset", "VideoTune", "VideoProfile", "VideoBframes",
                            "AudioEnabled", "AudioCodec", "AudioChannels", "AudioSampleRate", "AudioBitRate",
                            "AudioBitPerSamples", "PresetName", "VideoSource", "ContainerName", "Path", "FileTag",
                            "SplitTime"})
        EXPECT_TRUE(first.contains(key)) << key;
    // The combo box shows "MOV", but the project keeps the lower-case form.
    EXPECT_EQ(first.value("ContainerName").toString(), "mov");
    EXPECT_EQ(first.value("FileTag").toString(), "%P %Y-%M-%D %h-%m-%s %C_%B_%R");
    EXPECT_EQ(first.value("SplitTime").toInt(), 0);

    // "Split File:" unticked: 0 whatever the list shows; ticked: the list's seconds.
    click(ui.splitFile);
    ASSERT_TRUE(ui.splitTimeList->isEnabled());
    ASSERT_TRUE(choose(ui.splitTimeList, "5 minutes"));
    typeName(ui.presetName, "Split");
    click(ui.addPreset);
    // 5 minutes x 60 = 300 seconds.
    EXPECT_EQ(setup.codecPresets().last().local()->splitTime, 300);

    // Removing every entry leaves an empty array, not a missing key.
    while (ui.presetList->count() > 0) {
        // A row must be selected before "-" can work, and removing an entry shifts the rest up, so
        // row 0 is chosen afresh on each pass. Six entries, the five above and "Split", take six
        // passes.
        ui.presetList->setCurrentRow(0);
        answerYes();
        click(ui.removePreset);
    }
    // The type is checked first because toArray() on a missing key also returns an empty array;
    // the next line alone could not tell the two apart.
    ASSERT_TRUE(document().value("RECORDING").isArray());
    EXPECT_TRUE(document().value("RECORDING").toArray().isEmpty());
}

TEST_F(RecordingSetupTest, StoredEntriesLoadAsTheKeysSay)
{
    const QString movies = OutputFolders::defaultMoviesFolder();
    // Four partial entries, each leaving out most keys: one with a name alone, one with a source
    // number and an absolute folder, one with a relative folder and one with an empty folder.
    setKey("RECORDING", QJsonArray{
                            QJsonObject{{"PresetName", "Only"}},
                            QJsonObject{{"PresetName", "Three"}, {"VideoSource", 3}, {"Path", "/tmp"},
                                        {"ContainerName", "avi"}},
                            QJsonObject{{"PresetName", "Relative"}, {"Path", "../../etc"}},
                            QJsonObject{{"PresetName", "Empty"}, {"Path", ""}},
                        });
    RecordingSetup setup(nullptr, manager.get());
    setup.reloadPresets();
    const QList<CodecPreset> entries = setup.codecPresets();
    ASSERT_EQ(entries.size(), 4);
    const CodecPreset& only = entries[0];
    // Missing keys read as empty text or zero, but the switches differ: audio and local recording
    // count as on when nothing is stored, streaming as off.
    EXPECT_EQ(only.videoCodec()->codec, "");
    EXPECT_EQ(only.audioCodec()->codec, "");
    EXPECT_EQ(only.videoCodec()->width, 0);
    EXPECT_EQ(only.videoCodec()->frameRate, 0.0);
    EXPECT_TRUE(only.audioCodec()->enabled);
    EXPECT_TRUE(only.local()->enabled);
    EXPECT_FALSE(only.streaming()->enabled);
    EXPECT_EQ(entries[1].videoSource, 3) << "passed on unchanged";
    EXPECT_EQ(entries[1].local()->path, "/tmp");
    EXPECT_EQ(entries[2].local()->path, movies) << "a relative folder from a project file is not used";
    EXPECT_EQ(entries[3].local()->path, "") << "an empty folder keeps its meaning";

    Ui_RecordingForm& ui = *setup.form();
    EXPECT_EQ(ui.presetList->currentRow(), 0) << "a load selects the first entry";
    // Selecting a row copies the entry into the controls. The stored source 3 appears as "Preview"
    // here, while the entry itself still holds 3.
    ui.presetList->setCurrentRow(1);
    EXPECT_EQ(ui.sourceList->currentText(), "Preview");
    EXPECT_EQ(ui.containerList->currentText(), "AVI");
    EXPECT_EQ(ui.folder->text(), "/tmp");

    // A typed relative folder is not taken either.
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    ui.folder->setFocus();
    ui.folder->setText("relative/here");
    // setText() does not finish an edit; Return does. That is when the folder is checked and
    // replaced by the default movies folder.
    QTest::keyClick(ui.folder, Qt::Key_Return);
    EXPECT_EQ(ui.folder->text(), movies);
}

TEST_F(RecordingSetupTest, TheContainerNarrowsThePicker)
{
    RecordingSetup setup(nullptr, manager.get());
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    Ui_RecordingForm& ui = *setup.form();
    ASSERT_TRUE(choose(ui.containerList, "AVI"));
    ComboBox* presets = ui.encoderList->form()->presetList;
    // Without this check an empty picker would pass the loop below with nothing tested.
    ASSERT_GT(ui.encoderList->codecCount(), 0) << "the shipped MJPEG presets";
    for (int i = 0; i < presets->count(); ++i) {
        // Items carry their preset as item data. A separator has no text and carries none, so
        // value() gives a default preset for it; the text check keeps that out of the codec
        // comparison.
        const CodecPreset p = presets->itemData(i).value<CodecPreset>();
        if (!presets->itemText(i).isEmpty()) {
            EXPECT_EQ(p.videoCodec()->codec, "MJPEG") << presets->itemText(i).toStdString();
        }
    }
    click(ui.addPreset);
    const CodecPreset added = setup.codecPresets().last();
    EXPECT_EQ(*added.container(), "avi");
    EXPECT_EQ(added.videoCodec()->codec, "MJPEG");
    // The audio codec was not chosen here; it comes with the MJPEG preset picked for AVI.
    EXPECT_EQ(added.audioCodec()->codec, "PCM");
}

TEST_F(RecordingSetupTest, DefaultFoldersAreAlwaysAbsolute)
{
    const QString app = QCoreApplication::applicationName();
    // The temporary home has no movies or pictures folder yet.
    EXPECT_EQ(OutputFolders::defaultMoviesFolder(), QDir::homePath() + "/" + app);
    EXPECT_EQ(OutputFolders::defaultPicturesFolder(), QDir::homePath() + "/" + app);
    // Now that the folders exist, the test asks for an absolute path ending in the application
    // name and leaves the parent open, because the standard movies location differs between
    // platforms.
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + "/Movies"));
    ASSERT_TRUE(QDir().mkpath(QDir::homePath() + "/Pictures"));
    const QString movies = OutputFolders::defaultMoviesFolder();
    EXPECT_TRUE(QDir::isAbsolutePath(movies));
    EXPECT_TRUE(movies.endsWith("/" + app));
    const struct {
        const char* given;
        // An empty folder stays empty and does not turn into the fallback. An absolute path is
        // tidied, so "/srv/rec/../x" becomes "/srv/x". "./a/.." is still relative once reduced, so
        // it gives the fallback, as "rec" does.
        const char* kept;
    } cases[] = {{"", ""}, {"/srv/rec", "/srv/rec"}, {"/srv/rec/../x", "/srv/x"}, {"rec", "FALLBACK"}, {"./a/..", "FALLBACK"}};
    for (const auto& c : cases)
        EXPECT_EQ(OutputFolders::absoluteFolder(c.given, "FALLBACK"), c.kept) << c.given;
}

TEST_F(RecordingSetupTest, GrabEntriesAndTheirNumberedImages)
{
    ImageSetup setup(nullptr, manager.get());
    setup.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&setup));
    Ui_RecordingForm& ui = *setup.form();
    EXPECT_EQ(setup.windowTitle(), "Grab");
    EXPECT_EQ(comboTexts(ui.containerList), QStringList({"jpg", "png", "bmp", "tiff"}));
    EXPECT_EQ(ui.fileTag->text(), "%P %Y-%M-%D %h-%m-%s %S");

    auto dir = tqtest::scratchDir();
    const QString target = dir->path() + "/grabs"; // one level missing
    ui.folder->setText(target);
    ASSERT_TRUE(choose(ui.containerList, "png"));
    typeName(ui.fileTag, "%P %S");
    typeName(ui.presetName, "Cam");
    click(ui.addPreset);
    ASSERT_EQ(setup.presets().size(), 1);
    Snapshot entry = setup.presets().first();
    EXPECT_FALSE(entry.size.isValid());

    const QJsonObject stored = document().value("GRAB").toArray().at(0).toObject();
    // Comparing the whole object fixes the exact five keys. The source is stored under "Source"
    // here, while a recording entry uses "VideoSource".
    EXPECT_EQ(stored, QJsonObject({{"Source", 0}, {"PresetName", "Cam"}, {"ContainerName", "png"}, {"Path", target},
                                   {"FileTag", "%P %S"}}));

    // The tag "%P %S" is filled with the preset name and the source, so "Cam" with source 0 gives
    // "Cam PROGRAM", and the container supplies ".png".
    const QString first = ImageSetup::localPath(entry);
    EXPECT_EQ(first, target + "/Cam PROGRAM.png");
    EXPECT_TRUE(QFileInfo(target).isDir()) << "the last level is made";
    // An empty file is enough to take the name. The temporary QFile closes it at the end of the
    // statement, and the next call moves on to the number 2.
    QFile(first).open(QIODevice::WriteOnly);
    EXPECT_EQ(ImageSetup::localPath(entry), target + "/Cam PROGRAM 2.png");

    // Two missing levels are not made; a relative folder gives nothing.
    Snapshot deep = entry;
    // Neither "a" nor "a/b" exists, so making the last level cannot succeed and "a" must not
    // appear as a side effect.
    deep.folder = dir->path() + "/a/b";
    ImageSetup::localPath(deep);
    EXPECT_FALSE(QFileInfo::exists(dir->path() + "/a"));
    Snapshot relative = entry;
    relative.folder = "grabs";
    EXPECT_EQ(ImageSetup::localPath(relative), "");

    // Every name taken: nothing, never the name without an extension.
    Snapshot full = entry;
    full.folder = dir->path() + "/full";
    // The folder is made by hand because opening a QFile does not create missing folders, and the
    // files must be there before localPath() looks.
    QDir().mkdir(full.folder);
    QFile(full.folder + "/Cam PROGRAM.png").open(QIODevice::WriteOnly);
    // The plain name and the numbers 2 to 998 make 998 taken names. localPath() then gives up with
    // an empty string, which a caller has to treat as no file to write.
    for (int n = 2; n <= 998; ++n)
        QFile(full.folder + QString("/Cam PROGRAM %1.png").arg(n)).open(QIODevice::WriteOnly);
    EXPECT_EQ(ImageSetup::localPath(full), "");
    EXPECT_FALSE(QFileInfo::exists(full.folder + "/Cam PROGRAM"));

    // After a load nothing is selected; a stored source 3 is passed on, shown as no source.
    setKey("GRAB", QJsonArray{QJsonObject{{"PresetName", "Clean"}, {"Source", 3}, {"ContainerName", "jpg"},
                                          {"Path", "pictures"}}});
    setup.reloadPresets();
    // This differs from the recording setup, which selects its first entry after a load. With no
    // row selected there is nothing to remove, so "-" is disabled.
    EXPECT_EQ(ui.presetList->currentRow(), -1);
    EXPECT_FALSE(ui.removePreset->isEnabled());
    ASSERT_EQ(setup.presets().size(), 1);
    EXPECT_EQ(setup.presets()[0].type, 3);
    // The stored folder "pictures" is relative, so the default takes its place.
    EXPECT_EQ(setup.presets()[0].folder, OutputFolders::defaultPicturesFolder());
    ui.presetList->setCurrentRow(0);
    EXPECT_EQ(ui.sourceList->currentIndex(), -1);
    EXPECT_TRUE(ui.removePreset->isEnabled());
}

TEST_F(RecordingSetupTest, PerInputSetupKeepsItsCodecAndSelection)
{
    IsoCorderSetup setup(nullptr, manager.get());
    Ui_IsoCorderSetup& ui = *setup.form();
    EXPECT_EQ(setup.windowTitle(), "DOR Adadoz");
    EXPECT_EQ(ui.containerList->currentText(), "AVI");
    EXPECT_EQ(comboTexts(ui.videoCodecList), QStringList({"MJPEG"}));
    EXPECT_EQ(comboTexts(ui.audioCodecList), QStringList({"PCM"}));
    EXPECT_EQ(ui.videoBitrateList->currentText(), "75000");
    // Built from the controls as they stand before anything is chosen, so these values are the
    // dialog's defaults. The audio bit rate is 0 with PCM, which is uncompressed.
    const CodecPreset fresh = setup.codecPreset();
    EXPECT_EQ(*fresh.container(), "avi");
    EXPECT_EQ(fresh.videoCodec()->codec, "MJPEG");
    EXPECT_EQ(fresh.videoCodec()->bitRate, 75000);
    EXPECT_EQ(fresh.videoCodec()->keyFrame, 0);
    EXPECT_EQ(fresh.audioCodec()->codec, "PCM");
    EXPECT_EQ(fresh.audioCodec()->sampleRate, 48000);
    EXPECT_EQ(fresh.audioCodec()->channels, 2);
    EXPECT_EQ(fresh.audioCodec()->bitRate, 0);

    // Eleven camera inputs; input 3 shows the source of input 1 again.
    std::vector<std::unique_ptr<RecordableSource>> cameras;
    MediaPreset base;
    // Slots count from 0 while camera and device names count from 1, so slot 9 is "CAM 10" showing
    // "Device 10". The vector owns the sources; the map below holds plain pointers, so a slot can
    // be changed without destroying a source.
    for (int i = 0; i < 11; ++i)
        cameras.push_back(std::make_unique<RecordableSource>(base, QString("Device %1").arg(i + 1)));
    QMap<int, Media*> inputs;
    for (int i = 0; i < 11; ++i)
        inputs[i] = cameras[size_t(i)].get();
    inputs[2] = cameras[0].get();
    // The map is captured by reference, so later changes to inputs are seen by the dialog through
    // the same lookup. A slot that is not in the map gives a null pointer.
    auto lookup = [&](int slot) -> Media* { return inputs.value(slot); };
    setup.setSlotLookup(lookup);
    // 24 slots are asked for and 11 are filled. The empty ones add no row: a "CAM 12" would show
    // up between "CAM 11" and "CAM 2" in the order checked below.
    const QMap<QString, Media*> map = IsoCorderSetup::cameraSources(24, lookup);
    EXPECT_FALSE(map.contains("CAM 3")) << "a source shown twice is listed under the lower input";
    setup.setSources(map);
    QStringList rows;
    for (int i = 0; i < ui.presetList->count(); ++i)
        rows << qobject_cast<IsoSourceItem*>(ui.presetList->itemWidget(ui.presetList->item(i)))->cameraName();
    // QMap sorts its keys as text, so "CAM 10" and "CAM 11" come before "CAM 2". The row numbers
    // clicked further down depend on this order.
    EXPECT_EQ(rows.mid(0, 4), QStringList({"CAM 1", "CAM 10", "CAM 11", "CAM 2"}));
    EXPECT_FALSE(setup.validCheck());

    // The operator picks MKV, X264, two rows, and accepts.
    bool accepted = false;
    // Runs while exec() below is waiting, so the choices are made in the open dialog.
    apptest::answerNextModal([&](QWidget* modal) {
        auto* shown = qobject_cast<IsoCorderSetup*>(modal);
        // A failed ASSERT returns from the function it stands in. Inside this inner lambda it
        // skips the remaining steps but still reaches the close below, so exec() returns; accepted
        // stays false and the test stops there.
        [&] {
        ASSERT_NE(shown, nullptr);
        ASSERT_TRUE(choose(ui.containerList, "MKV"));
        ASSERT_TRUE(choose(ui.videoCodecList, "X264"));
        EXPECT_TRUE(ui.presetStacked->isVisible());
        EXPECT_TRUE(ui.videoKeyframeContainer->isVisible());
        // Changing the codec replaces the bit-rate choices as well: the MJPEG default of 75000
        // gives way to 8000, and 30000 is not offered for X264.
        EXPECT_EQ(ui.videoBitrateList->currentText(), "8000");
        EXPECT_EQ(ui.x264Preset->currentText(), "ultrafast");
        EXPECT_EQ(ui.videoBitrateList->findText("30000"), -1);
        ASSERT_TRUE(choose(ui.audioCodecList, "MP3"));
        EXPECT_EQ(ui.videoBitrateList->currentText(), "8000") << "the audio choice keeps the bit rate";
        // Rows 1 and 3 are "CAM 10" and "CAM 2". Plain clicks without a modifier key select both,
        // so the second click must not clear the first.
        for (int row : {1, 3}) {
            const QRect r = ui.presetList->visualItemRect(ui.presetList->item(row));
            // The click goes to the viewport because visualItemRect() is given in viewport
            // coordinates.
            QTest::mouseClick(ui.presetList->viewport(), Qt::LeftButton, Qt::NoModifier, r.center());
        }
        click(ui.buttonBox->button(QDialogButtonBox::Ok));
        accepted = true;
        }();
        if (modal->isVisible())
            modal->close();
    });
    EXPECT_EQ(setup.exec(), QDialog::Accepted);
    ASSERT_TRUE(accepted);
    ASSERT_TRUE(setup.validCheck());
    // Sources come in row order, so slot 9 is ahead of slot 1.
    EXPECT_EQ(setup.sources(), QList<Media*>({cameras[9].get(), cameras[1].get()}));

    const QJsonObject iso = document().value("ISOCORDER").toObject();
    EXPECT_EQ(iso.keys(), QStringList({"CODEC", "SOURCES"}));
    const QJsonObject codec = iso.value("CODEC").toObject();
    EXPECT_EQ(codec.keys().size(), 17);
    EXPECT_EQ(codec.value("ContainerName").toString(), "mkv");
    EXPECT_EQ(codec.value("VideoCodec").toString(), "X264");
    EXPECT_EQ(codec.value("AudioCodec").toString(), "MP3");
    EXPECT_EQ(codec.value("VideoBitRate").toInt(), 8000);
    // Each selected row is stored with both its input name and its device id, in the same order as
    // the rows.
    EXPECT_EQ(iso.value("SOURCES").toArray(),
              QJsonArray({QJsonObject{{"SOURCE", "CAM 10"}, {"DEVICE", "Device 10"}},
                          QJsonObject{{"SOURCE", "CAM 2"}, {"DEVICE", "Device 2"}}}));

    // Input 10 loses its source after the dialog ran: only input 2's source is handed out.
    inputs.remove(9);
    EXPECT_EQ(setup.sources(), QList<Media*>({cameras[1].get()}));
    // The row still names input 2, but the lookup now returns cameras[5] where cameras[1] was
    // listed. The two must match, so the source is left out although it still exists.
    inputs[1] = cameras[5].get(); // input 2 now shows another source
    EXPECT_TRUE(setup.sources().isEmpty());

    // Cancelling after an edit puts the stored settings back.
    apptest::answerNextModal([&](QWidget* modal) {
        // The edit moves the dialog away from the accepted MKV settings. The checks after exec()
        // show the container and both codecs returning.
        EXPECT_TRUE(choose(ui.containerList, "AVI"));
        click(ui.buttonBox->button(QDialogButtonBox::Cancel));
        if (modal->isVisible())
            modal->close();
    });
    EXPECT_EQ(setup.exec(), QDialog::Rejected);
    EXPECT_EQ(ui.containerList->currentText(), "MKV");
    EXPECT_EQ(ui.videoCodecList->currentText(), "X264");
    EXPECT_EQ(ui.audioCodecList->currentText(), "MP3");
}

TEST_F(RecordingSetupTest, SettingsMadeFromTheMainWindowComeBackFromTheSavedProject)
{
    WindowManager* window = nullptr;
    // A fatal failure inside the helper returns from the helper alone. This wrapper ends the test
    // too, before the null window pointer could be used.
    ASSERT_NO_FATAL_FAILURE(apptest::showProjectWindow(window));

    bool recordingShown = false;
    // The handler is set before the button is clicked, since the click blocks while the dialog is
    // open. An unexpected dialog is closed and leaves the flag false, which the ASSERT after the
    // click reports.
    apptest::answerNextModal([&](QWidget* modal) {
        auto* shown = qobject_cast<RecordingSetup*>(modal);
        recordingShown = shown != nullptr;
        if (!shown) {
            modal->close();
            return;
        }
        Ui_RecordingForm& ui = *shown->form();
        choose(ui.containerList, "MOV");
        typeName(ui.presetName, "Main");
        click(ui.addPreset);
        choose(ui.containerList, "AVI");
        typeName(ui.presetName, "Backup");
        click(ui.addPreset);
        click(ui.buttonBox->button(QDialogButtonBox::Close));
    });
    click(window->form()->recordingConfig);
    ASSERT_TRUE(recordingShown);
    bool grabShown = false;
    apptest::answerNextModal([&](QWidget* modal) {
        auto* shown = qobject_cast<ImageSetup*>(modal);
        grabShown = shown != nullptr;
        if (!shown) {
            modal->close();
            return;
        }
        typeName(shown->form()->presetName, "Still");
        click(shown->form()->addPreset);
        click(shown->form()->buttonBox->button(QDialogButtonBox::Close));
    });
    click(window->form()->grabConfig);
    ASSERT_TRUE(grabShown);
    bool isoShown = false;
    apptest::answerNextModal([&](QWidget* modal) {
        auto* shown = qobject_cast<IsoCorderSetup*>(modal);
        isoShown = shown != nullptr;
        if (!shown) {
            modal->close();
            return;
        }
        choose(shown->form()->containerList, "MOV");
        // Accepted with no input row selected: the codec settings are stored all the same.
        click(shown->form()->buttonBox->button(QDialogButtonBox::Ok));
    });
    click(window->form()->isoConfig);
    ASSERT_TRUE(isoShown);

    const QString path = home.path() + "/show.tqprj";
    ASSERT_TRUE(window->saveProject(path));
    // Reads the file back from disk, so the checks and the second start below use what was really
    // written.
    const QJsonObject saved = readJson(path);
    ASSERT_EQ(saved.value("RECORDING").toArray().size(), 2);
    EXPECT_EQ(saved.value("RECORDING").toArray()[1].toObject().keys().size(), 24);
    EXPECT_EQ(saved.value("GRAB").toArray()[0].toObject().keys().size(), 5);
    EXPECT_EQ(saved.value("ISOCORDER").toObject().value("CODEC").toObject().keys().size(), 17);

    // A new start over the saved document: every setup shows what was set.
    manager.reset();
    manager = std::make_unique<ProjectManager>();
    manager->setJsonObject(saved);
    RecordingSetup recording(nullptr, manager.get());
    recording.reloadPresets();
    ImageSetup grab(nullptr, manager.get());
    grab.reloadPresets();
    IsoCorderSetup iso(nullptr, manager.get());
    // This local list hides the fixture's names() helper for the rest of the test.
    QStringList names;
    for (const CodecPreset& p : recording.codecPresets())
        names << p.presetName + "/" + *p.container();
    EXPECT_EQ(names, QStringList({"Main/mov", "Backup/avi"}));
    EXPECT_EQ(recording.form()->containerList->currentText(), "MOV") << "the first entry is selected";
    ASSERT_EQ(grab.presets().size(), 1);
    EXPECT_EQ(grab.presets()[0].presetName, "Still");
    // The stored container is checked while the dialog is open, then Cancel ends exec() without
    // accepting anything.
    apptest::answerNextModal([&](QWidget*) {
        EXPECT_EQ(iso.form()->containerList->currentText(), "MOV");
        click(iso.form()->buttonBox->button(QDialogButtonBox::Cancel));
    });
    iso.exec();
}

TEST_F(RecordingSetupTest, ASampleProjectStoresRecordingsAndGrabsButNotItsPerInputSettings)
{
    // A project marked as DEMO that already holds per-input settings. It has no "RECORDING" or
    // "GRAB" key, so the single entries counted at the end come from the clicks below.
    const QJsonObject sample{{"APPLICATION", QJsonObject{{"DEMO", true}}},
                             {"ISOCORDER", QJsonObject{{"CODEC", QJsonObject{{"ContainerName", "mkv"}}},
                                                       {"SOURCES", QJsonArray()}}}};
    manager->setJsonObject(sample);
    RecordingSetup recording(nullptr, manager.get());
    recording.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&recording));
    ASSERT_TRUE(choose(recording.form()->containerList, "AVI"));
    click(recording.form()->addPreset);
    ImageSetup grab(nullptr, manager.get());
    grab.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grab));
    click(grab.form()->addPreset);
    IsoCorderSetup iso(nullptr, manager.get());
    apptest::answerNextModal([&](QWidget*) {
        EXPECT_EQ(iso.form()->containerList->currentText(), "MKV");
        // A real change is made and accepted; without it, an unchanged "ISOCORDER" value at the
        // end would prove nothing.
        choose(iso.form()->containerList, "AVI");
        click(iso.form()->buttonBox->button(QDialogButtonBox::Ok));
    });
    iso.exec();
    EXPECT_EQ(document().value("RECORDING").toArray().size(), 1);
    EXPECT_EQ(document().value("GRAB").toArray().size(), 1);
    EXPECT_EQ(document().value("ISOCORDER"), sample.value("ISOCORDER")) << "unchanged";
}


TEST_F(RecordingSetupTest, StoredPerInputCodecsComeBackIntoTheControls)
{
    // Each case gives a stored codec and the texts the controls should show for it. For Apple
    // ProRes the bit-rate list shows a quality instead, so the stored VideoQuality 3 appears as
    // "HQ". The last case names a container that is not offered and falls back to AVI, MJPEG and
    // PCM.
    const struct {
        QJsonObject codec;
        const char* container;
        const char* video;
        const char* audio;
        const char* bitRate;
        const char* audioBitRate; // the audio bit-rate entry, "" when hidden
    } cases[] = {
        {{{"ContainerName", "mkv"}, {"VideoCodec", "X264"}, {"VideoBitRate", 7500}, {"AudioCodec", "AAC"}, {"AudioBitRate", 128}},
         "MKV", "X264", "AAC", "7500", "128 kbps"},
        {{{"ContainerName", "mov"}, {"VideoCodec", "H264"}, {"VideoBitRate", 5000}, {"AudioCodec", "MP3"}, {"AudioBitRate", 192}},
         "MOV", "H264", "MP3", "5000", "192 kbps"},
        {{{"ContainerName", "mov"}, {"VideoCodec", "Apple ProRes"}, {"VideoQuality", 3}, {"AudioCodec", "PCM"}},
         "MOV", "Apple ProRes", "PCM", "HQ", ""},
        {{{"ContainerName", "webm"}, {"VideoCodec", "VP8"}}, "AVI", "MJPEG", "PCM", "0", ""}, // not offered: kept; the stored rate as typed
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.video);
        // Set afresh for each case, because accepting the dialog in the previous round has
        // overwritten the key. The new dialog per round keeps control states from carrying over.
        setKey("ISOCORDER", QJsonObject{{"CODEC", c.codec}, {"SOURCES", QJsonArray()}});
        IsoCorderSetup setup(nullptr, manager.get());
        Ui_IsoCorderSetup& ui = *setup.form();
        apptest::answerNextModal([&](QWidget* modal) {
            EXPECT_EQ(ui.containerList->currentText(), c.container);
            EXPECT_EQ(ui.videoCodecList->currentText(), c.video);
            EXPECT_EQ(ui.audioCodecList->currentText(), c.audio);
            EXPECT_EQ(ui.videoBitrateList->currentText(), c.bitRate);
            // Checked inside the handler because isVisible() is true only while the dialog itself
            // is on screen. The right side looks at the first character, which is the terminating
            // zero when the expected text is empty.
            EXPECT_EQ(ui.audioBitrateContainer->isVisible(), *c.audioBitRate != 0);
            if (*c.audioBitRate) {
                EXPECT_EQ(ui.audioBitrateList->currentText(), c.audioBitRate);
            }
            click(ui.buttonBox->button(QDialogButtonBox::Ok));
            if (modal->isVisible())
                modal->close();
        });
        setup.exec();
        EXPECT_FALSE(setup.validCheck()) << "no row selected";
        const QJsonObject stored = document().value("ISOCORDER").toObject();
        EXPECT_TRUE(stored.value("SOURCES").toArray().isEmpty());
        // The cases store between two and five codec keys; accepting the dialog writes the full
        // set of 17.
        EXPECT_EQ(stored.value("CODEC").toObject().keys().size(), 17);
        EXPECT_EQ(stored.value("CODEC").toObject().value("SplitTime").toInt(), 0);
        // toInt() gives 0 for "HQ", and the last case shows "0", so this check runs for the first
        // two cases, with 7500 and 5000.
        if (QString(c.bitRate).toInt() > 0 && QString(c.video) != "MJPEG") {
            EXPECT_EQ(setup.codecPreset().videoCodec()->bitRate, QString(c.bitRate).toInt());
        }
    }
}
