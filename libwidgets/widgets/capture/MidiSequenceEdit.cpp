/*
 * Edits a MIDI message in place through a borrowed pointer. Setting, clearing and restoring end in
 * updateKeySequence, which writes the four values into the caller's message and refreshes the
 * label, while updateOldKeySequence copies the other way to make the current values the new
 * restore point.
 */
#include "libwidgets/widgets/capture/MidiSequenceEdit.h"

#include "libwidgets/widgets/capture/CaptureField.h"

#include <QLabel>

MidiSequenceEdit::MidiSequenceEdit(QWidget* parent)
    : QWidget(parent)
{
    CaptureField::setUp(this);
}

MidiSequenceEdit::~MidiSequenceEdit() = default;

QString MidiSequenceEdit::text() const
{
    auto* label = findChild<QLabel*>(QStringLiteral("edit"));
    return label ? label->text() : QString();
}

void MidiSequenceEdit::updateKeySequence(QMidiMessage* m)
{
    if (!m_keySequence || !m)
        return;
    m_keySequence->setStatus(m->getStatus());
    m_keySequence->setChannel(m->getChannel());
    m_keySequence->setControl(m->getControl());
    m_keySequence->setValue(m->getValue());
    // An unknown status blanks the label, but the values have already been copied.
    if (m->getStatus() == MIDI_UNKNOWN) {
        CaptureField::showText(this, QString());
        return;
    }
    CaptureField::showText(this, QStringLiteral("%1 Channel %2, Key %3, Value %4")
                                     .arg(QMidiMessage::getStatus(m->getStatus()))
                                     .arg(m->getChannel())
                                     .arg(m->getControl())
                                     .arg(m->getValue()));
}

void MidiSequenceEdit::setKeySequence(QMidiMessage* sequence)
{
    // Stored before the update, which then copies the message onto itself and in effect only
    // refreshes the label. With null the update returns early and the label keeps its old text.
    m_keySequence = sequence;
    updateKeySequence(sequence);
}

void MidiSequenceEdit::setOldKeySequence(const QMidiMessage& sequence)
{
    m_oldKeySequence = sequence;
}

void MidiSequenceEdit::clearKeySequence()
{
    if (!m_keySequence)
        return;
    m_keySequence->clear();
    updateKeySequence(m_keySequence);
}

void MidiSequenceEdit::restoreKeySequence()
{
    // Writes the kept values into the caller's message; the pointer itself stays the same.
    updateKeySequence(&m_oldKeySequence);
}

void MidiSequenceEdit::updateOldKeySequence()
{
    if (!m_keySequence)
        return;
    m_oldKeySequence.setStatus(m_keySequence->getStatus());
    m_oldKeySequence.setChannel(m_keySequence->getChannel());
    m_oldKeySequence.setControl(m_keySequence->getControl());
    m_oldKeySequence.setValue(m_keySequence->getValue());
}

void MidiSequenceEdit::paintEvent(QPaintEvent*)
{
    CaptureField::paint(this);
}
