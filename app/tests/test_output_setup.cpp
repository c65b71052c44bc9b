// The external outputs dialog as the operator works it, opened from the playout settings
// button's dialog: rows set by keys and saved by OK into the project's "PLAYOUT" object, Cancel
// keeping the saved state, the records of the valid rows in row order, a screen row with a
// multiview, DeckLink modes and keying from our runtime's "DeckLink Loop" board, an NDI row on
// the clean program, a device that is gone, and the row's own layout-name table next to the
// control model's.

#include "app/control/ModelManager.h"
#include "app/inputs/MediaManager.h"
#include "app/macro/MacroManager.h"
#include "app/window/WindowManager.h"
#include "app/outputs/OutputSetup.h"
#include "app/tests/CodecPresetSupport.h"
#include "app/tests/ProjectWindow.h"
#include "libingest/decklink/DecklinkManager.h"
#include "libingest/tests/DecklinkTestRuntime.h"

#include <QDialogButtonBox>
#include <QGuiApplication>
#include <QJsonArray>
#include <QPushButton>
#include <QScreen>

using namespace presettest;

namespace {

// NTSC stands first in the output modes and no 24 frame mode is listed; the "no fit" case further
// down depends on both. Changing this list changes which mode a row picks for a project.
const char* const LoopModel = R"JSON({"boards":[
 {"displayName":"DeckLink Loop","modelName":"DeckLink Loop","input":true,"output":true,"loopback":true,
  "attributes":{"infd":true,"keyi":true,"keye":true,"keyh":true,"vicn":3,"aicn":1},
  "inputModes":["1080i59.94","1080p29.97","720p50"],
  "outputModes":["NTSC","1080i50","1080i59.94","1080p25","1080p29.97","1080p50","1080p59.94","720p50","720p59.94"]}]})JSON";

// Builds the text a screen has in the device list, its name and then its size, as in "Name
// (1920x1080)". It has to match the list letter for letter, since rows are chosen and compared by
// this text.
QString screenEntry()
{
    QScreen* screen = QGuiApplication::primaryScreen();
    return screen->name() + QString(" (%1x%2)").arg(screen->size().width()).arg(screen->size().height());
}

class OutputSetupTest : public PresetHome {
protected:
    void SetUp() override
    {
        PresetHome::SetUp();
        ASSERT_TRUE(dltest::loadRuntime(LoopModel)) << "our DeckLink runtime did not load";
        // Made once the runtime is loaded, so that the rows can offer the board; the check after
        // it stops the test early when no output device is found.
        decklink = std::make_unique<DecklinkManager>();
        ASSERT_FALSE(decklink->outputDevices().isEmpty());
        // The default project for the tests: 1080 lines, interlaced, 59.94. The rows pick
        // "1080i59.94" because of it.
        project(1920, 1080, 59.94, true);
    }
    void TearDown() override
    {
        // The dialog was given a pointer to the project manager of the base class, so it goes
        // before the base TearDown runs.
        dialog.reset();
        decklink.reset();
        PresetHome::TearDown();
    }

    // Changes the preset in place and tells no dialog about it. Tests that need another format
    // call it before they make the row or the dialog that reads it.
    void project(int width, int height, double rate, bool interlaced)
    {
        ProjectModel::VideoOutput* video = manager->projectPreset()->videoOutput();
        video->width = width;
        video->height = height;
        video->frameRate = rate;
        video->interlaced = interlaced;
    }

    // The dialog is made at the first call, so a test can still prepare the project or the
    // document before that. Later calls return the same dialog, which is how state carried from
    // one opening to the next gets tested.
    OutputSetup& setup()
    {
        if (!dialog)
            dialog = std::make_unique<OutputSetup>(nullptr, manager.get());
        return *dialog;
    }

    // Opens the dialog as the settings button does, lets edit work on it, then presses OK or Cancel.
    void openAndPress(const std::function<void(OutputSetup&)>& edit, QDialogButtonBox::StandardButton button)
    {
        bool opened = false;
        // The answer is set up before exec, because exec does not return until the dialog is
        // closed. The click on the button inside the handler is what ends it.
        apptest::answerNextModal([&](QWidget* modal) {
            auto* shown = qobject_cast<OutputSetup*>(modal);
            opened = shown != nullptr;
            // A different modal window is closed, so that the test goes on and fails on the opened
            // flag.
            if (!shown) {
                modal->close();
                return;
            }
            edit(*shown);
            click(shown->form()->buttonBox->button(button));
        });
        setup().exec();
        EXPECT_TRUE(opened);
    }

