#pragma once
// The open project's video output as the output setups read it: the running engine's project
// settings, else the project manager's, else the defaults of a new project.
//
// Thread: the user-interface thread.

#include "libcommon/presets/ProjectPreset.h"

namespace ProjectFormat {
ProjectPreset currentProject();
}
