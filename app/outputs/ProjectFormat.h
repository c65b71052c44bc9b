#pragma once
// The open project's video output as the output setups read it: the settings of the project
// manager's engine, else the project manager's own, else those of an engine running without a
// manager, else the defaults of a new project.
//
// Thread: the user-interface thread.

#include "libcommon/presets/ProjectPreset.h"

namespace ProjectFormat {
ProjectPreset currentProject();
// Pictures a second of the open project: an interlaced project's field rate halved.
double pictureRate();
}
