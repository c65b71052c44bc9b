#include "libkinetstudio/facade/LibKinetStudio.h"

#include "libcommon/module/LibCommon.h"

// The constructor and destructor are in LibKinetStudioParts.cpp at the library's root.

QString LibKinetStudio::moduleVersion()
{
    return ModuleIdentity::text("libkinetstudio");
}
