// The lock meeting points of the gap widening (libcommon/threads/GapWidening.h) in a test
// program: every take of a watched mutex (the engine's canvas-change mutex, a bus's mutex) goes
// through QMutex::lock or QMutex::tryLock, whichever locker or call makes it, and a test program
// defines those two itself, ahead of Qt's: the libraries' calls reach these, which widen the gap
// before the take and once it holds the mutex, and take the mutex with Qt's own. The program a
// user runs has none of this; nor does a test program of a build without TQ_GAP_WIDENING.
#include "testsupport/GapWideningLocks.h"

#if TQ_GAP_WIDENING

#include "libcommon/threads/GapWidening.h"

#include <QMutex>

#include <cstdio>
#include <cstdlib>
#include <dlfcn.h>

namespace {

using Lock = void (*)(QMutex*);
using TryLock = bool (*)(QMutex*, int);

template <class Function> Function qtOwn(const char* symbol)
{
    void* found = dlvsym(RTLD_NEXT, symbol, "Qt_5");
    if (!found)
        found = dlsym(RTLD_NEXT, symbol);
    if (!found) {
        std::fprintf(stderr, "gap widening: Qt's %s is not found\n", symbol);
        std::abort();
    }
    return reinterpret_cast<Function>(found);
}

Lock qtLock()
{
    static const Lock lock = qtOwn<Lock>("_ZN6QMutex4lockEv");
    return lock;
}

TryLock qtTryLock()
{
    static const TryLock tryLock = qtOwn<TryLock>("_ZN6QMutex7tryLockEi");
    return tryLock;
}

bool meetingPoint(const QMutex* mutex, MeetingPoint& point)
{
    return GapWidening::enabled() && GapWidening::watchedPoint(mutex, point);
}

} // namespace

void QMutex::lock() QT_MUTEX_LOCK_NOEXCEPT
{
    MeetingPoint point;
    const bool widen = meetingPoint(this, point);
    if (widen)
        GapWidening::at(point);
    qtLock()(this);
    if (widen)
        GapWidening::at(point);
}

bool QMutex::tryLock(int timeout) QT_MUTEX_LOCK_NOEXCEPT
{
    MeetingPoint point;
    const bool widen = meetingPoint(this, point);
    if (widen)
        GapWidening::at(point);
    const bool taken = qtTryLock()(this, timeout);
    if (widen && taken)
        GapWidening::at(point);
    return taken;
}

namespace tqtest {

bool gapWideningLocksBuilt()
{
    // Both found before any test runs: a missing one ends the program here, not in a take.
    return qtLock() && qtTryLock();
}

} // namespace tqtest

#else

namespace tqtest {

bool gapWideningLocksBuilt()
{
    return false;
}

} // namespace tqtest

#endif