    // Reads the project document and not the dialog's rows, so it shows what was really stored.
    // Without a "PLAYOUT" key it gives an empty object.
    QJsonObject playout() const { return manager->jsonObject().value("PLAYOUT").toObject(); }

    std::unique_ptr<DecklinkManager> decklink;
    std::unique_ptr<OutputSetup> dialog;
};

} // namespace

TEST_F(OutputSetupTest, AProjectWithoutPlayoutHasEmptyRowsAndOnlyTheFirstShowsHeadings)
{
    // The heading checks use isVisible, which is true only for a widget whose window is shown.
    setup().show();
    ASSERT_EQ(setup().rows().size(), OutputSetup::RowCount);
    EXPECT_EQ(setup().windowTitle(), "External Output");
    for (OutputWidget* row : setup().rows()) {
        const bool first = row == setup().rows().first();
        SCOPED_TRACE(row->id().toStdString());
        EXPECT_EQ(row->form().deviceList->currentText(), "None");
        // A row without a device already stands on the program, with usage 7 and no index. What
        // makes it invalid is the missing device, not the source.
        EXPECT_EQ(row->outputInfo().usage, 7);
        EXPECT_EQ(row->outputInfo().index, -1);
        EXPECT_EQ(row->outputInfo().deviceIndex, 0);
        EXPECT_FALSE(row->validCheck());
        EXPECT_EQ(row->form().deviceLabel->isVisible(), first);
        EXPECT_EQ(row->form().alphaLabel->isVisible(), first);
    }
    EXPECT_EQ(setup().rows()[1]->form().outputLabel->text(), "Output 2:");
    EXPECT_FALSE(setup().validCheck());
    EXPECT_TRUE(setup().outputInfos().isEmpty());
    const QStringList devices = comboTexts(setup().rows()[0]->form().deviceList);
    EXPECT_TRUE(devices.contains(screenEntry()));
    EXPECT_TRUE(devices.contains("NDI"));
    EXPECT_TRUE(devices.contains("DeckLink Loop"));
}

TEST_F(OutputSetupTest, LayoutNamesAreTheRowsOwnAndDifferFromTheControlModels)
{
    // Numbers in the names count from 1 and the indexes from 0, so "CAM 3" gives index 2. Names
    // without a number give -1. "CAM  1" with two spaces matches no type, yet its index is still
    // read as 0: the two functions do not depend on each other.
    struct Parse {
        const char* text;
        int type, index;
    } parses[] = {{"CAM 3", 1, 2},       {"PREVIEW", 10, -1},       {"AUDIO MIXER", 16, -1}, {"AUDIO 1", 5, 0},
                  {"MULTIVIEW 5", 11, 4}, {"PROGRAM(CLEAN)", 8, -1}, {"CAM  1", -1, 0},      {"nothing", -1, -1}};
    for (const Parse& p : parses) {
        EXPECT_EQ(OutputWidget::layoutTypeFromString(p.text), p.type) << p.text;
        EXPECT_EQ(OutputWidget::layoutIndexFromString(p.text), p.index) << p.text;
    }
    // The way back adds 1 to the index, so type 11 with index 4 reads "MULTIVIEW 5". With the
    // first flag off only the number is left, index 2 giving "3", and an unknown type gives an
    // empty text.
    EXPECT_EQ(OutputWidget::DisplayLayoutName(11, 4, true, true), "MULTIVIEW 5");
    EXPECT_EQ(OutputWidget::DisplayLayoutName(0, 0, true, true), "NONE 1");
    EXPECT_EQ(OutputWidget::DisplayLayoutName(8, -1, true, true), "PROGRAM(CLEAN)");
    EXPECT_EQ(OutputWidget::DisplayLayoutName(1, 2, false, true), "3");
    EXPECT_EQ(OutputWidget::DisplayLayoutName(-1, 0, true, true), "");
    // The control model names the multiview without its number and answers -2 for no match.
    EXPECT_NE(ModelManager::DisplayLayoutName(11, 4, true, true), OutputWidget::DisplayLayoutName(11, 4, true, true));
    // The row's own function gives -1 for the same text, so a test for "not found" written for one
    // of them does not work with the other.
    EXPECT_EQ(ModelManager::layoutIndexFromString("nothing"), -2);
}

