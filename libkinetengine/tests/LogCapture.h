/*
 * Installs a Qt message handler that appends each message's text to a static list under a static
 * mutex, and restores the former handler on destruction. The list is shared by all instances, and
 * constructing one empties it.
 */
#pragma once
// Captures Qt log messages of every thread while it lives.

#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

namespace tqtest {

class LogCapture {
public:
    LogCapture()
    {
        clear();
        previous = qInstallMessageHandler(&LogCapture::handler);
    }
    // Nested captures must end in reverse order, or a stale handler is reinstalled.
    ~LogCapture() { qInstallMessageHandler(previous); }

    static QString all()
    {
        QMutexLocker lock(&mutex());
        return lines().join(QLatin1Char('\n'));
    }
    static void clear()
    {
        QMutexLocker lock(&mutex());
        lines().clear();
    }

private:
    static void handler(QtMsgType, const QMessageLogContext&, const QString& message)
    {
        QMutexLocker lock(&mutex());
        lines().append(message);
    }
    static QMutex& mutex()
    {
        static QMutex m;
        return m;
    }
    static QStringList& lines()
    {
        static QStringList l;
        return l;
    }
    QtMessageHandler previous = nullptr;
};

} // namespace tqtest
