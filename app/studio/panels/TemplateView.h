#pragma once
// The template library lives with the studio's lists.
#include "app/studio/library/TemplateView.h"
