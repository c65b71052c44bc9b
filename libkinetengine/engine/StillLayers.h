#pragma once
// The keyers' still pictures on the direct road: graphics layers (a lower third, a logo) keyed
// over a lone program source on the software renderer are laid over its decoded picture on the
// CPU (LayerOverlay), each only where it covers, instead of the program being composed, read
// back and packed whole every frame.
//
// A layer's picture is read from its texture once, and again only when its picture changes. A
// layer whose picture changes frame after frame is a moving one: it goes back to the mix, which
// draws it every frame anyway, until it has stood still for a while again.
//
// The program picture is the source's own share with the layers laid over it in place while no
// one has been handed that share yet, so a playing source costs the layers' parts alone; a
// picture handed on already (the source had no new one this frame) is copied first, and the
// share made last is handed again while neither the picture nor a layer changed.
//
// Processing thread, under the engine's canvas-change mutex (forget() too, from any thread
// holding it); compose() with the processing context current.

#include "libcommon/media/FrameBytes.h"
#include "libkinetengine/gpu/LayerOverlay.h"

#include <QRect>
#include <QSize>

#include <memory>
#include <vector>

class GLFramebufferObject;
class GLTexture;
class Media;

class StillLayers {
public:
    // Once a frame, before the frame's road is chosen: the keyers' sources on program.
    void observe(const std::vector<Media*>& onAir);
    // Whether the layer's picture changes frame after frame (as observe() saw it).
    bool moving(Media* layer) const;
    // The program picture: base (NV12 at canvas size) with the layers laid over it, the lowest
    // first, as the mix draws the keyers; base itself without layers. Null where a layer's
    // picture cannot be read at the canvas size.
    FrameBytes compose(const FrameBytes& base, const std::vector<Media*>& layers, const QSize& canvas);
    // The part of the canvas the layer's picture covers as compose() read it last (x, y from
    // the top left, in pixels); empty when it has not read it or it covers nothing.
    QRect coverOf(Media* layer) const;
    // A source that goes: nothing of it is kept.
    void forget(Media* media);
    void clear();

private:
    // A layer's picture as it was read: its source, texture, frame-buffer and picture counts.
    struct Key {
        Media* media = nullptr;
        const GLTexture* texture = nullptr;
        const GLFramebufferObject* framebuffer = nullptr;
        unsigned mediaPictures = 0;
        unsigned texturePictures = 0;
        bool operator==(const Key& other) const;
    };
    struct Motion {
        Key key;
        int changedRun = 0; // frames in a row whose picture changed
        int stillRun = 0;   // frames in a row it stood still
        bool moving = false;
    };
    struct Prepared {
        Key key;
        std::shared_ptr<const LayerOverlay> overlay;
    };

    static Key keyOf(Media* media);
    std::shared_ptr<const LayerOverlay> overlayFor(Media* media, const QSize& canvas);

    std::vector<Motion> m_motion;
    std::vector<Prepared> m_prepared;
    std::vector<std::uint8_t> m_read; // a layer's texture as read, RGBA

    // What compose() made last: from m_base with the layers of m_keys, m_out. Where m_dirty,
    // m_base's own bytes hold a composition, and the picture as the source gave it is m_out
    // with each layer's m_under put back, the last layer first.
    FrameBytes m_base;
    FrameBytes m_out;
    std::vector<Key> m_keys;
    std::vector<std::shared_ptr<const LayerOverlay>> m_overlays;
    std::vector<std::vector<std::uint8_t>> m_under;
    bool m_dirty = false;
};
