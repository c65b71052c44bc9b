#pragma once
// Small helpers for tests that talk to peers on 127.0.0.1: waiting on the event loop with a
// bound, a free local port, and running a command-line peer with a time limit.

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QStringList>
#include <QThread>
#include <QUdpSocket>

#include <functional>

namespace nettest {

// Runs the event loop until done() or the limit (generous: tests run under load).
inline bool waitUntil(const std::function<bool()>& done, int limitMs = 10000)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > limitMs)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// A UDP port on 127.0.0.1 that was free a moment ago.
inline quint16 freeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
    return probe.localPort();
}

// Runs program with arguments, feeding input on its standard input; true when it ended
// with exit code 0 within the limit.
inline bool runTool(const QString& program, const QStringList& arguments, const QByteArray& input = {},
                    int limitMs = 10000)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForStarted(limitMs))
        return false;
    if (!input.isEmpty())
        process.write(input);
    process.closeWriteChannel();
    if (!process.waitForFinished(limitMs)) {
        process.kill();
        process.waitForFinished(1000);
        return false;
    }
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

} // namespace nettest
