// The macro panel in the main window as the operator works it with the mouse: create a macro
// through the name dialog, add, duplicate and move steps, edit a step's slot, command and value,
// play one macro, play the list with and without repeat, refuse a hotkey in use, remove the
// last macro; what the dispatcher then carries out is checked through a delegate.

#include "app/control/CommandManager.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/hotkeys/HotkeyManager.h"
#include "app/inputs/MediaManager.h"
#include "app/macro/MacroItem.h"
#include "app/macro/MacroManager.h"
#include "app/macro/MacroWidget.h"
#include "app/project/ProjectManager.h"
#include "app/common/InputDialog.h"
#include "app/common/TimecodeDisplay.h"
#include "app/tests/AppTestSupport.h"
#include "app/window/WindowManager.h"
#include "libwidgets/widgets/capture/KeySequenceEdit.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/small/SimpleListWidget.h"

#include "app/macro/MacroData.h"

#include <QAction>
#include <QLabel>
#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QStackedWidget>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

using apptest::RecordingDelegate;
using apptest::TempHome;

namespace {

// Runs the macro panel inside the main window, with the managers it needs built by the fixture.
// Clicks and keys go to the panel's widgets; the outcome is read from the MacroManager's data, the
// control values and the commands that a recording delegate hears. Playing is timed, so a test
// that starts it turns the event loop with this function until a condition holds or the time is
// up. The tests at the end leave out the panel and check single rows: the values a step may take
// and how a macro's length is shown.
bool waitFor(const std::function<bool()>& cond, int ms = 8000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The condition is asked once more, so one met during the last round of events still counts.
    // One that is never true makes the call a plain pause.
    return cond();
}

// A step on the switcher's first slot. The delay is in milliseconds and is waited before the
// command is carried out; each step gets an id of its own.
Model step(int command, int valueType, const QString& value, int delay)
{
    Model m(command, LayoutType::Switcher, 0, valueType, value);
    m.delayTime = delay;
    m.id = QUuid::createUuid().toString();
    return m;
}

class MacroPanelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The managers made without keeping the pointer are reached through their instance()
        // functions. They are made before the window, which is then bound to the model.
        new CommandManager(nullptr);
        model = new ModelManager(nullptr);
        new HotkeyManager;
        new MediaManager;
        macros = new MacroManager(nullptr);
        window = WindowManager::instance();
        window->initModelBinding();
        panel = window->macroPanel();
        ui = panel->form();
        window->show();
        window->showMacro(true);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        // The delegate is added last, so commands sent while the window is being set up are not
        // among the records.
        CommandManager::instance()->addNetworkDelegate(&heard);
    }
    // The delegate is a member of the fixture, so the dispatcher has to let go of its address
    // before the fixture is destroyed.
    void TearDown() override { CommandManager::instance()->removeNetworkDelegate(&heard); }

    void click(QAbstractButton* button) { QTest::mouseClick(button, Qt::LeftButton); }
    // The next modal widget gets fn once it shows.
    void onModal(std::function<void(QWidget*)> fn) { apptest::answerNextModal(std::move(fn), 8000); }
    // The preview choices in the order they were carried out, as std::string so that a failed
    // comparison prints them as text.
    std::vector<std::string> previews() const
    {
        std::vector<std::string> out;
        for (const Model& m : heard.of(CommandType::SwitcherSelectPvw))
            out.push_back(m.strValue.toStdString());
        return out;
    }
    // Three macros, each putting one camera on preview after 100 ms, shown in the list.
    void threeMacros()
    {
        // Macro Mi puts camera i + 1 on preview: M1 gives CAM 2, M2 CAM 3 and M3 CAM 4. CAM 1 is
        // left free as a value that none of them sets.
        for (int i = 1; i <= 3; ++i)
            macros->createMacro(QString("M%1").arg(i))
                ->addModel(step(CommandType::SwitcherSelectPvw, ValueType::String, QString("CAM %1").arg(i + 1), 100));
        // The macros were added straight to the manager, so the panel has to read them in before
        // rows can be selected.
        panel->loadItems();
        heard.records.clear();
    }

    // Members are built in this order and destroyed in reverse, so the temporary home is there
    // before the project manager and outlasts it.
    TempHome home;
    ProjectManager manager;
    ModelManager* model = nullptr;
    MacroManager* macros = nullptr;
    WindowManager* window = nullptr;
    MacroWidget* panel = nullptr;
    Ui_MacroWidget* ui = nullptr;
    RecordingDelegate heard;
};

