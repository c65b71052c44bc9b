#pragma once
// The ScreenCapture and Ndi kinds: a display of this computer, or a source received over NDI,
// captured by the engine. Both take the source's picture size at the first notification (or
// paint) that finds one; until then every paint that draws asks again.
//  - ScreenCapture keeps its source while the display stays and hands it the new capture
//    options (and a changed audio input); another display makes a new source first.
//  - Ndi keeps its source while name, address, bandwidth and audio-only stay; a change makes
//    a new source of its own (never one shared with another user). An audio-only source has
//    no picture: the object then cannot be picked or moved. A new object is named after its
//    NDI source.

#include "libkinetstudio/media/EngineSourceEditor.h"

#include <atomic>

namespace KStudio {

class CaptureEditorFactory : public EngineSourceEditorFactory {
public:
    // ndi: "Ndi" (207), else "ScreenCapture" (202).
    CaptureEditorFactory(SceneManager* manager, bool ndi);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;

protected:
    BaseEditor* newObject() override;
    bool aliasFromPreset() const override { return false; }

private:
    bool m_ndi;
};

class CaptureEditor : public EngineSourceEditor {
public:
    CaptureEditor(BaseEditorFactory* factory, bool ndi);

    bool isNdi() const { return m_ndi; }
    bool isSized() const { return m_sized; }

    using EngineSourceEditor::setMediaPreset;
    bool setMediaPreset(PropertyBase* property, const MediaPreset& preset) override;
    void load(bool on) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

protected:
    void loadMedia(MediaPreset& preset) override;
    bool keepsSource(Media* source, const MediaPreset& next) const override;
    void updateSource(Media* source, const MediaPreset& next) override;
    void takeSourceSize() override;
    bool storesSourcePreset() const override { return !m_ndi; }

private:
    bool m_ndi;
    std::atomic<bool> m_sized{false};
};

using ScreenCaptureEditor = CaptureEditor;
using NdiEditor = CaptureEditor;

} // namespace KStudio
