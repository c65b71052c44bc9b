#pragma once
// The form of the scrolling-text page: the button that opens the editor window, the finish
// action, the four scroll directions and the speed with its reset.

class ComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class Slider;
class SpinBox;

struct Ui_ScrollTextProperty {
    QWidget* clipGroup = nullptr;
    QGridLayout* gridLayout = nullptr;
    QPushButton* editorOpen = nullptr;
    QLabel* finishActionLabel = nullptr;
    ComboBox* finishAction = nullptr;
    QLabel* durationLabel = nullptr;
    QToolButton* leftBtn = nullptr;
    QToolButton* rightBtn = nullptr;
    QToolButton* upBtn = nullptr;
    QToolButton* downBtn = nullptr;
    QLabel* label_29 = nullptr;
    Slider* speedSlider = nullptr;
    SpinBox* speedSpin = nullptr;
    QToolButton* rollTextReset = nullptr;

    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

namespace Ui {
class ScrollTextProperty : public Ui_ScrollTextProperty {};
} // namespace Ui
