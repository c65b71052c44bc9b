#pragma once
// The Media kind: a timeline media object that scene files (some title templates) hold. It
// carries a media preset and in and out marks in frames, takes part in keyframe animation
// like any shape layer and is saved back unchanged. No engine source is ever attached to it,
// so it draws, plays and sounds nothing; its audio buffer is null and its volume 0.

#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/audio/IAudioRender.h"
#include "libkinetengine/engine/ThreadBodies.h"

#include <QByteArray>
#include <QList>

namespace KStudio {

class MediaEditorFactory : public ShapeEditorFactory {
public:
    explicit MediaEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class MediaEditor : public ShapeEditor, public IAudioRender, public ITimeLine, public IDisplayThread {
public:
    explicit MediaEditor(BaseEditorFactory* factory);
    ~MediaEditor() override;

    Media* media() override { return m_source; }
    void createProperties(QMap<QString, PropertyValue>& values) override;
    void load(bool on) override;
    void unLoad() override;
    void reset(AnimationType channel) override;
    void paint(QPainter*, const QStyleOptionGraphicsItem*, QWidget*) override {}
    bool setStartFrame(PropertyBase* property, const int& frame) override;
    using ShapeEditor::setStartFrame;

    virtual MediaPreset mediaPreset() const { return value(m_mediaPreset, MediaPreset()); }
    virtual void setMediaPreset(const MediaPreset& preset) { store(m_mediaPreset, preset); }
    virtual int markIn() const { return value(m_markIn, 0); }
    virtual void setMarkIn(const int& frame) { store(m_markIn, frame); }
    virtual int markOut() const { return value(m_markOut, 0); }
    virtual void setMarkOut(const int& frame) { store(m_markOut, frame); }
    virtual bool setMediaPreset(PropertyBase*, const MediaPreset&) { return true; }
    virtual bool setMarkIn(PropertyBase*, const int&) { return true; }
    virtual bool setMarkOut(PropertyBase*, const int&) { return true; }

    // IAudioRender: nothing to mix without a source.
    void audioMixerCallback(unsigned char*, int) override {}
    unsigned char* audioBuffer() override;
    int volume() override;
    // ITimeLine
    void play(bool) override {}
    void seek(int frame) override;
    void reset() override {}
    void displayThread() override {}

    int duration() const { return 0; }
    bool isOnTimeLine() const { return m_onTimeLine; }
    bool isDecoding() const { return false; }
    void cancel() {}
    const QList<QByteArray>& audioQueue() const { return m_audioQueue; }

private:
    // Takes the media off the studio timeline it joined when loaded for editing.
    void leaveTimeLine();
    bool m_onTimeLine = false;
    Property<MediaPreset>* m_mediaPreset = nullptr;
    Property<int>* m_markIn = nullptr;
    Property<int>* m_markOut = nullptr;
    Media* m_source = nullptr;
    QList<QByteArray> m_audioQueue;
};

} // namespace KStudio
