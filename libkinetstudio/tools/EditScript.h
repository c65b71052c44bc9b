#pragma once
// The studio tool's edit scripts: one command per line, run against a document in edit mode.

#include <QTextStream>

namespace KStudio::EditScript {

// Runs every line of in, writing results to out and errors to err; false when a command failed.
bool run(QTextStream& in, QTextStream& out, QTextStream& err);

} // namespace KStudio::EditScript
