/*
 * Respecifies a frame-buffer's own texture image in place, so its size and texture name stay the
 * same, and refuses anything but a valid, single-sampled 2D GL_RGBA8 one. The caller's 2D texture
 * binding is put back afterwards.
 */
#include "libcommon/gl/BgraStorage.h"

#include <QGLFramebufferObject>
#include <QOpenGLContext>
#include <QOpenGLFunctions>

bool storeAsBgra(QGLFramebufferObject& fbo)
{
    const QGLFramebufferObjectFormat format = fbo.format();
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!fbo.isValid() || !context || fbo.texture() == 0 || format.textureTarget() != GL_TEXTURE_2D
        || format.samples() > 0 || format.internalTextureFormat() != GL_RGBA8)
        return false;
    QOpenGLFunctions* gl = context->functions();
    // Clears errors left by earlier calls, so the last check reports only this function's. The
    // limit of eight ends the loop even if the context keeps reporting errors.
    for (int pending = 0; pending < 8 && gl->glGetError() != GL_NO_ERROR; ++pending) {
    }
    GLint previous = 0;
    gl->glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    gl->glBindTexture(GL_TEXTURE_2D, fbo.texture());
    // The same image, specified again: the frame-buffer keeps it attached and complete.
    gl->glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, fbo.width(), fbo.height(), 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    gl->glBindTexture(GL_TEXTURE_2D, GLuint(previous));
    return gl->glGetError() == GL_NO_ERROR;
}
