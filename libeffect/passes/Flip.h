#pragma once
// Mirrors a layer horizontally and/or vertically about the centre of the whole texture.

#include "libeffect/effects/single/SinglePassEffect.h"

// Reads the caller's model by position, each missing value taken from the definition.
TQ_SINGLE_PASS_EFFECT(Flip)
