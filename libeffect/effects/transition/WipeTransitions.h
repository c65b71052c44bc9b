#pragma once
// Transitions that clear the outgoing picture along a moving soft edge: straight, through a
// grid of squares, block by block, in a circle, by a clock-hand sweep and in ragged streaks.

#include "libeffect/effects/transition/TransitionEffect.h"

TQ_TRANSITION_CLASS(DirectionalWipe);
TQ_TRANSITION_CLASS(SquaresWipe);
TQ_TRANSITION_CLASS(RandomSquares);
TQ_TRANSITION_CLASS(CircleOpen);
TQ_TRANSITION_CLASS(Radial);
TQ_TRANSITION_CLASS(Wind);
