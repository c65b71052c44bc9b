/*
 * Opens a picture's scene, provides its frame buffer and sets the painter's scale, in that order.
 */
#include "app/render/ViewPicture.h"

#include "app/render/BaseRenderView.h"
#include "libcommon/gl/BgraStorage.h"
#include "libcommon/gl/GLWrappers.h"

#include <QPainter>

namespace ViewPicture {

std::optional<QSize> begin(BaseRenderView* view, double ratio)
{
    view->beginScene();
    const QSize size(qRound(view->width() * ratio), qRound(view->height() * ratio));
    if (!size.isEmpty())
        return size;
    view->endScene();
    return std::nullopt;
}

bool fit(GLFramebufferObject*& buffer, const QSize& size)
{
    if (buffer && buffer->size() == size)
        return false;
    // Pointers to the old buffer are invalid from here on.
    delete buffer;
    buffer = new GLFramebufferObject(size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    storeAsBgra(*buffer);
    return true;
}

void scale(QPainter& painter, const GLFramebufferObject& buffer, double ratio, bool flip)
{
    if (flip) {
        // View row y lands on height - ratio * y: in a buffer 900 high at a ratio of 2, row 0 goes
        // to 900 and row 450 to 0.
        painter.translate(0, buffer.height());
        painter.scale(ratio, -ratio);
    } else {
        painter.scale(ratio, ratio);
    }
}

} // namespace ViewPicture
