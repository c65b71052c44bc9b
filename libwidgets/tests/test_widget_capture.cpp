// The hot-key field captures key combinations in portable text and keeps shortcuts from
// firing while it has focus; the MIDI-learn field shows what a controller sends through the
// in-process MIDI backend and can restore, commit and clear the learned message.

#include "libwidgets/midi/InProcessMidi.h"
#include "libwidgets/midi/MidiBackend.h"
#include "libwidgets/midi/QMidiIn.h"
#include "libwidgets/tests/WidgetTestSupport.h"
#include "libwidgets/widgets/capture/KeySequenceEdit.h"
#include "libwidgets/widgets/capture/MidiSequenceEdit.h"

#include <QAction>
#include <QLineEdit>
#include <QSignalSpy>
#include <QVBoxLayout>
#include <gtest/gtest.h>
#include <thread>

namespace {

// A window with the capture field and an ordinary line edit, so that the same key can be tried
// with the focus in either. The window must stay the first member, because the other two are
// created as its children and are deleted with it.
struct KeyWindow {
    QWidget window;
    KeySequenceEdit* field = new KeySequenceEdit(&window);
    QLineEdit* other = new QLineEdit(&window);
    KeyWindow()
    {
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        window.resize(200, 80);
    }
};

TEST(WidgetKeySequence, ShiftedCharactersAreStoredAsTheUnshiftedKey)
{
    KeyWindow w;
    ASSERT_TRUE(WidgetTest::showAndWait(&w.window));
    QApplication::setActiveWindow(&w.window);
    w.field->setKeySequence(QKeySequence(QStringLiteral("F2")));
    // The click gives the field the focus, which capturing depends on.
    QTest::mouseClick(w.field, Qt::LeftButton);
    ASSERT_TRUE(w.field->hasFocus());
    // Created after the starting value is set, so it counts captures only.
    QSignalSpy changed(w.field, &KeySequenceEdit::keySequenceChanged);
    // Shift on its own must not count as a combination: the press and the click after it give one
    // signal together.
    QTest::keyPress(w.field, Qt::Key_Shift, Qt::ShiftModifier);
    // On a US keyboard '@' is Shift with 2. Storing the character as typed would give Shift+@,
    // which names the shift twice.
    QTest::keyClick(w.field, '@', Qt::ShiftModifier);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(w.field->keySequence(), QKeySequence(Qt::SHIFT | Qt::Key_2));
    EXPECT_EQ(w.field->text(), QStringLiteral("Shift+2"));
    EXPECT_EQ(w.field->oldKeySequence(), QKeySequence(QStringLiteral("F2")));
    // Capturing the combination already held is no change and sends no signal.
    QTest::keyClick(w.field, '@', Qt::ShiftModifier);
    EXPECT_EQ(changed.count(), 1);

    // Escape and Backspace are captured like other keys instead of cancelling or deleting. Each
    // capture replaces the last one, so no multi-step sequence builds up.
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        const char* text;
    } cases[] = {
        {Qt::Key_F5, Qt::ControlModifier | Qt::ShiftModifier, "Ctrl+Shift+F5"},
        {Qt::Key_Escape, Qt::NoModifier, "Esc"},
        {Qt::Key_Backspace, Qt::AltModifier, "Alt+Backspace"},
        {Qt::Key_A, Qt::MetaModifier, "Meta+A"},
    };
    for (const Case& c : cases) {
        QTest::keyClick(w.field, Qt::Key(c.key), c.mods);
        EXPECT_EQ(w.field->text(), QLatin1String(c.text));
    }
}

TEST(WidgetKeySequence, ApplicationShortcutsDoNotFireWhileCapturing)
{
    KeyWindow w;
    auto* action = new QAction(&w.window);
    action->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    action->setShortcutContext(Qt::WindowShortcut);
    w.window.addAction(action);
    QSignalSpy triggered(action, &QAction::triggered);
    ASSERT_TRUE(WidgetTest::showAndWait(&w.window));
    QApplication::setActiveWindow(&w.window);

    // Elsewhere in the window the shortcut works.
    w.other->setFocus();
    // Proves that the shortcut works at all; without this, the unchanged count further down would
    // mean nothing.
    QTest::keyClick(w.other, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);

    QTest::mouseClick(w.field, Qt::LeftButton);
    // Qt offers a key to the focused widget as a ShortcutOverride before it looks for shortcuts,
    // and a widget that accepts the offer gets the key press. The count therefore stays at 1 while
    // the field shows the combination.
    QTest::keyClick(w.field, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_EQ(w.field->text(), QStringLiteral("Ctrl+S"));
}

TEST(WidgetKeySequence, ClearAndDefault)
{
    KeySequenceEdit field;
    QSignalSpy changed(&field, &KeySequenceEdit::keySequenceChanged);
    // Clearing an empty field is no change, so it stays silent.
    field.clearKeySequence();
    EXPECT_EQ(changed.count(), 0);
    field.setKeySequence(QKeySequence(QStringLiteral("Ctrl+K")));
    field.setOldKeySequence(QKeySequence(QStringLiteral("F9")));
    field.setDefaultKeySequence(QKeySequence(QStringLiteral("F1")));
    // Despite its name this is an action, not a getter: it puts the default into the field. It
    // sends no signal and leaves the old sequence at F9.
    field.defaultKeySequence();
    EXPECT_EQ(field.text(), QStringLiteral("F1"));
    EXPECT_EQ(field.oldKeySequence(), QKeySequence(QStringLiteral("F9")));
    EXPECT_EQ(changed.count(), 0);
    field.clearKeySequence();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(0).value<QKeySequence>().isEmpty());
    EXPECT_TRUE(field.text().isEmpty());

    // The codes follow no pattern that arithmetic could replace: 18 is the 1 key, but 82 is 0 and
    // 92 is 9. Zero is a real code, for A, and codes without a key give Key_unknown.
    struct Case {
        int code;
        int key;
    } cases[] = {{0, Qt::Key_A},   {18, Qt::Key_1},       {36, Qt::Key_Return}, {39, Qt::Key_unknown},
                 {53, Qt::Key_Escape}, {82, Qt::Key_0}, {92, Qt::Key_9},      {122, Qt::Key_F1},
                 {126, Qt::Key_Up}, {127, Qt::Key_unknown}};
    for (const Case& c : cases)
        EXPECT_EQ(KeySequenceEdit::convertToQtKey(c.code), c.key) << c.code;
}

