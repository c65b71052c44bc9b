#pragma once
// The form of the mask page: the feather with its keyframe and reset buttons, whether the
// object masks and inverts, and whether it masks by its alpha channel or by black.

class CheckBox;
class KeyframeButton;
class QGridLayout;
class QLabel;
class QRadioButton;
class QToolButton;
class QWidget;
class SpinBox;

struct Ui_MaskUi {
    QGridLayout* gridLayout = nullptr;
    KeyframeButton* maskKey = nullptr;
    QLabel* label_3 = nullptr;
    SpinBox* feather = nullptr;
    QToolButton* maskReset = nullptr;
    CheckBox* isMask = nullptr;
    CheckBox* invertMask = nullptr;
    QRadioButton* isAlpha = nullptr;
    QRadioButton* isBlack = nullptr;

    void setupUi(QWidget* root);
};

namespace Ui {
class MaskUi : public Ui_MaskUi {};
} // namespace Ui
