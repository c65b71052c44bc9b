#pragma once
// The ScreenCapture and Ndi kinds: a display of this computer, or a source received over NDI,
// captured by the engine. Both take the source's picture size at the first notification (or
// paint) that finds one; until then every paint that draws asks again.
//  - ScreenCapture keeps its source while the display stays and hands it the new capture
//    options (and a changed audio input); another display makes a new source first.
//  - Ndi keeps its source while name, address, bandwidth and audio-only stay; a change makes
//    a new source of its own (never one shared with another user). An audio-only source has
//    no picture: the object then cannot be picked or moved.
//
// Threads: the properties on the user-interface thread; initializeCallback from engine threads
// (carried over to the user-interface thread) and from paint.

#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/media/EngineNotifier.h"
#include "libkinetstudio/media/SourceLayer.h"

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/SourceCallbacks.h"

#include <atomic>

namespace KStudio {

class CaptureEditorFactory : public ShapeEditorFactory {
public:
    // ndi: "Ndi" (207), else "ScreenCapture" (202).
    CaptureEditorFactory(SceneManager* manager, bool ndi);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;

private:
    bool m_ndi;
};

class CaptureEditor : public ShapeEditor, public InitializeCallback {
public:
    CaptureEditor(BaseEditorFactory* factory, bool ndi);
    ~CaptureEditor() override;

    bool isNdi() const { return m_ndi; }
    Media* media() override { return m_source; }
    void load(bool on) override;
    void unLoad() override;
    void reset(AnimationType channel) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    virtual MediaPreset mediaPreset() const { return value(m_mediaPreset, MediaPreset()); }
    virtual void setMediaPreset(const MediaPreset& preset) { store(m_mediaPreset, preset); }
    virtual bool setMediaPreset(PropertyBase*, const MediaPreset& preset);
    bool isSized() const { return m_sized; }

    void initializeCallback() override;
    void textureCreated(Media*) override {}
    void formatChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    void connectionChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    int layoutType() override { return -1; }
    int layoutIndex() override { return -1; }

private:
    void applyScreen(MediaPreset& copy);
    void applyNdi(MediaPreset& copy);
    void takeSize();

    bool m_ndi;
    Property<MediaPreset>* m_mediaPreset = nullptr;
    Media* m_source = nullptr;
    std::atomic<bool> m_sized{false};
    EngineNotifier m_relay;
};

using ScreenCaptureEditor = CaptureEditor;
using NdiEditor = CaptureEditor;

} // namespace KStudio