TEST(WidgetMidiLearn, LearnsWhatTheControllerSends)
{
    // The backend choice is shared by the whole process, so it is made before the input is created
    // and put back at the end. The source must exist before openPort looks for its name.
    MidiBackends::setKind(MidiBackends::Kind::InProcess);
    InProcessMidi::reset();
    InProcessMidi::addSource(QStringLiteral("Fader box"));

    // The field is given a pointer to this message and writes into it, so it is declared first and
    // outlives the field.
    QMidiMessage mapping;
    mapping.setStatus(MIDI_NOTE_ON);
    mapping.setChannel(1);
    mapping.setControl(36);
    mapping.setValue(127);
    MidiSequenceEdit field;
    field.setKeySequence(&mapping);
    // This is the committed state that a cancel goes back to, kept apart from the message being
    // edited.
    field.setOldKeySequence(mapping);
    EXPECT_EQ(field.text(), QStringLiteral("NoteOn Channel 1, Key 36, Value 127"));

    QMidiIn in;
    ASSERT_TRUE(in.openPort(QStringLiteral("Fader box")));
    int arrived = 0;
    // Passing the field as context makes Qt run the lambda in the field's thread even though the
    // bytes are injected from another one. That is why arrived can be a plain int.
    QObject::connect(&in, &QMidiIn::midiMessageReceived, &field, [&](QMidiMessage m) {
        field.updateKeySequence(&m);
        ++arrived;
    });
    // The low half of the status byte is the channel counted from zero, so 0xB2 is channel 3. 0xC0
    // carries a single data byte, which is shown as the value with key 0; its status has no name
    // in the text, hence the leading space.
    struct Case {
        std::vector<unsigned char> bytes;
        const char* text;
    } cases[] = {
        {{0xB2, 7, 100}, "ControlChange Channel 3, Key 7, Value 100"},
        {{0x90, 60, 90}, "NoteOn Channel 1, Key 60, Value 90"},
        {{0xC0, 5}, " Channel 1, Key 0, Value 5"},
    };
    for (const Case& c : cases) {
        // Taken before the injection so that a quick delivery is not missed. Joining the thread
        // only ends the sending; the message is handled when qWaitFor runs the event loop.
        const int before = arrived;
        std::thread t([&] { InProcessMidi::inject(QStringLiteral("Fader box"), c.bytes); });
        t.join();
        ASSERT_TRUE(QTest::qWaitFor([&] { return arrived > before; }, 10000));
        EXPECT_EQ(field.text(), QLatin1String(c.text));
    }

    // Cancel restores the committed mapping into the caller's message.
    field.restoreKeySequence();
    // The last message learned was 0xC0, so both status and key have to come back from the
    // committed copy.
    EXPECT_EQ(mapping.getStatus(), MIDI_NOTE_ON);
    EXPECT_EQ(mapping.getControl(), 36u);
    EXPECT_EQ(field.text(), QStringLiteral("NoteOn Channel 1, Key 36, Value 127"));

    // Confirm commits what was learned.
    QMidiMessage learned;
    learned.setStatus(MIDI_CONTROL_CHANGE);
    learned.setChannel(5);
    learned.setControl(11);
    learned.setValue(64);
    field.updateKeySequence(&learned);
    // Without this step a later restore would go back to the earlier mapping.
    field.updateOldKeySequence();
    EXPECT_EQ(field.oldKeySequence().getChannel(), 5u);
    EXPECT_EQ(field.oldKeySequence().getControl(), 11u);

    field.clearKeySequence();
    EXPECT_TRUE(field.text().isEmpty());
    // Clearing also reaches the caller's message: the status becomes unknown, and the channel
    // reads 1 instead of the 5 just learned.
    EXPECT_EQ(mapping.getStatus(), MIDI_UNKNOWN);
    EXPECT_EQ(mapping.getChannel(), 1u);

    in.closePort();
    InProcessMidi::reset();
    MidiBackends::setKind(MidiBackends::Kind::System);
}

} // namespace
