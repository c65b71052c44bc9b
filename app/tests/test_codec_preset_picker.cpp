// The codec preset picker and editor as the operator works them: "+" with the editor's lists
// clicked and the bit rate typed, the file that appears and the editor reopened on it, an
// edit that moves a preset to its new name, a removal confirmed or cancelled, the list's
// grouping and order, and the editor's rules for sizes, rates and codecs.

#include "app/outputs/CodecPresetDialog.h"
#include "app/outputs/EncoderListWidget.h"
#include "app/outputs/StreamingManager.h"
#include "app/tests/CodecPresetSupport.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedWidget>
#include <QToolButton>

using namespace presettest;

namespace {

// Works the preset picker and editor with mouse, keyboard and modal dialogs, then checks the
// lists, the presets they return and the JSON files in the preset folder. PresetPicker holds a
// picker that is already shown and filled, and its onEditor() answers the editor that a button
// opens; the answer must be set up before the click, which returns only when the dialog has
// closed. PresetEditor constructs editors directly, after project() has set the size and rate they
// start from. Both build on PresetHome, whose project and preset folder the tests change. This
// mask has every bit set, so it excludes no codec.
constexpr unsigned AllCodes = ~0u;
// A container without the H.264 encoders (x264 64, OpenH264 8192, the hardware one 1): only the
// stored presets are listed, no software ones in place of missing H.264 presets.
constexpr unsigned NoH264 = AllCodes & ~(1u | 64u | 8192u);

// Finds the button box by its object name and uses it unchecked, so the dialog must have a child
// called buttonBox with an OK button.
QPushButton* okOf(QWidget* dialog)
{
    return dialog->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Ok);
}

class PresetPicker : public PresetHome {
protected:
    // The base comes first because it provides the manager, and the project's rate is set before
    // buildCodecs(), which names the offered presets at that rate. If the window is not exposed,
    // the fatal assertion keeps the test body from running, so no click goes to a hidden picker.
    void SetUp() override
    {
        PresetHome::SetUp();
        // the shipped presets' own rate: the offered ones follow the project's
        manager->projectPreset()->videoOutput()->frameRate = 30;
        picker = std::make_unique<EncoderListWidget>();
        picker->initialize(PresetMode::Recording, StreamingManager::recordingVideoMask(),
                           StreamingManager::recordingAudioMask());
        picker->buildCodecs(AllCodes, AllCodes);
        picker->resize(470, 52);
        picker->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
    }
    void TearDown() override
    {
        // The picker goes before the base takes down the project and the folder it worked on.
        picker.reset();
        PresetHome::TearDown();
    }

    // Runs answer on the editor that the button opens; false when none opened.
    bool onEditor(QAbstractButton* button, const std::function<void(CodecPresetDialog*)>& answer)
    {
        bool opened = false;
        // Set up before the click, as the modal dialog keeps click() from returning. For the same
        // reason the lambda can hold opened and answer by reference.
        apptest::answerNextModal([&](QWidget* modal) {
            auto* editor = qobject_cast<CodecPresetDialog*>(modal);
            opened = editor != nullptr;
            // Another kind of dialog is closed unanswered, so that the click returns and the
            // caller gets false instead of a test that hangs.
            if (editor)
                answer(editor);
            else
                modal->close();
        });
        click(button);
        return opened;
    }

    std::unique_ptr<EncoderListWidget> picker;
};

class PresetEditor : public PresetHome {
protected:
    // Call it before constructing an editor, which takes its first size and rate from here. For an
    // interlaced project the rate counts fields: 59.94 is offered as 29.97p.
    void project(int width, int height, double rate, bool interlaced)
    {
        ProjectModel::VideoOutput* video = manager->projectPreset()->videoOutput();
        video->width = width;
        video->height = height;
        video->frameRate = rate;
        video->interlaced = interlaced;
    }
};

} // namespace

