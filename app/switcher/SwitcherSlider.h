#pragma once
// The switcher's T-bar. isFirstValue() tells the T-bar command whether a value is the first of
// a new drag; the drag itself comes with the switcher panel, so until then no value is.
//
// Thread: the user-interface thread.

#include <QWidget>

class SwitcherSlider : public QWidget {
    Q_OBJECT
public:
    explicit SwitcherSlider(QWidget* parent = nullptr);
    bool isFirstValue() const { return m_firstValue; }

private:
    bool m_firstValue = false;
};
