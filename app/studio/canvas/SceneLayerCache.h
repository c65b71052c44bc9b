#pragma once
// The scene picture as the canvas shows it over a live mix: drawn once at the frame's size in
// the canvas's pixels, into a frame buffer of the canvas's own context, with the parts of it
// that hold anything (squares of Cell pixels) found once by reading it back. A moving mix behind a
// still scene then costs each paint the mix and those parts of the cached picture drawn over it,
// pixel for pixel, where the scene picture itself would be read filtered over its whole box.
// Drawn again only when the picture shown (its document and serial), its size or the frame's
// size in pixels changes; a scroll moves it with the frame.
//
// Thread: the user-interface thread, the canvas's context current (the frame buffer is made,
// drawn and freed there).

#include "libcommon/gl/GLWrappers.h"

#include <QRect>
#include <QSize>
#include <QVector>

#include <memory>

class QPainter;

class SceneLayerCache {
public:
    static constexpr int Cell = 32;

    SceneLayerCache();
    ~SceneLayerCache();
    SceneLayerCache(const SceneLayerCache&) = delete;
    SceneLayerCache& operator=(const SceneLayerCache&) = delete;

    // Brings the cache to the picture (a texture of the current context, rows top first, serial
    // as the exchange gave it) of document at the frame's size in pixels; false when it holds
    // no picture to draw (a size the driver refused).
    bool update(const void* document, quint64 serial, unsigned int texture, const QSize& pictureSize,
                const QSize& pixels);
    // Draws the cached picture's parts over the frame (in the painter's coordinates); false
    // when nothing could be drawn that way (the caller draws the scene picture itself).
    bool draw(QPainter* painter, const QRectF& frame) const;
    // Lets go of the frame buffer (the canvas's context current).
    void clear();
    // Forgets which picture the cache holds, so that the next update draws it again: another
    // document may come at the address of one gone, its pictures counted from one again.
    void forget() { m_document = nullptr; }

    // How often the cache was drawn, and the parts of the last drawing.
    int builds() const { return m_builds; }
    const QVector<QRect>& parts() const { return m_parts; }

private:
    std::unique_ptr<GLFramebufferObject> m_picture;
    const void* m_document = nullptr;
    quint64 m_serial = 0;
    QSize m_pictureSize;
    QVector<QRect> m_parts;
    int m_builds = 0;
};
