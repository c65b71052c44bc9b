#pragma once
// The one QDataStream version of the program's own stores (project documents, effect models).
// Qt's default version changes between Qt releases, so every writer and reader sets this one
// explicitly. The studio's saved property values (scene files, templates, style settings) keep
// the older stream version of their own format.

#include <QDataStream>

namespace StreamVersion {
inline constexpr int Version = QDataStream::Qt_5_15;
inline void apply(QDataStream& stream)
{
    stream.setVersion(Version);
}
} // namespace StreamVersion
