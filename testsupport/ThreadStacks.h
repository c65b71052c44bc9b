#pragma once
// Every thread's stack of a test program, printed to its standard error by gdb attached to it
// for a moment (gdb -batch -p): the hang watchdog's report of a stopped test and the report of
// a test program that crashed.

namespace tqtest {

// Prints the stacks of every thread of process pid (this program's own), each line of the
// report's failures led by who, and returns once gdb has finished (a minute at most).
void printEveryStack(long pid, const char* who);

} // namespace tqtest
