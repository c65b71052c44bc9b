/*
 * Keeps one append-mode log file behind the Logger interface. The constructor starts the timers
 * and opens the file through refreshSettings(); from then on write() adds lines while flushTick()
 * flushes, spots errors and rotates. A null `file` is the state they share: it means that lines
 * fall back to standard error. open(), close() and rotate() take no lock themselves, so a caller
 * running beside other threads must hold the non-recursive Logger mutex.
 */
#include "app/system/FileLogger.h"

#include "app/system/LogMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimerEvent>

FileLogger::FileLogger(const LoggerSettings& settings, int refreshInterval, QObject* parent)
    : Logger(parent), settings(settings)
{
    if (refreshInterval > 0)
        refreshTimer.start(refreshInterval, this);
    flushTimer.start(1000, this);
    // fileName is still empty here, so a non-empty name in the settings counts as changed and
    // opens the file.
    refreshSettings();
}

FileLogger::~FileLogger()
{
    // Before the file goes: a message on another thread may be on its way to it.
    uninstallMsgHandler();
    {
        QMutexLocker lock(&mutex);
        close();
    }
    refreshTimer.stop();
    flushTimer.stop();
}

void FileLogger::refreshSettings()
{
    QMutexLocker lock(&mutex);
    const QString previous = fileName;
    fileName = settings.fileName;
    sizeLimit = settings.sizeLimit;
    backupCount = settings.backupCount;
    lineFormat = settings.lineFormat;
    timeFormat = settings.timeFormat;
    writeLevel = settings.writeLevel;
    backlog = settings.backlog;
    if (fileName != previous) {
        writeStandardError(QStringLiteral("Logging to %1\n").arg(fileName));
        close();
        open();
    }
}

// Called with the Logger mutex held: its own warnings go straight to standard error, never back
// into log().
void FileLogger::open()
{
    if (fileName.isEmpty()) {
        writeStandardError(QStringLiteral("Name of logFile is empty\n"));
        return;
    }
    const QString folder = QFileInfo(fileName).absolutePath();
    if (!QDir(folder).exists())
        QDir().mkpath(folder);
    auto* f = new QFile(fileName);
    // Append keeps the lines of earlier runs.
    if (!f->open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text)) {
        writeStandardError(QStringLiteral("Cannot open log file %1: %2\n").arg(fileName, f->errorString()));
        delete f;
        return;
    }
    file = f;
}

void FileLogger::close()
{
    if (!file)
        return;
    file->close();
    delete file;
    file = nullptr;
}

// Needs the file closed. With backupCount 3 and backups 1 to 3 present, '.3' is removed, '.2'
// becomes '.3', '.1' becomes '.2' and the log becomes '.1'. Counting stops at the first missing
// number; a backupCount of 0 removes nothing.
void FileLogger::rotate()
{
    auto backup = [this](int k) { return QStringLiteral("%1.%2").arg(fileName).arg(k); };
    int n = 0;
    while (QFile::exists(backup(n + 1)))
        ++n;
    int m = n;
    if (backupCount > 0 && n >= backupCount) {
        for (int k = n; k >= backupCount; --k)
            QFile::remove(backup(k));
        m = backupCount - 1;
    }
    // From the highest number down, so that each target name is free.
    for (int k = m; k >= 1; --k)
        QFile::rename(backup(k), backup(k + 1));
    QFile::rename(fileName, backup(1));
}

void FileLogger::flushTick()
{
    QMutexLocker lock(&mutex);
    if (!file)
        return;
    if (!file->flush() || file->error() != QFileDevice::NoError) {
        // Copied first, because close() deletes the file object that holds the text.
        const QString error = file->errorString();
        close();
        writeStandardError(QStringLiteral("Cannot write to log file %1: %2\n").arg(fileName, error));
        return;
    }
    // A limit of 0 turns rotation off.
    if (sizeLimit > 0 && file->size() >= sizeLimit) {
        close();
        rotate();
        open();
    }
}

void FileLogger::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == refreshTimer.timerId())
        refreshSettings();
    else if (event->timerId() == flushTimer.timerId())
        flushTick();
}

void FileLogger::write(const LogMessage* message)
{
    if (file) {
        file->write(message->toString(lineFormat, timeFormat).toLocal8Bit());
        if (file->error() != QFileDevice::NoError) {
            const QString error = file->errorString();
            close();
            writeStandardError(QStringLiteral("Cannot write to log file %1: %2\n").arg(fileName, error));
        }
        // After a failed write the file is gone, and the same line goes to standard error instead.
        if (file)
            return;
    }
    Logger::write(message);
}
