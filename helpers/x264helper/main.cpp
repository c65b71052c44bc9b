// x264encoder: the H.264 helper process of the encoding library. See HelperSession.h.

#include "HelperOptions.h"
#include "HelperSession.h"
#include "helpers/givenlimits/GivenOpenFiles.h"

#include <cstdio>
#include <string>
#include <vector>

int main(int argc, char** argv)
{
    // Started by the program: the open-files limit the program was given, not its raised one.
    restoreGivenOpenFiles();
    std::vector<std::string> args(argv + 1, argv + argc);
    HelperOptions options;
    std::string error;
    if (!parseHelperOptions(args, options, error)) {
        std::fprintf(stderr, "x264encoder: %s\n", error.c_str());
        return HelperBadArguments;
    }
    return runHelperSession(options);
}
