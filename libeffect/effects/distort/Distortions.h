#pragma once
// Effects that move the pixels of one source picture: water ripples, a shock ring, a wobble,
// a swirl, a mirror and (not created by the registry) a dot-matrix billboard. The page curl
// has a file of its own.

#include "libeffect/effects/single/SinglePassEffect.h"

#define TQ_DISTORTION(Class) TQ_SINGLE_PASS_EFFECT(Class)

TQ_DISTORTION(Ripple)
TQ_DISTORTION(Shockwave)
TQ_DISTORTION(Wobble)
TQ_DISTORTION(Swirl)
TQ_DISTORTION(Mirror)
// Not created by the registry.
TQ_DISTORTION(Billboard)
