/*
 * Converts between seconds and frame counts at a given rate: at 25 fps, 1.03 s is 25.75 frames and
 * snaps to frame 26, which is 1.04 s.
 */
#include "libcommon/timing/GenTime.h"

#include <cmath>

GenTime::GenTime(int frames, double fps)
    : time(fps > 0.0 ? frames / fps : 0.0)
{
}

double GenTime::frames(double fps) const
{
    return std::floor(fps * time + 0.5);
}

GenTime& GenTime::roundNearestFrame(double fps)
{
    if (fps > 0.0)
        time = std::floor(time * fps + 0.5) / fps;
    return *this;
}

QString GenTime::toString() const
{
    return QStringLiteral("%1 s").arg(time, 0, 'f', 2);
}
