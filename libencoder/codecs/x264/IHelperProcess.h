#pragma once
// A helper program run as an owned child process: started with a program path and arguments,
// asked whether it still runs, and stopped (killed and reaped) by its owner. Owning the child
// keeps its process id reserved until it is reaped, so stopping never hits another process.

#include <QString>
#include <QStringList>

class IHelperProcess {
public:
    virtual ~IHelperProcess() = default;

    // Starts the program; false (with errorString()) when it could not be started.
    virtual bool start(const QString& program, const QStringList& arguments) = 0;
    // True while the child runs; reaps it once it ended.
    virtual bool isRunning() = 0;
    // Kills the child if it still runs and reaps it. Safe to call more than once.
    virtual void stop() = 0;
    // Process id of the running child, 0 when none.
    virtual long long processId() const = 0;
    // Why the start failed or how the child ended.
    virtual QString errorString() const = 0;
    // The processor time the child has used so far, in the system's clock ticks; it moves while
    // the child works, however slowly a busy machine lets it, and stands still while it sleeps
    // or is stopped. -1 when not known. Any thread.
    virtual long long cpuTicks() const { return -1; }
};
