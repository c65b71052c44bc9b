/*
 * Captures a message at the moment it is raised and turns it into text later, if it is written at
 * all. The constructor copies everything the line may need, so a message can wait in a backlog and
 * still show its own time, thread and variables. toString() then walks the format once from left
 * to right.
 */
#include "app/system/LogMessage.h"

#include <QThread>

LogMessage::LogMessage(QtMsgType type, const QString& message, QHash<QString, QString>* variables,
                       const QString& file, const QString& function, int line)
    : time(QDateTime::currentDateTime()), type(type), threadId(QThread::currentThreadId()), text(message), file(file),
      function(function), line(line)
{
    // A copy, so later changes to the thread's variables do not reach a waiting message; null
    // means none were set.
    if (variables)
        this->variables = *variables;
}

QString LogMessage::typeName(int type)
{
    switch (type) {
    case QtDebugMsg:
        return QStringLiteral("DEBUG");
    case QtWarningMsg:
        return QStringLiteral("WARNING");
    case QtCriticalMsg:
        return QStringLiteral("CRITICAL");
    case QtFatalMsg:
        return QStringLiteral("FATAL");
    case QtInfoMsg:
        return QStringLiteral("INFO");
    default:
        return QString::number(type);
    }
}

// "{type}: {msg}" with the warning "disk {type}" gives "WARNING: disk {type}".
QString LogMessage::toString(const QString& lineFormat, const QString& timeFormat) const
{
    QString out;
    out.reserve(lineFormat.size() + text.size() + 32);
    int pos = 0;
    while (pos < lineFormat.size()) {
        const int open = lineFormat.indexOf(QLatin1Char('{'), pos);
        const int close = open < 0 ? -1 : lineFormat.indexOf(QLatin1Char('}'), open + 1);
        // Without a complete pair of braces the rest is plain text.
        if (open < 0 || close < 0) {
            out += lineFormat.midRef(pos);
            break;
        }
        out += lineFormat.midRef(pos, open - pos);
        const QString name = lineFormat.mid(open + 1, close - open - 1);
        // The built-in names are tested first, so a log variable called "msg" is never shown.
        if (name == QLatin1String("msg"))
            out += text;
        else if (name == QLatin1String("timestamp"))
            out += time.toString(timeFormat);
        else if (name == QLatin1String("typeNr"))
            out += QString::number(int(type));
        else if (name == QLatin1String("type"))
            out += typeName(type);
        else if (name == QLatin1String("file"))
            out += file;
        else if (name == QLatin1String("function"))
            out += function;
        else if (name == QLatin1String("line"))
            out += QString::number(line);
        else if (name == QLatin1String("thread"))
            out += QString::number(quintptr(threadId));
        else if (variables.contains(name))
            out += variables.value(name);
        else {
            // Not a placeholder: keep the brace and look for the next one after it.
            out += QLatin1Char('{');
            // Only the brace is consumed: in "{a {msg}" the first name read is "a {msg", which is
            // unknown, and the scan still finds {msg} afterwards.
            pos = open + 1;
            continue;
        }
        pos = close + 1;
    }
    out += QLatin1Char('\n');
    return out;
}
