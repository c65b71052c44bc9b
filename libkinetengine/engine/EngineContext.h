#pragma once
// An OpenGL context of the engine's share group for one thread, with an offscreen surface of
// its own (a window surface cannot be current on several threads at once on every platform).
// Made on the user-interface thread; moveToThread() hands it to the thread that uses it.

#include <QOpenGLContext>
#include <QOffscreenSurface>
#include <QSurfaceFormat>

#include <memory>

class QThread;

class EngineContext {
public:
    EngineContext();
    ~EngineContext();
    EngineContext(const EngineContext&) = delete;
    EngineContext& operator=(const EngineContext&) = delete;

    // Shares with share; false (logged) when the context cannot be made.
    bool create(const QSurfaceFormat& format, QOpenGLContext* share);
    bool makeCurrent();
    void doneCurrent();
    void moveToThread(QThread* thread);
    QOpenGLContext* context() const { return m_context.get(); }
    bool isValid() const { return m_context && m_context->isValid(); }

private:
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
};
