// The test main's hang watchdog (testsupport/HangWatchdog.h), on the cases of a program of its
// own (tests/hang_fixture.cpp) run with a watchdog time of two seconds: a dead-lock of two
// threads fails its test with both threads' stacks, also beside a thread that keeps waking up
// to look; a test that sleeps in a bounded poll, waits
// out a timed wait, waits on a child process (itself or through a thread it joins) or joins a
// busy thread (or one that runs short busy threads in turn, whose work stays counted once they
// have ended), each for longer than that, passes. A crash on another thread tells the test it
// happened in and every thread's stack, the crashing one's included, and still ends the program
// by its signal. A program whose end after its tests waits past its bound (TQ_END_SECONDS, eight
// seconds here: the application object's end before the wait may take a few on a loaded
// machine), in a poll or for a child process, fails with every thread's stack and the processes
// left.
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>

namespace {

struct FixtureRun {
    bool finished = false;
    bool crashed = false;
    int exitCode = -1;
    QString output;
};

// endSeconds: the bound of the fixture's end (empty: the test main's own).
FixtureRun runFixture(const QString& test, const QString& endSeconds = QString())
{
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("TQ_HANG_SECONDS", "2");
    environment.remove("TQ_END_SECONDS");
    if (!endSeconds.isEmpty())
        environment.insert("TQ_END_SECONDS", endSeconds);
    environment.remove("TQ_WIDEN_GAPS");
    // No X server: at its end a program on the display waits for the server's answer, which a
    // loaded machine's server may hold longer than the fixture's short watch.
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(TQ_HANG_FIXTURE, {"--gtest_filter=HangFixture." + test});
    FixtureRun run;
    if (!process.waitForStarted(10000))
        return run;
    // Its own waits take five seconds; the stacks of a dead-lock a few more.
    run.finished = process.waitForFinished(150000);
    if (!run.finished)
        process.kill();
    process.waitForFinished(10000);
    run.crashed = process.exitStatus() == QProcess::CrashExit;
    run.exitCode = process.exitCode();
    run.output = QString::fromLocal8Bit(process.readAll());
    return run;
}

class HangWatchdogPasses : public ::testing::TestWithParam<const char*> {};

// The output of a fixture that dead-locks or crashes on purpose, as a failure here shows it: the
// report's words changed, so that the test command does not take the report asked for for one of
// this program's own.
std::string deliberate(const std::string& output)
{
    QString text = QString::fromStdString(output);
    text.replace(QStringLiteral("hang watchdog"), QStringLiteral("hang_watchdog"));
    text.replace(QStringLiteral("test program crashed"), QStringLiteral("test_program_crashed"));
    text.replace(QStringLiteral("Sanitizer"), QStringLiteral("sanitizer"));
    return text.toStdString();
}

} // namespace

class HangWatchdogFails : public ::testing::TestWithParam<const char*> {};

TEST_P(HangWatchdogFails, ADeadLockWithEveryThreadsStack)
{
    const std::string test = GetParam();
    const FixtureRun run = runFixture(QString::fromStdString(test));
    const std::string output = run.output.toStdString();
    const std::string shown = deliberate(output);
    ASSERT_TRUE(run.finished) << "the dead-locked test was not ended:\n" << shown;
    EXPECT_TRUE(run.crashed) << "exit code " << run.exitCode;
    EXPECT_NE(output.find("hang watchdog: HangFixture." + test + " has stopped"), std::string::npos) << shown;
    EXPECT_NE(output.find("hang watchdog: HangFixture." + test + " failed"), std::string::npos) << shown;
    // The thread list, then gdb's stacks: both threads in their takes, the test's in its join.
    EXPECT_NE(output.find("threads (id, name, state, kernel wait, call):"), std::string::npos) << shown;
    EXPECT_NE(output.find("takeFirstThenSecond"), std::string::npos) << shown;
    EXPECT_NE(output.find("takeSecondThenFirst"), std::string::npos) << shown;
    EXPECT_NE(output.find(test + "_Test::TestBody"), std::string::npos) << shown;
}

INSTANTIATE_TEST_SUITE_P(DeadLocks, HangWatchdogFails,
                         ::testing::Values("TwoThreadsTakeTwoMutexesInOppositeOrder",
                                           "TwoThreadsDeadLockBesideAThreadThatKeepsLooking"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });

