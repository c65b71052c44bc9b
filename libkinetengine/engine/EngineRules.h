#pragma once
// The engine's start-up and fade arithmetic as plain functions, so that every rule can be
// checked without a GPU.

#include <QString>

namespace EngineRules {

// GPU vendor class from the GL vendor text: 1 when it contains "ATI" or "AMD", else 0 for
// "NVIDIA", else 2 for "Intel" (case-sensitive); any other text keeps previous.
int vendorClass(const QString& vendor, int previous);
// Effect level for the effect library: 100 for a studio engine (project kind not 0), 10 for
// vendor class 1, else 0.
int effectLevel(int projectKind, int vendorClass);
// Multisample count: the smaller of the GPU's maximum and the setting (never negative).
int sampleCount(int maxSamples, int setting);
// Pulse period in 100 ns units (truncated); 0 for a rate that is not positive.
unsigned int pulsePeriod(double frameRate);
bool isHighFrameRate(double frameRate);
// Read-back ring depth kept within 3..30.
int clampOutputQueueSize(int size);

// The program fade: the counter moves one frame period per period that passed towards its end
// (0 going to black, rate x seconds coming back), so a fade lasts its time however many frames
// the engine could draw; the opacity is counter / (rate x seconds) at the drawn frame, before
// its own step.
struct Fade {
    bool toBlack = false;
    bool fading = false;
    // Set by a fade to black and kept until the fade back has ended: meanwhile the picture is
    // covered with opaque black at 1 - opacity (the start's fade-in only lowers the opacity).
    bool black = false;
    double seconds = 2.0;
    double opacity = 1.0;
    int frames = 0;
};
// One drawn frame's step, `periods` frame periods after the frame before (at least one: the
// periods the engine could not draw are skipped first); returns the opacity to paint this frame
// with.
double fadeStep(Fade& fade, double frameRate, int periods = 1);
// A new fade request: a fade on the move keeps its counter and turns round.
void fadeToBlack(Fade& fade, bool toBlack, double seconds, double frameRate);

} // namespace EngineRules
