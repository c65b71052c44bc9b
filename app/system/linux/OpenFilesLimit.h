#pragma once
// The program's limit on open files. A desktop session starts programs with a soft limit of
// 1,024 under a much higher hard one; the program's sockets, pipes, devices and media files
// share that budget, and a library that runs out of files may end the program. At start the
// program raises its soft limit to the hard one, which any process may do.
//
// The programs it starts get the soft limit it was given, not its own: many programs (those
// that wait on their files with select(), for one) count on 1,024 at most. The limit given is
// kept in the environment (GivenLimitVariable), which every child inherits: the program's own
// helpers and a program started by the program take it from there, and a restarted program
// passes on the limit of the first. Where the program forks itself it restores the given limit
// in the child (restoreGivenInChild); the browser's helper processes, which Chromium starts, go
// through the wrapper "givenlimits" beside the program (browserHelperSwitch).
//
// raiseToHard and passToBrowserHelpers: once at start, before any thread runs.

#include "helpers/givenlimits/GivenOpenFiles.h"

#include <QString>

namespace OpenFilesLimit {

// The environment variable that holds the soft limit the first program was given.
constexpr const char* GivenLimitVariable = kGivenOpenFilesVariable;

// Raises the soft limit to the hard one and keeps the given one; false (the limit as it was)
// when the system refuses.
bool raiseToHard();
// In a child between fork and exec (async-signal-safe): the given soft limit back.
void restoreGivenInChild();
// The Chromium switch that starts the browser's helper processes through the wrapper, or empty
// when there is nothing to restore or no usable wrapper at programFolder.
QString browserHelperSwitch(const QString& programFolder);
// Adds browserHelperSwitch to the browser's switches in the environment (the browser reads them
// when it starts).
void passToBrowserHelpers();

} // namespace OpenFilesLimit
