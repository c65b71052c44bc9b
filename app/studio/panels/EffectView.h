#pragma once
#include "app/studio/library/EffectView.h"
