#pragma once
// The camera list lives with the studio's lists.
#include "app/studio/library/KinetListView.h"
