#pragma once
// Transitions that fade the outgoing picture: through burning blocks, a colour, grey or a
// warm flash.

#include "libeffect/effects/transition/TransitionEffect.h"

TQ_TRANSITION_CLASS(Dissolve);
TQ_TRANSITION_CLASS(FadeColor);
TQ_TRANSITION_CLASS(FadeGrayscale);
TQ_TRANSITION_CLASS(Flash);
