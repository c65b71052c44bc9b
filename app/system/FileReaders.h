#pragma once
// The threads that read files the operator chose (a pick's thumbnails, a contents listing).
// The application waits for Qt's global thread pool as it ends, and a file that never comes (a
// share that stopped answering) would keep the program from quitting: these readers run where
// nothing waits for them, on a pool that is never deleted, whose threads end with the process.
// What runs there reaches its owner only through a link the owner lets go of.

class QThreadPool;

namespace FileReaders {

QThreadPool* pool();

} // namespace FileReaders
