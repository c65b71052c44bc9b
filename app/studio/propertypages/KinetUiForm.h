#pragma once
// The form of the camera page: the camera's position, rotation (only about the screen's axis
// shown), zoom, and the duration and easing of a camera move, each with a reset button.

class ComboBox;
class QGridLayout;
class QLabel;
class QToolButton;
class QWidget;
class SpinBox;

struct Ui_KinetUi {
    QGridLayout* gridLayout = nullptr;
    QLabel* label_3 = nullptr;
    QLabel* label_4 = nullptr;
    QLabel* label_9 = nullptr;
    QLabel* label = nullptr;
    QLabel* label_5 = nullptr;
    QLabel* label_6 = nullptr;
    SpinBox* cameraPosX = nullptr;
    SpinBox* cameraPosY = nullptr;
    SpinBox* cameraRotateX = nullptr;
    SpinBox* cameraRotateY = nullptr;
    SpinBox* cameraRotateZ = nullptr;
    SpinBox* cameraScale = nullptr;
    SpinBox* duration = nullptr;
    ComboBox* easing = nullptr;
    QToolButton* positionReset = nullptr;
    QToolButton* rotateReset = nullptr;
    QToolButton* zoomReset = nullptr;
    QToolButton* durationReset = nullptr;
    QToolButton* easingReset = nullptr;

    void setupUi(QWidget* root);
};

namespace Ui {
class KinetUi : public Ui_KinetUi {};
} // namespace Ui
