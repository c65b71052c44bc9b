// A process of its own that claims CPUs as a test of another run claims them, for the claim's
// tests: it claims the count of CPUs it is given, waiting up to the milliseconds it is given
// (none unless told) for them, writes them on a line ("2,3", or "none") and holds them until its
// standard input closes or it is killed.
#include "testsupport/CoreClaim.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv)
{
    const int count = argc > 1 ? std::atoi(argv[1]) : 1;
    const int waitMs = argc > 2 ? std::atoi(argv[2]) : 0;
    const tqtest::CoreClaim claim(count, waitMs);
    std::printf("%s\n", claim.claimed() ? qPrintable(claim.list()) : "none");
    std::fflush(stdout);
    while (std::getchar() != EOF) {
    }
    return 0;
}
