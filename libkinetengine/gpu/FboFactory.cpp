/*
 * Creates frame-buffers that fit the GPU's texture limit and hands out only valid ones, which the
 * caller then owns. The limit is kept in process-wide atomics, where 0 means not known or not set.
 */
#include "libkinetengine/gpu/FboFactory.h"

#include <QtDebug>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
std::atomic<int> g_limit{0};
std::atomic<int> g_queried{0};
} // namespace

namespace FboFactory {

int maxTextureSize()
{
    if (const int limit = g_limit.load())
        return limit;
    int value = g_queried.load();
    // Without a current context nothing is stored and 0 is returned, which fitToLimit() takes as
    // no limit; a later call with a context asks again.
    if (value <= 0 && QGLContext::currentContext()) {
        GLint size = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &size);
        value = size > 0 ? size : 0;
        g_queried.store(value);
    }
    return value;
}

void setMaxTextureSizeLimit(int limit)
{
    g_limit.store(limit > 0 ? limit : 0);
}

QSize fitToLimit(const QSize& size, int limit)
{
    if (limit <= 0 || (size.width() <= limit && size.height() <= limit))
        return size;
    // The longer side sets the factor: 8192 by 2048 with a limit of 4096 gives 0.5 and so 4096 by
    // 1024. A side that would round down to 0 is held at 1.
    const double k = double(limit) / double(std::max(size.width(), size.height()));
    const int w = std::clamp(int(std::floor(size.width() * k)), 1, limit);
    const int h = std::clamp(int(std::floor(size.height() * k)), 1, limit);
    return QSize(w, h);
}

GLFramebufferObject* makeFbo(const QSize& size, const char* what)
{
    GLFramebufferObjectFormat format;
    format.setAttachment(QGLFramebufferObject::NoAttachment);
    format.setTextureTarget(GL_TEXTURE_2D);
    format.setInternalTextureFormat(GL_RGBA8);
    return makeFbo(size, format, what);
}

GLFramebufferObject* makeFbo(const QSize& requested, const GLFramebufferObjectFormat& format, const char* what)
{
    if (requested.width() <= 0 || requested.height() <= 0) {
        qCritical("%s: cannot make a %dx%d frame-buffer", what, requested.width(), requested.height());
        return nullptr;
    }
    // The result can be smaller than requested, so callers should take the size from the
    // frame-buffer and not from their request.
    const QSize size = fitToLimit(requested, maxTextureSize());
    if (size != requested) {
        qCritical("%s: %dx%d exceeds the maximum texture size %d, made at %dx%d", what, requested.width(),
                  requested.height(), maxTextureSize(), size.width(), size.height());
    }
    auto* fbo = new GLFramebufferObject(size, format);
    if (!fbo->isValid()) {
        qCritical("%s: the %dx%d frame-buffer could not be created", what, size.width(), size.height());
        delete fbo;
        return nullptr;
    }
    return fbo;
}

} // namespace FboFactory
