#pragma once
// The blending page of the property panel: the opacity (0 to 100 %) and blend mode of the
// selected objects, each edit one "<name>'s opacity change" undo step; a selection of differing
// opacities shows "--" and adds the value to each object's own.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/pages/OtherPages.h"

class ComboBox;
class SpinBox;

class BlendingUi : public PlainPage {
    Q_OBJECT
public:
    explicit BlendingUi(QWidget* parent = nullptr);

    void initialize(PropertyView* view) override;
    void blockSignal(bool on);
    // Bit 0: one opacity across the selection; bit 8: one blend mode.
    int sameCheck(KStudio::BaseEditor* object) const;

public slots:
    void blendingChanged(double value = 0, bool firstValue = true);
    void updateBlending(KStudio::BaseEditor* object);
    void reset();

private:
    void selectMode(int mode);

    KeyframeButton* m_key = nullptr;
    ComboBox* m_mode = nullptr;
    SpinBox* m_opacity = nullptr;
    QToolButton* m_reset = nullptr;
};
