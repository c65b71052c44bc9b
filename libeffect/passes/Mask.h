#pragma once
// Masks a layer by another frame-buffer: the layer scaled by the mask's alpha (or red) or its
// inverse.

#include "libeffect/effects/single/SinglePassEffect.h"

// Draws source in the first slot, source2 (the mask) in the second. Reads the caller's model
// by position, each missing value taken from the definition.
TQ_SINGLE_PASS_EFFECT(Mask)
