#pragma once
// One row of the MIDI mapping page: the MIDI row's text, its learn field (which edits the MIDI
// row's own binding) and a clear button. The row's object name is the MIDI row's name.
//
// Thread: the user-interface thread.

#include <QWidget>

class MidiSequenceEdit;
class QLabel;
class QToolButton;

class MidiItem : public QWidget {
    Q_OBJECT
public:
    explicit MidiItem(QWidget* parent = nullptr);

    QLabel* nameLabel() const { return m_nameLabel; }
    MidiSequenceEdit* keySequence() const { return m_keySequence; }
    QToolButton* clearButton() const { return m_clear; }

private:
    QLabel* m_nameLabel;
    MidiSequenceEdit* m_keySequence;
    QToolButton* m_clear;
};
