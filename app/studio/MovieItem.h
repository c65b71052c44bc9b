#pragma once
// The list item lives with the studio's lists.
#include "app/studio/library/MovieItem.h"
