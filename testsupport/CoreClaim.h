#pragma once

#include <QString>

#include <sched.h>

#include <vector>

namespace tqtest {

// CPUs of this machine that one test process at a time holds its work to. A test that judges
// the program on a few cores beside busy loops of its own claims them first, so that a second
// test run on the same machine (the other build's, another clone's) holds its program to other
// cores, not to the same ones twice over. A claim is a lock on a file per CPU in the temporary
// folder; it goes with the object, or with the process however that ends.
class CoreClaim {
public:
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
};

} // namespace tqtest
