#pragma once
// The background strip of the switcher panel: its "BKGD" (background take) and "TAKE" push
// buttons, which the keyboard and MIDI rows press on screen. The strip's own handling of the
// buttons comes with the switcher panel.
//
// Thread: the user-interface thread.

#include <QWidget>

class QPushButton;

class SwitcherMixerWidget : public QWidget {
    Q_OBJECT
public:
    explicit SwitcherMixerWidget(QWidget* parent = nullptr);

    QPushButton* bkgdTakeBtn() const { return m_bkgdTake; }
    QPushButton* takeBtn() const { return m_take; }

private:
    QPushButton* m_bkgdTake;
    QPushButton* m_take;
};
