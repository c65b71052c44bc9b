/*
 * Claims a group of CPUs by holding an exclusive flock on one file per CPU. The constructor splits
 * the CPUs this process may use into groups and tries them in turn until one is locked whole, the
 * wait runs out or a lock file can't be opened. The open descriptors are the claim, and closing
 * them in release ends it. Callers must check claimed(), since construction can end without any
 * cores.
 */
#include "testsupport/CoreClaim.h"

#include <QDir>
#include <QElapsedTimer>
#include <QStringList>
#include <QThread>

#include <gtest/gtest.h>

#include <errno.h>
#include <string.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tqtest {

namespace {

QByteArray lockPath(int cpu)
{
    return QDir(CoreClaim::folder()).filePath(QString("tornquil-test-cpu-%1.lock").arg(cpu)).toLocal8Bit();
}

// The CPU's lock file, made when no process has made it yet; readable by every user, as a lock
// needs no more. A file another user made is opened without O_CREAT: in a sticky folder the
// kernel may refuse O_CREAT on it (fs.protected_regular).
int openLock(int cpu)
{
    const QByteArray path = lockPath(cpu);
    for (;;) {
        // O_CLOEXEC keeps programs the test starts from inheriting the descriptor, which would
        // hold the lock after release.
        const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
        if (fd >= 0 || errno != ENOENT)
            return fd;
        const int made = ::open(path.constData(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (made >= 0) {
            ::fchmod(made, 0644); // whatever the umask
            return made;
        }
        // EEXIST means another process made the file between the two opens, so the loop goes round
        // to open that one.
        if (errno != EEXIST)
            return -1;
    }
}

} // namespace

QString CoreClaim::folder()
{
    struct stat shm;
    if (::stat("/dev/shm", &shm) == 0 && S_ISDIR(shm.st_mode) && ::access("/dev/shm", W_OK | X_OK) == 0)
        return "/dev/shm";
    return "/var/tmp";
}

CoreClaim::CoreClaim(int count, int waitMs)
{
    const QByteArray lock = qgetenv("TQ_CORE_LOCK");
    if (!lock.isEmpty() && lock != "held_cores")
        ADD_FAILURE() << "this test claims CPUs outside the lock \"held_cores\": a test that holds its program to "
                         "cores says so in its name (\"OnTwoBusyCores\", \"OnOneCore\", \"WhileTheMachineIsBusy\")";
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (count <= 0 || sched_getaffinity(0, sizeof(allowed), &allowed) != 0)
        return;
    std::vector<int> cpus;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            cpus.push_back(cpu);
    std::vector<std::vector<int>> groups;
    // Groups don't overlap, and a remainder is left out: CPUs 0 to 4 with a count of 2 give {0,1}
    // and {2,3}, never 4.
    for (size_t first = 0; first + size_t(count) <= cpus.size(); first += size_t(count))
        groups.emplace_back(cpus.begin() + long(first), cpus.begin() + long(first) + count);
    if (groups.empty())
        return;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        for (const std::vector<int>& group : groups) {
            if (claimGroup(group))
                return;
            if (!m_fault.isEmpty()) {
                ADD_FAILURE() << qPrintable(m_fault);
                return;
            }
        }
        // Tested after a full pass, so even a waitMs of 0 tries each group once.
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
        const int fd = openLock(cpu);
        // Saved at once, as building the message may change errno.
        const int error = errno;
        if (fd < 0)
            m_fault = QString("no lock file for CPU %1: %2: %3")
                          .arg(cpu)
                          .arg(QString::fromLocal8Bit(lockPath(cpu)), QString::fromLocal8Bit(strerror(error)));
        // The lock belongs to this open of the file, so a second CoreClaim in the same process is
        // refused too. LOCK_NB lets the search move on to the next group.
        if (fd < 0 || ::flock(fd, LOCK_EX | LOCK_NB) != 0) {
            if (fd >= 0)
                ::close(fd);
            // Gives back the CPUs of this group already locked, so waiting processes don't block
            // each other with partial claims. m_fault is kept for the constructor to report.
            release();
            return false;
        }
        m_locks.push_back(fd);
    }
    // Set only once every lock is held, so claimed() is never true for part of a group.
    m_cores = group;
    return true;
}

void CoreClaim::release()
{
    // The files stay in place: deleting one could let two processes lock different files under the
    // same path.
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
