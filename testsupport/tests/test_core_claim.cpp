// Two claims never hold the same CPU, whatever process makes them and whatever its temporary
// folder, and a CPU comes free with its claim or its process.
#include "testsupport/CoreClaim.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

// Long enough for another run's test that holds the CPUs asked for to end.
constexpr int kWaitMs = 240000;

// A claim of one CPU by a process of its own (tests/core_claim_holder.cpp) whose temporary
// folder is `tmp`: the CPU it holds, -1 when it holds none.
class HolderProcess {
public:
    explicit HolderProcess(const QString& tmp)
    {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", tmp);
        m_process.setProcessEnvironment(environment);
        m_process.start(TQ_CORE_CLAIM_HOLDER, {"1", QString::number(kWaitMs)});
        if (!m_process.waitForStarted(10000))
            return;
        // The line comes once it has claimed (or waited its time in vain).
        while (!m_process.canReadLine() && m_process.state() == QProcess::Running)
            m_process.waitForReadyRead(1000);
        const QString line = QString::fromLocal8Bit(m_process.readLine()).trimmed();
        bool number = false;
        const int cpu = line.toInt(&number);
        m_cpu = number ? cpu : -1;
    }
    ~HolderProcess() { kill(); }
    int cpu() const { return m_cpu; }
    // Ends it as a crash would: its claim goes with it.
    void kill()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(10000);
    }

private:
    QProcess m_process;
    int m_cpu = -1;
};

// Whether `cpu` can be claimed: once, as one claim after another takes every CPU free, it is
// among them. A test of another run may take it first; then it is asked again, until that
// test has let it go.
bool claimable(int cpu)
{
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        std::vector<std::unique_ptr<tqtest::CoreClaim>> claims;
        for (;;) {
            auto claim = std::make_unique<tqtest::CoreClaim>(1, 0);
            if (!claim->claimed())
                break;
            if (claim->cores().front() == cpu)
                return true;
            claims.push_back(std::move(claim));
        }
        claims.clear();
        if (waited.elapsed() >= kWaitMs)
            return false;
        QThread::msleep(100);
    }
}

} // namespace

TEST(CoreClaim, TwoClaimsHoldOtherCpusAndACpuComesFreeWithItsClaim)
{
    auto first = std::make_unique<tqtest::CoreClaim>(1, kWaitMs);
    tqtest::CoreClaim second(1, kWaitMs);
    ASSERT_TRUE(first->claimed());
    ASSERT_TRUE(second.claimed());
    EXPECT_NE(first->cores(), second.cores());
    cpu_set_t both;
    const cpu_set_t a = first->set(), b = second.set();
    CPU_AND(&both, &a, &b);
    EXPECT_EQ(CPU_COUNT(&both), 0);
    EXPECT_EQ(first->list(), QString::number(first->cores().front()));

    // Once the first goes its CPU can be claimed again (the lock goes with the object, not only
    // with the process).
    const int freed = first->cores().front();
    first.reset();
    EXPECT_TRUE(claimable(freed));
}

// Two runs of the tests on one machine, each with a temporary folder of its own (as two builds'
// or two CI jobs' runs have), claim other CPUs: the claims meet in one folder of the machine.
// A claim of a process that is killed comes free with it.
TEST(CoreClaim, ProcessesWithOtherTemporaryFoldersClaimOtherCpus)
{
    QTemporaryDir oneTmp, otherTmp;
    ASSERT_TRUE(oneTmp.isValid() && otherTmp.isValid());
    HolderProcess one(oneTmp.path());
    HolderProcess other(otherTmp.path());
    ASSERT_GE(one.cpu(), 0) << "a CPU claimed with TMPDIR " << qPrintable(oneTmp.path());
    ASSERT_GE(other.cpu(), 0) << "a CPU claimed with TMPDIR " << qPrintable(otherTmp.path());
    EXPECT_NE(one.cpu(), other.cpu()) << "one CPU claimed by processes of two temporary folders";

    // Claimed here, with the temporary folder of this process: neither of theirs.
    tqtest::CoreClaim here(1, kWaitMs);
    ASSERT_TRUE(here.claimed());
    EXPECT_NE(here.cores().front(), one.cpu());
    EXPECT_NE(here.cores().front(), other.cpu());

    const int freed = one.cpu();
    one.kill();
    EXPECT_TRUE(claimable(freed)) << "CPU " << freed << " free once its claim's process is killed";
}

// A claim made by a test case that does not run under the lock "held_cores" (its name does
// not say it holds its program to cores) fails that test case.
TEST(CoreClaim, AClaimOutsideTheHeldCoresLockFailsItsTest)
{
    const QByteArray lock = qgetenv("TQ_CORE_LOCK");
    qputenv("TQ_CORE_LOCK", "none");
    EXPECT_NONFATAL_FAILURE(tqtest::CoreClaim(1, 0), "outside the lock \"held_cores\"");
    // Under the lock the claim is made and fails nothing.
    qputenv("TQ_CORE_LOCK", "held_cores");
    {
        const tqtest::CoreClaim claim(1, kWaitMs);
        EXPECT_TRUE(claim.claimed());
    }
    if (lock.isNull())
        qunsetenv("TQ_CORE_LOCK");
    else
        qputenv("TQ_CORE_LOCK", lock);
}
