#include "libencoder/codecs/x264/linux/ChildProcess.h"

#include <QDebug>
#include <QFile>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <vector>

extern char** environ;

ChildProcess::~ChildProcess()
{
    stop();
}

bool ChildProcess::start(const QString& program, const QStringList& arguments)
{
    stop();
    std::lock_guard<std::mutex> lock(m_mutex);
    const QByteArray path = program.toLocal8Bit();
    std::vector<QByteArray> storage;
    storage.reserve(size_t(arguments.size()) + 1);
    storage.push_back(path);
    for (const QString& a : arguments)
        storage.push_back(a.toLocal8Bit());
    std::vector<char*> argv;
    for (QByteArray& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    // The child starts with no blocked signals, whatever the starting thread had blocked.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attr, &none);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attr, &defaults);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    // Nothing but the standard streams goes along: the program's sockets and files stay its own.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    pid_t pid = 0;
    const int rc = posix_spawn(&pid, path.constData(), &actions, &attr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    if (rc != 0) {
        m_error = QStringLiteral("cannot start %1: %2").arg(program, QString::fromLocal8Bit(std::strerror(rc)));
        qWarning() << "ChildProcess:" << m_error;
        return false;
    }
    m_pid = pid;
    m_running = true;
    m_error.clear();
    return true;
}

void ChildProcess::noteExit(int status)
{
    m_running = false;
    if (WIFEXITED(status))
        m_error = QStringLiteral("exited with code %1").arg(WEXITSTATUS(status));
    else if (WIFSIGNALED(status))
        m_error = QStringLiteral("ended by signal %1").arg(WTERMSIG(status));
    m_pid = 0;
}

bool ChildProcess::isRunning()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_running)
        return false;
    int status = 0;
    const pid_t r = waitpid(m_pid, &status, WNOHANG);
    if (r == m_pid) {
        noteExit(status);
        return false;
    }
    if (r < 0 && errno == ECHILD) {
        // Reaped elsewhere: it is gone either way.
        m_running = false;
        m_pid = 0;
        m_error = QStringLiteral("ended");
        return false;
    }
    return true;
}

void ChildProcess::stop()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_running)
        return;
    // Still our unreaped child, so the id cannot belong to anyone else.
    kill(m_pid, SIGKILL);
    int status = 0;
    pid_t r;
    do {
        r = waitpid(m_pid, &status, 0);
    } while (r < 0 && errno == EINTR);
    if (r == m_pid)
        noteExit(status);
    m_running = false;
    m_pid = 0;
}

long long ChildProcess::processId() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_running ? (long long)m_pid : 0;
}

long long ChildProcess::cpuTicks() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // our unreaped child: the id names no other process
    if (!m_running || m_pid <= 0)
        return -1;
    QFile stat(QStringLiteral("/proc/%1/stat").arg(m_pid));
    if (!stat.open(QIODevice::ReadOnly))
        return -1;
    const QByteArray line = stat.read(4096);
    // the name in parentheses may hold spaces: the fields follow its last ')'
    const int close = line.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = line.mid(close + 2).split(' ');
    // state is the third field of the line, utime the 14th and stime the 15th
    if (fields.size() < 13)
        return -1;
    bool userOk = false, systemOk = false;
    const long long user = fields.at(11).toLongLong(&userOk);
    const long long system = fields.at(12).toLongLong(&systemOk);
    return userOk && systemOk ? user + system : -1;
}

QString ChildProcess::errorString() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_error;
}
