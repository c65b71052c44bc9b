#pragma once
// The compositing effect of canvas items lives with the GPU compositor.

#include "libkinetstudio/compositor/GraphicsEffectSlim.h"
