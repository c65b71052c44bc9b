/*
 * Collects Qt log messages in one list for the whole process, guarded by one mutex, with a
 * condition that wakes waitFor(). A LogCapture object only installs the handler and chooses
 * whether messages also go on to the earlier one. Its destructor restores what it found, so nested
 * captures must end in reverse order, and starting an inner one empties the shared list.
 */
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

// The capture in place: where messages go on to, if anywhere.
QtMessageHandler g_passTo = nullptr;
LogCapture::Passing g_passing = LogCapture::Passing::Kept;

// The caller must hold lock(), which is not recursive.
int countLocked(QtMsgType type, const QString& containing)
{
    int n = 0;
    for (const LogCapture::Message& m : kept())
        if (m.type == type && m.text.contains(containing))
            ++n;
    return n;
}

} // namespace

LogCapture::LogCapture(Passing passing)
{
    QMutexLocker guard(&lock());
    kept().clear();
    m_previousPassing = g_passing;
    g_passing = passing;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
    // In a nested capture the previous handler is this one; storing it would make handler() pass
    // messages to itself without end.
    if (m_previous != &LogCapture::handler)
        g_passTo = m_previous;
}

LogCapture::~LogCapture()
{
    QMutexLocker guard(&lock());
    qInstallMessageHandler(m_previous);
    g_passing = m_previousPassing;
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // Copied under the lock but called after its release, so a receiving handler that logs cannot
    // deadlock on the mutex.
    QtMessageHandler passTo = nullptr;
    {
        QMutexLocker guard(&lock());
        kept().append({type, text});
        arrived().wakeAll();
        if (g_passing == Passing::PassedOn)
            passTo = g_passTo;
    }
    if (passTo)
        passTo(type, context, text);
}

QStringList LogCapture::lines()
{
    QMutexLocker guard(&lock());
    QStringList out;
    for (const Message& m : kept())
        out.append(m.text);
    return out;
}

bool LogCapture::contains(const QString& text)
{
    QMutexLocker guard(&lock());
    for (const Message& m : kept())
        if (m.text.contains(text))
            return true;
    return false;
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
    return lines().join(QLatin1Char('\n'));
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
    // Messages kept before the call count too. wait() releases the mutex while it sleeps, which
    // lets handler() append, and the count is repeated after a timeout in case a message came at
    // the last moment.
    while (countLocked(type, containing) < times)
        if (!arrived().wait(&lock(), deadline))
            return countLocked(type, containing) >= times;
    return true;
}

} // namespace tqtest
