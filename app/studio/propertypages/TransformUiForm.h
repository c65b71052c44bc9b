#pragma once
// The form of the transform page: size with its lock, position, rotation about three axes,
// scale with its lock, shear and anchor, each row with its keyframe button and most with a
// reset button, in one grid.

class KeyframeButton;
class QFrame;
class QGridLayout;
class QLabel;
class QToolButton;
class QWidget;
class SpinBox;

struct Ui_TransformUi {
    QGridLayout* gridLayout = nullptr;
    QFrame* frame = nullptr;
    QGridLayout* frameLayout = nullptr;
    KeyframeButton* sizeKey = nullptr;
    KeyframeButton* positionKey = nullptr;
    KeyframeButton* rotateKey = nullptr;
    KeyframeButton* scaleKey = nullptr;
    KeyframeButton* shearKey = nullptr;
    KeyframeButton* anchorKey = nullptr;
    QLabel* label_8 = nullptr;
    QLabel* label_92 = nullptr;
    QLabel* label_7 = nullptr;
    QLabel* label_93 = nullptr;
    QLabel* label_6 = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_119 = nullptr;
    QLabel* label_2 = nullptr;
    QLabel* label_125 = nullptr;
    QLabel* label = nullptr;
    QLabel* label_117 = nullptr;
    SpinBox* transformWidth = nullptr;
    SpinBox* transformHeight = nullptr;
    SpinBox* transformX = nullptr;
    SpinBox* transformY = nullptr;
    SpinBox* rotateX = nullptr;
    SpinBox* rotateY = nullptr;
    SpinBox* rotateZ = nullptr;
    SpinBox* scaleX = nullptr;
    SpinBox* scaleY = nullptr;
    SpinBox* shearX = nullptr;
    SpinBox* shearY = nullptr;
    SpinBox* anchorX = nullptr;
    SpinBox* anchorY = nullptr;
    QToolButton* sizeAspect = nullptr;
    QToolButton* scaleAspect = nullptr;
    QToolButton* sizeReset = nullptr;
    QToolButton* rotateReset = nullptr;
    QToolButton* scaleReset = nullptr;
    QToolButton* shearReset = nullptr;
    QToolButton* anchorReset = nullptr;

    void setupUi(QWidget* root);
};

namespace Ui {
class TransformUi : public Ui_TransformUi {};
} // namespace Ui
