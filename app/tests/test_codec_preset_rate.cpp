// The frame rate of a codec preset as the operator edits it in the Codec dialog. An encoder whose
// presets follow the project's picture rate is offered only the rates that keep it (progressive
// at the project's rate, interlaced at twice it where the size lists that), and the list's tooltip
// says why: a stored preset at another rate is listed at the project's, opens at it, and OK stores
// the rate the dialog showed. A graphics card's encoder is offered every rate of the size and
// keeps the rate it is stored with.

#include "app/outputs/CodecOptions.h"
#include "app/outputs/CodecPresetDialog.h"
#include "app/outputs/EncoderListWidget.h"
#include "app/outputs/StreamingManager.h"
#include "app/tests/CodecPresetSupport.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolButton>

using namespace presettest;

namespace {

// Tests of what the rate list offers and what reaches the disk once the dialog is closed. A test
// sets the project's format, usually stores one preset, shows a recording picker, opens the modal
// editor from it and answers that editor from a callback. Afterwards it compares the picker's
// current text, the folder's file names and the JSON. The project's rate has to be set before the
// picker is built, because the listed names carry it. The fixture's manager, store and folder are
// shared by the helpers, and the file checks rely on the folder holding a single preset.
constexpr unsigned AllCodes = ~0u;

const char* const HardwareCodec = "H264(QuickSync)";

class PresetRate : public PresetHome {
protected:
    void SetUp() override
    {
        PresetHome::SetUp();
        // The shipped presets have to go: storedVideo and the file name checks expect the test's
        // own preset to be the one file there.
        emptyFolder();
    }

    // Changes the manager's project preset in place. Size and scan stay fixed at progressive
    // 1920x1080, so the rate is the one thing that differs between cases.
    void projectAt(double rate)
    {
        ProjectModel::VideoOutput* video = manager->projectPreset()->videoOutput();
        video->width = 1920;
        video->height = 1080;
        video->frameRate = rate;
        video->interlaced = false;
    }

    // The caller owns the picker, which goes away at the end of the caller's scope. A picker that
    // is not exposed in time is recorded as a failure but still returned, since a fatal assertion
    // cannot be used in a function that returns a value.
    std::unique_ptr<EncoderListWidget> shownPicker()
    {
        auto picker = std::make_unique<EncoderListWidget>();
        picker->initialize(PresetMode::Recording, StreamingManager::recordingVideoMask(),
                           StreamingManager::recordingAudioMask());
        picker->buildCodecs(AllCodes, AllCodes);
        picker->resize(470, 52);
        picker->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(picker.get()));
        return picker;
    }

    // Clicks the button and runs answer on the editor it opens; false when no editor opened.
    static bool onEditor(QAbstractButton* button, const std::function<void(CodecPresetDialog*)>& answer)
    {
        // The callback holds this local by reference, so the result counts only because the modal
        // is answered before click returns. That is also why the callback is registered first: a
        // modal editor would hold up the code after the click.
        bool opened = false;
        apptest::answerNextModal([&](QWidget* modal) {
            auto* editor = qobject_cast<CodecPresetDialog*>(modal);
            opened = editor != nullptr;
            if (editor) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
                // The answer has to close the editor itself, which the tests do with clickOk.
                answer(editor);
            } else {
                // Some other dialog is closed so that the click can return and the caller sees
                // false.
                modal->close();
            }
        });
        click(button);
        return opened;
    }

    static void clickOk(CodecPresetDialog* editor)
    {
        click(editor->form().buttonBox->button(QDialogButtonBox::Ok));
    }

    // A preset of the codec at that size, progressive at rate, stored in the preset folder.
    CodecPreset storePreset(const QString& codec, int width, int height, double rate)
    {
        CodecPreset preset;
        CodecModel::VideoCodec& v = *preset.videoCodec();
        v.enabled = true;
        v.codec = codec;
        v.width = width;
        v.height = height;
        v.frameRate = rate;
        v.field = 0;
        // MJPEG codes each picture on its own, so it gets no key frame interval, and PCM sound
        // gets no bit rate. Both zeros also shape the display name: a key frame of 2 adds "2s" to
        // it, 0 adds nothing.
        const bool intraOnly = codec == QLatin1String("MJPEG");
        v.keyFrame = intraOnly ? 0 : 2;
        v.bitRate = intraOnly ? 75000 : 4000;
        CodecModel::AudioCodec& a = *preset.audioCodec();
        a.enabled = true;
        a.codec = intraOnly ? "PCM" : "AAC";
        a.channels = 2;
        a.sampleRate = 48000;
        a.bitsPerSample = 16;
        a.bitRate = intraOnly ? 0 : 192;
        EXPECT_TRUE(store->write(preset));
        return preset;
    }

    // The one stored preset file's video object.
    QJsonObject storedVideo() const
    {
        const QStringList files = presetFiles();
        // A wrong count is reported without stopping. With no file the empty object is returned
        // instead of reading files[0], and the later value checks then see zeros.
        EXPECT_EQ(files.size(), 1) << files.join("|").toStdString();
        return files.isEmpty() ? QJsonObject() : readJson(folder + "/" + files[0]).value("VideoCodec").toObject();
    }

    // The picker's name of a preset at that rate and scan.
    static QString nameAt(CodecPreset preset, double rate, int field)
    {
        // The preset is a copy, so the caller's keeps its stored rate. At 1080 lines, rate 60 with
        // field 1 gives "1080i60" and rate 30 with field 0 gives "1080p30".
        preset.videoCodec()->frameRate = rate;
        preset.videoCodec()->field = field;
        return CodecManager::namingFromPreset(&preset);
    }

    // Compared whole with the widget's tooltip, so a change of wording there has to be made here
    // too. The argument carries the scan letter, as in "50p".
    static QString projectRateTip(const QString& projectRate)
    {
        return QString("This encoder records and streams at the project's rate, %1, so that no picture is "
                       "repeated or dropped.")
            .arg(projectRate);
    }
};

} // namespace

