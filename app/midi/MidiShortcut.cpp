/*
 * Compares an incoming message with a row's binding and fires the row's signals with a value
 * scaled to its model's range.
 */
#include "app/midi/MidiShortcut.h"

#include <cmath>

MidiShortcut::MidiShortcut(const Model& model, const QString& name, const QString& text, const QString& value)
    : m_name(name), m_text(text), m_value(value), m_model(model)
{
    clear();
}

bool MidiShortcut::matches(const QMidiMessage& message) const
{
    if (!isBound() || getStatus() != message.getStatus() || getChannel() != message.getChannel() ||
        getControl() != message.getControl())
        return false;
    if (getStatus() == MIDI_NOTE_ON || getStatus() == MIDI_NOTE_OFF)
        return getValue() == message.getValue();
    return true;
}

int MidiShortcut::scaled(int value) const
{
    if (m_model.range <= 0)
        return value;
    // With a range of 255, 64 gives 128.5 + 0.5, floored to 129; 127 gives the full 255.
    return int(std::floor(value * (m_model.range / 127.0) + 0.5));
}

void MidiShortcut::trigger(int value)
{
    const int v = scaled(value);
    emit activated();
    emit valueChanged(v);
    emit valueChanged(m_value);
}
