#pragma once
// The studio tool's edit scripts: one command per line, run against a document in edit mode.

#include <QString>
#include <QTextStream>

namespace KStudio::EditScript {

// Runs every line of in, writing results to out and errors to err; false when a command failed.
// With a template folder the session's host keeps object templates there and renders a small
// stand-in preview clip for each saved template.
bool run(QTextStream& in, QTextStream& out, QTextStream& err, const QString& templateFolder = QString());

} // namespace KStudio::EditScript
