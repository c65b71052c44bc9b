// MIDI control of the running main window through the in-process MIDI system: one device whose
// source and destination share a name, chosen in the preferences dialog; bytes injected from a
// thread of their own reach the program through the same queued path as the system's MIDI
// thread, and what the program sends back is read from the destination. Bound rows drive the
// control values and the switcher strip, learning binds a row by one message, the mapping page's
// OK, Cancel and Reset reach the MIDI file, and broken messages and files change nothing.

#include "app/control/CommandManager.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/hotkeys/HotkeyManager.h"
#include "app/inputs/MediaManager.h"
#include "app/midi/MidiItem.h"
#include "app/midi/MidiManager.h"
#include "app/midi/MidiShortcut.h"
#include "app/midi/MidiWidget.h"
#include "app/project/ProjectManager.h"
#include "app/shell/HotkeyWidget.h"
#include "app/shell/PreferencesDialog.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/MainWindowFixture.h"
#include "app/tests/FileSizeLimit.h"
#include "app/window/WindowManager.h"
#include "libwidgets/midi/InProcessMidi.h"
#include "libwidgets/midi/MidiBackend.h"
#include "libwidgets/widgets/capture/MidiSequenceEdit.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ListWidget.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

#include <functional>
#include <thread>

using apptest::answerNext;
using apptest::TempHome;

