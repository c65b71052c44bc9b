#pragma once
// The program's limit on open files. A desktop session starts programs with a soft limit of
// 1,024 under a much higher hard one; the program's sockets, pipes, devices and media files
// share that budget, and a library that runs out of files may end the program. At start the
// program raises its soft limit to the hard one, which any process may do.
//
// Called once at start, before any thread runs.

namespace OpenFilesLimit {

// Raises the soft limit to the hard one; false (the limit as it was) when the system refuses.
bool raiseToHard();

} // namespace OpenFilesLimit
