#pragma once
// Frees frame-buffers with the context they were made in. Frame-buffer objects, unlike
// textures, are not shared between the contexts of a share group: deleting one with another
// context current frees a name of that other context (someone else's frame-buffer, or
// nothing) and leaks the real one. A frame-buffer given up on another thread (a source deleted
// on the user-interface thread, say) waits here until its own context collects it.
//
// Threads: release() on any thread; collect() on the thread whose context is current, e.g.
// the processing thread once per frame and the engine's shutdown.

#include "libcommon/gl/GLWrappers.h"

class QOpenGLContext;

namespace FboRetirement {

// Deletes fbo now when madeIn is the current context (or null: unknown, deleted at once),
// else keeps it for madeIn.
void release(GLFramebufferObject* fbo, QOpenGLContext* madeIn);
// Deletes every frame-buffer waiting for the current context; the count deleted.
int collect();
// Frame-buffers waiting for context (for all contexts when null).
int pending(QOpenGLContext* context = nullptr);

} // namespace FboRetirement
