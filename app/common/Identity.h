#pragma once
// The program's identity: the names and version that start-up gives the application object,
// and the version stored in settings and projects.

#include <QString>

namespace Identity {
inline QString organisation() { return QStringLiteral("Brellin"); }
inline QString product() { return QStringLiteral("Tornquil"); }
inline QString version() { return QStringLiteral("4.0.0.10849"); }
// Suffix of project files (case-sensitive).
inline QString projectSuffix() { return QStringLiteral("tqprj"); }
} // namespace Identity
