#pragma once
// The soft open-files limit a Tornquil program was given before it raised its own: the program
// keeps it in the environment variable kGivenOpenFilesVariable, which the programs it starts
// inherit, and those take it back (restoreGivenOpenFiles) before they run on. Plain C library
// calls only: the helpers link nothing of the program.

#include <sys/resource.h>

#include <cerrno>
#include <cstdlib>

constexpr const char* kGivenOpenFilesVariable = "TQ_GIVEN_OPEN_FILES";

// Lowers the soft limit to the given one when the environment names one below it; never raises
// it, and leaves the hard limit as it is. False when the variable is unset, unreadable or the
// system refused.
inline bool restoreGivenOpenFiles()
{
    const char* text = std::getenv(kGivenOpenFilesVariable);
    if (!text || !*text)
        return false;
    char* end = nullptr;
    errno = 0;
    const unsigned long long given = std::strtoull(text, &end, 10);
    if (errno != 0 || !end || *end != '\0' || given == 0)
        return false;
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0)
        return false;
    if (given >= limit.rlim_cur)
        return true;
    limit.rlim_cur = rlim_t(given);
    return setrlimit(RLIMIT_NOFILE, &limit) == 0;
}