TEST_F(MacroPanelTest, CreateEditAndPlayAMacroFromThePanel)
{
    panel->loadItems();
    EXPECT_EQ(ui->stackedWidget->currentIndex(), MacroWidget::NoMacroPage);

    // Cancelling the name dialog changes nothing.
    onModal([](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection); });
    // The click returns only when the dialog has closed, so the answer must be arranged before it.
    // The reject is queued and runs after the callback has returned.
    click(ui->createMacros);
    EXPECT_TRUE(macros->macros().isEmpty());

    onModal([](QWidget* modal) {
        auto* dialog = qobject_cast<InputDialog*>(modal);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->windowTitle(), "Macro Name");
        QTest::keyClicks(dialog->field(), "Opening");
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    });
    click(ui->createMacros);
    ASSERT_EQ(macros->macros().size(), 1);
    EXPECT_EQ(ui->stackedWidget->currentIndex(), MacroWidget::EditorPage);
    EXPECT_EQ(ui->gotoProjectList->text(), "Opening");
    // Menu entries match macros by position. An entry without a macro stays in the list and is
    // only hidden, as the end of this test shows.
    EXPECT_EQ(window->macroActions().at(0)->text(), "Opening");
    EXPECT_TRUE(window->macroActions().at(0)->isVisible());

    for (int i = 0; i < 2; ++i)
        click(ui->addAction);
    ASSERT_EQ(ui->macroList->count(), 2);
    ASSERT_EQ(macros->current()->models.size(), 2);
    EXPECT_EQ(macros->current()->models.at(0).delayTime, 1000);

    // The first step becomes "[SWITCHER] BKGD" on, picked from its lists.
    MacroItem* first = panel->stepRow(0);
    // The slot is picked first because the commands on offer depend on it.
    first->layoutTypeList()->setCurrentIndex(first->layoutTypeList()->findText("SWITCHER"));
    first->commandTypeList()->setCurrentIndex(first->commandTypeList()->findText("[SWITCHER] BKGD"));
    // Picking a command also stores its default value in the step, without the value list being
    // touched.
    EXPECT_EQ(first->commandValueList()->currentText(), "TRUE");
    EXPECT_EQ(macros->current()->models.at(0).strValue, "1") << "the default is held";
    // The value that isn't the default is picked, so the "0" seen after playing can only come from
    // this choice.
    first->commandValueList()->setCurrentIndex(first->commandValueList()->findText("FALSE")); // BKGD is on
    Model bkgd = macros->current()->models.at(0);
    EXPECT_EQ(std::make_tuple(bkgd.layoutType, bkgd.commandType, bkgd.valueType, bkgd.strValue),
              std::make_tuple(int(LayoutType::Switcher), int(CommandType::SwitcherBkgd), int(ValueType::Boolean),
                              QString("0")));
    // Its wait becomes 0.5 s, typed as timecode (tenths of a second).
    first->durationSpin()->setFocus();
    // Ctrl+A selects the old text so that the digits replace it. They are read as pairs of
    // minutes, seconds and tenths: 00 00 05 is five tenths, or 500 ms.
    QTest::keyClick(first->durationSpin(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(first->durationSpin(), "000005");
    QTest::keyClick(first->durationSpin(), Qt::Key_Return);
    EXPECT_EQ(macros->current()->models.at(0).delayTime, 500);

    // Duplicate puts the copy last; Move Up on the first row changes nothing; Move Down moves it.
    ui->macroList->setCurrentRow(0);
    click(ui->duplicate);
    ASSERT_EQ(macros->current()->models.size(), 3);
    EXPECT_EQ(macros->current()->models.at(2).commandType, CommandType::SwitcherBkgd);
    // The copy has the same content but a new id, so the two steps can still be told apart.
    EXPECT_NE(macros->current()->models.at(2).id, macros->current()->models.at(0).id);
    ui->macroList->setCurrentRow(0);
    click(ui->upAction);
    EXPECT_EQ(macros->current()->models.at(0).commandType, CommandType::SwitcherBkgd);
    // The steps are now the empty one, BKGD and its copy. The selection moves along with the step,
    // so a second click would move the same step on.
    click(ui->downAction);
    EXPECT_EQ(macros->current()->models.at(1).commandType, CommandType::SwitcherBkgd);
    EXPECT_EQ(ui->macroList->currentRow(), 1);
    ui->macroList->setCurrentRow(2);
    // This leaves the empty step of 1000 ms followed by BKGD of 500 ms, the order and lengths that
    // the playing and the duration below depend on.
    click(ui->removeAction);
    ASSERT_EQ(macros->current()->models.size(), 2);

    // Play: the wait of the first (empty) step, then BKGD goes on; the button comes back up.
    click(ui->play);
    // Playing and recording shut each other out: each disables the other's button while it runs.
    EXPECT_FALSE(ui->recording->isEnabled());
    ASSERT_TRUE(waitFor([this] { return !heard.of(CommandType::SwitcherBkgd).empty() && !ui->play->isChecked(); }));
    EXPECT_EQ(model->variant(CommandType::SwitcherBkgd, LayoutType::Switcher, 0)->strValue, "0");
    EXPECT_TRUE(ui->recording->isEnabled());

    // The list page shows the macro's name, duration and hotkey; the saved file has it.
    click(ui->gotoProjectList);
    EXPECT_EQ(ui->stackedWidget->currentIndex(), MacroWidget::ListPage);
    // The waits add up to 1500 ms: no minutes, one second and five tenths.
    EXPECT_EQ(panel->macroRow(0)->durationLabel()->text(), "Duration: 00:01:05");
    EXPECT_TRUE(panel->write());
    EXPECT_TRUE(QFileInfo::exists(macros->filePath()));

    // Removing the last macro, answered Yes, shows the first page again.
    onModal([](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->text(), "Are you sure you want to remove this item?");
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    click(ui->removeMacro);
    EXPECT_TRUE(macros->macros().isEmpty());
    EXPECT_EQ(ui->stackedWidget->currentIndex(), MacroWidget::NoMacroPage);
    EXPECT_FALSE(window->macroActions().at(0)->isVisible());
}

TEST_F(MacroPanelTest, ThePlayListPlaysOnFromTheSelectedRowAndRepeatStartsAgain)
{
    threeMacros();
    ASSERT_EQ(ui->projectList->count(), 3);
    // Rows count from 0, so this is M2. The list plays from the selected row to the end and
    // doesn't go back to M1, which leaves CAM 3 and CAM 4.
    ui->projectList->setCurrentRow(1);
    Variant* preview = model->variant(CommandType::SwitcherSelectPvw, LayoutType::Switcher, 0);

    // Play list without repeat: rows 2 and 3, then group play switches itself off.
    click(ui->groupPlaylist);
    EXPECT_EQ(model->variant(CommandType::MacroPlaylist, LayoutType::System, 0)->strValue, "1");
    click(ui->groupPlay);
    ASSERT_TRUE(waitFor([this] { return !ui->groupPlay->isChecked(); }));
    EXPECT_EQ(previews(), (std::vector<std::string>{"CAM 3", "CAM 4"}));

    // Play list with repeat, set through its control value: after the last the first plays.
    preview->setValue(QString("CAM 1"));
    // Setting the preview by hand must not count as a played step, so the records are cleared
    // after it. CAM 1 belongs to no macro, so the first one played changes the value.
    heard.records.clear();
    // The play list button is still down from before, so repeat now applies to the whole list and
    // not to one macro.
    model->variant(CommandType::MacroRepeat, LayoutType::System, 0)->setValue(true);
    EXPECT_TRUE(ui->groupRepeat->isChecked());
    ui->projectList->setCurrentRow(2);
    click(ui->groupPlay);
    // From the last row the order is CAM 4, then CAM 2 from the top. A third preview shows that
    // playing goes on after the wrap; with repeat on it ends only by the second click.
    ASSERT_TRUE(waitFor([this] { return previews().size() >= 3; }));
    click(ui->groupPlay);
    EXPECT_FALSE(macros->isPlaying());
    const std::vector<std::string> order = previews();
    // Only the first two are compared, since more may have been played before the click stopped
    // it.
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 2), (std::vector<std::string>{"CAM 4", "CAM 2"}));

    // A menu entry while group play runs stops it and selects that macro without playing it.
    click(ui->groupPlaylist); // repeat alone: the same macro again and again
    // The click above released the play list button and left repeat on.
    ui->projectList->setCurrentRow(0);
    click(ui->groupPlay);
    ASSERT_TRUE(waitFor([this] { return heard.of(CommandType::SwitcherSelectPvw).size() >= 1 && macros->isPlaying(); }));
    window->macroActions().at(2)->trigger();
    EXPECT_FALSE(ui->groupPlay->isChecked());
    EXPECT_EQ(ui->projectList->currentRow(), 2);
    // A pause of three times a step's 100 ms. Repeat is still on, so a macro started by the menu
    // entry would still be playing at its end.
    waitFor([] { return false; }, 300);
    EXPECT_FALSE(macros->isPlaying());
    // The entry again plays it.
    preview->setValue(QString("CAM 1"));
    heard.records.clear();
    // With nothing playing, the same entry starts its macro and presses the group play button.
    // Repeat keeps it going, so the test stops it at the end.
    window->macroActions().at(2)->trigger();
    EXPECT_TRUE(ui->groupPlay->isChecked());
    ASSERT_TRUE(waitFor([this] { return !previews().empty(); }));
    EXPECT_EQ(previews().front(), "CAM 4");
    click(ui->groupPlay);
}

