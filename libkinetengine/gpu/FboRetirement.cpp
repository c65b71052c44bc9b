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

// Other objects' frees, by the context they wait for.
QList<QPair<QOpenGLContext*, std::function<void()>>>& waitingFrees()
{
    static QList<QPair<QOpenGLContext*, std::function<void()>>> list;
    return list;
}

// Takes out what waits for context (under mutex()).
void takeFor(QOpenGLContext* context, QList<GLFramebufferObject*>* fbos, QList<std::function<void()>>* frees)
{
    auto& list = waiting();
    for (int i = list.size() - 1; i >= 0; --i) {
        if (list.at(i).first == context) {
            fbos->append(list.at(i).second);
            list.removeAt(i);
        }
    }
    auto& others = waitingFrees();
    for (int i = others.size() - 1; i >= 0; --i) {
        if (others.at(i).first == context) {
            frees->append(others.at(i).second);
            others.removeAt(i);
        }
    }
}

void watch(QOpenGLContext* madeIn);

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
    QList<std::function<void()>> frees;
    {
        QMutexLocker lock(&mutex());
        watched().remove(going);
        takeFor(going, &due, &frees);
    }
    if (QOpenGLContext::currentContext() == going) {
        qDeleteAll(due);
        for (const auto& free : frees)
            free();
    }
}

// Under mutex().
void watch(QOpenGLContext* madeIn)
{
    if (watched().contains(madeIn))
        return;
    watched().insert(madeIn);
    QObject::connect(madeIn, &QOpenGLContext::aboutToBeDestroyed, madeIn, [madeIn] { forget(madeIn); },
                     Qt::DirectConnection);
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
    watch(madeIn);
}

void release(std::function<void()> free, QOpenGLContext* madeIn)
{
    if (!free)
        return;
    if (!madeIn || QOpenGLContext::currentContext() == madeIn) {
        free();
        return;
    }
    QMutexLocker lock(&mutex());
    waitingFrees().append({madeIn, std::move(free)});
    watch(madeIn);
}

int collect()
{
    QOpenGLContext* current = QOpenGLContext::currentContext();
    if (!current)
        return 0;
    QList<GLFramebufferObject*> due;
    QList<std::function<void()>> frees;
    {
        QMutexLocker lock(&mutex());
        takeFor(current, &due, &frees);
    }
    qDeleteAll(due);
    for (const auto& free : frees)
        free();
    return due.size() + frees.size();
}

int pending(QOpenGLContext* context)
{
    QMutexLocker lock(&mutex());
    int n = 0;
    for (const auto& entry : waiting())
        if (!context || entry.first == context)
            ++n;
    for (const auto& entry : waitingFrees())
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
