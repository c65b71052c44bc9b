#pragma once
// The AudioCapture kind: an audio input of the engine in a scene. It has no picture and no
// keyframe channels, and cannot be picked or moved on the canvas. The same input keeps its
// source (a new delay is passed on); another input makes a new source before the old one is
// given back.

#include "libkinetstudio/editors/NodeEditor.h"

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/SourceCallbacks.h"

namespace KStudio {

class AudioCaptureEditorFactory : public NodeEditorFactory {
public:
    explicit AudioCaptureEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class AudioCaptureEditor : public NodeEditor, public InitializeCallback {
public:
    explicit AudioCaptureEditor(BaseEditorFactory* factory);
    ~AudioCaptureEditor() override;

    Media* media() override { return m_source; }
    void load(bool on) override;
    void unLoad() override;

    virtual MediaPreset mediaPreset() const { return value(m_mediaPreset, MediaPreset()); }
    virtual void setMediaPreset(const MediaPreset& preset) { store(m_mediaPreset, preset); }
    virtual bool setMediaPreset(PropertyBase*, const MediaPreset& preset);

    void initializeCallback() override {}
    void textureCreated(Media*) override {}
    void formatChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    void connectionChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    int layoutType() override { return -1; }
    int layoutIndex() override { return -1; }

private:
    Property<MediaPreset>* m_mediaPreset = nullptr;
    Media* m_source = nullptr;
};

} // namespace KStudio