TEST_F(MacroPanelTest, RecordingAddsARowPerChangeAndHidingThePanelEndsIt)
{
    threeMacros();
    ui->projectList->setCurrentRow(0);
    panel->openEditor();
    click(ui->recording);
    EXPECT_FALSE(ui->play->isEnabled());
    ASSERT_TRUE(macros->isRecording());
    model->variant(CommandType::SwitcherFtb, LayoutType::Switcher, 0)->setValue(true);
    model->variant(CommandType::SwitcherSlider, LayoutType::Switcher, 0)->setValue(30); // never recorded
    // M1 already had one step, so two rows mean that one change was recorded: FTB was added and
    // the slider was left out. The new row is also selected.
    ASSERT_EQ(ui->macroList->count(), 2);
    EXPECT_EQ(ui->macroList->currentRow(), 1);
    EXPECT_EQ(panel->stepRow(1)->step().commandType, CommandType::SwitcherFtb);
    EXPECT_EQ(macros->current()->models.size(), 2);
    // Hiding the panel has to end recording, or changes made elsewhere in the window would go on
    // adding steps with no panel to show it.
    window->showMacro(false);
    EXPECT_FALSE(macros->isRecording());
    EXPECT_FALSE(ui->recording->isChecked());
}

TEST_F(MacroPanelTest, AHotkeyInUseIsRefusedAndAFreeOneReachesTheMenu)
{
    threeMacros();
    ui->projectList->setCurrentRow(0);
    ui->keySequence->setFocus();
    QTest::keyClick(ui->keySequence, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier);
    // One key press changes both the macro and its menu entry; the entry's shortcut is what works
    // while the panel is hidden.
    EXPECT_EQ(macros->macros().at(0)->hotkey, QKeySequence("Ctrl+Shift+1"));
    EXPECT_EQ(window->macroActions().at(0)->shortcut(), QKeySequence("Ctrl+Shift+1"));

    const struct {
        int row;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } taken[] = {{1, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier}, // another macro's
                 {1, Qt::Key_S, Qt::ControlModifier},                      // the Save key
                 {0, Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier}}; // its own, entered again
    for (const auto& t : taken) {
        ui->projectList->setCurrentRow(t.row);
        // Read before the field is emptied: none for row 1, Ctrl+Shift+1 for row 0. A refusal must
        // leave the macro with exactly this, even though the field was cleared in between.
        const QKeySequence before = macros->macros().at(t.row)->hotkey;
        QString warning;
        onModal([&warning](QWidget* modal) {
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                warning = box->text();
                QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            }
        });
        // The field is emptied so that the keys count as a new entry. In the last case it would
        // otherwise already show the same shortcut.
        ui->keySequence->setKeySequence(QKeySequence());
        ui->keySequence->setFocus();
        QTest::keyClick(ui->keySequence, t.key, t.modifiers);
        waitFor([&warning] { return !warning.isEmpty(); }, 3000);
        EXPECT_TRUE(warning.endsWith("is already in use. try another shortcut.")) << t.row << " " << t.key;
        EXPECT_EQ(macros->macros().at(t.row)->hotkey, before) << t.row << " " << t.key;
    }
    // The delete button clears the hotkey.
    ui->projectList->setCurrentRow(1);
    // The last case ended on row 0, so the test goes to row 1 and back to make the field load the
    // stored hotkey afresh.
    ui->projectList->setCurrentRow(0);
    EXPECT_EQ(ui->keySequence->keySequence(), QKeySequence("Ctrl+Shift+1"));
    click(ui->deleteHotkey);
    EXPECT_TRUE(macros->macros().at(0)->hotkey.isEmpty());
}

} // namespace

