/*
 * Runs one child process at a time; its id, running flag and last error sit behind one mutex that
 * the public calls take themselves.
 */
#pragma once
// IHelperProcess over posix_spawn and waitpid.

#include "libencoder/codecs/x264/IHelperProcess.h"

#include <mutex>
#include <sys/types.h>

class ChildProcess : public IHelperProcess {
public:
    ChildProcess() = default;
    ~ChildProcess() override;

    bool start(const QString& program, const QStringList& arguments) override;
    bool isRunning() override;
    void stop() override;
    long long processId() const override;
    QString errorString() const override;
    // From /proc/<pid>/stat (user and system time).
    long long cpuTicks() const override;

private:
    // Called with m_mutex held, once waitpid has reaped the child.
    void noteExit(int status);

    mutable std::mutex m_mutex;
    pid_t m_pid = 0;
    bool m_running = false;
    QString m_error;
};
