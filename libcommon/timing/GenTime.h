#pragma once
// A time value in seconds, kept by value.

#include <QString>

class GenTime {
public:
    // Tolerance used when a time is tested for being negative.
    static constexpr double s_delta = 1e-05;

    GenTime() = default;
    explicit GenTime(double seconds) : time(seconds) {}
    // frames / fps; a rate of 0 or less gives 0 seconds.
    GenTime(int frames, double fps);

    double seconds() const { return time; }
    double ms() const { return time * 1000.0; }
    // The nearest frame count (halves upward): floor(fps × seconds + 0.5).
    double frames(double fps) const;
    // Snaps the time to the nearest frame of the rate; a rate of 0 or less leaves it.
    GenTime& roundNearestFrame(double fps);
    // "1.50 s".
    QString toString() const;

private:
    double time = 0.0;
};
