/*
 * Carries Qt's messages from a process-wide handler to a log file and the standard error stream. A
 * handler call holds the instance lock for reading while write() splits the message into lines and
 * takes logMutex just for the file part. The locks are thus taken in the order instance lock, then
 * logMutex, and the methods here log their own messages only after releasing both. Normal use is
 * to construct the writer, open a file with init() and route messages with install().
 */
#include "libcommon/log/LogWriter.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutexLocker>
#include <QReadWriteLock>
#include <QStandardPaths>
#include <QStringList>
#include <QTextStream>

#include <cstdio>
#include <cstdlib>

LogWriter* LogWriter::instance = nullptr;

namespace {

// Guards LogWriter::instance against a writer going away while another thread logs. Messages
// take it for reading (recursively: writing may itself log), the destructor for writing.
QReadWriteLock& instanceLock()
{
    // Recursive, so a thread already reading can lock again for a nested message even while a
    // destructor waits to write.
    static QReadWriteLock lock(QReadWriteLock::Recursive);
    return lock;
}

const char* kindWord(QtMsgType type)
{
    switch (type) {
    case QtDebugMsg:
        return "Debug\t";
    case QtWarningMsg:
        return "Warning\t";
    case QtCriticalMsg:
        return "Critical\t";
    case QtFatalMsg:
        return "Fatal\t";
    // Other types, such as QtInfoMsg, get no kind word: their file lines hold just the date, a tab
    // and the text.
    default:
        return "";
    }
}

} // namespace

LogWriter::LogWriter()
{
    {
        QWriteLocker locker(&instanceLock());
        if (!instance) {
            instance = this;
            active = true;
        }
    }
    // Logged after the write lock is released, since the handler locks for reading and would
    // otherwise deadlock on this thread. A refused writer stays inactive even after the first one
    // is gone.
    if (!active)
        qCritical("More than one LogWriter instance created!");
}

LogWriter::~LogWriter()
{
    if (!active)
        return;
    // Must come while instance is still set, or the handler would drop the closing line.
    if (isOpen())
        qDebug("------------------------ Log Closed. ------------------------");
    {
        // Waits for handler calls still in progress; later ones find no instance.
        QWriteLocker locker(&instanceLock());
        instance = nullptr;
    }
    // Put back what was there before, unless someone has installed a handler of their own since.
    const QtMessageHandler current = qInstallMessageHandler(nullptr);
    // Qt returns the current handler only when replacing it, so a foreign one has to be installed
    // again in the else branch.
    if (current == &LogWriter::messageHandler)
        qInstallMessageHandler(installed ? previousHandler : nullptr);
    else
        qInstallMessageHandler(current);

    QMutexLocker locker(&logMutex);
    delete logStream;
    logStream = nullptr;
    logFile.close();
}

LogWriter* LogWriter::get()
{
    QReadLocker locker(&instanceLock());
    return instance;
}

QString LogWriter::defaultFilePath()
{
    return logFilePathFor(QCoreApplication::applicationFilePath());
}

QString LogWriter::logFilePathFor(const QString& programPath)
{
    if (programPath.isEmpty())
        return QString();
    // A Windows program's ".exe" becomes ".log"; elsewhere the log must not be the program
    // itself, so ".log" is added. Folders on the way are never renamed.
    if (programPath.endsWith(QStringLiteral(".exe"), Qt::CaseInsensitive))
        return programPath.left(programPath.size() - 4) + QStringLiteral(".log");
    return programPath + QStringLiteral(".log");
}

QString LogWriter::userLogsFolder()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation);
    if (base.isEmpty())
        base = QDir::homePath();
    return base + QStringLiteral("/Logs");
}

bool LogWriter::init(bool writeToFile, bool writeToConsole)
{
    return init(writeToFile, writeToConsole, defaultFilePath(), userLogsFolder());
}

