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
// Threads: as the family's; decodedCallback comes on the source's decoding thread and is
// carried over to the user-interface thread, at most one at a time.

#include "libkinetstudio/media/EngineSourceEditor.h"

#include "libcommon/interfaces/IDecodedCallback.h"

#include <atomic>

namespace KStudio {

class StreamEditorFactory : public EngineSourceEditorFactory {
public:
    // hls: "HlsStream" (209), else "NetStream" (208).
    StreamEditorFactory(SceneManager* manager, bool hls);
    BaseEditorFactory* duplicate() override;

protected:
    BaseEditor* newObject() override;
    bool aliasFromPreset() const override { return false; }

private:
    bool m_hls;
};

class StreamEditor : public EngineSourceEditor, public IDecodedCallback {
public:
    StreamEditor(BaseEditorFactory* factory, bool hls);
    ~StreamEditor() override;

    bool isHls() const { return m_hls; }
    // Whether the object holds a source.
    bool isConnected() const { return const_cast<StreamEditor*>(this)->media() != nullptr; }
    // Whether the kind takes the address.
    bool addressAllowed(const QString& address) const;

    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;
    void draw(QPainter* painter) override;

    void decodedCallback(int, unsigned char*, unsigned char*, unsigned char*, int*, int, int) override;
    void decodedAudioCallback(unsigned char*, int) override {}

protected:
    void loadMedia(MediaPreset& preset) override;
    bool keepsSource(Media* source, const MediaPreset& next) const override;
    void updateSource(Media* source, const MediaPreset& next) override;
    bool releaseBeforeCreate() const override { return true; }
    void releaseSource(Media* source) override;
    void takeSourceSize() override;

private:
    bool m_hls;
    std::atomic<bool> m_framePending{false};
};

} // namespace KStudio
