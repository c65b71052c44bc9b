/*
 * Turns key presses into a stored QKeySequence. event claims shortcut events first, so Qt delivers
 * the keys to keyPressEvent, which hands them to processKeyPress to build the combination, keep
 * the earlier one and emit keySequenceChanged. Changes to the current sequence go through
 * setKeySequence, which keeps the label in step but emits nothing, so its callers decide whether
 * listeners hear of it. convertToQtKey stands apart and only maps key codes.
 */
#include "libwidgets/widgets/capture/KeySequenceEdit.h"

#include "libwidgets/widgets/capture/CaptureField.h"

#include <QKeyEvent>
#include <QLabel>

KeySequenceEdit::KeySequenceEdit(QWidget* parent)
    : QWidget(parent)
{
    CaptureField::setUp(this);
}

KeySequenceEdit::~KeySequenceEdit() = default;

QString KeySequenceEdit::text() const
{
    auto* label = findChild<QLabel*>(QStringLiteral("edit"));
    return label ? label->text() : QString();
}

void KeySequenceEdit::setKeySequence(const QKeySequence& sequence)
{
    m_keySequence = sequence;
    CaptureField::showText(this, m_keySequence.toString(QKeySequence::PortableText));
}

void KeySequenceEdit::clearKeySequence()
{
    // An already empty sequence returns early, so listeners get no signal without a change. The
    // previous sequence is left as it was.
    if (m_keySequence.isEmpty())
        return;
    setKeySequence(QKeySequence());
    emit keySequenceChanged(m_keySequence);
}

void KeySequenceEdit::defaultKeySequence()
{
    setKeySequence(m_defaultKeySequence);
}

bool KeySequenceEdit::event(QEvent* event)
{
    // Accepting ShortcutOverride makes Qt send the combination on as an ordinary key press instead
    // of triggering a shortcut; without it, a combination already in use could not be captured.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::Shortcut) {
        event->accept();
        return true;
    }
    return QWidget::event(event);
}

void KeySequenceEdit::keyPressEvent(QKeyEvent* event)
{
    processKeyPress(event);
    // Accepted even when processKeyPress ignored the key, so that it does not travel on to the
    // parent widget.
    event->accept();
}

void KeySequenceEdit::paintEvent(QPaintEvent*)
{
    CaptureField::paint(this);
}

Qt::KeyboardModifiers KeySequenceEdit::translateModifiers(Qt::KeyboardModifiers state)
{
    return state & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier | Qt::KeypadModifier);
}

void KeySequenceEdit::processKeyPress(QKeyEvent* event)
{
    int key = event->key();
    // A modifier pressed alone is no combination yet; the field waits for the key that follows and
    // reads the held modifiers from that event.
    switch (key) {
    case Qt::Key_Shift:
    case Qt::Key_Control:
    case Qt::Key_Meta:
    case Qt::Key_Alt:
    case Qt::Key_Super_L:
    case Qt::Key_Super_R:
    case Qt::Key_AltGr:
        return;
    default:
        break;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        // Shifted characters of a US keyboard are stored as Shift and the unshifted key.
        static const struct {
            const char* text;
            int key;
        } shifted[] = {
            {"~", Qt::Key_QuoteLeft}, {"!", Qt::Key_1}, {"@", Qt::Key_2}, {"#", Qt::Key_3},
            {"$", Qt::Key_4}, {"%", Qt::Key_5}, {"^", Qt::Key_6}, {"&", Qt::Key_7},
            {"*", Qt::Key_8}, {"(", Qt::Key_9}, {")", Qt::Key_0}, {"_", Qt::Key_Minus},
            {"+", Qt::Key_Equal}, {"}", Qt::Key_BracketRight}, {"{", Qt::Key_BracketLeft},
            {"|", Qt::Key_Backslash}, {":", Qt::Key_Semicolon}, {"\"", Qt::Key_Apostrophe},
            {"<", Qt::Key_Comma}, {">", Qt::Key_Period}, {"?", Qt::Key_Slash},
        };
        const QString text = event->text();
        // The lookup goes by the typed character, not the physical key: Shift with "!" becomes
        // Key_1 and is stored as Shift+1. A character outside the table, such as a letter, keeps
        // the key from the event.
        for (const auto& entry : shifted) {
            if (text == QLatin1String(entry.text)) {
                key = entry.key;
                break;
            }
        }
    }
    // Modifier flags occupy bits above the key codes, so the OR loses nothing: Ctrl (0x04000000)
    // with A (0x41) gives 0x04000041.
    const QKeySequence seq(int(event->modifiers()) | key);
    // Pressing the same combination again, or holding it down, must not overwrite the previous
    // sequence with the current one.
    if (seq == m_keySequence)
        return;
    m_oldKeySequence = m_keySequence;
    setKeySequence(seq);
    emit keySequenceChanged(m_keySequence);
}

