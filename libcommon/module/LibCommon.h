#pragma once
#include <QString>

// Version and build identifier that every library of the system reports.
namespace ModuleIdentity {
inline constexpr const char* Version = "4.0.0.10849";
inline constexpr const char* Build = "700a81b4";
// "<file name> <version> <build>".
QString text(const char* fileName);
}

class LibCommon {
public:
    LibCommon() = default;
    QString moduleVersion() const;
};