TEST_F(PresetPicker, AddingAPresetWritesItsFileAndTheEditorReopensItAsSaved)
{
    // The name is built from the choices below: 1080 lines at 30p, a key frame every 2 seconds,
    // 2500 kbps written as 2.5Mbps, then the default sound.
    const QString expected = "X264 1080p30 2s 2.5Mbps, AAC Stereo 48kHz 192kbps";
    const bool opened = onEditor(picker->form()->customAdd, [&](CodecPresetDialog* editor) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
        Ui_CodecPresetDialog& ui = editor->form();
        chooseByMouse(ui.videoCodecList, "X264");
        EXPECT_FALSE(ui.presetStacked->isHidden());
        EXPECT_EQ(ui.presetStacked->currentWidget(), ui.x264);
        // Size before rate, since a new size resets the rate list to the project's.
        choose(ui.videoSizeList, "HD (1920x1080)");
        choose(ui.frameRateList, "30p");
        choose(ui.keyFrameList, "2 sec");
        typeInto(ui.videoBitrateList, "2500");
        EXPECT_EQ(ui.sampleRateList->currentText(), "48 kHz") << "the recording default";
        EXPECT_EQ(ui.audioBitrateList->currentText(), "192 kbps");
        click(okOf(editor));
    });
    ASSERT_TRUE(opened);
    EXPECT_EQ(picker->form()->presetList->currentText(), expected);
    const QString path = folder + "/" + expected + ".json";
    ASSERT_TRUE(QFile::exists(path)) << presetFiles().join("|").toStdString();
    const QJsonObject file = readJson(path);
    // The number of fields in both objects together, so that one dropped from the file or added to
    // it shows up here.
    EXPECT_EQ(file.value("VideoCodec").toObject().size() + file.value("AudioCodec").toObject().size(), 18);
    // Neither the encoder preset nor the profile was touched above, so these are the editor's
    // defaults. 77 is H.264's number for the main profile, which the reopened editor shows as
    // "main".
    EXPECT_EQ(file.value("VideoCodec").toObject().value("Preset").toString(), "veryfast");
    EXPECT_EQ(file.value("VideoCodec").toObject().value("Profile").toInt(), 77);
    EXPECT_EQ(file.value("AudioCodec").toObject().value("SampleRate").toInt(), 48000);

    // Reopened with the gear: every control as saved; OK without a change rewrites the file.
    const int filesBefore = presetFiles().size();
    // Nothing is changed in this pass. It shows that loading a preset into the controls and saving
    // it again loses nothing.
    ASSERT_TRUE(onEditor(picker->form()->customEdit, [&](CodecPresetDialog* editor) {
        Ui_CodecPresetDialog& ui = editor->form();
        EXPECT_EQ(ui.videoCodecList->currentText(), "X264");
        EXPECT_EQ(ui.videoSizeList->currentText(), "HD (1920x1080)");
        EXPECT_TRUE(ui.customSizeContainer->isHidden());
        EXPECT_EQ(ui.frameRateList->currentText(), "30p");
        EXPECT_EQ(ui.keyFrameList->currentText(), "2 sec");
        EXPECT_EQ(ui.videoBitrateList->currentText(), "2500");
        EXPECT_EQ(ui.x264Preset->currentText(), "veryfast");
        EXPECT_EQ(ui.x264Profile->currentText(), "main");
        EXPECT_EQ(ui.x264Tune->currentText(), "none");
        EXPECT_TRUE(ui.audioContainer->isChecked());
        EXPECT_EQ(ui.audioCodecList->currentText(), "AAC");
        EXPECT_EQ(ui.channelList->currentText(), "Stereo");
        EXPECT_EQ(ui.sampleRateList->currentText(), "48 kHz");
        EXPECT_EQ(ui.audioBitrateList->currentText(), "192 kbps");
        click(okOf(editor));
    }));
    // The same count and the same content: OK wrote over the preset's own file and left no copy
    // beside it.
    EXPECT_EQ(presetFiles().size(), filesBefore);
    EXPECT_EQ(readJson(path), file);

    // An edit that changes the name moves the preset to its new file.
    ASSERT_TRUE(onEditor(picker->form()->customEdit, [&](CodecPresetDialog* editor) {
        // The tune is not part of the name and the bit rate is: 6000 kbps turns 2.5Mbps into
        // 6Mbps. One edit thus covers both a changed value and a changed file name.
        choose(editor->form().x264Tune, "film");
        typeInto(editor->form().videoBitrateList, "6000");
        click(okOf(editor));
    }));
    const QString moved = "X264 1080p30 2s 6Mbps, AAC Stereo 48kHz 192kbps";
    EXPECT_EQ(picker->form()->presetList->currentText(), moved);
    // The old file is gone and the count is unchanged, so the preset was moved and not copied.
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(readJson(folder + "/" + moved + ".json").value("VideoCodec").toObject().value("Tune").toString(), "film");
    EXPECT_EQ(presetFiles().size(), filesBefore);
}

