/*
 * Takes over Qt's message output and passes it to one installed logger. A message runs from
 * msgHandler5() through msgHandler(), which holds the handler locks, to log(), which applies the
 * level and backlog, and then to the virtual write(). The locks are taken in the order outer,
 * inner, `mutex`. The installed logger, `mutex` and the log variables are shared by all loggers,
 * while each logger has its own backlogs, one per thread.
 */
#include "app/system/Logger.h"

#include "app/system/LogMessage.h"

#include <QDir>
#include <QRecursiveMutex>

#include <cstdio>

Logger* Logger::defaultLogger = nullptr;
// Not recursive: code that runs under it, such as write(), must not call set(), clear() or log().
QMutex Logger::mutex;
QThreadStorage<QHash<QString, QString>*> Logger::logVars;

// The folder may come with or without its final slash: "/data/logs" and "studio" give
// "/data/logs/studio.log".
LoggerSettings LoggerSettings::program(const QString& logsFolder, const QString& applicationName)
{
    LoggerSettings s;
    QString folder = logsFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    s.fileName = folder + applicationName + QStringLiteral(".log");
    return s;
}

// QtDebugMsg is the lowest type number, so this logger writes every message at once.
Logger::Logger(QObject* parent)
    : Logger(QStringLiteral("{timestamp} {type} {msg}"), QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"), QtDebugMsg, 0,
             parent)
{
}

Logger::Logger(QString lineFormat, QString timeFormat, QtMsgType writeLevel, int backlog, QObject* parent)
    : QObject(parent), lineFormat(lineFormat), timeFormat(timeFormat), writeLevel(writeLevel), backlog(backlog)
{
}

namespace {

// The handler's locks: the outer one serialises the messages, the inner one (taken only by
// tryLock) finds a message the logger raised itself. Never destroyed: a thread may log while
// the program's static objects go.
QRecursiveMutex& outerLock()
{
    static QRecursiveMutex* const outer = new QRecursiveMutex;
    return *outer;
}

QMutex& innerLock()
{
    static QMutex* const inner = new QMutex;
    return *inner;
}

} // namespace

Logger::~Logger()
{
    // Does nothing when a subclass destructor has already uninstalled the logger.
    uninstallMsgHandler();
    // This thread's backlog goes now (a storage slot left filled would be handed to the next
    // thread storage made); the other threads' lists went with their threads.
    if (buffers.hasLocalData()) {
        // The list holds plain pointers, so its messages are deleted here; setLocalData() then
        // deletes the list itself.
        qDeleteAll(*buffers.localData());
        buffers.setLocalData(nullptr);
    }
}

void Logger::installMsgHandler()
{
    QMutexLocker lock(&outerLock());
    defaultLogger = this;
    qInstallMessageHandler(msgHandler5);
}

void Logger::uninstallMsgHandler()
{
    // Waits for the message being written on another thread; the later ones find no logger.
    QMutexLocker lock(&outerLock());
    // When another logger has been installed since, its handler must stay in place.
    if (defaultLogger != this)
        return;
    // Null restores Qt's own default handler.
    qInstallMessageHandler(nullptr);
    defaultLogger = nullptr;
}

void Logger::msgHandler5(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Qt may leave file and function null, for example in release builds; fromUtf8() turns null
    // into an empty string.
    msgHandler(type, message, QString::fromUtf8(context.file), QString::fromUtf8(context.function), context.line);
}

void Logger::msgHandler(QtMsgType type, const QString& message, const QString& file, const QString& function,
                        int line)
{
    QRecursiveMutex& outer = outerLock();
    QMutex& inner = innerLock();
    outer.lock();
    // Other threads wait at the outer lock, so tryLock fails only when this thread is already
    // inside log(). Calling log() again would then block forever on `mutex`, so the bare text goes
    // to standard error.
    if (defaultLogger && inner.tryLock(0)) {
        defaultLogger->log(type, message, file, function, line);
        inner.unlock();
    } else {
        const QByteArray text = message.toLocal8Bit();
        fwrite(text.constData(), 1, size_t(text.size()), stderr);
        fflush(stderr);
    }
    outer.unlock();
}

// The backlog limit counts the new message too. With backlog 2 and level warning, debug messages
// a, b, c followed by warning w write c and w: c pushes out a, and w pushes out b. A backlog of 0
// stores nothing and drops messages below the level.
void Logger::log(QtMsgType type, const QString& message, const QString& file, const QString& function, int line)
{
    QMutexLocker lock(&mutex);
    QHash<QString, QString>* vars = logVars.hasLocalData() ? logVars.localData() : nullptr;
    if (backlog > 0) {
        if (!buffers.hasLocalData())
            buffers.setLocalData(new QList<LogMessage*>);
        QList<LogMessage*>* list = buffers.localData();
        list->append(new LogMessage(type, message, vars, file, function, line));
        if (list->size() > backlog)
            delete list->takeFirst();
        if (int(type) >= writeLevel) {
            while (!list->isEmpty()) {
                // Taken off the list before writing, so the list never holds a message that has
                // been deleted.
                LogMessage* m = list->takeFirst();
                write(m);
                delete m;
            }
        }
    } else if (int(type) >= writeLevel) {
        const LogMessage m(type, message, vars, file, function, line);
        write(&m);
    }
}

void Logger::clear(bool buffer, bool variables)
{
    QMutexLocker lock(&mutex);
    if (buffer && buffers.hasLocalData()) {
        qDeleteAll(*buffers.localData());
        buffers.localData()->clear();
    }
    if (variables && logVars.hasLocalData())
        logVars.localData()->clear();
}

void Logger::set(const QString& name, const QString& value)
{
    QMutexLocker lock(&mutex);
    if (!logVars.hasLocalData())
        logVars.setLocalData(new QHash<QString, QString>);
    // Replaces an earlier value of the same name; messages already in the backlog keep their old
    // copy.
    logVars.localData()->insert(name, value);
}

void Logger::writeStandardError(const QString& text)
{
    const QByteArray bytes = text.toLocal8Bit();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stderr);
    fflush(stderr);
}

void Logger::write(const LogMessage* message)
{
    writeStandardError(message->toString(lineFormat, timeFormat));
}
