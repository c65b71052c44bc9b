#pragma once
// A restart of the program: asked for while it runs, carried out once it has shut down, so
// that the new instance never runs beside the old one (both would write the same settings).
// The new instance is the program's own executable, started detached with the project file's
// path as its only argument.
//
// Thread: the user-interface thread.

#include <QString>

namespace Restart {
void request(const QString& projectPath);
void cancel();
bool isRequested();
QString projectPath();
// Starts the new instance when a restart was asked for (program: the executable to start,
// the program's own when empty); true when it started.
bool launchIfRequested(const QString& program = QString());
} // namespace Restart
