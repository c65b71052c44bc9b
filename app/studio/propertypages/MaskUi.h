#pragma once
// The mask page of the property panel: whether the selected objects mask what lies under them,
// inverted or not, by their alpha channel or by black, and the width of the mask's soft edge;
// one "<name>'s mask change" undo step per edit or drag, a key of the mask channel where it has
// keys or automatic keyframing is on. A selection of differing feathers shows "--" and adds.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/PropertyPage.h"
#include "app/studio/propertypages/MaskUiForm.h"

namespace KStudio {
class BaseEditor;
}

class MaskUi : public PropertyPage, public Ui::MaskUi {
    Q_OBJECT
public:
    enum Same : int { SameFeather = 1, SameMask = 2, SameAlpha = 4, SameInvert = 8, SameAll = 15 };

    explicit MaskUi(QWidget* parent = nullptr);

    void initialize(PropertyView* view) override;
    void blockSignal(bool on);
    int sameCheck(KStudio::BaseEditor* object) const;

public slots:
    void maskChanged(double value, bool firstValue);
    void maskChanged(double value) { maskChanged(value, true); }
    void maskChanged() { maskChanged(0, true); }
    void updateMask(KStudio::BaseEditor* object);
    void reset();
};
