#pragma once
// The lock under which shape geometry is read while the engine may render the canvas: the
// engine's recursive canvas-change mutex while an engine exists, no lock at all otherwise (in
// tools and tests without an engine, and at shutdown after the engine has gone). The processing
// thread holds the mutex for a whole frame; being recursive, it may take outlines itself.
//
// Every moment a thread holds the mutex, the engine's frame waits: a change made under it is
// the change alone. What a change sets off on the user-interface side (a page built for the new
// selection, a panel's rows, a view's paint) is put off until the change's outermost
// CanvasLocker has let go (afterRelease), and runs then, before the command that made the change
// goes on. The sources a change makes are opened before the lock is taken and those it lets go
// are closed after (SourceSwap, whose closing waits here for the outermost CanvasLocker).

#include <QMutexLocker>

#include <functional>

class QMutex;

namespace KStudio {

class CanvasLock {
public:
    // The engine's canvas-change mutex, or null when there is no engine.
    static QMutex* mutex();
    // Whether this thread holds the mutex through a CanvasLocker now.
    static bool heldHere();
    // Runs work once this thread's outermost CanvasLocker has let go of the mutex; at once when
    // it holds none. Work put off runs in the order it was given, and work it gives while it
    // holds a CanvasLocker of its own waits for that one.
    static void afterRelease(std::function<void()> work);
};

// Holds the canvas lock (when there is one) for its scope, or until unlock(); the outermost one
// of a thread runs the work put off meanwhile once it has let go.
class CanvasLocker {
public:
    CanvasLocker();
    ~CanvasLocker();
    void unlock();

    CanvasLocker(const CanvasLocker&) = delete;
    CanvasLocker& operator=(const CanvasLocker&) = delete;

private:
    QMutex* m_mutex;
};

} // namespace KStudio
