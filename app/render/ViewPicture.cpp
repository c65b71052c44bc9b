#include "app/render/ViewPicture.h"

#include "app/render/BaseRenderView.h"
#include "libcommon/gl/BgraStorage.h"
#include "libcommon/gl/GLWrappers.h"

#include <QPainter>

namespace ViewPicture {

QSize sizeOf(const BaseRenderView* view, double ratio)
{
    return QSize(qRound(view->width() * ratio), qRound(view->height() * ratio));
}

bool fit(GLFramebufferObject*& buffer, const QSize& size)
{
    if (buffer && buffer->size() == size)
        return false;
    delete buffer;
    buffer = new GLFramebufferObject(size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    storeAsBgra(*buffer);
    return true;
}

void scale(QPainter& painter, const GLFramebufferObject& buffer, double ratio, bool flip)
{
    if (flip) {
        painter.translate(0, buffer.height());
        painter.scale(ratio, -ratio);
    } else {
        painter.scale(ratio, ratio);
    }
}

} // namespace ViewPicture
