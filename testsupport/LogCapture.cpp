#include "testsupport/LogCapture.h"

#include <QDeadlineTimer>
#include <QMutex>
#include <QMutexLocker>
#include <QWaitCondition>

namespace tqtest {
namespace {

QMutex& lock()
{
    static QMutex m;
    return m;
}

QWaitCondition& arrived()
{
    static QWaitCondition c;
    return c;
}

QList<LogCapture::Message>& kept()
{
    static QList<LogCapture::Message> list;
    return list;
}

int countLocked(QtMsgType type, const QString& containing)
{
    int n = 0;
    for (const LogCapture::Message& m : kept())
        if (m.type == type && m.text.contains(containing))
            ++n;
    return n;
}

} // namespace

LogCapture::LogCapture()
{
    clear();
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    QMutexLocker guard(&lock());
    kept().append({type, text});
    arrived().wakeAll();
}

QList<LogCapture::Message> LogCapture::messages()
{
    QMutexLocker guard(&lock());
    return kept();
}

QStringList LogCapture::texts(QtMsgType type)
{
    QMutexLocker guard(&lock());
    QStringList out;
    for (const Message& m : kept())
        if (m.type == type)
            out.append(m.text);
    return out;
}

int LogCapture::count(QtMsgType type, const QString& containing)
{
    QMutexLocker guard(&lock());
    return countLocked(type, containing);
}

QString LogCapture::all()
{
    QMutexLocker guard(&lock());
    QStringList lines;
    for (const Message& m : kept())
        lines.append(m.text);
    return lines.join(QLatin1Char('\n'));
}

void LogCapture::clear()
{
    QMutexLocker guard(&lock());
    kept().clear();
}

bool LogCapture::waitFor(QtMsgType type, const QString& containing, int times, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    QMutexLocker guard(&lock());
    while (countLocked(type, containing) < times)
        if (!arrived().wait(&lock(), deadline))
            return countLocked(type, containing) >= times;
    return true;
}

} // namespace tqtest