namespace {

using Bytes = std::vector<unsigned char>;

const QString device = QStringLiteral("Pad 8x8");

// A binding as the MIDI file holds it.
QJsonObject binding(int status, int channel, int key, int value)
{
    return QJsonObject{{"Status", status}, {"Channel", channel}, {"Key", key}, {"Value", value}};
}

class MidiTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MidiBackends::setKind(MidiBackends::Kind::InProcess);
        InProcessMidi::reset();
        InProcessMidi::addSource(device);
        InProcessMidi::addDestination(device);
        QSettings().setValue("midiDevice", device);
        new CommandManager(nullptr);
        model = new ModelManager(nullptr);
        new HotkeyManager;
        midi = new MidiManager;
        new MediaManager;
        ASSERT_NO_FATAL_FAILURE(apptest::showMainWindow(window, dialog, [this] { projectLoad(); }));
    }
    void TearDown() override
    {
        InProcessMidi::reset();
        MidiBackends::setKind(MidiBackends::Kind::System);
    }

    // What a project load does to the MIDI rows and the mapping page.
    void projectLoad()
    {
        dialog->clearItems();
        HotkeyManager::instance()->loadValues();
        midi->loadValues();
        dialog->loadItems();
    }
    void writeFile(const QByteArray& text) const
    {
        QDir().mkpath(QFileInfo(midi->filePath()).absolutePath());
        QFile file(midi->filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    void writeBindings(const QJsonObject& rows) const
    {
        writeFile(QJsonDocument(QJsonObject{{"HOTKEY", rows}}).toJson());
    }
    QJsonObject fileBindings() const
    {
        QFile file(midi->filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value("HOTKEY").toObject();
    }
    // Bytes from the controller, delivered on a thread of their own; then the queued messages.
    void send(const std::vector<Bytes>& messages)
    {
        std::thread controller([&messages] {
            for (const Bytes& b : messages)
                InProcessMidi::inject(device, b);
        });
        controller.join();
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    void send(const Bytes& bytes) { send(std::vector<Bytes>{bytes}); }
    // What the program sent to the device since the last call.
    std::vector<Bytes> sentSince()
    {
        const std::vector<Bytes> all = InProcessMidi::sent(device);
        std::vector<Bytes> fresh(all.begin() + std::min(seen, all.size()), all.end());
        seen = all.size();
        return fresh;
    }
    QString value(int command, int layout, int index = 0) const { return model->variant(command, layout, index)->strValue; }

    // Opens the dialog as File > Preferences... does, on the Hotkey tab with the MIDI page
    // chosen, and runs work in it (work closes it).
    void inMidiPage(const std::function<void(PreferencesDialog*)>& work)
    {
        bool ran = false;
        answerNext<PreferencesDialog>([&](PreferencesDialog* d) {
            ran = true;
            // The learn fields take the focus only in the active window.
            d->activateWindow();
            EXPECT_TRUE(QTest::qWaitForWindowActive(d));
            TabWidget* tabs = d->tabWidget();
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == "Hotkey")
                    QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(i).center());
            d->hotkeyInterface()->setCurrentIndex(1);
            work(d);
            if (d->isVisible())
                d->reject();
        }, 5000);
        window->showPreferences();
        ASSERT_TRUE(ran);
    }
    // Shows a group of the page by clicking it in the group list.
    void showGroup(PreferencesDialog* d, int row)
    {
        ListWidget* list = d->midiWidget()->listWidget();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
    }
    MidiSequenceEdit* field(PreferencesDialog* d, const QString& name)
    {
        MidiItem* row = d->midiWidget()->item(name);
        EXPECT_TRUE(row) << qPrintable(name);
        return row ? row->keySequence() : nullptr;
    }
    void ok(PreferencesDialog* d) { QTest::mouseClick(d->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton); }
    void cancel(PreferencesDialog* d)
    {
        QTest::mouseClick(d->buttonBox()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    }

    TempHome home;
    ProjectManager manager;
    ModelManager* model = nullptr;
    MidiManager* midi = nullptr;
    WindowManager* window = nullptr;
    PreferencesDialog* dialog = nullptr;
    std::size_t seen = 0;
};

TEST_F(MidiTest, TheGroupsHoldEveryRowAndTheStoredDeviceOpens)
{
    EXPECT_EQ(midi->hotkeys().size(), 158);
    EXPECT_EQ(midi->hotkeyMap().value("Sources").size(), 72);
    EXPECT_EQ(midi->hotkeyMap().value("Switcher").size(), 19);
    EXPECT_EQ(midi->hotkeyMap().value("Media").size(), 26);
    EXPECT_EQ(midi->hotkeyMap().value("Audio").size(), 36);
    EXPECT_EQ(midi->hotkeyMap().value("Output").size(), 5);
    const struct {
        const char* name;
        int command, layout, index, valueType;
        const char* value;
        double range;
    } rows[] = {{"PREVIEW CAM 2:", CommandType::SwitcherSelectPvw, LayoutType::Switcher, 0, ValueType::String, "CAM 2", 0},
                {"PROGRAM M/E 8:", CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0, ValueType::String, "M/E 8", 0},
                {"DSK TAKE 2:", CommandType::DskTake, LayoutType::Dsk, 1, ValueType::Boolean, "", 0},
                {"BKGD TAKE:", CommandType::DskTake, LayoutType::Switcher, 0, ValueType::Mouse, "", 0},
                {"T-BAR:", CommandType::SwitcherSlider, LayoutType::Switcher, 0, ValueType::Integer, "", 100},
                {"AUDIO MIXER:", CommandType::MediaBrowser1, LayoutType::System, 0, ValueType::String, "AUDIO MIXER", 0},
                {"M/E 3:", CommandType::MediaBrowser2, LayoutType::System, 0, ValueType::String, "M/E 3", 0},
                {"Play:", 0, 0, 0, 0, "", 0},
                {"VOLUME PGM:", CommandType::AudioVolume, LayoutType::Program, 0, ValueType::Integer, "PROGRAM", 11500},
                {"VOLUME CLIP 2:", CommandType::AudioVolume, LayoutType::Clip, 1, ValueType::Integer, "CLIP 2", 11500},
                {"Grab:", CommandType::Grab, LayoutType::System, 0, ValueType::Boolean, "", 0}};
    for (const auto& r : rows) {
        MidiShortcut* s = midi->row(r.name);
        ASSERT_TRUE(s) << r.name;
        EXPECT_EQ(s->model().commandType, r.command) << r.name;
        EXPECT_EQ(s->model().layoutType, r.layout) << r.name;
        EXPECT_EQ(s->model().layoutIndex, r.index) << r.name;
        EXPECT_EQ(s->model().valueType, r.valueType) << r.name;
        EXPECT_EQ(s->value().toStdString(), r.value) << r.name;
        EXPECT_EQ(s->model().range, r.range) << r.name;
        EXPECT_FALSE(s->isBound()) << r.name;
    }
    EXPECT_FALSE(midi->row("Play:")->model().available);

    // The page: a row per MIDI row, labels at least 90 pixels wide.
    MidiWidget* page = dialog->midiWidget();
    ASSERT_EQ(page->items().size(), 158);
    EXPECT_EQ(page->items().first()->objectName(), "PREVIEW CAM 1:");
    EXPECT_EQ(page->items().last()->objectName(), "Grab:");
    EXPECT_GE(page->item("FTB:")->nameLabel()->width(), 90);
    EXPECT_EQ(page->item("VOLUME CAM 3:")->nameLabel()->text(), "VOLUME CAM 3:");

    // The device stored by an earlier start opened at the dialog's binding: both ports.
    EXPECT_EQ(dialog->midiDevice()->currentText(), device);
    EXPECT_TRUE(midi->isInputOpen());
    EXPECT_TRUE(midi->isOutputOpen());
    EXPECT_EQ(midi->midiPorts(), QStringList{device});

    // Chosen in the dialog, the device opens at once and stays stored after Cancel.
    inMidiPage([&](PreferencesDialog* d) {
        d->midiDevice()->setCurrentIndex(0);
        EXPECT_FALSE(midi->isInputOpen());
        d->midiDevice()->setCurrentIndex(1);
        EXPECT_TRUE(midi->isInputOpen());
        EXPECT_TRUE(midi->isOutputOpen());
        cancel(d);
    });
    EXPECT_EQ(QSettings().value("midiDevice").toString(), device);

    // A stored device that is gone by the next start: "None", nothing opens.
    midi->openPort("None");
    QSettings().setValue("midiDevice", "Gone Pad");
    PreferencesDialog next(window);
    next.initModelBinding();
    EXPECT_EQ(next.midiDevice()->currentIndex(), 0);
    EXPECT_FALSE(midi->isInputOpen());
    EXPECT_FALSE(midi->isOutputOpen());
}

TEST_F(MidiTest, BoundMessagesDriveTheControlValuesAndTheSwitcherStrip)
{
    writeBindings({{"T-BAR:", binding(176, 1, 7, 0)},
                   {"VOLUME CAM 2:", binding(176, 2, 10, 0)},
                   {"TAKE:", binding(144, 1, 36, 127)},
                   {"PREVIEW CAM 2:", binding(144, 1, 37, 127)},
                   {"FTB:", binding(144, 1, 38, 100)},
                   // The same message as FTB, later in group order: never fires.
                   {"Streaming:", binding(144, 1, 38, 100)},
                   {"DSK SELECT 2:", binding(128, 3, 40, 0)}});
    projectLoad();
    const int S = LayoutType::Switcher;
    const struct {
        Bytes bytes;
        int command, layout, index;
        const char* expected;
    } cases[] = {
        {{0xB0, 7, 127}, CommandType::SwitcherSlider, S, 0, "100"},
        {{0xB0, 7, 64}, CommandType::SwitcherSlider, S, 0, "50"},
        {{0xB0, 7, 0}, CommandType::SwitcherSlider, S, 0, "0"},
        {{0xB1, 10, 127}, CommandType::AudioVolume, LayoutType::Cam, 1, "11500"},
        {{0xB1, 10, 64}, CommandType::AudioVolume, LayoutType::Cam, 1, "5795"},
        {{0xB1, 10, 1}, CommandType::AudioVolume, LayoutType::Cam, 1, "91"},
        {{0x90, 37, 127}, CommandType::SwitcherSelectPvw, S, 0, "CAM 2"},
        // A note row answers its exact velocity only, and not its note off.
        {{0x90, 38, 127}, CommandType::SwitcherFtb, S, 0, "0"},
        {{0x80, 38, 100}, CommandType::SwitcherFtb, S, 0, "0"},
        {{0x90, 38, 100}, CommandType::SwitcherFtb, S, 0, "1"},
        {{0x90, 38, 100}, CommandType::SwitcherFtb, S, 0, "0"},
        {{0x82, 40, 0}, CommandType::DskSelectPreview, LayoutType::Dsk, 1, "1"},
    };
    for (const auto& c : cases) {
        send(c.bytes);
        EXPECT_EQ(value(c.command, c.layout, c.index).toStdString(), c.expected)
            << int(c.bytes[0]) << " " << int(c.bytes[1]) << " " << int(c.bytes[2]);
    }
    EXPECT_EQ(value(CommandType::Streaming, LayoutType::System), "0") << "only the earlier of two equal rows fires";

    // A transport pad while no media browser is shown does nothing.
    midi->row("Play:")->setStatus(MIDI_NOTE_ON);
    midi->row("Play:")->setControl(50);
    midi->row("Play:")->setValue(127);
    send({0x90, 50, 127});

    QSignalSpy take(window->videoMixerWidget()->switcherMixerWidget()->takeBtn(), &QPushButton::clicked);
    send({0x90, 36, 127});
    EXPECT_TRUE(take.count() == 1 || take.wait(1000)) << "TAKE presses the strip's button";

    // Broken or foreign messages change nothing: short ones, data bytes with the top bit set,
    // other kinds on the bound channel and controller, an unbound controller.
    send({0xB0, 7, 64});
    ASSERT_EQ(value(CommandType::SwitcherSlider, S), "50");
    send(std::vector<Bytes>{{0xB0, 7},
                            {0xB0},
                            {0xB0, 7, 0xFF},
                            {0xB0, 0x87, 0x10},
                            {0xC0, 7},
                            {0xD0, 7},
                            {0xA0, 7, 20},
                            {0xE0, 7, 20},
                            {0xF0, 0xB0, 7, 20, 0xF7},
                            {0xF8},
                            {0xB0, 8, 20},
                            {0xBF, 7, 20}});
    EXPECT_EQ(value(CommandType::SwitcherSlider, S), "50");
    EXPECT_EQ(value(CommandType::SwitcherSelectPvw, S), "CAM 2");

    // With the page switched off MIDI does nothing at all.
    dialog->midiWidget()->enableHotkeys(false);
    send({0xB0, 7, 127});
    EXPECT_EQ(value(CommandType::SwitcherSlider, S), "50");
    dialog->midiWidget()->enableHotkeys(true);
    send({0xB0, 7, 127});
    EXPECT_EQ(value(CommandType::SwitcherSlider, S), "100");

    // Choosing "None" closes the device: its messages no longer arrive, nothing goes back.
    dialog->midiDevice()->setCurrentIndex(0);
    EXPECT_FALSE(midi->isInputOpen());
    EXPECT_FALSE(midi->isOutputOpen());
    EXPECT_EQ(QSettings().value("midiDevice").toString(), "None");
    sentSince();
    send({0xB0, 7, 0});
    EXPECT_EQ(value(CommandType::SwitcherSlider, S), "100");
    model->variant(CommandType::SwitcherSlider, S, 0)->setValue(20);
    EXPECT_TRUE(sentSince().empty());
}

TEST_F(MidiTest, CarriedOutValuesAreEchoedAsLightsAndFaderPositions)
{
    QJsonObject rows{{"T-BAR:", binding(176, 1, 7, 0)},
                     {"VOLUME CAM 1:", binding(176, 1, 10, 0)},
                     {"PREVIEW CAM 1:", binding(144, 1, 1, 127)},
                     {"PREVIEW CAM 2:", binding(144, 1, 2, 127)},
                     {"PREVIEW CLIP 1:", binding(128, 2, 3, 0)},
                     {"PROGRAM CAM 2:", binding(144, 1, 20, 127)},
                     {"TAKE:", binding(144, 1, 36, 127)},
                     {"AUTO:", binding(144, 1, 37, 127)},
                     {"BKGD AUTO:", binding(176, 1, 39, 0)},
                     {"DSK TAKE 2:", binding(144, 1, 41, 127)},
                     {"DSK AUTO 2:", binding(176, 1, 42, 0)},
                     {"CLIP 1:", binding(144, 1, 50, 127)},
                     {"SYSTEM:", binding(144, 1, 51, 127)}};
    writeBindings(rows);
    projectLoad();
    const int S = LayoutType::Switcher;
    sentSince();

    model->variant(CommandType::SwitcherSlider, S, 0)->setValue(50);
    EXPECT_EQ(sentSince(), (std::vector<Bytes>{{0xB0, 7, 64}}));
    model->variant(CommandType::AudioVolume, LayoutType::Cam, 0)->setValue(5000);
    EXPECT_EQ(sentSince(), (std::vector<Bytes>{{0xB0, 10, 55}}));
    model->variant(CommandType::AudioVolume, LayoutType::Cam, 0)->setValue(10000);
    EXPECT_EQ(sentSince(), (std::vector<Bytes>{{0xB0, 10, 110}}));
    model->variant(CommandType::AudioVolume, LayoutType::Cam, 0)->setValue(11500);
    EXPECT_EQ(sentSince(), (std::vector<Bytes>{{0xB0, 10, 127}}));

    // Preview CAM 2: every bound preview row darkened with its own status, CAM 2 lit, then the
    // take and auto notes darkened (the controller-bound BKGD AUTO gets no note).
    model->variant(CommandType::SwitcherSelectPvw, S, 0)->setValue(QString("CAM 2"));
    EXPECT_EQ(sentSince(), (std::vector<Bytes>{{0x90, 1, 0},
                                               {0x90, 2, 0},
                                               {0x81, 3, 0},
                                               {0x90, 2, 127},
                                               {0x90, 36, 0},
                                               {0x90, 37, 0}}));
    model->variant(CommandType::SwitcherSelectPgm, S, 0)->setValue(QString("CAM 2"));
    EXPECT_EQ(sentSince(), (std::vector<Bytes>{{0x90, 20, 0}, {0x90, 20, 127}, {0x90, 36, 0}, {0x90, 37, 0}}));

    // A keyer's take as the dispatcher hands it on (here without an engine to run the keyer):
    // on lights its note, off darkens it; a controller-bound keyer row gets nothing.
    midi->commandChange(Model(CommandType::DskTake, LayoutType::Dsk, 1, ValueType::Boolean, "1"));
    EXPECT_EQ(sentSince(), (std::vector<Bytes>{{0x90, 41, 127}}));
    midi->commandChange(Model(CommandType::DskTake, LayoutType::Dsk, 1, ValueType::Boolean, "0"));
    EXPECT_EQ(sentSince(), (std::vector<Bytes>{{0x90, 41, 0}}));
    midi->commandChange(Model(CommandType::DskAuto, LayoutType::Dsk, 1, ValueType::Boolean, "1"));
    EXPECT_TRUE(sentSince().empty());
    // A preview selection carrying a step id matches no row: only the take and auto rows darken.
    Model step(CommandType::SwitcherSelectPvw, LayoutType::Switcher, 0, ValueType::String, "CAM 1");
    step.id = "{00000000-0000-0000-0000-000000000001}";
    midi->commandChange(step);
    EXPECT_EQ(sentSince(), (std::vector<Bytes>{{0x90, 36, 0}, {0x90, 37, 0}}));

    // The media page of CLIP 1: the bound media rows darkened, CLIP 1 lit.
    model->variant(CommandType::MediaBrowser1, LayoutType::System, 0)->setValue(QString("CLIP 1"));
    EXPECT_EQ(sentSince(), (std::vector<Bytes>{{0x90, 51, 0}, {0x90, 50, 0}, {0x90, 50, 127}}));

    // A fader from the controller moves the T-bar, whose new position goes back to the fader.
    send({0xB0, 7, 127});
    EXPECT_EQ(value(CommandType::SwitcherSlider, S), "100");
    EXPECT_EQ(sentSince(), (std::vector<Bytes>{{0xB0, 7, 127}}));
}

TEST_F(MidiTest, LearningBindsARowByOneMessageAndOkCancelResetReachTheFile)
{
    inMidiPage([&](PreferencesDialog* d) {
        EXPECT_TRUE(d->midiDevice()->isVisible());
        showGroup(d, 1);
        EXPECT_EQ(d->midiWidget()->stackedWidget()->currentIndex(), 1);
        MidiSequenceEdit* tbar = field(d, "T-BAR:");
        QTest::mouseClick(tbar, Qt::LeftButton);
        ASSERT_TRUE(tbar->hasFocus());
        // The fader moved: the last message before the focus leaves wins.
        send(std::vector<Bytes>{{0xB4, 12, 30}, {0xB4, 12, 31}});
        EXPECT_EQ(tbar->text(), "ControlChange Channel 5, Key 12, Value 31");
        EXPECT_EQ(value(CommandType::SwitcherSlider, LayoutType::Switcher), "0") << "learning fires nothing";
        MidiSequenceEdit* take = field(d, "TAKE:");
        QTest::mouseClick(take, Qt::LeftButton);
        send({0x99, 36, 127});
        EXPECT_EQ(take->text(), "NoteOn Channel 10, Key 36, Value 127");

        // Out of the fields the new binding acts at once, before OK.
        d->hotkeyInterface()->setFocus();
        ASSERT_FALSE(take->hasFocus());
        send({0xB4, 12, 127});
        EXPECT_EQ(value(CommandType::SwitcherSlider, LayoutType::Switcher), "100");

        // The page switched off: nothing is learned or fired.
        QTest::mouseClick(field(d, "AUTO:"), Qt::LeftButton);
        QTest::mouseClick(d->enableHotkeysBox(), Qt::LeftButton);
        EXPECT_FALSE(d->midiWidget()->hotkeysEnabled());
        EXPECT_FALSE(d->midiWidget()->isEnabled());
        send(std::vector<Bytes>{{0xB0, 99, 1}, {0xB4, 12, 0}});
        EXPECT_FALSE(midi->row("AUTO:")->isBound());
        EXPECT_EQ(value(CommandType::SwitcherSlider, LayoutType::Switcher), "100");
        QTest::mouseClick(d->enableHotkeysBox(), Qt::LeftButton);
        EXPECT_TRUE(d->midiWidget()->hotkeysEnabled());
        ok(d);
    });
    QJsonObject file = fileBindings();
    EXPECT_EQ(file.size(), 158);
    EXPECT_EQ(file.value("T-BAR:").toObject(), binding(176, 5, 12, 31));
    EXPECT_EQ(file.value("TAKE:").toObject(), binding(144, 10, 36, 127));
    EXPECT_EQ(file.value("AUTO:").toObject(), binding(0, 1, 0, 0)) << "every row is written, bound or not";

    // Cleared, then cancelled: the binding comes back and stays in the file.
    inMidiPage([&](PreferencesDialog* d) {
        showGroup(d, 1);
        QTest::mouseClick(d->midiWidget()->item("T-BAR:")->clearButton(), Qt::LeftButton);
        EXPECT_FALSE(midi->row("T-BAR:")->isBound());
        EXPECT_TRUE(field(d, "T-BAR:")->text().isEmpty());
        cancel(d);
    });
    EXPECT_TRUE(midi->row("T-BAR:")->isBound());
    EXPECT_EQ(midi->row("T-BAR:")->getChannel(), 5u);
    EXPECT_EQ(dialog->midiWidget()->item("T-BAR:")->keySequence()->text(), "ControlChange Channel 5, Key 12, Value 31");

    // Reset (confirmed), then OK: every binding cleared in memory and in the file.
    inMidiPage([&](PreferencesDialog* d) {
        answerNext<QMessageBox>([](QMessageBox* question) {
            QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
        }, 5000);
        QTest::mouseClick(d->hotkeyResetButton(), Qt::LeftButton);
        EXPECT_FALSE(midi->row("TAKE:")->isBound());
        ok(d);
    });
    for (const QJsonValue& row : fileBindings())
        EXPECT_EQ(row.toObject().value("Status").toInt(-1), 0);

    // MIDI switched off and OK: stored, and the next start's page ignores MIDI.
    inMidiPage([&](PreferencesDialog* d) {
        QTest::mouseClick(d->enableHotkeysBox(), Qt::LeftButton);
        EXPECT_TRUE(d->hotkeyWidget()->hotkeysEnabled()) << "the keyboard page is not touched";
        ok(d);
    });
    EXPECT_FALSE(QSettings().value("enableMidi", true).toBool());
    PreferencesDialog next(window);
    next.initModelBinding();
    EXPECT_FALSE(next.midiWidget()->hotkeysEnabled());
}

TEST_F(MidiTest, TheFileLoadsBackOnlyWhatItHoldsAndAFailedSaveKeepsTheOldFile)
{
    // Saved right after a build with no file: every row unbound.
    ASSERT_TRUE(midi->saveSetting()) << qPrintable(midi->error());
    EXPECT_EQ(fileBindings().value("Grab:").toObject(), binding(0, 1, 0, 0));

    // Round trip: a binding per group loads back into its row.
    midi->row("PREVIEW CAM 3:")->setStatus(MIDI_NOTE_ON);
    midi->row("PREVIEW CAM 3:")->setControl(60);
    midi->row("PREVIEW CAM 3:")->setValue(127);
    midi->row("VOLUME M/E 8:")->setStatus(MIDI_CONTROL_CHANGE);
    midi->row("VOLUME M/E 8:")->setChannel(16);
    midi->row("VOLUME M/E 8:")->setControl(127);
    ASSERT_TRUE(midi->saveSetting());
    projectLoad();
    EXPECT_EQ(midi->row("PREVIEW CAM 3:")->getStatus(), MIDI_NOTE_ON);
    EXPECT_EQ(midi->row("PREVIEW CAM 3:")->getControl(), 60u);
    EXPECT_EQ(midi->row("PREVIEW CAM 3:")->getValue(), 127u);
    EXPECT_EQ(midi->row("VOLUME M/E 8:")->getChannel(), 16u);
    EXPECT_EQ(dialog->midiWidget()->item("VOLUME M/E 8:")->keySequence()->text(),
              "ControlChange Channel 16, Key 127, Value 0");

    // An entry with only "Key" changes only the control; fields no MIDI message can hold and
    // rows the program does not have are skipped.
    writeBindings({{"FTB:", QJsonObject{{"Key", 44}}},
                   {"AUTO:", binding(176, 0, 300, -1)},
                   {"TAKE:", binding(0xF0, 17, 5, 128)},
                   {"BKGD:", QJsonObject{{"Status", 144}, {"Channel", 2}, {"Key", "x"}, {"Value", 9}}},
                   {"NO SUCH ROW:", binding(144, 1, 1, 1)}});
    projectLoad();
    EXPECT_EQ(midi->row("FTB:")->getStatus(), MIDI_UNKNOWN);
    EXPECT_EQ(midi->row("FTB:")->getControl(), 44u);
    EXPECT_EQ(midi->row("AUTO:")->getStatus(), MIDI_CONTROL_CHANGE);
    EXPECT_EQ(midi->row("AUTO:")->getChannel(), 1u);
    EXPECT_EQ(midi->row("AUTO:")->getControl(), 0u);
    EXPECT_EQ(midi->row("AUTO:")->getValue(), 0u);
    EXPECT_EQ(midi->row("TAKE:")->getStatus(), MIDI_UNKNOWN);
    EXPECT_EQ(midi->row("TAKE:")->getControl(), 5u);
    EXPECT_EQ(midi->row("TAKE:")->getValue(), 0u);
    EXPECT_EQ(midi->row("BKGD:")->getControl(), 0u) << "a key that is no number reads 0";
    EXPECT_EQ(midi->row("BKGD:")->getValue(), 9u);

    // Broken files change nothing.
    for (const QByteArray& broken : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray(R"({"HOTKEY": []})"),
                                     QByteArray(R"({"HOTKEY": {"FTB:": 7}})")}) {
        writeFile(broken);
        projectLoad();
        EXPECT_FALSE(midi->row("FTB:")->isBound()) << broken.constData();
        EXPECT_EQ(midi->row("FTB:")->getControl(), 0u) << broken.constData();
    }

    // OK on a disk that is full: the message box shows, the old file stays whole, the learned
    // binding stays in use.
    writeBindings({{"BKGD:", binding(144, 1, 44, 127)}});
    projectLoad();
    const QByteArray before = [this] {
        QFile file(midi->filePath());
        file.open(QIODevice::ReadOnly);
        return file.readAll();
    }();
    QString shown;
    inMidiPage([&](PreferencesDialog* d) {
        showGroup(d, 1);
        QTest::mouseClick(field(d, "FTB:"), Qt::LeftButton);
        send({0x90, 45, 127});
        answerNext<QMessageBox>([&shown](QMessageBox* box) {
            shown = box->text();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        }, 5000);
        // Room for the settings and the hotkey file, not for the MIDI file.
        apptest::FileSizeLimit full(10000);
        ok(d);
    });
    EXPECT_TRUE(shown.startsWith("The MIDI mappings could not be saved to ")) << qPrintable(shown);
    QFile file(midi->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), before);
    for (const QString& name : QDir(QFileInfo(midi->filePath()).absolutePath()).entryList(QDir::Files))
        EXPECT_TRUE(name == "midi.json" || name == "default.json") << "left behind: " << qPrintable(name);
    send({0x90, 45, 127});
    EXPECT_EQ(value(CommandType::SwitcherFtb, LayoutType::Switcher), "1");
}

} // namespace
