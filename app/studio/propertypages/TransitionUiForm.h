#pragma once
// The form of the transition page: whether the scene is edited at the start or the end of its
// transition, and the transition's duration and easing with their reset buttons.

class ComboBox;
class QGridLayout;
class QLabel;
class QPushButton;
class QToolButton;
class QWidget;
class SpinBox;

struct Ui_TransitionUi {
    QGridLayout* gridLayout = nullptr;
    QPushButton* startPosition = nullptr;
    QPushButton* endPosition = nullptr;
    QLabel* label_5 = nullptr;
    SpinBox* duration = nullptr;
    QToolButton* durationReset = nullptr;
    QLabel* label_6 = nullptr;
    ComboBox* easing = nullptr;
    QToolButton* easingReset = nullptr;

    void setupUi(QWidget* root);
};

namespace Ui {
class TransitionUi : public Ui_TransitionUi {};
} // namespace Ui
