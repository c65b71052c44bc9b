#pragma once
// The transform page of the property panel: size, position, rotation, scale, shear and anchor
// of the selected objects, each value group with its keyframe button, one "<name>'s transform
// change" undo step per edit or drag. Positions are shown as the top-left corner of the scaled
// rectangle (less anchor and crop); a selection whose values differ shows "--" and moves every
// object by the same amount. With a lock on, the other side follows the ratio; when the other
// side is 0 there is no ratio and the edited value changes alone.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/PropertyPage.h"
#include "app/studio/propertypages/TransformUiForm.h"

#include <QPointF>

namespace KStudio {
class BaseEditor;
class NodeEditor;
} // namespace KStudio

class TransformUi : public PropertyPage, public Ui::TransformUi {
    Q_OBJECT
public:
    // The 13 values a selection may agree on (bits of sameCheck()).
    enum Same : int {
        SameWidth = 1 << 0,
        SameHeight = 1 << 1,
        SameX = 1 << 2,
        SameY = 1 << 3,
        SameRotateX = 1 << 4,
        SameRotateY = 1 << 5,
        SameRotateZ = 1 << 6,
        SameScaleX = 1 << 7,
        SameScaleY = 1 << 8,
        SameShearX = 1 << 9,
        SameShearY = 1 << 10,
        SameAnchorX = 1 << 11,
        SameAnchorY = 1 << 12,
        SameAll = (1 << 13) - 1,
    };

    explicit TransformUi(QWidget* parent = nullptr);

    void initialize(PropertyView* view) override;
    void blockSignal(bool on);
    int sameCheck(KStudio::BaseEditor* object) const;
    // The size fields and the size lock, disabled for groups and texts.
    void setSizeEnabled(bool on);

    // The offset between an object's position and the position shown for it.
    static QPointF shownOffset(const KStudio::NodeEditor* node);
    // A scale factor of a box value in percent (exactly 0 is kept at 0.0001).
    static float scaleFactor(double percent);

public slots:
    void transformChanged(double value, bool firstValue);
    void transformChanged(double value) { transformChanged(value, true); }
    void transformChanged() { transformChanged(0, true); }
    void updateTransform(KStudio::BaseEditor* object);
    void reset();

private:
    void apply(KStudio::NodeEditor* node, KStudio::NodeEditor* first, QObject* source);
    void showPosition(const KStudio::NodeEditor* node);
};
