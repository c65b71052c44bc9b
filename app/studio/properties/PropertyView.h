#pragma once
// The studio's property panel: foldable groups of pages that show and edit the common
// properties of the selection (transform, item properties, fill, stroke, blending, mask, crop,
// layer effect; with nothing selected camera, safe area and background). It follows the
// presented object's property set so the pages reload when values change elsewhere, and serves
// the pages' keyframe buttons.
//
// Pages write through lastObjects() and bracket their writes with setBlocakSignal(true/false)
// so that their own changes reload nothing.
//
// Thread: the user-interface thread. Owned by the studio window.

#include "libkinetstudio/model/PropertySetListener.h"

#include <QList>
#include <QWidget>

namespace KStudio {
class BaseEditor;
class IEvent;
class PropertySet;
} // namespace KStudio
class ActionGroup;
class ActionPanel;
class BackgroundUi;
class BlendingUi;
class CropUi;
class FillUi;
class KeyframeButton;
class KinetUi;
class LayerEffectUi;
class MaskUi;
class PropertyUi;
class QScrollArea;
class QStackedWidget;
class SafeAreaUi;
class StrokeUi;
class TransformUi;
class TransitionUi;

class PropertyView : public QWidget, public KStudio::PropertySetListener {
    Q_OBJECT
public:
    explicit PropertyView(QWidget* parent = nullptr);
    ~PropertyView() override;

    // Hands the panel to every page and connects the reload signals and keyframe buttons.
    void initialize();
    // Shows the groups for the object (a multi-selection stands for its members); null shows
    // the current scene's camera, transition, safe area and background.
    void presentView(KStudio::BaseEditor* editor);
    // Lets go of the presented object and the scenes it listens to, and of the library's events:
    // the window calls it before the library and its documents go.
    void release();
    KStudio::BaseEditor* lastObject() const { return m_editor; }
    // Both pages scrolled back to their top (a newly opened scene starts there).
    void scrollToTop();
    // What an edit applies to: the members of a multi-selection, else the presented object.
    QList<KStudio::BaseEditor*> lastObjects() const;
    // While set, property changes reload no page (spelt so: the pages call it by this name).
    void setBlocakSignal(bool on) { m_ignore = on; }
    bool isSignalBlocked() const { return m_ignore; }

    // Refreshes every keyframe button's indicators for the editor (null clears them).
    void keyframeStatus(KStudio::BaseEditor* editor);
    // Refreshes the buttons of one keyframe kind (303 to 317; others are ignored).
    void keyframeStatus(KStudio::BaseEditor* editor, int type);
    void updateKeyframeStatus(KStudio::BaseEditor* editor, KeyframeButton* button);

    void onPropertyChanged(KStudio::PropertySet* set, KStudio::PropertyBase* property) override;

