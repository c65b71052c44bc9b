#pragma once
// The camera page of the property panel: position, rotation, zoom, and the duration and easing
// of the moves of the current scene's camera. An edit goes to the scene's camera and to its
// current camera kinet (the one "cameraUUID" names), whose thumbnail is then drawn again from
// the scene's last rendered frame; a scene whose "cameraUUID" names no kinet takes no edit.
// Edits are no undo steps and write no keys.
//
// Thread: the user-interface thread. Owned by the panel.

#include "app/studio/properties/PropertyPage.h"
#include "app/studio/propertypages/KinetUiForm.h"
#include "libkinetstudio/values/ScenePresets.h"

namespace KStudio {
class BaseEditor;
class SceneEditor;
} // namespace KStudio

class KinetUi : public PropertyPage, public Ui::KinetUi {
    Q_OBJECT
public:
    explicit KinetUi(QWidget* parent = nullptr);

    void initialize(PropertyView* view) override;
    void blockSignal(bool on);
    void createCurveIcons();

    // The camera list's thumbnail of the copy of the scene picture the window has, drawn in the
    // canvas's GL context with the canvas let go; null without a picture or a context.
    static QPixmap sceneThumbnail();

public slots:
    void cameraChanged(double value, bool firstValue);
    void cameraChanged(double value) { cameraChanged(value, true); }
    void cameraChanged() { cameraChanged(0, true); }
    void updateCamera(KStudio::BaseEditor* object);
    void reset();
};
