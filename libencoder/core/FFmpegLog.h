#pragma once
// FFmpeg's log goes into Qt's: every line is masked first (URL user-info, stream keys in
// addresses, credential query items, and every secret an open output registered), so stream
// keys and passwords never reach the log.

#include <QString>
#include <QStringList>

namespace FFmpegLog {

// Installs the bridge once per process; later calls do nothing.
void install();
// Secrets of an output while it is open; each register is paired with an unregister.
void registerSecrets(const QStringList& secrets);
void unregisterSecrets(const QStringList& secrets);
// The masking applied to every line.
QString redact(const QString& line);

} // namespace FFmpegLog
