#pragma once
// The controls of the fill page, which the background page has too: the kind selector, the
// solid, linear, radial and picture groups with their fields, the keyframe and reset buttons and
// the checkerboard swatches of an empty background.
//
// Thread: the user-interface thread. Owned by its page.

#include "libkinetstudio/values/FillStyle.h"

#include <QList>

class ColorButton;
class ComboBox;
class ComboFileChooser;
class GradientTool;
class KeyframeButton;
class PropertyPage;
class QToolButton;
class QWidget;
class SpinBox;

namespace KStudio {
class BaseEditor;
}

struct FillForm {
    // Builds the controls into page (its keyframe button from the page, so its presses reach it).
    void setupUi(QWidget* page, KeyframeButton* key);

    // The percent shown for an alpha and the alpha of a percent (halves upward).
    static int percentOf(int alpha);
    static int alphaOf(double percent);

    // Hides the solid, linear, radial and picture groups and shows the one of the kind.
    void showKind(int type);
    QList<QWidget*> valueControls() const;

    KeyframeButton* fillKey = nullptr;
    ComboBox* fillType = nullptr;
    QToolButton* fillReset = nullptr;
    QWidget* fillNoneGroup = nullptr;
    QToolButton* colorDark = nullptr;
    QToolButton* colorLight = nullptr;
    QWidget* fillSolidGroup = nullptr;
    ColorButton* solidColor = nullptr;
    SpinBox* solidOpacity = nullptr;
    QWidget* fillLinearGroup = nullptr;
    GradientTool* linearGradient = nullptr;
    SpinBox* linearStartX = nullptr;
    SpinBox* linearStartY = nullptr;
    SpinBox* linearEndX = nullptr;
    SpinBox* linearEndY = nullptr;
    SpinBox* linearOpacity = nullptr;
    QWidget* fillRadialGroup = nullptr;
    GradientTool* radialGradient = nullptr;
    SpinBox* radialCenterX = nullptr;
    SpinBox* radialCenterY = nullptr;
    SpinBox* radialEndX = nullptr;
    SpinBox* radialEndY = nullptr;
    SpinBox* radialOpacity = nullptr;
    QWidget* fillImageGroup = nullptr;
    ComboFileChooser* textureUrl = nullptr;
    SpinBox* textureOffsetX = nullptr;
    SpinBox* textureOffsetY = nullptr;
    SpinBox* textureOpacity = nullptr;
    SpinBox* textureScale = nullptr;
};
