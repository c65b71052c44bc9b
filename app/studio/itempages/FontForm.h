#pragma once
// The form of the text page: font family, the style and alignment buttons, size, kerning,
// leading, baseline and the three rotations, with the keyframe and reset buttons at the top.

class FontComboBox;
class KeyframeButton;
class QFrame;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QToolButton;
class QWidget;
class SpinBox;

struct Ui_FontProperty {
    QWidget* fontGroup = nullptr;
    QGridLayout* gridLayout = nullptr;
    KeyframeButton* textKey = nullptr;
    QLabel* label = nullptr;
    FontComboBox* fontFamily = nullptr;
    QToolButton* textReset = nullptr;
    QHBoxLayout* horizontalLayout = nullptr;
    QToolButton* buttonBold = nullptr;
    QToolButton* buttonItalic = nullptr;
    QToolButton* buttonUnder = nullptr;
    QFrame* line_2 = nullptr;
    QToolButton* buttonAlignLeft = nullptr;
    QToolButton* buttonAlignCenter = nullptr;
    QToolButton* buttonAlignRight = nullptr;
    QLabel* label_2 = nullptr;
    SpinBox* fontSize = nullptr;
    QLabel* label_3 = nullptr;
    SpinBox* fontKernning = nullptr;
    QLabel* label_4 = nullptr;
    SpinBox* fontLeading = nullptr;
    QLabel* label_5 = nullptr;
    SpinBox* fontBaseline = nullptr;
    QLabel* label_6 = nullptr;
    SpinBox* fontRotationX = nullptr;
    QLabel* label_7 = nullptr;
    SpinBox* fontRotationY = nullptr;
    QLabel* label_8 = nullptr;
    SpinBox* fontRotationZ = nullptr;

    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

namespace Ui {
class FontProperty : public Ui_FontProperty {};
} // namespace Ui
