#include "libkinetengine/engine/EngineContext.h"

#include <QDebug>
#include <QThread>

EngineContext::EngineContext() = default;

EngineContext::~EngineContext()
{
    if (m_context && QOpenGLContext::currentContext() == m_context.get())
        m_context->doneCurrent();
    m_context.reset();
    m_surface.reset();
}

bool EngineContext::create(const QSurfaceFormat& format, QOpenGLContext* share)
{
    m_surface = std::make_unique<QOffscreenSurface>();
    m_surface->setFormat(format);
    m_surface->create();
    m_context = std::make_unique<QOpenGLContext>();
    m_context->setFormat(format);
    if (share)
        m_context->setShareContext(share);
    if (!m_surface->isValid() || !m_context->create()) {
        qCritical() << "EngineContext: the OpenGL context could not be made";
        m_context.reset();
        return false;
    }
    if (share && !QOpenGLContext::areSharing(m_context.get(), share)) {
        qCritical() << "EngineContext: the OpenGL context does not share with the main context";
        m_context.reset();
        return false;
    }
    return true;
}

bool EngineContext::makeCurrent()
{
    return m_context && m_context->makeCurrent(m_surface.get());
}

void EngineContext::doneCurrent()
{
    if (m_context && QOpenGLContext::currentContext() == m_context.get())
        m_context->doneCurrent();
}

void EngineContext::moveToThread(QThread* thread)
{
    if (m_context)
        m_context->moveToThread(thread);
}
