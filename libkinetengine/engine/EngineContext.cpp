/*
 * Makes an OpenGL context with its offscreen surface and recycles the pair from one engine to the
 * next. On the user-interface thread create() first looks in a process-wide list for a kept
 * context, and builds a new pair only when none fits. The destructor does the reverse: it unbinds
 * the context's objects and moves the pair into that list, so a context lent to a worker must be
 * back on the user-interface thread by then. The list has no lock and relies on staying on that
 * one thread.
 */
#include "libkinetengine/engine/EngineContext.h"

#include <QCoreApplication>
#include <QDebug>
#include <QOpenGLExtraFunctions>
#include <QPointer>
#include <QThread>

#include <algorithm>
#include <vector>

namespace {
// A context of an engine that went, waiting for the next engine on its share context.
struct KeptContext {
    // Becomes null when the share context is destroyed, so a later context at the same address is
    // not taken for the old one.
    QPointer<QOpenGLContext> share;
    QSurfaceFormat format;
    std::unique_ptr<QOffscreenSurface> surface;
    std::unique_ptr<QOpenGLContext> context;
};

// Made and used on the user-interface thread only. Never freed: the contexts of a share group
// that went, and those left at the end, stay until the process ends (they are never destroyed
// beside a sharing context that may still draw).
std::vector<KeptContext>& keptContexts()
{
    static auto* kept = new std::vector<KeptContext>;
    return *kept;
}

// False as well while no application object exists; create() then skips the kept list.
bool onUserInterfaceThread()
{
    const QCoreApplication* application = QCoreApplication::instance();
    return application && application->thread() == QThread::currentThread();
}
} // namespace

EngineContext::EngineContext() = default;

EngineContext::~EngineContext()
{
    if (!m_context)
        return;
    if (m_context->thread() != QThread::currentThread() || !onUserInterfaceThread()) {
        // Not handed back to this thread: it cannot be let go of here, nor destroyed safely.
        qWarning() << "EngineContext: a context that is not this thread's is kept as it is";
        (void)m_context.release();
        (void)m_surface.release();
        return;
    }
    letGoOfObjects();
    // Without a share context no other context can depend on this one, so it is destroyed here,
    // before the surface it was made current on.
    if (!m_share) {
        m_context.reset();
        m_surface.reset();
        return;
    }
    keptContexts().push_back(KeptContext{m_share, m_format, std::move(m_surface), std::move(m_context)});
}

int EngineContext::keptCount()
{
    return int(keptContexts().size());
}

bool EngineContext::create(const QSurfaceFormat& format, QOpenGLContext* share)
{
    if (share && onUserInterfaceThread()) {
        std::vector<KeptContext>& kept = keptContexts();
        // share is not null here, so an entry whose share context has gone (a null pointer) cannot
        // match.
        auto match = std::find_if(kept.begin(), kept.end(), [&](const KeptContext& k) {
            return k.share == share && k.format == format && k.context && k.context->isValid() &&
                   QOpenGLContext::areSharing(k.context.get(), share);
        });
        if (match != kept.end()) {
            m_surface = std::move(match->surface);
            m_context = std::move(match->context);
            m_share = share;
            m_format = format;
            // The moves left both pointers of the entry empty, so erasing it destroys nothing and
            // only keeps a second engine from finding it.
            kept.erase(match);
            return true;
        }
    }
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(format);
    m_surface->create();
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(format);
    if (share)
        m_context->setShareContext(share);
    if (!m_surface->isValid() || !m_context->create()) {
        qCritical() << "EngineContext: the OpenGL context could not be made";
        // With no context left, isValid() and makeCurrent() answer false; the surface stays until
        // the next create() replaces it.
        m_context.reset();
        return false;
    }
    // Qt can create a context successfully and still drop the sharing that was asked for, so
    // success alone is not enough.
    if (share && !QOpenGLContext::areSharing(m_context.get(), share)) {
        qCritical() << "EngineContext: the OpenGL context does not share with the main context";
        m_context.reset();
        return false;
    }
    m_share = share;
    m_format = format;
    return true;
}

bool EngineContext::makeCurrent()
{
    return m_context && m_context->makeCurrent(m_surface.get());
}

void EngineContext::doneCurrent()
{
    // Another context that is current on the calling thread is left alone.
    if (m_context && QOpenGLContext::currentContext() == m_context.get())
        m_context->doneCurrent();
}

void EngineContext::moveToThread(QThread* thread)
{
    // Qt wants this called from the thread that owns the context, with the context not current; a
    // worker therefore calls doneCurrent() before it hands the context back.
    if (m_context)
        m_context->moveToThread(thread);
}

void EngineContext::letGoOfObjects()
{
    QOpenGLContext* before = QOpenGLContext::currentContext();
    QSurface* beforeSurface = before ? before->surface() : nullptr;
    if (!makeCurrent())
        return;
    QOpenGLExtraFunctions* gl = m_context->extraFunctions();
    GLint units = 0;
    gl->glGetIntegerv(GL_MAX_COMBINED_TEXTURE_IMAGE_UNITS, &units);
    const GLenum textureTargets[] = {GL_TEXTURE_1D,       GL_TEXTURE_2D,       GL_TEXTURE_3D,
                                     GL_TEXTURE_CUBE_MAP, GL_TEXTURE_RECTANGLE, GL_TEXTURE_2D_ARRAY};
    for (GLint unit = 0; unit < units; ++unit) {
        gl->glActiveTexture(GLenum(GL_TEXTURE0 + unit));
        for (GLenum target : textureTargets)
            gl->glBindTexture(target, 0);
        gl->glBindSampler(GLuint(unit), 0);
    }
    gl->glActiveTexture(GL_TEXTURE0);
    gl->glUseProgram(0);
    gl->glBindFramebuffer(GL_FRAMEBUFFER, 0);
    gl->glBindRenderbuffer(GL_RENDERBUFFER, 0);
    // The vertex array goes before the buffers: the element array binding belongs to the bound
    // vertex array, so the other order would change the engine's own array object.
    gl->glBindVertexArray(0);
    const GLenum bufferTargets[] = {GL_ARRAY_BUFFER,       GL_ELEMENT_ARRAY_BUFFER, GL_PIXEL_PACK_BUFFER,
                                    GL_PIXEL_UNPACK_BUFFER, GL_UNIFORM_BUFFER,      GL_COPY_READ_BUFFER,
                                    GL_COPY_WRITE_BUFFER};
    for (GLenum target : bufferTargets)
        gl->glBindBuffer(target, 0);
    // A target that this kind of context does not know raises an error above; draining them keeps
    // the next owner from reading errors it did not cause.
    while (gl->glGetError() != GL_NO_ERROR) {
    }
    gl->glFinish();
    m_context->doneCurrent();
    // When this context was itself the current one, the thread is left with none.
    if (before && before != m_context.get() && beforeSurface)
        before->makeCurrent(beforeSurface);
}
