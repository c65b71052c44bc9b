#pragma once
// kstudio-tool run as a process from the tests, the one way every test program runs it: started
// beside the test program (they are built side by side) on the offscreen platform with a script
// on its input, and waited for as long as a hung tool is told from a slow one.

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <gtest/gtest.h>

#include "testsupport/MediaFixtures.h"

namespace studiotool {

// A run takes well under a second on a quiet machine, and tens of seconds on one loaded many
// times over (beside another test run, in the sanitizer build): it is waited for as any tool is.
using tqtest::kHungToolMs;

struct ToolRun {
    int exitCode = -1; // -1 when the run did not end within the bound or crashed
    QString out;
    QString err;
    QByteArray bytes; // the standard output as written
};

inline QString toolPath()
{
    return QCoreApplication::applicationDirPath() + "/kstudio-tool";
}

inline QProcessEnvironment toolEnvironment()
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    return env;
}

// Starts the tool with the arguments and writes the script to its input, which is then closed.
inline void startTool(QProcess& process, const QStringList& arguments, const QString& script = QString())
{
    process.setProcessEnvironment(toolEnvironment());
    process.start(toolPath(), arguments);
    process.write(script.toUtf8());
    process.closeWriteChannel();
}

// Waits for the run. One that does not end within the bound, or crashes, fails the test,
// saying so, and is reported with exit code -1 (an exit code of its own is the caller's to
// judge: the tool exits 1 for a script it refuses).
inline ToolRun finishTool(QProcess& process)
{
    ToolRun run;
    if (!process.waitForFinished(kHungToolMs)) {
        process.kill();
        process.waitForFinished();
        ADD_FAILURE() << "kstudio-tool " << process.arguments().join(' ').toStdString() << " did not end within "
                      << kHungToolMs / 1000 << " s: " << process.readAllStandardError().toStdString();
        return run;
    }
    run.bytes = process.readAllStandardOutput();
    run.out = QString::fromUtf8(run.bytes);
    run.err = QString::fromUtf8(process.readAllStandardError());
    if (process.exitStatus() == QProcess::CrashExit) {
        ADD_FAILURE() << "kstudio-tool " << process.arguments().join(' ').toStdString()
                      << " crashed: " << run.err.toStdString();
        return run;
    }
    run.exitCode = process.exitCode();
    return run;
}

// The tool run with the arguments and the script on its input, waited for.
inline ToolRun runTool(const QStringList& arguments, const QString& script = QString())
{
    QProcess process;
    startTool(process, arguments, script);
    return finishTool(process);
}

} // namespace studiotool
