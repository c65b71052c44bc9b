#pragma once
// The scene list lives with the studio's lists.
#include "app/studio/library/SceneListView.h"
