// The frame rate of a codec preset as the operator sets it in the Codec dialog: the rate chosen
// on the list is the one the picker names, the file keeps and the dialog shows when it is opened
// again, whatever the project's rate; a stored preset at a rate its size does not list opens at
// that rate and keeps it.

#include "app/outputs/CodecPresetDialog.h"
#include "app/outputs/EncoderListWidget.h"
#include "app/outputs/StreamingManager.h"
#include "app/tests/CodecPresetSupport.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QToolButton>

using namespace presettest;

namespace {

constexpr unsigned AllCodes = ~0u;

class PresetRate : public PresetHome {
protected:
    void SetUp() override
    {
        PresetHome::SetUp();
        emptyFolder();
    }

    void projectAt(double rate)
    {
        ProjectModel::VideoOutput* video = manager->projectPreset()->videoOutput();
        video->width = 1920;
        video->height = 1080;
        video->frameRate = rate;
        video->interlaced = false;
    }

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
        bool opened = false;
        apptest::answerNextModal([&](QWidget* modal) {
            auto* editor = qobject_cast<CodecPresetDialog*>(modal);
            opened = editor != nullptr;
            if (editor) {
                EXPECT_TRUE(QTest::qWaitForWindowExposed(editor));
                answer(editor);
            } else {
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

    // The one stored preset file's video object.
    QJsonObject storedVideo() const
    {
        const QStringList files = presetFiles();
        EXPECT_EQ(files.size(), 1) << files.join("|").toStdString();
        return files.isEmpty() ? QJsonObject() : readJson(folder + "/" + files[0]).value("VideoCodec").toObject();
    }
};

} // namespace

TEST_F(PresetRate, TheRateChosenInTheDialogIsStoredNamedAndShownAgainAtAnyProjectRate)
{
    const struct Case {
        double project;
        const char* chosen;
        double rate;
        bool byMouse; // else from the keyboard
    } cases[] = {
        {50, "30p", 30, true}, {50, "25p", 25, false}, {50, "50p", 50, true},
        {30, "30p", 30, false}, {30, "25p", 25, true}, {30, "50p", 50, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("project %1 fps, preset %2").arg(c.project).arg(c.chosen).toStdString());
        emptyFolder();
        projectAt(c.project);
        auto picker = shownPicker();

        ASSERT_TRUE(onEditor(picker->form()->customAdd, [&](CodecPresetDialog* editor) {
            Ui_CodecPresetDialog& ui = editor->form();
            chooseByMouse(ui.videoCodecList, "X264");
            choose(ui.videoSizeList, "HD (1920x1080)");
            EXPECT_TRUE(ui.frameRateList->toolTip().contains(QString("project runs at %1p").arg(c.project)))
                << ui.frameRateList->toolTip().toStdString();
            if (c.byMouse)
                chooseByMouse(ui.frameRateList, c.chosen);
            else
                choose(ui.frameRateList, c.chosen);
            clickOk(editor);
        }));
        const QString name = QString("X264 1080p%1 2s 4Mbps, AAC Stereo 48kHz 192kbps").arg(c.rate);
        EXPECT_EQ(picker->form()->presetList->currentText(), name) << "listed at the rate chosen";
        QJsonObject video = storedVideo();
        EXPECT_DOUBLE_EQ(video.value("FrameRate").toDouble(), c.rate);
        EXPECT_EQ(video.value("Field").toInt(), 0);
        store->reloadPresets();
        ASSERT_EQ(store->codecPresetFromName("X264").size(), 1);
        EXPECT_DOUBLE_EQ(store->codecPresetFromName("X264").value(0).videoCodec()->frameRate, c.rate);

        // Opened again with the gear: the rate stored; OK without a change keeps it.
        ASSERT_TRUE(onEditor(picker->form()->customEdit, [&](CodecPresetDialog* editor) {
            EXPECT_EQ(editor->form().frameRateList->currentText(), c.chosen);
            clickOk(editor);
        }));
        EXPECT_EQ(picker->form()->presetList->currentText(), name);
        video = storedVideo();
        EXPECT_DOUBLE_EQ(video.value("FrameRate").toDouble(), c.rate) << "the edit kept the rate";
        EXPECT_EQ(presetFiles(), QStringList({name + ".json"}));
    }
}

TEST_F(PresetRate, AStoredRateItsSizeDoesNotListOpensAtThatRateAndIsKept)
{
    projectAt(50);
    const struct Case {
        int width, height;
        double rate;
        int field;
        const char* shown;
        QStringList entries;
    } cases[] = {
        {1280, 720, 30, 0, "30p", {"60p", "59.94p", "50p", "30p"}},
        {720, 576, 29.97, 0, "29.97p", {"50i", "", "29.97p", "25p"}},
        {1280, 720, 50, 1, "50i", {"50i", "", "60p", "59.94p", "50p"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.shown);
        emptyFolder();
        CodecPreset preset;
        CodecModel::VideoCodec& v = *preset.videoCodec();
        v.codec = "X264";
        v.width = c.width;
        v.height = c.height;
        v.frameRate = c.rate;
        v.field = c.field;
        v.keyFrame = 2;
        v.bitRate = 2000;
        preset.audioCodec()->codec = "AAC";
        preset.audioCodec()->sampleRate = 48000;
        preset.audioCodec()->bitRate = 128;
        ASSERT_TRUE(store->write(preset));
        const QString name = CodecManager::namingFromPreset(&preset);
        auto picker = shownPicker();
        ASSERT_EQ(picker->form()->presetList->currentText(), name);

        ASSERT_TRUE(onEditor(picker->form()->customEdit, [&](CodecPresetDialog* editor) {
            Ui_CodecPresetDialog& ui = editor->form();
            EXPECT_EQ(ui.frameRateList->currentText(), c.shown);
            EXPECT_EQ(comboTexts(ui.frameRateList), c.entries);
            clickOk(editor);
        }));
        const QJsonObject video = storedVideo();
        EXPECT_DOUBLE_EQ(video.value("FrameRate").toDouble(), c.rate);
        EXPECT_EQ(video.value("Field").toInt(), c.field);
        EXPECT_EQ(presetFiles(), QStringList({name + ".json"}));
    }
}
