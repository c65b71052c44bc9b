#include "libkinetengine/gpu/FboRetirement.h"

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <QPair>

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
        else
            delete m_fbo;
    }
    m_fbo = fbo;
    m_madeIn = fbo ? QOpenGLContext::currentContext() : nullptr;
}
