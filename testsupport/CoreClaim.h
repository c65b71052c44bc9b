#pragma once

#include <QString>

#include <sched.h>

#include <vector>

namespace tqtest {

// CPUs of this machine that one test process at a time holds its work to. A test that judges
// the program on a few cores beside busy loops of its own claims them first, so that a second
// test run on the same machine (the other build's, another clone's) holds its program to other
// cores, not to the same ones twice over. A claim is a lock on a file per CPU in a folder every
// process of the machine sees alike, whatever its temporary folder (folder()); it goes with the
// object, or with the process however that ends, so a test that aborts leaves no claim behind.
//
// Under CTest a test case that claims must run under the lock "held_cores", which keeps the
// run's other such tests from loading its cores at the same time: cmake/Tornquil.cmake gives
// it to the test cases whose names say they hold their program to cores, and tells each test
// case whether it runs under it (TQ_CORE_LOCK). A claim by another fails its test.
class CoreClaim {
public:
    // Where the CPUs' lock files are: /dev/shm, or /var/tmp on a machine without it. Never the
    // temporary folder, which two runs (two builds, two clones, two CI jobs) may set apart.
    static QString folder();

    // The first `count` CPUs this process may run on, in order, that no other process has
    // claimed; when every such group is claimed, waits up to waitMs for one to come free.
    explicit CoreClaim(int count, int waitMs = 240000);
    ~CoreClaim();
    CoreClaim(const CoreClaim&) = delete;
    CoreClaim& operator=(const CoreClaim&) = delete;

    bool claimed() const { return !m_cores.empty(); }
    const std::vector<int>& cores() const { return m_cores; }
    // The claimed CPUs as taskset takes them: "2,3".
    QString list() const;
    cpu_set_t set() const;

private:
    bool claimGroup(const std::vector<int>& group);
    void release();

    std::vector<int> m_cores;
    std::vector<int> m_locks;
    QString m_fault; // why a CPU's lock file could not be opened
};

} // namespace tqtest
