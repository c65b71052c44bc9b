/*
 * Holds the start-up and fade rules as plain calculations; only the fade has state, in the
 * caller's Fade. fadeToBlack() sets direction and length, then one fadeStep() for each drawn frame
 * moves the counter. Nothing here locks, so callers sharing a Fade between threads must do so.
 */
#include "libkinetengine/engine/EngineRules.h"

#include <algorithm>
#include <cmath>

namespace EngineRules {

int vendorClass(const QString& vendor, int previous)
{
    // Case matters: "Corporation" contains "ati", so a match that ignored case would put "NVIDIA
    // Corporation" in class 1.
    if (vendor.contains(QLatin1String("ATI")) || vendor.contains(QLatin1String("AMD")))
        return 1;
    if (vendor.contains(QLatin1String("NVIDIA")))
        return 0;
    if (vendor.contains(QLatin1String("Intel")))
        return 2;
    return previous;
}

int effectLevel(int projectKind, int vendor)
{
    if (projectKind != 0)
        return 100;
    return vendor == 1 ? 10 : 0;
}

int sampleCount(int maxSamples, int setting)
{
    return std::max(0, std::min(maxSamples, setting));
}

unsigned int pulsePeriod(double frameRate)
{
    // Written as a negation so that NaN gives 0 too.
    if (!(frameRate > 0.0))
        return 0;
    return static_cast<unsigned int>(10000000.0 / frameRate);
}

bool isHighFrameRate(double frameRate)
{
    return frameRate >= 50.0;
}

int clampOutputQueueSize(int size)
{
    return std::clamp(size, 3, 30);
}

double fadeStep(Fade& fade, double frameRate, int periods)
{
    // At 25 frames a second, 2 seconds make 50. Going to black from 50 with periods 3, two are
    // skipped, the opacity is 48 / 50 = 0.96 and the counter is left at 47.
    const double total = frameRate * fade.seconds;
    // The frames that were not drawn move the counter on first, so this frame shows its time.
    const int skipped = std::max(0, periods - 1);
    if (skipped > 0 && total > 0.0) {
        if (fade.toBlack)
            fade.frames = std::max(0, fade.frames - skipped);
        else
            fade.frames = std::min(int(std::ceil(total)), fade.frames + skipped);
    }
    fade.opacity = total > 0.0 ? std::clamp(fade.frames / total, 0.0, 1.0) : (fade.toBlack ? 0.0 : 1.0);
    if (fade.toBlack) {
        if (fade.frames > 0) {
            fade.fading = true;
            --fade.frames;
        } else {
            fade.fading = false;
        }
    } else {
        if (total > fade.frames) {
            fade.fading = true;
            ++fade.frames;
        } else {
            fade.fading = false;
            fade.black = false;
        }
    }
    return fade.opacity;
}

void fadeToBlack(Fade& fade, bool toBlack, double seconds, double frameRate)
{
    fade.toBlack = toBlack;
    fade.seconds = seconds;
    if (toBlack)
        fade.black = true;
    if (fade.fading)
        return;
    fade.frames = toBlack ? int(seconds * frameRate) : 0;
}

} // namespace EngineRules