TEST(CrashReport, ACrashOnAnotherThreadWithEveryThreadsStack)
{
    const FixtureRun run = runFixture("CrashesOnAnotherThread");
    const std::string output = run.output.toStdString();
    const std::string shown = deliberate(output);
    ASSERT_TRUE(run.finished) << shown;
    EXPECT_TRUE(run.crashed) << "exit code " << run.exitCode << "\n" << shown;
    EXPECT_NE(output.find("writeThroughNull"), std::string::npos) << shown;
#if !defined(__SANITIZE_ADDRESS__)
    // (The sanitizer build gives the sanitizer's own report of the fault instead.)
    EXPECT_NE(output.find("test program crashed (Segmentation fault) in HangFixture.CrashesOnAnotherThread"),
              std::string::npos)
        << shown;
    EXPECT_NE(output.find("CrashesOnAnotherThread_Test::TestBody"), std::string::npos) << shown;
#endif
}

struct EndCase {
    const char* test;
    // What the fixture's end waits in, as its stack shows it.
    const char* waitsIn;
    // A process of its own the end leaves ("" for none).
    const char* left;
};

void PrintTo(const EndCase& c, std::ostream* out) { *out << c.test; }

class HangWatchdogEnds : public ::testing::TestWithParam<EndCase> {};

TEST_P(HangWatchdogEnds, AnEndPastItsBoundFailsWithEveryThreadsStack)
{
    const EndCase c = GetParam();
    const FixtureRun run = runFixture(c.test, "8");
    const std::string output = run.output.toStdString();
    const std::string shown = deliberate(output);
    ASSERT_TRUE(run.finished) << "the end was not ended:\n" << shown;
    EXPECT_TRUE(run.crashed) << "exit code " << run.exitCode << "\n" << shown;
    EXPECT_NE(output.find("[  PASSED  ] 1 test"), std::string::npos) << shown;
    EXPECT_NE(output.find("hang watchdog: the program's end after its tests has stopped"), std::string::npos) << shown;
    EXPECT_NE(output.find("hang watchdog: the program's end failed"), std::string::npos) << shown;
    EXPECT_NE(output.find("threads (id, name, state, kernel wait, call):"), std::string::npos) << shown;
    EXPECT_NE(output.find(c.waitsIn), std::string::npos) << shown;
    const size_t processes = output.find("processes of its own left (id, state, call, command):");
    ASSERT_NE(processes, std::string::npos) << shown;
    if (*c.left) {
        EXPECT_NE(output.find(c.left, processes), std::string::npos) << shown;
    }
}

INSTANTIATE_TEST_SUITE_P(Ends, HangWatchdogEnds,
                         ::testing::Values(EndCase{"EndWaitsInAPollForEver", "pollForEverAtTheEnd", ""},
                                           EndCase{"EndWaitsForAChildThatNeverEnds", "waitForAChildAtTheEnd",
                                                   "sleep 600"}),
                         [](const ::testing::TestParamInfo<EndCase>& info) { return std::string(info.param.test); });

TEST_P(HangWatchdogPasses, AWaitLongerThanItsTime)
{
    const FixtureRun run = runFixture(GetParam());
    ASSERT_TRUE(run.finished) << run.output.toStdString();
    EXPECT_FALSE(run.crashed) << run.output.toStdString();
    EXPECT_EQ(run.exitCode, 0) << run.output.toStdString();
    EXPECT_EQ(run.output.indexOf("hang watchdog"), -1) << run.output.toStdString();
    EXPECT_NE(run.output.indexOf("[  PASSED  ] 1 test"), -1) << run.output.toStdString();
}

INSTANTIATE_TEST_SUITE_P(Waits, HangWatchdogPasses,
                         ::testing::Values("SleepsInABoundedPoll", "WaitsOutATimedWait", "WaitsOnAChildProcess",
                                           "JoinsAThreadThatWaitsOnAChildProcess", "JoinsABusyThread",
                                           "JoinsAThreadThatRunsShortBusyThreadsInTurn"),
                         [](const ::testing::TestParamInfo<const char*>& info) { return std::string(info.param); });