TEST_F(OutputSetupTest, RowsSavedWithOkGiveTheirRecordsAndCancelKeepsTheSavedState)
{
    openAndPress(
        [&](OutputSetup& shown) {
            Ui_OutputWidget& first = shown.rows()[0]->form();
            choose(first.deviceList, screenEntry());
            // Choosing the device is enough to fill in the format; the project's 1080 interlaced
            // at 59.94 decides it.
            EXPECT_EQ(first.formatList->currentText(), "1080i59.94");
            EXPECT_EQ(comboTexts(first.alphaList), QStringList({"Disable"}));
            // The list counts multiviews from 0 and the document from 1: "Multiview 4" here is
            // saved as "MULTIVIEW 5" and comes out as index 4 in the record.
            choose(first.sourceList, "Multiview 4");
            Ui_OutputWidget& third = shown.rows()[2]->form();
            choose(third.deviceList, "DeckLink Loop");
            EXPECT_EQ(third.formatList->currentText(), "1080i59.94") << "the interlaced 1080 mode at 29.97";
            EXPECT_EQ(comboTexts(third.alphaList), QStringList({"Disable", "InternalKeyer", "ExternalKeyer"}));
            // A board row offers no inputs and no multiviews, unlike the screen row above.
            EXPECT_EQ(comboTexts(third.sourceList), QStringList({"Program", "Program(Clean)", "Preview"}));
            choose(third.alphaList, "InternalKeyer");
            choose(third.sourceList, "Preview");
        },
        QDialogButtonBox::Ok);

    const QJsonObject stored = playout();
    const QJsonObject screen = stored.value("EXTERNAL 1").toObject();
    EXPECT_EQ(screen.value("DeviceName").toString(), screenEntry());
    EXPECT_EQ(screen.value("TextureSource").toString(), "MULTIVIEW 5");
    EXPECT_EQ(screen.value("ColorFormat").toString(), "UYVY");
    const QJsonObject board = stored.value("EXTERNAL 3").toObject();
    EXPECT_EQ(board.value("DeviceName").toString(), "DeckLink Loop");
    EXPECT_EQ(board.value("DisplayModeName").toString(), "1080i59.94");
    EXPECT_EQ(board.value("ColorFormat").toString(), "BGRA") << "a keyed row carries alpha";
    EXPECT_EQ(board.value("Keyer").toInt(), 1);
    EXPECT_EQ(board.value("TextureSource").toString(), "PREVIEW");
    // A row left alone is saved as well, with the full set of keys and "None" as its device. Being
    // present in the document therefore does not make a row an output.
    const QJsonObject none = stored.value("EXTERNAL 2").toObject();
    EXPECT_EQ(none.value("DeviceName").toString(), "None");
    EXPECT_EQ(none.value("DisplayModeName").toString(), "");
    EXPECT_EQ(none.keys(), QStringList({"ColorFormat", "DeviceIdx", "DeviceName", "DisplayModeName", "Keyer", "TextureSource"}));

    ASSERT_TRUE(setup().validCheck());
    // The second row has no device and is skipped, so the record at position 1 belongs to the
    // third row. Positions in this list are not row numbers.
    ASSERT_EQ(setup().outputInfos().size(), 2);
    const OutputInfo& a = setup().outputInfos()[0];
    EXPECT_EQ(a.deviceType, 1);
    EXPECT_EQ(a.usage, 11);
    EXPECT_EQ(a.index, 4);
    EXPECT_FALSE(bool(a.createDevice)) << "the program fills the monitor factory in";
    const OutputInfo& b = setup().outputInfos()[1];
    EXPECT_EQ(b.deviceType, 3);
    EXPECT_EQ(b.usage, 10);
    // The number that goes with BGRA, the color format saved for this row because its keyer is on.
    EXPECT_EQ(b.format, 20);
    EXPECT_EQ(b.keyer, 1);
    EXPECT_EQ(b.text2, "1080i59.94");

    // A change cancelled: the records and the next opening show the saved state.
    openAndPress(
        [&](OutputSetup& shown) {
            // One edit would change a record and the other would remove one, so a Cancel that let
            // either through shows up in the keyer or in the count below.
            choose(shown.rows()[2]->form().alphaList, "Disable");
            choose(shown.rows()[0]->form().deviceList, "None");
        },
        QDialogButtonBox::Cancel);
    ASSERT_TRUE(setup().validCheck());
    EXPECT_EQ(setup().outputInfos().size(), 2);
    EXPECT_EQ(setup().outputInfos()[1].keyer, 1);
    openAndPress(
        [&](OutputSetup& shown) {
            // The same dialog object is opened again, so this proves that Cancel put the widgets
            // back as well as the records.
            EXPECT_EQ(shown.rows()[0]->form().deviceList->currentText(), screenEntry());
            EXPECT_EQ(shown.rows()[0]->form().sourceList->currentText(), "Multiview 4");
            EXPECT_EQ(shown.rows()[2]->form().alphaList->currentText(), "InternalKeyer");
            // Switching the screen row that carries an input to the board gives it the program.
            choose(shown.rows()[0]->form().sourceList, "CAM 1");
            // The order matters: the input is chosen while the row is still a screen, since a
            // board does not list inputs. The change of device then has to replace a source that
            // is no longer offered.
            choose(shown.rows()[0]->form().deviceList, "DeckLink Loop");
            EXPECT_EQ(shown.rows()[0]->form().sourceList->currentText(), "Program");
            choose(shown.rows()[2]->form().alphaList, "Disable");
        },
        QDialogButtonBox::Ok);
    // With the keyer off the row goes back from BGRA to the format without alpha.
    EXPECT_EQ(playout().value("EXTERNAL 3").toObject().value("ColorFormat").toString(), "UYVY");
    EXPECT_EQ(playout().value("EXTERNAL 1").toObject().value("TextureSource").toString(), "PROGRAM");

    // A new dialog over the same document (the program started again) shows the same rows.
    OutputSetup again(nullptr, manager.get());
    // Nothing is opened or pressed on this dialog; its constructor alone fills the rows from the
    // document.
    EXPECT_EQ(again.rows()[0]->form().deviceList->currentText(), "DeckLink Loop");
    EXPECT_EQ(again.rows()[2]->form().formatList->currentText(), "1080i59.94");
}