    TransformUi* transformPage() const { return m_transform; }
    PropertyUi* propertyPage() const { return m_property; }
    PropertyUi* textPage() const { return m_property; }
    BlendingUi* blendingPage() const { return m_blending; }
    MaskUi* maskPage() const { return m_mask; }
    CropUi* cropPage() const { return m_crop; }
    FillUi* fillPage() const { return m_fill; }
    StrokeUi* strokePage() const { return m_stroke; }
    LayerEffectUi* layerEffectPage() const { return m_layerEffect; }
    KinetUi* cameraPage() const { return m_camera; }
    TransitionUi* transitionPage() const { return m_transition; }
    BackgroundUi* backgroundPage() const { return m_background; }
    SafeAreaUi* safeAreaPage() const { return m_safeArea; }
    // The group titled so ("Transform", "Fill", "Background", ...); null for another title.
    ActionGroup* group(const QString& title) const;
    QStackedWidget* stackedWidget() const { return m_stack; }
    bool isPlaying() const { return m_playing; }

signals:
    void updateTransform(KStudio::BaseEditor* editor);
    void updateMedia(KStudio::BaseEditor* editor);
    void updateBrowser(KStudio::BaseEditor* editor);
    void updateChat(KStudio::BaseEditor* editor);
    void updateScreenCapture(KStudio::BaseEditor* editor);
    void updateVideoCapture(KStudio::BaseEditor* editor);
    void updateAudioCapture(KStudio::BaseEditor* editor);
    void updateImage(KStudio::BaseEditor* editor);
    void updateClip(KStudio::BaseEditor* editor);
    void updateNdi(KStudio::BaseEditor* editor);
    void updateNetStream(KStudio::BaseEditor* editor);
    void updateHlsStream(KStudio::BaseEditor* editor);
    void updateScrollText(KStudio::BaseEditor* editor);
    void updateClock(KStudio::BaseEditor* editor);
    void updateText(KStudio::BaseEditor* editor);
    void updateGeometry(KStudio::BaseEditor* editor);
    void updateShape(KStudio::BaseEditor* editor);
    void updateCrop(KStudio::BaseEditor* editor);
    void updateBlending(KStudio::BaseEditor* editor);
    void updateMask(KStudio::BaseEditor* editor);
    void updateFill(KStudio::BaseEditor* editor);
    void updateStroke(KStudio::BaseEditor* editor);
    void updateLayerEffect(KStudio::BaseEditor* editor);
    void updateCamera(KStudio::BaseEditor* editor);
    void updateBackground(KStudio::BaseEditor* editor);

public slots:
    void playStatus(bool playing);

private slots:
    void addKeyframe(int type);
    void removeKeyframe(int type);
    void previousKeyframe(int type);
    void nextKeyframe(int type);

private:
    ActionPanel* buildPage(const QString& suffix, const QString& scrollName, const QString& contentsName,
                           const QString& panelName);
    ActionGroup* addGroup(ActionPanel* panel, const QString& title, QWidget* page);
    // Shows the item page of a shape, text or source kind; other kinds keep the one shown.
    void chooseItemPage(KStudio::BaseEditor* editor);
    void jumpToKeyframe(int type, bool forward);
    QList<KeyframeButton*> keyButtons(int type) const;
    // The object model destroys an object: the panel forgets it.
    void onObjectState(KStudio::IEvent* event);
    void forget(KStudio::BaseEditor* object);

    QStackedWidget* m_stack = nullptr;
    ActionPanel* m_mainPanel = nullptr;
    ActionPanel* m_backgroundPanel = nullptr;
    TransformUi* m_transform = nullptr;
    PropertyUi* m_property = nullptr;
    BlendingUi* m_blending = nullptr;
    MaskUi* m_mask = nullptr;
    CropUi* m_crop = nullptr;
    FillUi* m_fill = nullptr;
    StrokeUi* m_stroke = nullptr;
    LayerEffectUi* m_layerEffect = nullptr;
    KinetUi* m_camera = nullptr;
    TransitionUi* m_transition = nullptr;
    BackgroundUi* m_background = nullptr;
    SafeAreaUi* m_safeArea = nullptr;
    ActionGroup* m_transformGroup = nullptr;
    ActionGroup* m_propertyGroup = nullptr;
    ActionGroup* m_blendingGroup = nullptr;
    ActionGroup* m_maskGroup = nullptr;
    ActionGroup* m_cropGroup = nullptr;
    ActionGroup* m_fillGroup = nullptr;
    ActionGroup* m_strokeGroup = nullptr;
    ActionGroup* m_layerEffectGroup = nullptr;
    ActionGroup* m_cameraGroup = nullptr;
    ActionGroup* m_transitionGroup = nullptr;
    ActionGroup* m_backgroundGroup = nullptr;
    ActionGroup* m_safeAreaGroup = nullptr;
    KStudio::BaseEditor* m_editor = nullptr;
    // The scenes whose property sets the panel listens to (for the background and camera pages).
    QList<KStudio::BaseEditor*> m_scenes;
    bool m_ignore = false;
    bool m_playing = false;
    bool m_subscribed = false;
};
