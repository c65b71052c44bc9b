#pragma once
// The forms of the shape pages: the path page's "Closed" switch and the parameter boxes of the
// rectangle, ellipse, polygon and star pages, each with its keyframe button at the top left.
// Radius and roundness boxes reach 9999 and rotation boxes -360 to 360, so a preset resized on
// the canvas (or turned backwards) shows its own values and an edit of one box writes no other
// box's clamped value back.

#include <QCoreApplication>

class CheckBox;
class KeyframeButton;
class QGridLayout;
class QLabel;
class QToolButton;
class QWidget;
class SpinBox;

// The widest radius or roundness the polygon and star boxes hold.
constexpr int kShapeRadiusMaximum = 9999;
// The rotation boxes turn either way by a whole turn.
constexpr int kShapeRotationLimit = 360;

struct Ui_GeometryProperty {
    QWidget* geometryGroup = nullptr;
    QGridLayout* gridLayout_2 = nullptr;
    KeyframeButton* geometryKey = nullptr;
    CheckBox* curveState = nullptr;

    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

struct Ui_RectangleProperty {
    QWidget* rectangleGroup = nullptr;
    QGridLayout* gridLayout_8 = nullptr;
    KeyframeButton* rectangleKey = nullptr;
    QLabel* label_26 = nullptr;
    SpinBox* rectRoundness = nullptr;
    QToolButton* rectangleReset = nullptr;
    QToolButton* topLeft = nullptr;
    QToolButton* topRight = nullptr;
    QToolButton* bottomLeft = nullptr;
    QToolButton* bottomRight = nullptr;

    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

struct Ui_EllipseProperty {
    QWidget* ellipseGroup = nullptr;
    QGridLayout* gridLayout = nullptr;
    KeyframeButton* ellipseKey = nullptr;
    QLabel* label_27 = nullptr;
    SpinBox* startAngle = nullptr;
    QToolButton* ellipseReset = nullptr;
    QLabel* label_28 = nullptr;
    SpinBox* endAngle = nullptr;
    CheckBox* ellipsePie = nullptr;

    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

struct Ui_PolygonProperty {
    QWidget* polygonGroup = nullptr;
    QGridLayout* gridLayout_10 = nullptr;
    KeyframeButton* polygonKey = nullptr;
    QLabel* label_8 = nullptr;
    SpinBox* polygonPoints = nullptr;
    QToolButton* polygonReset = nullptr;
    QLabel* label_12 = nullptr;
    SpinBox* polygonRotation = nullptr;
    QLabel* label_11 = nullptr;
    SpinBox* polygonOuterRadius = nullptr;
    QLabel* label_13 = nullptr;
    SpinBox* polygonOuterRoundness = nullptr;

    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

struct Ui_StarProperty {
    QWidget* starGroup = nullptr;
    QGridLayout* gridLayout = nullptr;
    KeyframeButton* starKey = nullptr;
    QLabel* label = nullptr;
    SpinBox* starPoints = nullptr;
    QToolButton* starReset = nullptr;
    QLabel* label_2 = nullptr;
    SpinBox* starRotation = nullptr;
    QLabel* label_4 = nullptr;
    SpinBox* starInnerRadius = nullptr;
    QLabel* label_5 = nullptr;
    SpinBox* starOuterRadius = nullptr;
    QLabel* label_6 = nullptr;
    SpinBox* starInnerRoundness = nullptr;
    QLabel* label_7 = nullptr;
    SpinBox* starOuterRoundness = nullptr;

    void setupUi(QWidget* page);
    void retranslateUi(QWidget* page);
};

namespace Ui {
class GeometryProperty : public Ui_GeometryProperty {};
class RectangleProperty : public Ui_RectangleProperty {};
class EllipseProperty : public Ui_EllipseProperty {};
class PolygonProperty : public Ui_PolygonProperty {};
class StarProperty : public Ui_StarProperty {};
} // namespace Ui
