#include "app/studio/canvas/SceneLayerCache.h"

#include "libkinetstudio/gl/TexturePainter.h"

#include <QOpenGLContext>
#include <QOpenGLFunctions>

#include <vector>

namespace {

// The squares of the picture (its rows as read back) that hold a pixel not wholly
// clear, runs of them along a row joined into one rectangle.
QVector<QRect> heldParts(const std::vector<quint32>& pixels, const QSize& size)
{
    const int cell = SceneLayerCache::Cell;
    QVector<QRect> parts;
    for (int y = 0; y < size.height(); y += cell) {
        const int high = std::min(cell, size.height() - y);
        int runStart = -1;
        for (int x = 0; x <= size.width(); x += cell) {
            bool held = false;
            if (x < size.width()) {
                const int wide = std::min(cell, size.width() - x);
                for (int v = y; v < y + high && !held; ++v) {
                    const quint32* row = pixels.data() + size_t(v) * size_t(size.width()) + size_t(x);
                    for (int u = 0; u < wide && !held; ++u)
                        held = row[u] != 0;
                }
            }
            if (held && runStart < 0)
                runStart = x;
            if (!held && runStart >= 0) {
                parts.append(QRect(runStart, y, std::min(x, size.width()) - runStart, high));
                runStart = -1;
            }
        }
    }
    return parts;
}

} // namespace

SceneLayerCache::SceneLayerCache() = default;

SceneLayerCache::~SceneLayerCache() = default;

void SceneLayerCache::clear()
{
    m_picture.reset();
    m_document = nullptr;
    m_serial = 0;
    m_pictureSize = QSize();
    m_parts.clear();
}

bool SceneLayerCache::update(const void* document, quint64 serial, unsigned int texture, const QSize& pictureSize,
                             const QSize& pixels)
{
    if (texture == 0 || pictureSize.isEmpty() || pixels.isEmpty())
        return false;
    if (m_picture && m_picture->size() == pixels && m_document == document && m_serial == serial &&
        m_pictureSize == pictureSize)
        return m_picture->isValid();
    if (!m_picture || m_picture->size() != pixels)
        m_picture = std::make_unique<GLFramebufferObject>(pixels, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                                          GLenum(GL_RGBA8));
    m_document = document;
    m_serial = serial;
    m_pictureSize = pictureSize;
    m_parts.clear();
    ++m_builds;
    // Beyond the driver's size limit (a deep zoom) the frame buffer stays incomplete, and the
    // scene picture is drawn itself.
    if (!m_picture->isValid())
        return false;
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context || !KStudio::copyTextureUpsideDown(*m_picture, texture, pictureSize) || !m_picture->bind()) {
        m_document = nullptr; // drawn again at the next paint
        return false;
    }
    std::vector<quint32> read(size_t(pixels.width()) * size_t(pixels.height()), 0u);
    QOpenGLFunctions* gl = context->functions();
    GLint alignment = 4;
    gl->glGetIntegerv(GL_PACK_ALIGNMENT, &alignment);
    gl->glPixelStorei(GL_PACK_ALIGNMENT, 4);
    gl->glReadPixels(0, 0, pixels.width(), pixels.height(), GL_RGBA, GL_UNSIGNED_BYTE, read.data());
    gl->glPixelStorei(GL_PACK_ALIGNMENT, alignment);
    m_picture->release();
    m_parts = heldParts(read, pixels);
    return true;
}

bool SceneLayerCache::draw(QPainter* painter, const QRectF& frame) const
{
    if (!m_picture || !m_picture->isValid())
        return false;
    const QSize size = m_picture->size();
    // The copy keeps the scene picture's rows as they lie (its top row in row 0).
    return KStudio::drawTexturePartsInPainter(painter, frame, m_picture->texture(), size,
                                              QRectF(QPointF(0, 0), QSizeF(size)), m_parts);
}
