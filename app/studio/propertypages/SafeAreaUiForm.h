#pragma once
// The form of the safe-area page: the type list with its reset button, the magnet and 4:3
// switches, and the title-safe and action-safe scales with their colours.

class CheckBox;
class ColorButton;
class ComboBox;
class QGridLayout;
class QLabel;
class QToolButton;
class QWidget;
class SpinBox;

struct Ui_SafeAreaUi {
    QGridLayout* gridLayout = nullptr;
    QWidget* widget = nullptr;
    QLabel* label_6 = nullptr;
    ComboBox* safeAreaType = nullptr;
    QToolButton* safeAreaReset = nullptr;
    CheckBox* magnet = nullptr;
    CheckBox* with43 = nullptr;
    QLabel* titleLabel = nullptr;
    SpinBox* titleScale = nullptr;
    QLabel* titlePer = nullptr;
    ColorButton* titleColor = nullptr;
    QLabel* actionLabel = nullptr;
    SpinBox* actionScale = nullptr;
    QLabel* actionPer = nullptr;
    ColorButton* actionColor = nullptr;

    void setupUi(QWidget* root);
};

namespace Ui {
class SafeAreaUi : public Ui_SafeAreaUi {};
} // namespace Ui
