#pragma once
// The lock under which shape geometry is read while the engine may render the canvas: the
// engine's recursive canvas-change mutex while an engine exists, no lock at all otherwise (in
// tools and tests without an engine, and at shutdown after the engine has gone). The processing
// thread holds the mutex for a whole frame; being recursive, it may take outlines itself.

#include <QMutexLocker>

class QMutex;

namespace KStudio {

class CanvasLock {
public:
    // The engine's canvas-change mutex, or null when there is no engine.
    static QMutex* mutex();
};

// Holds the canvas lock (when there is one) for its scope.
class CanvasLocker {
public:
    CanvasLocker() : m_locker(CanvasLock::mutex()) {}

private:
    QMutexLocker m_locker;
};

} // namespace KStudio
