#pragma once
// An OpenGL context of the engine's share group for one thread, with an offscreen surface of
// its own (a window surface cannot be current on several threads at once on every platform).
// Made on the user-interface thread; moveToThread() hands it to the thread that uses it.
//
// A context is never destroyed while the context it shares with lives: the software
// rasteriser leaves objects of the share group pointing into a destroyed context's state, and a
// later draw in a sharing context then reaches freed memory. An engine's context that goes is
// kept instead, with nothing bound and its work finished, and the next engine made on the same
// share context with the same format takes it again (an engine remade on a live window costs
// no new context).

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
    // How many contexts wait for an engine (user-interface thread only).
    static int keptCount();

private:
    // Unbinds every object and waits for the context's work, with it current, and lets it go
    // again (the context that was current before is made current again).
    void letGoOfObjects();

    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    QOpenGLContext* m_share = nullptr;
    QSurfaceFormat m_format; // as asked for, which a kept context is matched by
};
