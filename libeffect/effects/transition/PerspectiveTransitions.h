#pragma once
// Transitions with depth: opening doors, swapping panels and a turning cube over a reflective
// floor, and a page lifted from one corner.

#include "libeffect/effects/transition/TransitionEffect.h"

TQ_TRANSITION_CLASS(Doorway);
TQ_TRANSITION_CLASS(Swap);
TQ_TRANSITION_CLASS(Cube);
TQ_TRANSITION_CLASS(TPageCurl);
