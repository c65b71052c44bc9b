#pragma once
// The program's Qt message handler: filters messages by type, keeps an optional per-thread
// backlog of messages below the level (written before the next message at or above it),
// holds per-thread log variables and formats each message as a line. This base class writes
// to standard error; FileLogger writes to a rotating file.
//
// Threads: messages come from every thread. msgHandler serialises them with an outer recursive
// lock and detects re-entry (a message raised by the logger itself) with an inner lock taken
// only by tryLock; `mutex` guards the backlogs, the variables and the file. The installed
// logger is not owned by the handler. Installing and uninstalling take the outer lock: once
// uninstallMsgHandler has returned no thread writes through the logger any more, and later
// messages go to standard error. A logger's destructor uninstalls it; a subclass that writes
// through parts of its own uninstalls first thing in its destructor, before they go.

#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QString>
#include <QThreadStorage>

class LogMessage;

// The settings of a file logger.
struct LoggerSettings {
    QString fileName;
    int writeLevel = QtWarningMsg;
    int backlog = 0;
    int sizeLimit = 200000;
    int backupCount = 30;
    QString timeFormat = QStringLiteral("dd.MM.yyyy hh:mm");
    QString lineFormat = QStringLiteral("{timestamp} {typeNr} {type} {msg}");

    // The program's log: "<logs folder>/<application name>.log", warnings and above (so save
    // failures reach the file), 200,000 bytes, 30 backups.
    static LoggerSettings program(const QString& logsFolder, const QString& applicationName);
};

class Logger : public QObject {
    Q_OBJECT
public:
    explicit Logger(QObject* parent = nullptr);
    Logger(QString lineFormat, QString timeFormat, QtMsgType writeLevel, int backlog, QObject* parent = nullptr);
    ~Logger() override;

    void installMsgHandler();
    // Waits for a message being written through this logger on another thread, then makes Qt's
    // messages go to standard error; nothing when another logger is installed.
    void uninstallMsgHandler();
    static void msgHandler5(QtMsgType type, const QMessageLogContext& context, const QString& message);
    static void msgHandler(QtMsgType type, const QString& message, const QString& file, const QString& function,
                           int line);

    virtual void log(QtMsgType type, const QString& message, const QString& file, const QString& function, int line);
    // With buffer: drops the calling thread's backlog; with variables: empties its variables.
    virtual void clear(bool buffer, bool variables);
    // Sets the calling thread's log variable name, shown through "{name}" in its lines.
    static void set(const QString& name, const QString& value);

    // Writes text (local 8-bit) to standard error and flushes it.
    static void writeStandardError(const QString& text);

protected:
    // Writes the message's line to standard error.
    virtual void write(const LogMessage* message);

    QString lineFormat;
    QString timeFormat;
    int writeLevel;
    int backlog;
    QThreadStorage<QList<LogMessage*>*> buffers;

    static Logger* defaultLogger;
    static QMutex mutex;
    static QThreadStorage<QHash<QString, QString>*> logVars;
};
