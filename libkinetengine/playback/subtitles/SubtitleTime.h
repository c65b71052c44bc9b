#pragma once
// The subtitle parsers' time record: four reserved fields (always 0), then hour, minute,
// second and millisecond, each a signed 16-bit value as the file wrote it.

#include <cstdint>

struct SubtitleTime {
    int16_t reserved0 = 0;
    int16_t reserved1 = 0;
    int16_t reserved2 = 0;
    int16_t reserved3 = 0;
    int16_t hour = 0;
    int16_t minute = 0;
    int16_t second = 0;
    int16_t millisecond = 0;

    // Milliseconds since the start; a time with a field out of its range counts as 0.
    int toMilliseconds() const
    {
        if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 ||
            millisecond < 0 || millisecond > 999)
            return 0;
        return ((hour * 60 + minute) * 60 + second) * 1000 + millisecond;
    }
};