TEST_F(PresetPicker, RemovingAsksFirstAndDeletesTheShippedFile)
{
    picker->buildCodecs(NoH264, AllCodes);
    // The list adds the quality, PROXY, which the stored file's name below lacks. Removal
    // therefore has to find the file of a preset whose displayed name differs from it.
    EXPECT_EQ(picker->form()->presetList->currentText(), "Apple ProRes 1080p30 PROXY, PCM Stereo 48kHz");
    QSignalSpy changed(picker.get(), &EncoderListWidget::presetChanged);

    // Answers one question box only, so it is called again before each click on the remove button.
    auto answer = [](QMessageBox::StandardButton button) {
        apptest::answerNextModal([button](QWidget* modal) {
            auto* box = qobject_cast<QMessageBox*>(modal);
            ASSERT_NE(box, nullptr);
            EXPECT_EQ(box->windowTitle(), "Preset");
            EXPECT_EQ(box->text(), "Are you sure you want to remove this item?");
            click(box->button(button));
        });
    };
    answer(QMessageBox::No);
    click(picker->form()->customDel);
    EXPECT_EQ(presetFiles().size(), 11);
    // Three rows: the MJPEG preset, a separator and the ProRes preset.
    EXPECT_EQ(picker->codecCount(), 3);

    answer(QMessageBox::Yes);
    click(picker->form()->customDel);
    EXPECT_FALSE(presetFiles().contains("Apple ProRes 1080p30, PCM Stereo 48kHz.json"));
    // The separator went with the ProRes group, since a single group needs none.
    EXPECT_EQ(comboTexts(picker->form()->presetList), QStringList({"MJPEG 1080p30, PCM Stereo 48kHz"}));
    EXPECT_GT(changed.count(), 0);

    answer(QMessageBox::Yes);
    click(picker->form()->customDel);
    EXPECT_EQ(picker->codecCount(), 0);
    EXPECT_FALSE(picker->form()->customDel->isEnabled());
    EXPECT_FALSE(picker->form()->customEdit->isEnabled());
    // codecPreset() returns by value and the naming takes a pointer; the temporary copy lives
    // until the end of this expression, long enough for the call.
    EXPECT_EQ(CodecManager::namingFromPreset(&*std::make_unique<CodecPreset>(picker->codecPreset())),
              "H264 720p29.97 1s 1.2Mbps, AAC Stereo 44.1kHz 128kbps")
        << "no preset: a default one";
    picker->buildCodecs();
    EXPECT_EQ(picker->codecCount(), 0) << "nothing comes back at the next rebuild";
    // Where H.264 is allowed the software encoders' presets are still offered: three each.
    picker->buildCodecs(AllCodes, AllCodes);
    // Three x264 presets, a separator and three OpenH264 ones make seven rows.
    EXPECT_EQ(picker->codecCount(), 7);
    // 11 files less the two removed: listing the offered presets writes nothing to the folder.
    EXPECT_EQ(presetFiles().size(), 9) << "offered, not stored";
}

