#pragma once
// The canvas item half of every scene object lives with the canvas.
#include "libkinetstudio/canvas/TrackerItem.h"
