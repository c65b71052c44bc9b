#include "libkinetengine/gpu/FboRetirement.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QPair>
#include <QSet>

namespace FboRetirement {

namespace {

QMutex& mutex()
{
    static QMutex m;
    return m;
}

QList<QPair<QOpenGLContext*, GLFramebufferObject*>>& waiting()
{
    static QList<QPair<QOpenGLContext*, GLFramebufferObject*>> list;
    return list;
}

// The contexts whose going is watched (under mutex()).
QSet<QOpenGLContext*>& watched()
{
    static QSet<QOpenGLContext*> contexts;
    return contexts;
}

// A context going: what waits for it is deleted when it is current here. Otherwise the names
// go with the context and the objects are left: deleting them with another context current
// would free that context's frame-buffers of the same names.
void forget(QOpenGLContext* going)
{
    QList<GLFramebufferObject*> due;
    {
        QMutexLocker lock(&mutex());
        watched().remove(going);
        auto& list = waiting();
        for (int i = list.size() - 1; i >= 0; --i) {
            if (list.at(i).first == going) {
                due.append(list.at(i).second);
                list.removeAt(i);
            }
        }
    }
    if (QOpenGLContext::currentContext() == going)
        qDeleteAll(due);
}

} // namespace

void release(GLFramebufferObject* fbo, QOpenGLContext* madeIn)
{
    if (!fbo)
        return;
    if (!madeIn || QOpenGLContext::currentContext() == madeIn) {
        delete fbo;
        return;
    }
    QMutexLocker lock(&mutex());
    waiting().append({madeIn, fbo});
    if (!watched().contains(madeIn)) {
        watched().insert(madeIn);
        QObject::connect(madeIn, &QOpenGLContext::aboutToBeDestroyed, madeIn, [madeIn] { forget(madeIn); },
                         Qt::DirectConnection);
    }
}

int collect()
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current)
        return 0;
    QList<GLFramebufferObject*> due;
    {
        QMutexLocker lock(&mutex());
        auto& list = waiting();
        for (int i = list.size() - 1; i >= 0; --i) {
            if (list.at(i).first == current) {
                due.append(list.at(i).second);
                list.removeAt(i);
            }
        }
    }
    qDeleteAll(due);
    return due.size();
}

int pending(QOpenGLContext* context)
{
    QMutexLocker lock(&mutex());
    int n = 0;
    for (const auto& entry : waiting())
        if (!context || entry.first == context)
            ++n;
    return n;
}

} // namespace FboRetirement

void ContextFbo::reset(GLFramebufferObject* fbo)
{
    if (m_fbo) {
        if (m_madeIn)
            FboRetirement::release(m_fbo, m_madeIn);
        else if (!m_hadContext)
            delete m_fbo;
        // else its context has gone, and its name with it: deleting it with another context
        // current would free a frame-buffer of that context's.
    }
    m_fbo = fbo;
    m_madeIn = fbo ? QOpenGLContext::currentContext() : nullptr;
    m_hadContext = m_madeIn != nullptr;
}
