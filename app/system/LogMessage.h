#pragma once
// One log message with its context (time, type, thread, source position and the logging
// thread's log variables) and its expansion into a line of the log format. The line is built
// from the format's parts: the message text, file and variable values are inserted as they
// are, so placeholders inside them are never expanded.
//
// Plain record; made and formatted on the logging thread.

#include <QDateTime>
#include <QHash>
#include <QString>
#include <QtGlobal>

class LogMessage {
public:
    LogMessage(QtMsgType type, const QString& message, QHash<QString, QString>* variables, const QString& file,
               const QString& function, int line);

    // The formatted line, ending with a line break.
    QString toString(const QString& lineFormat, const QString& timeFormat) const;
    QtMsgType getType() const { return type; }

    // "DEBUG", "WARNING", "CRITICAL", "FATAL", "INFO"; other numbers in decimal.
    static QString typeName(int type);

private:
    QHash<QString, QString> variables;
    QDateTime time;
    QtMsgType type;
    Qt::HANDLE threadId;
    QString text;
    QString file;
    QString function;
    int line;
};
