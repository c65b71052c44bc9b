#pragma once
// The form of the stroke page: the type with its keyframe and reset buttons, one group of
// fields per type (solid colour, linear and radial gradient, picture) and the line group (line,
// edge and cap style, width, over or under the face).

class ColorButton;
class ComboBox;
class ComboFileChooser;
class GradientTool;
class KeyframeButton;
class QGridLayout;
class QLabel;
class QToolButton;
class QWidget;
class RadioButton;
class SpinBox;

struct Ui_StrokeUi {
    QGridLayout* gridLayout_2 = nullptr;
    KeyframeButton* strokeKey = nullptr;
    QLabel* label_86 = nullptr;
    ComboBox* strokeType = nullptr;
    QToolButton* strokeReset = nullptr;
    QWidget* strokeSolidGroup = nullptr;
    ColorButton* solidColor = nullptr;
    SpinBox* solidOpacity = nullptr;
    QWidget* strokeLinearGroup = nullptr;
    GradientTool* linearGradient = nullptr;
    SpinBox* linearStartX = nullptr;
    SpinBox* linearStartY = nullptr;
    SpinBox* linearEndX = nullptr;
    SpinBox* linearEndY = nullptr;
    SpinBox* linearOpacity = nullptr;
    QWidget* strokeRadialGroup = nullptr;
    GradientTool* radialGradient = nullptr;
    SpinBox* radialCenterX = nullptr;
    SpinBox* radialCenterY = nullptr;
    SpinBox* radialEndX = nullptr;
    SpinBox* radialEndY = nullptr;
    SpinBox* radialOpacity = nullptr;
    QWidget* strokeImageGroup = nullptr;
    ComboFileChooser* textureUrl = nullptr;
    SpinBox* textureOffsetX = nullptr;
    SpinBox* textureOffsetY = nullptr;
    SpinBox* textureOpacity = nullptr;
    SpinBox* textureScale = nullptr;
    QWidget* strokeGroup = nullptr;
    ComboBox* strokeStyle = nullptr;
    ComboBox* strokeJoinStyle = nullptr;
    ComboBox* strokeCapStyle = nullptr;
    SpinBox* strokeWidth = nullptr;
    RadioButton* underFill = nullptr;
    RadioButton* overFill = nullptr;

    void setupUi(QWidget* root);
};

namespace Ui {
class StrokeUi : public Ui_StrokeUi {};
} // namespace Ui
