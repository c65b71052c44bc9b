#pragma once
// One MIDI row: an action of the live program (select a source, a keyer button, TAKE, the
// T-bar, a media page or transport, a volume, an output) bound to one MIDI message. The message
// part is the binding (status 0 means not bound); name is the untranslated label that keys the
// row in the MIDI file, text the label shown, value the fixed text the row emits, and model the
// control value it stands for, whose range is what a MIDI value of 127 is scaled to (0: the
// MIDI value unscaled). trigger() fires the row; the MIDI manager wires whichever signal acts.
//
// Made and deleted by the MIDI manager only. Thread: the user-interface thread.

#include "app/control/Model.h"
#include "libwidgets/midi/QMidiMessage.h"

#include <QObject>
#include <QString>

class MidiShortcut : public QObject, public QMidiMessage {
    Q_OBJECT
public:
    MidiShortcut(const Model& model, const QString& name, const QString& text, const QString& value);

    const QString& name() const { return m_name; }
    const QString& text() const { return m_text; }
    const QString& value() const { return m_value; }
    const Model& model() const { return m_model; }
    bool isBound() const { return getStatus() != MIDI_UNKNOWN; }
    // Whether an incoming message fires this row: status, channel and control equal, and for a
    // note also the velocity. An unbound row matches nothing.
    bool matches(const QMidiMessage& message) const;
    // The incoming MIDI value scaled to the row's range, rounded half up.
    int scaled(int value) const;

    // Emits activated(), then valueChanged(int) with the scaled value, then valueChanged(QString)
    // with the row's value text.
    virtual void trigger(int value);

signals:
    void valueChanged(int value);
    void valueChanged(QString value);
    void activated();

private:
    QString m_name;
    QString m_text;
    QString m_value;
    Model m_model;
};
