#pragma once
// The threads that read files the operator chose (a pick's thumbnails, a contents listing).
// The application waits for Qt's global thread pool as it ends, and a file that never comes (a
// share that stopped answering) would keep the program from quitting: these readers run where
// nothing waits for them, on a pool that is never deleted. What runs there reaches its owner
// only through a link the owner lets go of.
//
// The program's end: a reader still at work then would run on into what the end destroys (the
// scene files, the log handler, Qt's own objects), so the program's last step is finish(),
// which ends the process at once when one still runs. A host that ends without it (a test
// program, a tool) has the reads under way finished as its application object goes: waited for
// up to 20 s, after which the process ends there.

class QThreadPool;

namespace FileReaders {

QThreadPool* pool();

// The last step of a program's main, once its own objects are gone and before its application
// object and the static objects go (nothing may start a reader any more). Drops the reads that
// wait; when none runs, ends the pool's idle threads and returns. When one still runs, the
// process ends here with code, standard output and error flushed, without waiting for the
// file and without the destructors of the application object and the static objects.
void finish(int code);

} // namespace FileReaders
