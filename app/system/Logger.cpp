#include "app/system/Logger.h"

#include "app/system/LogMessage.h"

#include <QDir>
#include <QRecursiveMutex>

#include <cstdio>

Logger* Logger::defaultLogger = nullptr;
QMutex Logger::mutex;
QThreadStorage<QHash<QString, QString>*> Logger::logVars;

LoggerSettings LoggerSettings::program(const QString& logsFolder, const QString& applicationName)
{
    LoggerSettings s;
    QString folder = logsFolder;
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    s.fileName = folder + applicationName + QStringLiteral(".log");
    return s;
}

Logger::Logger(QObject* parent)
    : Logger(QStringLiteral("{timestamp} {type} {msg}"), QStringLiteral("dd.MM.yyyy hh:mm:ss.zzz"), QtDebugMsg, 0,
             parent)
{
}

Logger::Logger(QString lineFormat, QString timeFormat, QtMsgType writeLevel, int backlog, QObject* parent)
    : QObject(parent), lineFormat(lineFormat), timeFormat(timeFormat), writeLevel(writeLevel), backlog(backlog)
{
}

Logger::~Logger()
{
    if (defaultLogger == this) {
        qInstallMessageHandler(nullptr);
        defaultLogger = nullptr;
    }
    // This thread's backlog goes now (a storage slot left filled would be handed to the next
    // thread storage made); the other threads' lists went with their threads.
    if (buffers.hasLocalData()) {
        qDeleteAll(*buffers.localData());
        buffers.setLocalData(nullptr);
    }
}

void Logger::installMsgHandler()
{
    defaultLogger = this;
    qInstallMessageHandler(msgHandler5);
}

void Logger::msgHandler5(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    msgHandler(type, message, QString::fromUtf8(context.file), QString::fromUtf8(context.function), context.line);
}

void Logger::msgHandler(QtMsgType type, const QString& message, const QString& file, const QString& function,
                        int line)
{
    static QRecursiveMutex outer;
    static QMutex inner;
    outer.lock();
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
