#pragma once
// Percentiles of a set of durations in microseconds, printed on one line.

#include <algorithm>
#include <cstdio>
#include <vector>

inline void printPercentiles(const char* name, std::vector<double> us, double targetUs)
{
    if (us.empty()) {
        std::printf("%-34s no samples\n", name);
        return;
    }
    std::sort(us.begin(), us.end());
    auto at = [&](double p) { return us[std::min(us.size() - 1, size_t(p * double(us.size())))]; };
    std::printf("%-34s n=%zu p50=%.1f us p99=%.1f us max=%.1f us (target p99 < %.0f us: %s)\n", name, us.size(), at(0.5),
                at(0.99), us.back(), targetUs, at(0.99) < targetUs ? "met" : "MISSED");
}
