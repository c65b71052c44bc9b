#pragma once
// Transitions that move the outgoing picture away: falling bars, flipping tiles, a slide and a
// fold toward the right edge.

#include "libeffect/effects/transition/TransitionEffect.h"

TQ_TRANSITION_CLASS(DoomScreen);
TQ_TRANSITION_CLASS(TilesScanline);
TQ_TRANSITION_CLASS(Slide);
TQ_TRANSITION_CLASS(Fold);