TEST_F(PresetRate, APresetAtAnotherRateOpensAtTheProjectsAndStoresTheRateShown)
{
    // Interlaced entries count fields: on a 25 fps project "50i" is stored as FrameRate 50 with
    // Field 1, while "25p" is stored as 25 with Field 0. The rows cover stored rates equal to the
    // project's and different from it.
    const struct Case {
        double project;
        const char* codec;
        double stored;
        QStringList offered; // the rate list at 1920x1080
        const char* chosen;
        bool byMouse; // else from the keyboard
        double rate;  // stored after OK
        int field;
    } cases[] = {
        {50, "MJPEG", 30, {"50p"}, "50p", true, 50, 0},
        {50, "X264", 25, {"50p"}, "50p", false, 50, 0},
        {50, "MJPEG", 50, {"50p"}, "50p", true, 50, 0},
        {25, "X264", 30, {"50i", "", "25p"}, "25p", true, 25, 0},
        {25, "MJPEG", 25, {"50i", "", "25p"}, "50i", false, 50, 1},
        {25, "X264", 50, {"50i", "", "25p"}, "25p", false, 25, 0},
        {30, "MJPEG", 30, {"60i", "", "30p"}, "60i", true, 60, 1},
        {30, "X264", 25, {"60i", "", "30p"}, "30p", false, 30, 0},
        {30, "MJPEG", 50, {"60i", "", "30p"}, "30p", true, 30, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("project %1 fps, %2 stored at %3p, %4 chosen")
                         .arg(c.project)
                         .arg(c.codec)
                         .arg(c.stored)
                         .arg(c.chosen)
                         .toStdString());
        emptyFolder();
        projectAt(c.project);
        const CodecPreset preset = storePreset(c.codec, 1920, 1080, c.stored);
        const QString projectRate = QString("%1p").arg(c.project);
        auto picker = shownPicker();
        // The first row is stored at 30 but has to be found as 1080p50. The assertion is fatal
        // because the edit button would otherwise open some other preset.
        ASSERT_TRUE(chooseByMouse(picker->form()->presetList, nameAt(preset, c.project, 0)))
            << "listed at the project's rate";

        ASSERT_TRUE(onEditor(picker->form()->customEdit, [&](CodecPresetDialog* editor) {
            Ui_CodecPresetDialog& ui = editor->form();
            EXPECT_EQ(ui.videoCodecList->currentText(), c.codec);
            EXPECT_EQ(ui.frameRateList->currentText(), projectRate) << "opened as listed";
            EXPECT_EQ(comboTexts(ui.frameRateList), c.offered) << "the rates that keep the project's";
            EXPECT_EQ(ui.frameRateList->toolTip(), projectRateTip(projectRate));
            // Mouse and keyboard have to end in the same stored rate, so a choice noticed through
            // just one of them fails here.
            if (c.byMouse)
                chooseByMouse(ui.frameRateList, c.chosen);
            else
                choose(ui.frameRateList, c.chosen);
            clickOk(editor);
        }));
        const QString name = nameAt(preset, c.rate, c.field);
        EXPECT_EQ(picker->form()->presetList->currentText(), name) << "listed as chosen";
        // The name contains rate and scan, so a new rate means a new file. The sixth row starts as
        // 1080p50 and ends as 1080p25, and the 1080p50 file must be gone. Where the rate stays the
        // same, the same file is written again.
        EXPECT_EQ(presetFiles(), QStringList({name + ".json"})) << "the old file replaced";
        QJsonObject video = storedVideo();
        EXPECT_DOUBLE_EQ(video.value("FrameRate").toDouble(), c.rate);
        EXPECT_EQ(video.value("Field").toInt(), c.field);
        // Reloading makes the next checks read the disk and not the list held in memory.
        store->reloadPresets();
        ASSERT_EQ(store->codecPresetFromName(c.codec).size(), 1);
        EXPECT_DOUBLE_EQ(store->codecPresetFromName(c.codec).value(0).videoCodec()->frameRate, c.rate);

        // Opened again with the gear: what was chosen, among the same rates; OK keeps it.
        ASSERT_TRUE(onEditor(picker->form()->customEdit, [&](CodecPresetDialog* editor) {
            // The interlaced rows matter most here: 50 with field 1 on a 25 fps project has to
            // open as "50i", not be taken for a foreign rate and moved to "25p".
            EXPECT_EQ(editor->form().frameRateList->currentText(), c.chosen);
            EXPECT_EQ(comboTexts(editor->form().frameRateList), c.offered);
            clickOk(editor);
        }));
        EXPECT_EQ(picker->form()->presetList->currentText(), name);
        EXPECT_EQ(presetFiles(), QStringList({name + ".json"}));
        video = storedVideo();
        EXPECT_DOUBLE_EQ(video.value("FrameRate").toDouble(), c.rate) << "the edit kept the rate";
        EXPECT_EQ(video.value("Field").toInt(), c.field);
    }
}

