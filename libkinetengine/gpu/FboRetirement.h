#pragma once
// Frees frame-buffers with the context they were made in. Frame-buffer objects, unlike
// textures, are not shared between the contexts of a share group: deleting one with another
// context current frees a name of that other context (someone else's frame-buffer, or
// nothing) and leaks the real one. A frame-buffer given up on another thread (a source deleted
// on the user-interface thread, say) waits here until its own context collects it, or until
// that context goes (deleted then when it is current, else left with the names it took).
//
// Threads: release() on any thread; collect() on the thread whose context is current, e.g.
// the processing thread once per frame and the engine's shutdown.

#include "libcommon/gl/GLWrappers.h"

#include <QOpenGLContext>
#include <QPointer>

#include <functional>

namespace FboRetirement {

// Deletes fbo now when madeIn is the current context (or null: unknown, deleted at once),
// else keeps it for madeIn.
void release(GLFramebufferObject* fbo, QOpenGLContext* madeIn);
// The same for other objects of madeIn's (buffers, fences, textures): free runs now when madeIn
// is the current context (or null), else on madeIn's thread at its next collect(), or as madeIn
// goes when it is current then (else the names go with it and free never runs).
void release(std::function<void()> free, QOpenGLContext* madeIn);
// Deletes every frame-buffer (and frees every object) waiting for the current context; the count.
int collect();
// Frame-buffers and other objects waiting for context (for all contexts when null).
int pending(QOpenGLContext* context = nullptr);

} // namespace FboRetirement

// A frame buffer made on one thread and given up on another (a scene object's, which the
// engine's thread draws into and the window's thread deletes with the object): it goes back to
// the context it was made in whenever it is replaced or dropped. One whose context is gone
// already is left: its name went with the context.
class ContextFbo {
public:
    ContextFbo() = default;
    ~ContextFbo() { reset(); }
    ContextFbo(const ContextFbo&) = delete;
    ContextFbo& operator=(const ContextFbo&) = delete;

    // Takes fbo, made in the current context (null: none).
    void reset(GLFramebufferObject* fbo = nullptr);
    GLFramebufferObject* get() const { return m_fbo; }
    GLFramebufferObject* operator->() const { return m_fbo; }
    explicit operator bool() const { return m_fbo != nullptr; }
    QOpenGLContext* madeIn() const { return m_madeIn; }

private:
    GLFramebufferObject* m_fbo = nullptr;
    QPointer<QOpenGLContext> m_madeIn;
    bool m_hadContext = false;
};
