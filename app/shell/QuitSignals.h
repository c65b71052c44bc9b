#pragma once
// Termination requests from the system (SIGTERM, SIGINT, SIGHUP: logout, shutdown, Ctrl+C in
// a terminal) turned into a call on the user-interface thread, so the program ends in order
// instead of being killed mid-show. The handler only writes one byte to a socket pair; a
// socket notifier on the user-interface thread runs the callback.
//
// One installation per process, made by main after the event loop's objects exist.

#include <functional>

namespace QuitSignals {
// Installs the handlers; onQuit runs on the user-interface thread for each request.
bool install(std::function<void()> onQuit);
} // namespace QuitSignals
