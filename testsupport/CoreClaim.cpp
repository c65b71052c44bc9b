#include "testsupport/CoreClaim.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace tqtest {

namespace {

QString lockPath(int cpu)
{
    return QDir(QDir::tempPath()).filePath(QString("tornquil-test-cpu-%1.lock").arg(cpu));
}

} // namespace

CoreClaim::CoreClaim(int count, int waitMs)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (count <= 0 || sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return;
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    std::vector<std::vector<int>> groups;
    for (size_t first = 0; first + size_t(count) <= cpus.size(); first += size_t(count))
        groups.emplace_back(cpus.begin() + long(first), cpus.begin() + long(first) + count);
    if (groups.empty())
        return;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        for (const std::vector<int>& group : groups)
            if (claimGroup(group))
                return;
        if (waited.elapsed() >= waitMs)
            return;
        QThread::msleep(100);
    }
}

CoreClaim::~CoreClaim()
{
    release();
}

bool CoreClaim::claimGroup(const std::vector<int>& group)
{
    for (int cpu : group) {
        const int fd = ::open(lockPath(cpu).toLocal8Bit().constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (fd >= 0)
                ::close(fd);
            release();
            return false;
        }
        m_locks.push_back(fd);
    }
    m_cores = group;
    return true;
}

void CoreClaim::release()
{
    for (int fd : m_locks)
        ::close(fd);
    m_locks.clear();
    m_cores.clear();
}

QString CoreClaim::list() const
{
    QStringList cpus;
    for (int cpu : m_cores)
        cpus << QString::number(cpu);
    return cpus.join(',');
}

cpu_set_t CoreClaim::set() const
{
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    for (int cpu : m_cores)
        CPU_SET(cpu, &cpus);
    return cpus;
}

} // namespace tqtest
