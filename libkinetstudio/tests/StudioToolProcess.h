#pragma once
// kstudio-tool run as a process from the tests: started beside the test program on the offscreen
// platform with a script on its input, and waited for (20 s at most).

#include <QByteArray>
#include <QCoreApplication>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace studiotool {

struct ToolRun {
    int exitCode = -1; // -1 when the run did not finish in time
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

// Waits for the run; one that does not end in 20 s is killed and reported with exit code -1.
inline ToolRun finishTool(QProcess& process)
{
    ToolRun run;
    if (!process.waitForFinished(20000)) {
        process.kill();
        process.waitForFinished();
        return run;
    }
    run.exitCode = process.exitCode();
    run.bytes = process.readAllStandardOutput();
    run.out = QString::fromUtf8(run.bytes);
    run.err = QString::fromUtf8(process.readAllStandardError());
    return run;
}

} // namespace studiotool
