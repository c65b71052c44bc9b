#pragma once
// The Chat kind: the live chat of the streaming services the program is signed in to, drawn by
// the engine's chat source inside a rectangle styled like a shape. The source is made at the
// first load, sized from the "chatPreset", and (when this object made it) connected to the
// program's chat readers through the facade's chat hub and fed the latest messages. Until the
// first chat picture it shows "This widget requires Youtube or Twitch authentication.".
//
// Threads: load, destruction and properties on the user-interface thread; decodedCallback on
// the chat source's drawing thread (it only marks the cached picture stale); paint where the
// scene is rendered.

#include "libkinetstudio/editors/ShapeEditor.h"

#include "libcommon/interfaces/IDecodedCallback.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/chat/ChatDesc.h"

#include <atomic>

class Chatting;

namespace KStudio {

class ChatEditorFactory : public ShapeEditorFactory {
public:
    explicit ChatEditorFactory(SceneManager* manager);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;
};

class ChatEditor : public ShapeEditor, public IDecodedCallback {
public:
    static constexpr int ChatPresetChannel = 0x40000;

    explicit ChatEditor(BaseEditorFactory* factory);
    ~ChatEditor() override;

    void load(bool on) override;
    void unLoad() override;
    void reset(AnimationType channel) override;
    void setNativeRect(const QRectF& rect) override { ShapeEditor::setNativeRect(rect); }
    bool setNativeRect(PropertyBase* property, const QRectF& rect) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    virtual MediaPreset mediaPreset() const { return value(m_mediaPreset, MediaPreset()); }
    virtual void setMediaPreset(const MediaPreset& preset) { store(m_mediaPreset, preset); }
    virtual ChatPreset chatPreset() const { return value(m_chatPreset, ChatPreset()); }
    virtual void setChatPreset(const ChatPreset& preset) { store(m_chatPreset, preset); }
    virtual bool setMediaPreset(PropertyBase*, const MediaPreset&) { return true; }
    virtual bool setChatPreset(PropertyBase*, const ChatPreset& preset);

    void decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int) override;
    void decodedAudioCallback(unsigned char*, int) override {}

    // The engine chat source (media() stays null for this kind, as the scene player expects).
    Media* chatSource() const { return m_source; }
    // The chat source's pictures.
    unsigned contentPictures() override;

private:
    Chatting* chatting() const;

    Property<MediaPreset>* m_mediaPreset = nullptr;
    Property<ChatPreset>* m_chatPreset = nullptr;
    Media* m_source = nullptr;
    std::atomic<bool> m_newPicture{false};
};

} // namespace KStudio
