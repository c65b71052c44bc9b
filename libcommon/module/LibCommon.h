#pragma once
#include "libcommon/module/BuildVersion.h"

#include <QString>

// Version and build identifier that every library of the system reports, as the build gave them.
namespace ModuleIdentity {
inline constexpr const char* Version = TQ_VERSION;
inline constexpr const char* Build = TQ_BUILD_ID;
// "<file name> <version> <build>".
QString text(const char* fileName);
}

class LibCommon {
public:
    LibCommon() = default;
    QString moduleVersion() const;
};
