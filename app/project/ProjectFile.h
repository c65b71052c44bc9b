#pragma once
// Reading a project file of this program, with a reason the operator can act on when it cannot
// be read: a missing file, a folder, an unreadable or empty file, text that is no JSON document,
// a document without the application record, or a project of another program.
//
// Stateless. Thread: any.

#include <QJsonObject>
#include <QString>

namespace ProjectFile {

// True with the file's whole document; false with the reason (translated) in `reason`.
bool read(const QString& path, QJsonObject& document, QString* reason = nullptr);
// The operator's message for a project that cannot be opened: the file and the reason.
QString openFailureText(const QString& path, const QString& reason);

} // namespace ProjectFile