TEST_F(PresetRate, TheRateListFollowsTheEncoderAndTheSize)
{
    projectAt(50);
    auto picker = shownPicker();
    ASSERT_TRUE(onEditor(picker->form()->customAdd, [&](CodecPresetDialog* editor) {
        Ui_CodecPresetDialog& ui = editor->form();
        chooseByMouse(ui.videoCodecList, "X264");
        chooseByMouse(ui.videoSizeList, "SD (720x576)");
        EXPECT_EQ(comboTexts(ui.frameRateList), QStringList({"50p"})) << "the project's rate, which the size lacks";
        EXPECT_EQ(ui.frameRateList->currentText(), "50p");
        // Changing the size, and then the encoder, must leave the list at the project's rate, as
        // both encoders used here follow it.
        choose(ui.videoSizeList, "WEB (640x360)");
        EXPECT_EQ(comboTexts(ui.frameRateList), QStringList({"50p"}));
        choose(ui.videoCodecList, "MJPEG");
        EXPECT_EQ(comboTexts(ui.frameRateList), QStringList({"50p"}));
        EXPECT_EQ(ui.frameRateList->toolTip(), projectRateTip("50p"));
        clickOk(editor);
    }));
    const QJsonObject video = storedVideo();
    EXPECT_EQ(video.value("Width").toInt(), 640);
    EXPECT_DOUBLE_EQ(video.value("FrameRate").toDouble(), 50);
    EXPECT_EQ(video.value("Field").toInt(), 0);
}

TEST_F(PresetRate, AGraphicsCardEncoderIsOfferedEveryRateAndKeepsItsOwn)
{
    // The codec table names a graphics card's encoder only where the machine has one.
    if (!StreamingManager::videoCodecTable().values().contains(HardwareCodec))
        GTEST_SKIP() << "no graphics card encoder on this machine: " << HardwareCodec << " is not offered";
    // The expectations below hold only for an encoder that does not follow the project, so the
    // test stops if this one does.
    ASSERT_FALSE(CodecOptions::followsProjectRate(HardwareCodec));
    projectAt(50);
    const CodecPreset preset = storePreset(HardwareCodec, 1280, 720, 30);
    // Named at the stored 30, not through nameAt at the project's 50, because this encoder's
    // presets are listed as they are.
    const QString name = CodecManager::namingFromPreset(&preset);
    auto picker = shownPicker();
    ASSERT_TRUE(chooseByMouse(picker->form()->presetList, name)) << "listed at its own rate";

    ASSERT_TRUE(onEditor(picker->form()->customEdit, [&](CodecPresetDialog* editor) {
        Ui_CodecPresetDialog& ui = editor->form();
        EXPECT_EQ(ui.frameRateList->currentText(), "30p") << "its own rate, which the size does not list";
        // The stored 30p is added after the rates of the size. Without it the list could not show
        // the preset's own rate, and OK would store another.
        EXPECT_EQ(comboTexts(ui.frameRateList), QStringList({"60p", "59.94p", "50p", "30p"}));
        EXPECT_EQ(ui.frameRateList->toolTip(),
                  "A graphics card's encoder records and streams at the rate chosen here: at a rate other than "
                  "the project's, 50p, pictures are repeated or dropped.");
        chooseByMouse(ui.frameRateList, "30p");
        clickOk(editor);
    }));
    // Rate and scan are unchanged, so the file keeps its name.
    EXPECT_EQ(presetFiles(), QStringList({name + ".json"}));
    const QJsonObject video = storedVideo();
    EXPECT_DOUBLE_EQ(video.value("FrameRate").toDouble(), 30);
    EXPECT_EQ(video.value("Field").toInt(), 0);
}
