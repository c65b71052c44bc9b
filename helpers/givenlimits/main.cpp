// givenlimits: runs a program with the soft open-files limit the first Tornquil program was
// given (see GivenOpenFiles.h), its hard limit as inherited. The browser's helper processes,
// which Chromium starts itself, are started through it.
//
//   givenlimits PROGRAM [ARGUMENT...]
//
// Every file descriptor, the environment and the process stay as they are: the wrapper becomes
// PROGRAM (exec), so its caller sees one process.

#include "GivenOpenFiles.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <unistd.h>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: givenlimits PROGRAM [ARGUMENT...]\n");
        return 2;
    }
    restoreGivenOpenFiles();
    execvp(argv[1], argv + 1);
    std::fprintf(stderr, "givenlimits: cannot run %s: %s\n", argv[1], std::strerror(errno));
    return 127;
}
