#pragma once
// The one QDataStream version of every stream the system stores (scene files, project
// documents, effect models). Qt's default version changes between Qt releases, so every writer
// and reader sets this one explicitly.

#include <QDataStream>

namespace StreamVersion {
inline constexpr int Version = QDataStream::Qt_5_15;
inline void apply(QDataStream& stream)
{
    stream.setVersion(Version);
}
} // namespace StreamVersion
