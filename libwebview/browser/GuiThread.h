#pragma once
// Work for the thread that owns the QApplication, where every browser object lives. From that
// thread the work runs at once; from any other it is posted and, for run(), awaited with a
// time-out, so that a caller holding a lock the user-interface thread waits for gives up
// instead of dead-locking. Posted work must own what it touches: after a time-out it may still
// run later.

#include <functional>

class QThread;

namespace GuiThread {

constexpr int kDefaultTimeoutMs = 10000;

bool isCurrent();
// The time-out run() uses when none is given; tests shorten it.
int waitTimeoutMs();
void setWaitTimeoutMs(int ms);
QThread* thread();
// Runs work on the user-interface thread; false (with a warning naming what) when it has not
// finished within timeoutMs.
bool run(std::function<void()> work, const char* what, int timeoutMs = -1);
// Runs work at once on the user-interface thread, or queues it there without waiting.
void post(std::function<void()> work);

} // namespace GuiThread
