#pragma once
// A GL fence: init() sets one after the commands issued so far, wait() blocks the calling thread
// until they have run, enqueueWait() makes the server wait for them instead. Needs a current
// context for every call.

#include <QOpenGLExtraFunctions>

class QGLSync : protected QOpenGLExtraFunctions {
public:
    QGLSync();
    ~QGLSync();
    QGLSync(const QGLSync&) = delete;
    QGLSync& operator=(const QGLSync&) = delete;

    void init();
    // Waits in steps of 100 ms, as long as the fence keeps timing out. The step length can be
    // shortened (tests).
    void wait();
    void enqueueWait();
    void cleanup();
    GLsync getSync() const { return sync; }

    // How many times the last wait() timed out before it ended.
    int timeouts() const { return m_timeouts; }
    void setStepNanoseconds(GLuint64 step) { m_step = step; }

private:
    GLsync sync = nullptr;
    bool ready = false;
    int m_timeouts = 0;
    GLuint64 m_step = 100000000; // 100 ms
};
