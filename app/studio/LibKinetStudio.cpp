/*
 * Makes and ends the entry without touching the host it points to.
 */
#include "app/studio/LibKinetStudio.h"

LibKinetStudio::LibKinetStudio() = default;
LibKinetStudio::~LibKinetStudio() = default;
