#pragma once
#include "app/studio/library/StylesView.h"
