#pragma once
// Transitions that zoom, turn, ripple or bend the outgoing picture while it goes.

#include "libeffect/effects/transition/TransitionEffect.h"

TQ_TRANSITION_CLASS(CrossZoom);
TQ_TRANSITION_CLASS(DreamyZoom);
TQ_TRANSITION_CLASS(Disformation);
TQ_TRANSITION_CLASS(Flyeye);
TQ_TRANSITION_CLASS(Mosaic);
TQ_TRANSITION_CLASS(TRipple);
TQ_TRANSITION_CLASS(Squeeze);
TQ_TRANSITION_CLASS(TSwirl);
