/*
 * Keeps one pending restart as a flag and a path shared by all the functions: request and cancel
 * change them, and launchIfRequested uses the request up.
 */
#include "app/shell/Restart.h"

#include <QCoreApplication>
#include <QDebug>
#include <QProcess>

namespace {
bool requested = false;
QString path;
} // namespace

void Restart::request(const QString& projectPath)
{
    requested = true;
    path = projectPath;
}

void Restart::cancel()
{
    requested = false;
    path.clear();
}

bool Restart::isRequested()
{
    return requested;
}

QString Restart::projectPath()
{
    return path;
}

bool Restart::launchIfRequested(const QString& program)
{
    if (!requested)
        return false;
    // Cleared before the start is tried, so a further call returns false and starts nothing, even
    // after a failed launch.
    requested = false;
    const QString executable = program.isEmpty() ? QCoreApplication::applicationFilePath() : program;
    const bool started = QProcess::startDetached(executable, {path});
    if (!started)
        qCritical().noquote() << QStringLiteral("Cannot restart %1").arg(executable);
    return started;
}
