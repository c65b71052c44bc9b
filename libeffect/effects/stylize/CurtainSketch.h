#pragma once
// Two stylize classes that the registry does not create.
//
// Curtain: squeezes the picture towards its left edge and shades it in vertical folds through
// its own vertex stage. Parameter: "amplitude" (0..100, 0.1), used unscaled.
// Sketch: an opaque grey pencil look, 1 - the Sobel edge strength of the red channel. No
// parameters.

#include "libeffect/effects/single/SinglePassEffect.h"

// Each samples its source and has a vertex stage of its own.
TQ_SOURCE_EFFECT_MEMBERS(Curtain, QString vertexSource() const override;)
TQ_SOURCE_EFFECT_MEMBERS(Sketch, QString vertexSource() const override;)
