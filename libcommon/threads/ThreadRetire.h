#pragma once
// Ends the life of a QThread object without ever destroying it while its thread still runs.
// The caller first asks the thread to stop in its own way, then hands the object over:
// retireThread waits up to waitMs; a thread that has ended is deleted at once, one that has
// not is logged and left to end by itself, and its object is deleted through the main thread's
// event loop once it has. The thread must by then need nothing of the caller: what it reads
// belongs to the thread object or is kept alive by shared ownership.
//
// Threads: call on the thread the object belongs to. Ownership: takes the object, which must
// have no parent (a parent would delete it while it runs).

class QThread;

// True when the thread had ended and its object is gone.
bool retireThread(QThread* thread, unsigned long waitMs, const char* what);
