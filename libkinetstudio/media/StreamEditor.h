#pragma once
// The NetStream and HlsStream kinds: a network stream, or one entry and variant of an HLS play
// list, decoded by the engine's media-file source. Until a source reports its picture size the
// object shows "A connection is required." and cannot be picked on the canvas. A new address
// gives the old source back before the new one is asked for; the same address keeps the
// source and passes on the transport (NetStream) or the HLS choice (HlsStream).
//
// Addresses come from scene files and templates as well as from the property page, so they
// are checked before the engine is asked (SourceAddress): a refused one leaves the object
// disconnected with a warning that shows the address without user info and query.
//
// Threads: the properties on the user-interface thread; initializeCallback and decodedCallback
// on the source's threads, carried over to the user-interface thread.

#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/media/EngineNotifier.h"
#include "libkinetstudio/media/SourceLayer.h"

#include "libcommon/interfaces/IDecodedCallback.h"
#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/SourceCallbacks.h"

#include <atomic>

namespace KStudio {

class StreamEditorFactory : public ShapeEditorFactory {
public:
    // kind: "NetStream" (208) or "HlsStream" (209).
    StreamEditorFactory(SceneManager* manager, bool hls);
    BaseEditorFactory* duplicate() override;
    BaseEditor* createObject(BaseEditor** parent, QMap<QString, PropertyValue>& values) override;

private:
    bool m_hls;
};

class StreamEditor : public ShapeEditor, public InitializeCallback, public IDecodedCallback {
public:
    StreamEditor(BaseEditorFactory* factory, bool hls);
    ~StreamEditor() override;

    bool isHls() const { return m_hls; }
    Media* media() override { return m_source; }
    void load(bool on) override;
    void unLoad() override;
    void reset(AnimationType channel) override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void draw(QPainter* painter) override;

    virtual MediaPreset mediaPreset() const { return value(m_mediaPreset, MediaPreset()); }
    virtual void setMediaPreset(const MediaPreset& preset) { store(m_mediaPreset, preset); }
    // Whether the object holds a source.
    bool isConnected() const { return m_source != nullptr; }

    void initializeCallback() override;
    void textureCreated(Media*) override {}
    void formatChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    void connectionChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    int layoutType() override { return -1; }
    int layoutIndex() override { return -1; }
    void decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int) override;
    void decodedAudioCallback(unsigned char*, int) override {}

    virtual bool setMediaPreset(PropertyBase*, const MediaPreset& preset);
    // Whether the kind takes the address.
    bool addressAllowed(const QString& address) const;

private:
    void release();
    void connectTo(MediaPreset& preset);
    void takeSize();
    bool hasVisibleChromakey();

    bool m_hls;
    Property<MediaPreset>* m_mediaPreset = nullptr;
    Media* m_source = nullptr;
    std::atomic<bool> m_framePending{false};
    EngineNotifier m_relay;
};

} // namespace KStudio
