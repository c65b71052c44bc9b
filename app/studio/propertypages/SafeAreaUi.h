#pragma once
// The safe-area page of the property panel: the title-safe and action-safe guides the canvas
// draws over every scene (none, SMPTE / EBU, 90 % / 80 % or custom scales), their colours and
// whether objects snap to the title-safe edges. The setting is the user's: kept in the settings
// under "ks.safearea.*", written at every change, and handed to the canvas view.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/PropertyPage.h"
#include "app/studio/propertypages/SafeAreaUiForm.h"

class SafeAreaUi : public PropertyPage, public Ui::SafeAreaUi {
    Q_OBJECT
public:
    explicit SafeAreaUi(QWidget* parent = nullptr);

    void initialize(PropertyView* view) override;

private slots:
    void safeAreaChange(int idx);
    void reset();
    void magnetChange(bool value);
    void with43Change(bool value);
    void colorChange();
    void valueChange();

private:
    // Shows the scales of the type: fixed for the standard ones, the stored ones for custom.
    void showScales(int type, bool stored);
};
