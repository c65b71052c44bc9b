/*
 * Decides from elapsed time and the frames' bus states when a view composes again.
 */
#include "app/render/ViewPace.h"

#include <algorithm>

namespace ViewPace {

int wait(qint64 sinceShownMs, bool newPicture, bool programChanged)
{
    if (programChanged || sinceShownMs < 0)
        return 0;
    const qint64 interval = newPicture ? kMovingMs : kStillMs;
    // A moving picture shown 40 ms ago waits 66 - 40 = 26 ms; an overdue one waits 0.
    return int(std::max<qint64>(0, interval - sinceShownMs));
}

bool copyDue(qint64 sinceShownMs, double frameRate)
{
    const double frameMs = 1000.0 / std::max(frameRate, 1.0);
    // At 30 frames a second the limit is 50 ms, so 20 ms after a picture (46 left) a copy is due.
    return wait(sinceShownMs, true, false) <= 1.5 * frameMs;
}

bool busChanged(const MixedFrame& newest, const MixedFrame& shown)
{
    if (newest.mixed == shown.mixed)
        return false;
    return shown.mixed < 0 || !shown.steady() || !newest.steady() || newest.busesBefore != shown.busesBefore;
}

} // namespace ViewPace