namespace {

// Writes each value as "text=value" with a star on the default, so that text, stored value and
// default are checked in one comparison.
QStringList texts(const QList<AvailableValue>& values)
{
    QStringList out;
    for (const AvailableValue& v : values)
        out << v.text + "=" + v.value + (v.isDefault ? "*" : "");
    return out;
}

class MacroRowTest : public apptest::ControlTest {};

TEST_F(MacroRowTest, TheValuesAStepMayTakeFollowItsCommandAndSlot)
{
    using CT = int;
    // The shown text and the stored value may differ in scale: volume 100 is stored as 10000, and
    // 2.0 sec as 20 tenths. The counts cover the whole range: volume from 100 down to 0 in tens
    // makes 11, panning from 100 to -100 makes 21. The same command can differ by slot:
    // DskSelectTransition has two values on a DSK, six on the switcher and none on a camera.
    const struct {
        int layout;
        CT command;
        QStringList first; // the first entries, "text=value" with "*" on the default
        int count;
    } rows[] = {
        {LayoutType::Switcher, CommandType::SwitcherAuto, {"TRUE=1*"}, 1},
        {LayoutType::Switcher, CommandType::SwitcherBkgd, {"TRUE=1*", "FALSE=0"}, 2},
        {LayoutType::Switcher, CommandType::SwitcherTake, {"TRUE=-1*"}, 1},
        {LayoutType::Cam, CommandType::AudioVolume, {"100=10000*", "90=9000"}, 11},
        {LayoutType::Cam, CommandType::AudioPanning, {"100=100", "90=90"}, 21},
        {LayoutType::Dsk, CommandType::DskDuration, {"2.0 sec=20", "1.9 sec=19"}, 20},
        {LayoutType::Dsk, CommandType::DskSelectTransition, {"0=0*", "1=1"}, 2},
        {LayoutType::Switcher, CommandType::DskSelectTransition, {"0=0*", "1=1"}, 6},
        {LayoutType::Cam, CommandType::DskSelectTransition, {}, 0},
        {LayoutType::Switcher, CommandType::SwitcherSelectPvw, {"CAM 1=CAM 1*", "CAM 2=CAM 2"}, 24 + 2 + 2 + 8},
        {LayoutType::System, CommandType::MediaBrowser1, {"AUDIO MIXER=AUDIO MIXER", "CLIP 1=CLIP 1"}, 1 + 2 + 2 + 1},
        {LayoutType::Clip, CommandType::MediaSelect, {}, 0}, // an empty media list
    };
    for (const auto& r : rows) {
        const QList<AvailableValue> values = MacroItem::availableValues(r.layout, 0, r.command);
        EXPECT_EQ(values.size(), r.count) << r.command;
        // Only the first entries are compared; the count above stands for the rest of the list.
        EXPECT_EQ(texts(values).mid(0, r.first.size()), r.first) << r.command;
    }
    // This default lies further down than the entries compared above, so it is picked out by its
    // star. A result of one entry also proves that there is just one default.
    const QList<AvailableValue> durations = MacroItem::availableValues(LayoutType::Dsk, 0, CommandType::DskDuration);
    EXPECT_EQ(texts(durations).filter("*"), QStringList{"0.8 sec=8*"});
    EXPECT_EQ(texts(MacroItem::availableValues(LayoutType::Cam, 0, CommandType::AudioPanning)).filter("*"),
              QStringList{"0=0*"});
}

TEST_F(MacroRowTest, ANewStepOnACameraTakesTheFirstCommandAndItsDefaultAndTheMacroRowShowsItsLength)
{
    // A command of -1 means that none has been chosen. On a camera the row then takes the first
    // command of its list and stores that command's default, so the step is complete without any
    // input.
    Model fresh(-1, LayoutType::Cam, 0, -1, QString());
    fresh.delayTime = 1000;
    MacroItem row(fresh, nullptr);
    EXPECT_EQ(row.layoutTypeList()->currentText(), "CAM 1");
    EXPECT_EQ(row.commandTypeList()->itemText(0), "[AUDIO] PANNING") << "no separator before the first command";
    EXPECT_EQ(row.commandTypeList()->currentText(), "[AUDIO] PANNING");
    EXPECT_EQ(row.step().strValue, "0");
    // The field counts in tenths of a second, so 1000 ms is 10.
    EXPECT_EQ(row.durationSpin()->getValue(), 10);

    // Without a slot as well, the step is a plain wait: it is shown as DELAY and has no command to
    // pick.
    Model delay(-1, 0, 0, -1, QString());
    MacroItem wait(delay, nullptr);
    EXPECT_EQ(wait.layoutTypeList()->currentText(), "DELAY");
    EXPECT_TRUE(wait.commandTypeList()->isHidden());

    // The text is minutes, seconds and tenths: 65300 ms is 1 min 5 s and 3 tenths. There is no
    // place for hours and the minutes start again at 60, so 3725000 ms, which is 62 min 5 s, shows
    // as 02:05:00.
    for (auto [ms, text] : {std::make_pair(65300, "Duration: 01:05:03"), std::make_pair(3725000, "Duration: 02:05:00")}) {
        MacroData macro("{x}", "x");
        Model m;
        m.delayTime = ms;
        macro.addModel(m);
        MacroGroupItem item(&macro, nullptr);
        EXPECT_EQ(item.durationLabel()->text(), text);
    }
}

} // namespace
