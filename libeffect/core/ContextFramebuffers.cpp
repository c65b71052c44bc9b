/*
 * Keeps lists of frame-buffers per GL context and slot, guarded by one mutex. The main work is in
 * list(): it registers a context at first sight, or frees its outdated frame-buffers while that
 * context is current. invalidate() just raises a counter, which list() compares with the entry's
 * own, so it needs no context.
 */
#include "libeffect/core/ContextFramebuffers.h"

#include <QMutexLocker>
#include <QOpenGLContext>

ContextFramebuffers::ContextFramebuffers() = default;

ContextFramebuffers::~ContextFramebuffers()
{
    QMutexLocker lock(&m_mutex);
    QOpenGLContext* current = QOpenGLContext::currentContext();
    for (auto it = m_entries.begin(); it != m_entries.end(); ++it) {
        // The connection's lambda holds this, so it must not outlive the store.
        QObject::disconnect(it->gone);
        if (it.key() != current)
            continue; // another context's names: freeing them here would free this context's
        for (const QList<GLFramebufferObject*>& fbos : qAsConst(it->kept))
            qDeleteAll(fbos);
    }
    m_entries.clear();
}

QList<GLFramebufferObject*>* ContextFramebuffers::list(int slot)
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current)
        return nullptr;
    QMutexLocker lock(&m_mutex);
    auto it = m_entries.find(current);
    if (it == m_entries.end()) {
        it = m_entries.insert(current, Entry());
        it->generation = m_generation;
        // A direct connection drops the entry before the context is gone, so a later context at
        // the same address starts afresh.
        it->gone = QObject::connect(current, &QOpenGLContext::aboutToBeDestroyed, current,
                                    [this, current] { forget(current); }, Qt::DirectConnection);
    } else if (it->generation != m_generation) {
        for (const QList<GLFramebufferObject*>& fbos : qAsConst(it->kept))
            qDeleteAll(fbos);
        it->kept.clear();
        it->generation = m_generation;
    }
    return &it->kept[slot];
}

void ContextFramebuffers::clear(int slot)
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current)
        return;
    QMutexLocker lock(&m_mutex);
    auto it = m_entries.find(current);
    if (it == m_entries.end())
        return;
    auto s = it->kept.find(slot);
    if (s == it->kept.end())
        return;
    qDeleteAll(*s);
    // The list is emptied but stays in the hash, so a pointer from list() remains usable.
    s->clear();
}

void ContextFramebuffers::invalidate()
{
    QMutexLocker lock(&m_mutex);
    ++m_generation;
}

int ContextFramebuffers::contextCount() const
{
    QMutexLocker lock(&m_mutex);
    return m_entries.size();
}

void ContextFramebuffers::forget(QOpenGLContext* context)
{
    QMutexLocker lock(&m_mutex);
    // The context's frame-buffer names go with it; the wrappers are left undeleted, since
    // deleting them now would free names of whichever context is current.
    m_entries.remove(context);
}
