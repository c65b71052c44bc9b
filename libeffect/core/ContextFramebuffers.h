#pragma once
// Frame-buffers kept for each GL context that draws with the library. A frame-buffer object is
// a container of its context alone (unlike the textures it draws into, which the share group
// shares), so a scratch pool made by the engine's context cannot be bound by the studio's: each
// context gets its own, made on its first use and freed by itself.
//
// Slots name what is kept (a pool, a backdrop, a mask). invalidate() makes every context's
// frame-buffers stale: each context frees and remakes its own at its next use, so none is ever
// freed by another context. The frame-buffers of a context that goes away are dropped without
// freeing (its names go with it); those of the current context are freed by the destructor.
//
// Threads: any; the store has its own lock. A list handed out stays valid until the same
// context asks for that slot after an invalidate(), or the context goes.

#include "libcommon/gl/GLWrappers.h"

#include <QHash>
#include <QList>
#include <QMetaObject>
#include <QMutex>

class QOpenGLContext;

class ContextFramebuffers {
public:
    ContextFramebuffers();
    ~ContextFramebuffers();
    ContextFramebuffers(const ContextFramebuffers&) = delete;
    ContextFramebuffers& operator=(const ContextFramebuffers&) = delete;

    // The current context's frame-buffers of slot (empty when none were made yet, or when
    // they were stale and have just been freed); null without a current context.
    QList<GLFramebufferObject*>* list(int slot);
    // Frees the current context's frame-buffers of slot.
    void clear(int slot);
    void invalidate();
    // Contexts that hold frame-buffers here.
    int contextCount() const;

private:
    struct Entry {
        int generation = 0;
        QHash<int, QList<GLFramebufferObject*>> kept;
        QMetaObject::Connection gone;
    };
    void forget(QOpenGLContext* context);

    mutable QMutex m_mutex;
    QHash<QOpenGLContext*, Entry> m_entries;
    int m_generation = 0;
};
