#pragma once
// A coloured copy of everything outside a layer's shifted shape: the building block of the
// inner shadow. Offsets are in thousandths of the texture's width and height.

#include "libeffect/effects/single/SinglePassEffect.h"

// Reads the caller's model by position, each missing value taken from the definition.
TQ_SINGLE_PASS_EFFECT(Offset)
