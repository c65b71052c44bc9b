#pragma once
// The MIDI-learn field: shows a MIDI message as "<status> Channel <n>, Key <n>, Value <n>".
// The mapping editor feeds it arriving messages while learning and can clear, restore or
// commit it. It edits a message that belongs to its caller (set with setKeySequence, which
// must outlive the field's use of it) and keeps its own copy of the previous one. Until a
// message is set the editing slots do nothing. User-interface thread; owned by its Qt parent.

#include "libwidgets/midi/QMidiMessage.h"

#include <QWidget>

class MidiSequenceEdit : public QWidget {
    Q_OBJECT
public:
    explicit MidiSequenceEdit(QWidget* parent = nullptr);
    ~MidiSequenceEdit() override;

    QMidiMessage* keySequence() const { return m_keySequence; }
    QMidiMessage oldKeySequence() const { return m_oldKeySequence; }
    // Copies status, channel, control and value of m into the edited message and shows them.
    void updateKeySequence(QMidiMessage* m);
    QString text() const;

signals:
    void keySequenceChanged(QMidiMessage sequence);

public slots:
    void setKeySequence(QMidiMessage* sequence);
    void setOldKeySequence(const QMidiMessage& sequence);
    void clearKeySequence();
    void restoreKeySequence();
    void updateOldKeySequence();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QMidiMessage* m_keySequence = nullptr;
    QMidiMessage m_oldKeySequence;
};
