#pragma once
// One row of the hotkey editor page: the shortcut's text, its key field and a clear button.
// The row's object name is the shortcut's name.
//
// Thread: the user-interface thread.

#include <QWidget>

class KeySequenceEdit;
class QLabel;
class QToolButton;

class HotkeyItem : public QWidget {
    Q_OBJECT
public:
    explicit HotkeyItem(QWidget* parent = nullptr);

    QLabel* nameLabel() const { return m_nameLabel; }
    KeySequenceEdit* keySequence() const { return m_keySequence; }
    QToolButton* clearButton() const { return m_clear; }

private:
    QLabel* m_nameLabel;
    KeySequenceEdit* m_keySequence;
    QToolButton* m_clear;
};
