#pragma once
// A watchdog in every test program that fails a test whose threads have stopped: a dead-lock
// shows as a failure with every thread's stack within seconds, rather than as a test the runner
// kills at its time limit, saying nothing of where it stood.
//
// A test counts as stopped when its thread (the program's main thread) has waited in one futex
// wait with no time limit (a mutex, a condition, a join) without once waking for
// TQ_HANG_SECONDS (30 by default; 0 turns the watchdog off), while no thread of the program
// waited for a child process to end and the program's threads (those that ended meanwhile
// included, and a working thread's waits for a CPU on a loaded machine counted with its work)
// and every process it started did together less than a tenth of one core's work (a thread
// that only wakes up briefly to look, a silent sound output's pacing or a poll of a file at its
// end, does none). A test that waits in a bounded poll, a sleep or
// a timed wait wakes or waits with a limit; one that waits on a child process, a server or an X
// server waits in another call (a waitpid, a poll, a read), or joins a thread that does; one
// that joins a busy thread, or waits for a child that works, sees that work counted: none of
// them is stopped. Then the watchdog prints the test's name, each
// thread's state and call, and every thread's stack (gdb -batch -p), and aborts the program,
// which fails the test in CTest.
//
// The program's end after its tests (the application object's, its post routines', its own X
// server's, the static objects' and every library's at the exit) is bounded as a whole, however
// it waits (in a futex, a poll, a read or for a child process, working or not): one that has
// not ended TQ_END_SECONDS (60 by default; 0 turns it off) after its tests is reported alike,
// with the processes it started that are left, and aborted. Its waits are judged by that bound
// alone, not as a test's are.

namespace tqtest {

// Starts the watchdog thread, once; the test main calls it after the process reaper.
void startHangWatchdog();

// The program's tests are over: its end is watched from now (above). The test main calls it
// once RUN_ALL_TESTS has returned.
void watchTheEnd();

} // namespace tqtest