TEST_F(OutputSetupTest, BoardModesFollowTheProjectAndAGoneDeviceIsLeftOut)
{
    struct Case {
        const char* name;
        int height;
        double rate;
        bool interlaced;
        // With no 24 frame mode on the board, the last case falls back to "NTSC", the first of its
        // output modes, and the row stays valid.
        const char* mode;
    } cases[] = {{"1080i59.94", 1080, 59.94, true, "1080i59.94"},
                 {"720p50", 720, 50, false, "720p50"},
                 {"no fit", 1080, 24, false, "NTSC"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The width follows from the height in whole numbers, multiplied before it is divided:
        // 1080 * 16 / 9 is 1920 and 720 * 16 / 9 is 1280.
        project(c.height * 16 / 9, c.height, c.rate, c.interlaced);
        // A new row for each case, made after the project is changed, so no choice is left over
        // from the case before.
        OutputWidget row(nullptr, manager.get(), 1, true);
        row.show();
        choose(row.form().deviceList, "DeckLink Loop");
        EXPECT_EQ(row.form().formatList->currentText(), c.mode);
        EXPECT_EQ(row.outputInfo().text2, c.mode);
        EXPECT_TRUE(row.validCheck());
    }

    // Written before the first call of setup(), so the dialog is built from these records. The
    // second one has no source, keyer or index and is still a valid output.
    manager->write("PLAYOUT", QJsonObject{{"EXTERNAL 1", QJsonObject{{"DeviceName", "Gone (1920x1080)"},
                                                                      {"DisplayModeName", "1080p60"},
                                                                      {"TextureSource", "CAM 2"},
                                                                      {"DeviceIdx", 3}}},
                                          {"EXTERNAL 2", QJsonObject{{"DeviceName", "DeckLink Loop"},
                                                                      {"DisplayModeName", "720p50"}}}});
    ASSERT_TRUE(setup().validCheck());
    EXPECT_EQ(setup().rows()[0]->form().deviceList->currentText(), "None");
    // The stored "CAM 2" is dropped together with the missing device and the row goes back to the
    // program, while the stored device index is kept.
    EXPECT_EQ(setup().rows()[0]->outputInfo().usage, 7);
    EXPECT_EQ(setup().rows()[0]->outputInfo().deviceIndex, 3) << "passed on as stored";
    ASSERT_EQ(setup().outputInfos().size(), 1);
    EXPECT_EQ(setup().outputInfos()[0].deviceName, "DeckLink Loop");
}

TEST_F(OutputSetupTest, AnNdiRowSendsTheProjectSizeUnderTheApplicationsName)
{
    // Comes before the dialog is made, because the NDI row takes its format and its size from the
    // project.
    project(1280, 720, 50, false);
    openAndPress(
        [&](OutputSetup& shown) {
            Ui_OutputWidget& row = shown.rows()[0]->form();
            choose(row.deviceList, "NDI");
            EXPECT_EQ(row.formatList->currentText(), "720p50");
            // NDI has alpha on or off where the board has a choice of keyers; turning it on saves
            // the row as UYVA.
            EXPECT_EQ(comboTexts(row.alphaList), QStringList({"Disable", "Enable"}));
            choose(row.sourceList, "Program(Clean)");
            choose(row.alphaList, "Enable");
        },
        QDialogButtonBox::Ok);
    EXPECT_EQ(playout().value("EXTERNAL 1").toObject().value("ColorFormat").toString(), "UYVA");
    ASSERT_TRUE(setup().validCheck());
    // value() returns a copy, which the reference keeps alive to the end of the test. On an empty
    // list it gives a default record and not an access out of range.
    const OutputInfo& ndi = setup().outputInfos().value(0);
    EXPECT_EQ(ndi.deviceType, 2);
    // The source is part of the name, written without the parentheses it has in the list.
    EXPECT_EQ(ndi.ndiName, QCoreApplication::applicationName() + " - Program Clean");
    EXPECT_EQ(QSize(ndi.width, ndi.height), QSize(1280, 720));
    EXPECT_EQ(ndi.format, 13);
}

TEST_F(OutputSetupTest, ASampleProjectKeepsItsOwnPlayout)
{
    // Replaces the whole document with one that carries only the DEMO flag, which is what makes OK
    // leave the outputs unsaved.
    manager->setJsonObject(QJsonObject{{"APPLICATION", QJsonObject{{"DEMO", true}}}});
    openAndPress([&](OutputSetup& shown) { choose(shown.rows()[0]->form().deviceList, "DeckLink Loop"); },
                 QDialogButtonBox::Ok);
    EXPECT_FALSE(manager->jsonObject().contains("PLAYOUT")) << "the sample project's outputs are not stored";
    EXPECT_FALSE(setup().validCheck());
    // The row chosen before OK is gone too, so the dialog shows the document and not the last
    // edit.
    EXPECT_EQ(setup().rows()[0]->form().deviceList->currentText(), "None");
}

TEST_F(OutputSetupTest, ThePlayoutSettingsButtonOpensTheDialogOfTheMainWindow)
{
    WindowManager* window = nullptr;
    // A fatal failure inside the helper would only return from the helper; the macro ends this
    // test too, before the window pointer is used.
    ASSERT_NO_FATAL_FAILURE(apptest::showProjectWindow(window));
    bool opened = false;
    apptest::answerNextModal([&](QWidget* modal) {
        auto* shown = qobject_cast<OutputSetup*>(modal);
        // The second half keeps two null pointers from counting as a match, should the modal be
        // something else and the window have no dialog.
        opened = shown == window->outputSetup() && shown;
        if (!shown) {
            modal->close();
            return;
        }
        choose(shown->rows()[0]->form().deviceList, "DeckLink Loop");
        click(shown->form()->buttonBox->button(QDialogButtonBox::Ok));
    });
    // The click returns once the handler has closed the dialog, so the flag and the document can
    // be checked right after it.
    click(window->form()->playoutConfig);
    EXPECT_TRUE(opened);
    // The window's dialog did the writing, and the fixture's manager sees the result: both work on
    // the same document.
    EXPECT_EQ(playout().value("EXTERNAL 1").toObject().value("DeviceName").toString(), "DeckLink Loop");
    ASSERT_TRUE(window->outputSetup()->validCheck());
    EXPECT_EQ(window->outputSetup()->outputInfos().first().text2, "1080i59.94");

    // Saved with the project and opened again: the same rows.
    const QString path = home.path() + "/show.tqprj";
    ASSERT_TRUE(window->saveProject(path));
    const QJsonObject saved = readJson(path);
    EXPECT_EQ(saved.value("PLAYOUT").toObject(), playout());
    // The document is emptied and a dialog over it is shown to have no outputs, so the rows
    // checked at the end can only come from the saved file.
    manager->setJsonObject(QJsonObject());
    OutputSetup empty(nullptr, manager.get());
    EXPECT_FALSE(empty.validCheck());
    manager->setJsonObject(saved);
    // Another new dialog, as the rows are read from the document when the dialog is made.
    OutputSetup reopened(nullptr, manager.get());
    ASSERT_TRUE(reopened.validCheck());
    EXPECT_EQ(reopened.rows()[0]->form().deviceList->currentText(), "DeckLink Loop");
    EXPECT_EQ(reopened.outputInfos().first().text2, "1080i59.94");
}
