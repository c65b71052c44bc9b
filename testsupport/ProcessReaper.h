#pragma once

#include <sys/types.h>

namespace tqtest {

// Makes the test program lead a process group of its own and forks a small watcher that lives
// as long as the program: once the program is gone, whether it returned, aborted or was killed,
// the watcher ends every process left in the group (servers, feeders, the program under test
// and their children) and in the groups handed to endGroupWithTheProgram. Called once from the
// test main before anything starts a thread; does nothing where the group cannot be had.
void startProcessReaper();

// A process group started apart from the test program's own (a browser in a session of its
// own) that ends with the program as well.
void endGroupWithTheProgram(pid_t group);

} // namespace tqtest