TEST_F(PresetPicker, ListsByCodecThenHeightAndBitRate)
{
    emptyFolder();
    // Writes a 16:9 preset: a height of 720 gives 720 * 16 / 9 = 1280, and 1080 gives 1920. Fields
    // not set here keep their defaults, the frame rate among them.
    auto make = [&](const char* codec, int height, int kbps, int quality = 0) {
        CodecPreset p;
        p.videoCodec()->codec = codec;
        p.videoCodec()->width = height * 16 / 9;
        p.videoCodec()->height = height;
        p.videoCodec()->bitRate = kbps;
        p.videoCodec()->quality = quality;
        p.audioCodec()->codec = "PCM";
        ASSERT_TRUE(store->write(p));
    };
    // Codecs and heights are written out of order on purpose, so that the expected order can only
    // come from the picker's sorting.
    make("MJPEG", 720, 50000);
    make("Apple ProRes", 1080, 0, 3);
    make("MJPEG", 1080, 75000);
    make("Apple ProRes", 720, 0, 1);
    make("H264(Nvidia)", 1080, 4000);

    EncoderListWidget fresh;
    fresh.initialize(PresetMode::Recording, AllCodes, AllCodes);
    fresh.buildCodecs();
    EXPECT_EQ(fresh.codecCount(), 0) << "no container mask yet";

    picker->buildCodecs(NoH264, AllCodes);
    const QStringList texts = comboTexts(picker->form()->presetList);
    // Two MJPEG rows, a separator and two ProRes rows. The Nvidia preset is stored too but has no
    // row, as this mask leaves out its codec.
    ASSERT_EQ(texts.size(), 5) << texts.join("|").toStdString();
    EXPECT_TRUE(texts[0].startsWith("MJPEG 1080p"));
    EXPECT_TRUE(texts[1].startsWith("MJPEG 720p"));
    // A separator counts as a row and reads as empty text, so the indexes here include it.
    EXPECT_EQ(texts[2], "");
    EXPECT_TRUE(texts[3].startsWith("Apple ProRes 1080p"));
    EXPECT_TRUE(texts[4].startsWith("Apple ProRes 720p"));
    EXPECT_EQ(picker->form()->presetList->currentIndex(), 4);

    // With H.264 allowed and no H.264 preset of an encoder here (only the hardware one stored),
    // the software encoders' presets come first (x264) and last (OpenH264), in codec order, at
    // the project's rate (30 fps here).
    manager->projectPreset()->videoOutput()->frameRate = 30;
    picker->buildCodecs(AllCodes, AllCodes);
    const QStringList all = comboTexts(picker->form()->presetList);
    // 3 x264, 2 MJPEG, 2 ProRes and 3 OpenH264 presets with 3 separators between the four groups:
    // 10 + 3 = 13 rows, the last at index 12.
    ASSERT_EQ(all.size(), 13) << all.join("|").toStdString();
    EXPECT_TRUE(all[0].startsWith("X264 1080p30")) << qPrintable(all[0]);
    EXPECT_TRUE(all[12].startsWith("H264 540p30"));
    EXPECT_TRUE(all.filter("Nvidia").isEmpty());

    // Only what both masks allow.
    picker->buildCodecs(2048, AllCodes);
    // Two presets of one codec; a second group would have added a separator and made it more.
    EXPECT_EQ(picker->codecCount(), 2);

    // presetToUi selects by display name; an unknown one changes nothing.
    picker->buildCodecs(AllCodes, AllCodes);
    CodecPreset wanted = store->codecPresetFromName("MJPEG").value(0);
    // The list names presets at the project's rate while the stored one keeps its own, so the
    // expected text comes from a copy set to 30. presetToUi() gets the stored one and still has to
    // find the row.
    CodecPreset offered = wanted;
    offered.videoCodec()->frameRate = 30; // offered at the project's rate
    picker->presetToUi(&wanted);
    EXPECT_EQ(picker->form()->presetList->currentText(), CodecManager::namingFromPreset(&offered));
    CodecPreset unknown;
    picker->presetToUi(&unknown);
    EXPECT_EQ(picker->form()->presetList->currentText(), CodecManager::namingFromPreset(&offered));

    // A cancelled editor changes nothing.
    const QStringList files = presetFiles();
    // The answer is set up before the click that opens the editor, as in onEditor(), but it
    // presses Cancel.
    apptest::answerNextModal([](QWidget* modal) {
        QTest::mouseClick(modal->findChild<QDialogButtonBox*>("buttonBox")->button(QDialogButtonBox::Cancel),
                          Qt::LeftButton);
    });
    click(picker->form()->customAdd);
    EXPECT_EQ(presetFiles(), files);
}

