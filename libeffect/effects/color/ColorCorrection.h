#pragma once
// The per-pixel colour adjustments: one pass each, one source picture recoloured into the bound
// frame-buffer. "BrightnessContrast", "HueSaturation" and "Levels" form every media source's
// default chain, so their neutral settings leave the picture unchanged.

#include "libeffect/effects/single/SinglePassEffect.h"

#define TQ_COLOUR_EFFECT(Class) TQ_SINGLE_PASS_EFFECT(Class)

TQ_COLOUR_EFFECT(BrightnessContrast)
TQ_COLOUR_EFFECT(Colorize)
TQ_COLOUR_EFFECT(Levels)
TQ_COLOUR_EFFECT(HueSaturation)
TQ_COLOUR_EFFECT(Exposure)
TQ_COLOUR_EFFECT(Sepia)
TQ_COLOUR_EFFECT(WhiteBalance)
TQ_COLOUR_EFFECT(Isolate)
TQ_COLOUR_EFFECT(Desaturation)
TQ_COLOUR_EFFECT(Invert)
// Not created by the registry.
TQ_COLOUR_EFFECT(Gamma)