int KeySequenceEdit::convertToQtKey(int code)
{
    static const int table[127] = {
        Qt::Key_A, Qt::Key_S, Qt::Key_D, Qt::Key_F, Qt::Key_H, Qt::Key_G, Qt::Key_Z, Qt::Key_X,          // 0-7
        Qt::Key_C, Qt::Key_V, Qt::Key_unknown, Qt::Key_B, Qt::Key_Q, Qt::Key_W, Qt::Key_E, Qt::Key_R,    // 8-15
        Qt::Key_Y, Qt::Key_T, Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_6, Qt::Key_5,          // 16-23
        Qt::Key_Equal, Qt::Key_9, Qt::Key_7, Qt::Key_Minus, Qt::Key_8, Qt::Key_0, Qt::Key_BracketRight,  // 24-30
        Qt::Key_O, Qt::Key_U, Qt::Key_BracketLeft, Qt::Key_I, Qt::Key_P, Qt::Key_Return, Qt::Key_L,      // 31-37
        Qt::Key_J, Qt::Key_unknown, Qt::Key_K, Qt::Key_Semicolon, Qt::Key_Backslash, Qt::Key_Comma,      // 38-43
        Qt::Key_Slash, Qt::Key_N, Qt::Key_M, Qt::Key_Period, Qt::Key_Tab, Qt::Key_Space,                 // 44-49
        Qt::Key_unknown, Qt::Key_Backspace, Qt::Key_unknown, Qt::Key_Escape, Qt::Key_Meta, Qt::Key_Meta, // 50-55
        Qt::Key_Shift, Qt::Key_CapsLock, Qt::Key_Alt, Qt::Key_Control, Qt::Key_Shift, Qt::Key_Alt,       // 56-61
        Qt::Key_Control, Qt::Key_unknown, Qt::Key_F17, Qt::Key_unknown, Qt::Key_unknown,                 // 62-66
        Qt::Key_unknown, Qt::Key_unknown, Qt::Key_unknown, Qt::Key_unknown, Qt::Key_unknown,             // 67-71
        Qt::Key_unknown, Qt::Key_unknown, Qt::Key_unknown, Qt::Key_unknown, Qt::Key_unknown,             // 72-76
        Qt::Key_unknown, Qt::Key_unknown, Qt::Key_F18, Qt::Key_F19, Qt::Key_unknown, Qt::Key_0,          // 77-82
        Qt::Key_1, Qt::Key_2, Qt::Key_3, Qt::Key_4, Qt::Key_5, Qt::Key_6, Qt::Key_7, Qt::Key_F20,        // 83-90
        Qt::Key_8, Qt::Key_9, Qt::Key_unknown, Qt::Key_unknown, Qt::Key_unknown, Qt::Key_F5, Qt::Key_F6, // 91-97
        Qt::Key_F7, Qt::Key_F3, Qt::Key_F8, Qt::Key_F9, Qt::Key_unknown, Qt::Key_F11, Qt::Key_unknown,   // 98-104
        Qt::Key_F13, Qt::Key_F16, Qt::Key_F14, Qt::Key_unknown, Qt::Key_F10, Qt::Key_unknown,            // 105-110
        Qt::Key_F12, Qt::Key_unknown, Qt::Key_F15, Qt::Key_Help, Qt::Key_Home, Qt::Key_PageUp,           // 111-116
        Qt::Key_Delete, Qt::Key_F4, Qt::Key_End, Qt::Key_F2, Qt::Key_PageDown, Qt::Key_F1, Qt::Key_Left, // 117-123
        Qt::Key_Right, Qt::Key_Down, Qt::Key_Up,                                                         // 124-126
    };
    // The code is used directly as the index into 127 entries, so the range check has to come
    // first. Some codes share a key: 18 and 83 both give Key_1, so the mapping cannot be reversed.
    if (code < 0 || code >= 127)
        return Qt::Key_unknown;
    return table[code];
}