TEST_F(PresetEditor, SizesRatesAndCodecRules)
{
    // A project and what a new editor should show for it. customShown tells whether the width and
    // height fields are visible, which is the case when no row of the size table fits.
    struct Case {
        const char* name;
        int width, height;
        double rate;
        bool interlaced;
        const char* size;
        bool customShown;
        const char* frameRate;
    } cases[] = {
        {"project size in the table", 1280, 720, 50, false, "HD (1280x720)", false, "50p"},
        {"project size in no row", 1000, 500, 30, false, "CUSTOM", true, "30p"},
        {"interlaced project", 1920, 1080, 59.94, true, "HD (1920x1080)", false, "29.97p"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        project(c.width, c.height, c.rate, c.interlaced);
        CodecPresetDialog editor(nullptr, PresetMode::Streaming, nullptr, AllCodes, AllCodes, AllCodes, AllCodes);
        // Needed for the isVisible() check below, which is false for every child of a window that
        // is not shown.
        editor.show();
        Ui_CodecPresetDialog& ui = editor.form();
        EXPECT_EQ(ui.videoSizeList->currentText(), c.size);
        EXPECT_EQ(ui.customSizeContainer->isVisible(), c.customShown);
        EXPECT_EQ(ui.frameRateList->currentText(), c.frameRate);
        if (c.customShown) {
            EXPECT_EQ(ui.customWidth->value(), c.width);
            EXPECT_EQ(ui.customHeight->value(), c.height);
            EXPECT_EQ(editor.codecPreset().videoCodec()->width, c.width);
        }
        EXPECT_EQ(ui.sampleRateList->currentText(), "44.1 kHz") << "streaming default";
        EXPECT_EQ(ui.audioBitrateList->currentText(), "128 kbps");
        // The last entry is the highest rate offered. It depends on the mode: 30000 for streaming
        // here, 200000 for recording below.
        EXPECT_EQ(ui.videoBitrateList->itemText(ui.videoBitrateList->count() - 1), "30000");
    }

    project(1920, 1080, 25, false);
    CodecPresetDialog editor(nullptr, PresetMode::Recording, nullptr, AllCodes, AllCodes, AllCodes, AllCodes);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    Ui_CodecPresetDialog& ui = editor.form();
    EXPECT_EQ(ui.videoBitrateList->itemText(ui.videoBitrateList->count() - 1), "200000");

    // Interlaced entries (at the field rate of a 25 fps project) save field 1 at 720 lines and
    // more, 2 below.
    choose(ui.videoCodecList, "X264");
    EXPECT_FALSE(comboTexts(ui.audioCodecList).contains("PCM")) << "uncompressed sound only with MJPEG and ProRes";
    choose(ui.frameRateList, "50i");
    // 1080 lines are at or above the limit of 720 and give 1; the 576 lines chosen next are below
    // it and give 2.
    EXPECT_EQ(editor.codecPreset().videoCodec()->field, 1);
    choose(ui.videoSizeList, "SD (720x576)");
    EXPECT_EQ(ui.frameRateList->currentText(), "25p") << "a new size starts at the project's rate";
    choose(ui.frameRateList, "50i");
    EXPECT_EQ(editor.codecPreset().videoCodec()->field, 2);
    choose(ui.videoSizeList, "CUSTOM");
    EXPECT_TRUE(ui.customSizeContainer->isVisible());
    ui.customWidth->setValue(1000);
    // codecPreset() reads the controls as they stand, so the new width is there without a click on
    // OK.
    EXPECT_EQ(editor.codecPreset().videoCodec()->width, 1000);

    // ProRes: quality in place of the bit rate, no key frames, PCM alone.
    choose(ui.videoCodecList, "Apple ProRes");
    EXPECT_EQ(ui.videoBitrateLabel->text(), "Quality:");
    // The bit rate list now holds the qualities, saved as numbers from 0: PROXY, LT, STANDARD, HQ.
    // HQ is therefore saved as 3 below.
    EXPECT_EQ(ui.videoBitrateList->currentText(), "LT");
    EXPECT_TRUE(ui.videoKeyframeContainer->isHidden());
    EXPECT_TRUE(ui.presetStacked->isHidden());
    EXPECT_EQ(comboTexts(ui.audioCodecList), QStringList({"PCM"}));
    EXPECT_TRUE(ui.audioBitrateContainer->isHidden());
    choose(ui.videoBitrateList, "HQ");
    CodecPreset saved = editor.codecPreset();
    EXPECT_EQ(saved.videoCodec()->quality, 3);
    EXPECT_EQ(saved.videoCodec()->keyFrame, 0);
    EXPECT_EQ(saved.videoCodec()->bitRate, 0);
    EXPECT_EQ(saved.audioCodec()->bitRate, 0);

    // MJPEG: its own rates, the typed one saved, no key frame or quality.
    choose(ui.videoCodecList, "MJPEG");
    // The list is refilled for the new codec, so nothing of the ProRes qualities remains in it.
    EXPECT_EQ(ui.videoBitrateList->currentText(), "75000");
    typeInto(ui.videoBitrateList, "125000");
    saved = editor.codecPreset();
    EXPECT_EQ(saved.videoCodec()->bitRate, 125000);
    EXPECT_EQ(saved.videoCodec()->keyFrame, 0);
    // HQ was selected a moment ago, so a 0 here shows that the ProRes quality does not carry over
    // to another codec.
    EXPECT_EQ(saved.videoCodec()->quality, 0);
    EXPECT_EQ(saved.audioCodec()->codec, "PCM");
    EXPECT_EQ(saved.audioCodec()->bitRate, 0);

    // Unchecking the sound keeps its values.
    choose(ui.videoCodecList, "H264");
    // The space key toggles the checkable box only while it has the focus.
    ui.audioContainer->setFocus();
    QTest::keyClick(ui.audioContainer, Qt::Key_Space);
    saved = editor.codecPreset();
    EXPECT_FALSE(saved.audioCodec()->enabled);
    // The sound is switched off by its flag alone; codec and sample rate stay in the preset, ready
    // for when it is switched on again.
    EXPECT_EQ(saved.audioCodec()->codec, "AAC");
    EXPECT_EQ(saved.audioCodec()->sampleRate, 48000);

    // A container that allows PCM still never offers it with a compressed video codec.
    CodecPresetDialog pcmContainer(nullptr, PresetMode::Recording, nullptr, AllCodes, AllCodes, AllCodes, 16u | 1u);
    EXPECT_EQ(comboTexts(pcmContainer.form().audioCodecList), QStringList({"AAC"}));
}

TEST_F(PresetEditor, LoadsEditedPresetsAndCopesWithNoCodecLeft)
{
    project(1920, 1080, 30, false);
    // Qualities outside 0 to 3 are brought to the nearest end: 7 shows as 3, HQ, and -1 as 0,
    // PROXY. 2 lies within the range and stays STANDARD.
    struct Case {
        const char* name;
        int quality;
        const char* shown;
    } proRes[] = {{"quality 7", 7, "HQ"}, {"quality -1", -1, "PROXY"}, {"quality 2", 2, "STANDARD"}};
    for (const Case& c : proRes) {
        SCOPED_TRACE(c.name);
        CodecPreset p;
        p.videoCodec()->codec = "Apple ProRes";
        p.videoCodec()->width = 1920;
        p.videoCodec()->height = 1080;
        // Differs from the project's 30 on purpose: the editor shows the project's rate for
        // ProRes, not the stored one.
        p.videoCodec()->frameRate = 25;
        p.videoCodec()->quality = c.quality;
        p.audioCodec()->codec = "PCM";
        CodecPresetDialog editor(nullptr, PresetMode::Recording, &p, AllCodes, AllCodes, AllCodes, AllCodes);
        EXPECT_EQ(editor.form().videoBitrateList->currentText(), c.shown);
        EXPECT_EQ(editor.form().frameRateList->currentText(), "30p") << "ProRes records at the project's rate";
    }

    // A custom size comes back as CUSTOM with its size; the other rows keep theirs. A second
    // audio codec keeps the loaded video bit rate, and the loaded audio bit rate is saved.
    CodecPreset custom;
    // 1000x600 matches no row of the size table, so the loaded size can only be held by the CUSTOM
    // row.
    custom.videoCodec()->codec = "H264";
    custom.videoCodec()->width = 1000;
    custom.videoCodec()->height = 600;
    custom.videoCodec()->frameRate = 30;
    custom.videoCodec()->bitRate = 3300;
    custom.audioCodec()->codec = "MP3";
    custom.audioCodec()->bitRate = 96;
    CodecPresetDialog editor(nullptr, PresetMode::Recording, &custom, AllCodes, AllCodes, AllCodes, AllCodes);
    Ui_CodecPresetDialog& ui = editor.form();
    EXPECT_EQ(ui.videoSizeList->currentText(), "CUSTOM");
    EXPECT_EQ(ui.customWidth->value(), 1000);
    EXPECT_EQ(ui.customHeight->value(), 600);
    const int hd = ui.videoSizeList->findText("HD (1920x1080)");
    // Loading a custom size must leave the table's own rows alone; otherwise choosing HD
    // afterwards would give 1000x600.
    EXPECT_EQ(ui.videoSizeList->itemData(hd).value<SizeDefinition>().size, QSize(1920, 1080));
    EXPECT_EQ(ui.videoBitrateList->currentText(), "3300");
    // Taken straight after loading, with no control touched: a value that filling the lists had
    // replaced with a default would show here.
    const CodecPreset saved = editor.codecPreset();
    EXPECT_EQ(saved.audioCodec()->codec, "MP3");
    EXPECT_EQ(saved.audioCodec()->bitRate, 96);
    EXPECT_EQ(saved.videoCodec()->bitRate, 3300);
    EXPECT_EQ(QSize(saved.videoCodec()->width, saved.videoCodec()->height), QSize(1000, 600));

    // Masks that leave no video codec.
    CodecPresetDialog none(nullptr, PresetMode::Streaming, nullptr, 0, AllCodes, AllCodes, AllCodes);
    // With no video codec allowed the editor still has to open, here with an empty list and no
    // encoder page.
    EXPECT_EQ(none.form().videoCodecList->count(), 0);
    EXPECT_TRUE(none.form().presetStacked->isHidden());
    EXPECT_EQ(none.form().videoBitrateLabel->text(), "Bitrate(kbps):");
    EXPECT_EQ(none.codecPreset().videoCodec()->codec, "");
}

TEST_F(PresetEditor, ClosingWithAListOpenClosesTheList)
{
    CodecPresetDialog editor(nullptr, PresetMode::Streaming, nullptr, AllCodes, AllCodes, AllCodes, AllCodes);
    editor.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&editor));
    QTest::mouseClick(editor.form().videoCodecList, Qt::LeftButton);
    // The open list is a popup window of its own, which appears through the event loop, hence the
    // wait.
    ASSERT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() != nullptr; }));
    editor.hide();
    // Hiding the dialog has to take the popup along. A popup that stayed open would keep taking
    // the application's mouse and keyboard input.
    EXPECT_TRUE(waitUntil([&] { return QApplication::activePopupWidget() == nullptr; }));
}
