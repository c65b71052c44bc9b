/*
 * Formats the text by which a library reports itself: name, version and build, separated by
 * spaces.
 */
#include "libcommon/module/LibCommon.h"

QString ModuleIdentity::text(const char* fileName)
{
    return QString::asprintf("%s %s %s", fileName, Version, Build);
}

QString LibCommon::moduleVersion() const
{
    return ModuleIdentity::text("libcommon");
}
