/*
 * Wraps a single fence that lasts until the next init(), enqueueWait(), cleanup() or destruction;
 * wait() leaves it in place. An object built without a current context stays not ready and makes
 * no GL calls.
 */
#include "libkinetengine/readback/QGLSync.h"

#include <QOpenGLContext>
#include <QtDebug>

QGLSync::QGLSync()
{
    if (QOpenGLContext::currentContext()) {
        initializeOpenGLFunctions();
        ready = true;
    } else {
        qWarning("QGLSync: no current GL context");
    }
}

QGLSync::~QGLSync()
{
    if (sync && ready && QOpenGLContext::currentContext())
        glDeleteSync(sync);
}

void QGLSync::init()
{
    if (!ready)
        return;
    if (sync)
        glDeleteSync(sync);
    sync = glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0);
    // Pushes the fence to the server; otherwise a wait from another context might never end.
    glFlush();
    if (!sync)
        qDebug("Unable to create a memory sync object!");
}

void QGLSync::wait()
{
    m_timeouts = 0;
    if (!sync || !ready)
        return;
    // Only the first wait needs the flush bit, as the fence has been submitted by the time the
    // loop repeats.
    GLenum result = glClientWaitSync(sync, GL_SYNC_FLUSH_COMMANDS_BIT, m_step);
    while (result == GL_TIMEOUT_EXPIRED) {
        ++m_timeouts;
        result = glClientWaitSync(sync, 0, m_step);
    }
    if (result != GL_ALREADY_SIGNALED && result != GL_CONDITION_SATISFIED)
        qDebug("glClientWaitSync: unexpected return value!");
}

void QGLSync::enqueueWait()
{
    if (!sync || !ready)
        return;
    glWaitSync(sync, 0, GL_TIMEOUT_IGNORED);
    // The server wait is queued; the fence is no longer needed by this object.
    glDeleteSync(sync);
    sync = nullptr;
}

void QGLSync::cleanup()
{
    if (sync && ready)
        glDeleteSync(sync);
    sync = nullptr;
}
