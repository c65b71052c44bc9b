#pragma once
// Where the loopback runtime's senders announce themselves to finders on this machine: one
// small file per sender (its full name and its address) in a folder of the user's runtime
// directory ($TQ_NDI_DIRECTORY when set, else $XDG_RUNTIME_DIR/tornquil-ndi, else
// /tmp/tornquil-ndi-<uid>). A file whose process is gone is ignored and removed. Also the
// runtime's call log ($TQ_NDI_LOG: one line per tally and PTZ call).
//
// Threads: folder(), machineName() and logPath() read the environment and are called only from
// the runtime's create calls, on the caller's thread (reading the environment while another
// thread changes it is not safe); the rest may be called from any thread.

#include <string>
#include <utility>
#include <vector>

namespace ndidir {

// The announcement folder, created when missing.
std::string folder();
// The machine part of this computer's NDI names ($TQ_NDI_MACHINE, else the host name in
// upper case).
std::string machineName();

// The call log's file ($TQ_NDI_LOG), empty for none.
std::string logPath();

// Announces a sender; returns the file to withdraw, or an empty text on failure.
std::string announce(const std::string& dir, const std::string& fullName, const std::string& address);
void withdraw(const std::string& file);

// The senders announced now, {full name, address}, ordered by file name.
std::vector<std::pair<std::string, std::string>> senders(const std::string& dir);

// Appends one line to the call log when one is configured (path not empty).
void logCall(const std::string& path, const std::string& line);

} // namespace ndidir
