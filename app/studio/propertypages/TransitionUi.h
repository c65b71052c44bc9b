#pragma once
// The transition page: whether the current scene, played as a transition, is edited and
// previewed at its start or its end position, and the transition's duration and easing.
// Edits go to the scene directly: no undo steps, no keys.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/PropertyPage.h"
#include "app/studio/propertypages/TransitionUiForm.h"

namespace KStudio {
class BaseEditor;
}

class TransitionUi : public PropertyPage, public Ui::TransitionUi {
    Q_OBJECT
public:
    explicit TransitionUi(QWidget* parent = nullptr);

    void initialize(PropertyView* view) override;
    void blockSignal(bool on);
    void createCurveIcons();

public slots:
    void transitionChanged(double value, bool firstValue);
    void transitionChanged(double value) { transitionChanged(value, true); }
    void transitionChanged() { transitionChanged(0, true); }
    void updateTransition(KStudio::BaseEditor* object);
    void reset();
};