// Opens a file whatever writeToFile says; the flag only decides whether write() uses it. Calling
// again closes the earlier file first.
bool LogWriter::init(bool writeToFile, bool writeToConsole, const QString& filePath,
                     const QString& fallbackFolder)
{
    this->writeToFile = writeToFile;
    this->writeToConsole = writeToConsole;
    if (!active)
        return false;

    bool opened = false;
    {
        QMutexLocker locker(&logMutex);
        // The stream goes before the file closes, because its destructor flushes buffered text
        // into that file.
        delete logStream;
        logStream = nullptr;
        logFile.close();

        if (!filePath.isEmpty())
            opened = openAt(filePath);
        if (!opened && !fallbackFolder.isEmpty()) {
            // With "/opt/app.log" not writable and the fallback "/home/u/Logs", the log becomes
            // "/home/u/Logs/app.log".
            QString name = QFileInfo(filePath).fileName();
            if (name.isEmpty())
                name = QStringLiteral("Tornquil.log");
            if (QDir().mkpath(fallbackFolder))
                opened = openAt(fallbackFolder + QLatin1Char('/') + name);
        }
    }
    if (!opened) {
        qWarning("LogWriter: cannot open a log file at %s or in %s", qUtf8Printable(filePath),
                 qUtf8Printable(fallbackFolder));
        return false;
    }
    qDebug("------------------------ Log Opened. ------------------------");
    return true;
}

// The caller holds logMutex and has already deleted the stream and closed the file; otherwise the
// old stream would leak.
bool LogWriter::openAt(const QString& path)
{
    logFile.setFileName(path);
    if (!logFile.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Text))
        return false;
    logStream = new QTextStream(&logFile);
    logStream->setCodec("UTF-8");
    return true;
}

bool LogWriter::clearLog()
{
    bool reopened = false;
    {
        QMutexLocker locker(&logMutex);
        delete logStream;
        logStream = nullptr;
        const QString path = logFile.fileName();
        logFile.close();
        if (!path.isEmpty()) {
            QFile::remove(path);
            reopened = openAt(path);
        }
        // Set before the critical message below, so that this message already reaches the console.
        if (!reopened)
            writeToConsole = true;
    }
    if (!reopened) {
        qCritical("clearLog: Failed to reopen the log file.");
        return false;
    }
    qDebug("------------------------ Log Cleared. ------------------------");
    return true;
}

void LogWriter::install()
{
    // A second call would save this class's own handler as the previous one, and the destructor
    // would then restore it.
    if (!active || installed)
        return;
    previousHandler = qInstallMessageHandler(&LogWriter::messageHandler);
    installed = true;
}

bool LogWriter::isOpen() const
{
    QMutexLocker locker(&logMutex);
    return logStream != nullptr;
}

QString LogWriter::filePath() const
{
    QMutexLocker locker(&logMutex);
    // The stream is tested because logFile keeps the last name tried even when opening failed.
    return logStream ? logFile.fileName() : QString();
}

void LogWriter::output(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, static_cast<size_t>(bytes.size()), stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

void LogWriter::write(QtMsgType type, const QString& msg)
{
    // A message raised while this thread is writing (the file reporting an error) must not
    // wait for the mutex this thread holds: it goes to the console only.
    static thread_local bool writing = false;
    if (writing) {
        for (const QString& line : msg.split(QLatin1Char('\n')))
            output(line);
        return;
    }
    writing = true;
    // Clears the flag on every way out, exceptions included; left set, it would keep this thread's
    // later messages out of the file.
    struct Reset {
        ~Reset() { writing = false; }
    } reset;

    // Built once, so all lines of a message share one time: a warning "a\nb" gives two file lines
    // with the same header. An empty message still gives one line.
    const QString header = QDateTime::currentDateTime().toString(Qt::TextDate)
        + QLatin1Char('\t') + QLatin1String(kindWord(type));
    const QStringList lines = msg.split(QLatin1Char('\n'));

    if (writeToConsole)
        for (const QString& line : lines)
            output(line);

    if (writeToFile) {
        QMutexLocker locker(&logMutex);
        if (logStream) {
            for (const QString& line : lines)
                *logStream << header << line << '\n';
            // Hands the text to the operating system before returning, so it is not lost when a
            // fatal message ends the program.
            logStream->flush();
            logFile.flush();
        }
    }
}

void LogWriter::messageHandler(QtMsgType type, const QMessageLogContext&, const QString& msg)
{
    // Held for the whole write, which keeps the destructor from finishing while the writer is in
    // use.
    QReadLocker locker(&instanceLock());
    if (instance)
        instance->write(type, msg);
    // Qt itself ends the program after a fatal message has been handled.
}

void LogWriter::qtMessageHandler(QtMsgType type, const char* msg)
{
    {
        QReadLocker locker(&instanceLock());
        if (instance)
            instance->write(type, QString::fromUtf8(msg ? msg : ""));
    }
    // Runs even when no writer exists.
    if (type == QtFatalMsg)
        std::abort();
}
