#pragma once
// The Logger that writes to a log file: lines are appended as local 8-bit text, the file is
// flushed once a second and, when it has reached the size limit at that tick, rotated into
// numbered backups ('<file>.1' the newest) of which at most the backup count is kept. Without
// a writable file, lines go to standard error.
//
// Thread: made on the user-interface thread, whose timers flush and rotate; lines are written
// on the logging threads under the Logger mutex. Owns its file.

#include "app/system/Logger.h"

#include <QBasicTimer>

class QFile;

class FileLogger : public Logger {
    Q_OBJECT
public:
    // refreshInterval > 0 re-reads the settings every refreshInterval ms.
    FileLogger(const LoggerSettings& settings, int refreshInterval = 0, QObject* parent = nullptr);
    ~FileLogger() override;

    void refreshSettings();
    void open();
    void close();
    void rotate();
    // The once-a-second tick: flushes the file and rotates it at the size limit.
    void flushTick();
    QString currentFileName() const { return fileName; }
    bool hasFile() const { return file != nullptr; }

protected:
    void timerEvent(QTimerEvent* event) override;
    void write(const LogMessage* message) override;

private:
    QString fileName;
    qint64 sizeLimit = 0;
    int backupCount = 0;
    LoggerSettings settings;
    QFile* file = nullptr;
    QBasicTimer refreshTimer;
    QBasicTimer flushTimer;
};
