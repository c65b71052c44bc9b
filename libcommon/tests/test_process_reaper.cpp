// What a test starts ends with the test program, however the program ends: a child test run
// by this one starts a sleeper in its own group and one in a session of its own, then returns,
// aborts or is killed; neither sleeper may be left running.
#include "testsupport/ProcessReaper.h"

#include <QCoreApplication>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

extern char** environ;

namespace {

pid_t spawnSleeper(bool ownSession)
{
    const char* plain[] = {"sleep", "120", nullptr};
    const char* apart[] = {"setsid", "sleep", "120", nullptr};
    pid_t pid = -1;
    char* const* argv = const_cast<char* const*>(ownSession ? apart : plain);
    return posix_spawnp(&pid, argv[0], nullptr, nullptr, argv, environ) == 0 ? pid : -1;
}

// Running, as opposed to gone or a zombie nobody has reaped yet.
bool running(pid_t pid)
{
    QFile stat(QString("/proc/%1/stat").arg(pid));
    if (!stat.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = stat.readAll();
    const int close = text.lastIndexOf(')');
    return close > 0 && close + 2 < text.size() && text.at(close + 2) != 'Z';
}

enum class Ending { Returns, Aborts, IsKilled };

} // namespace

// Run only by the test below, in a program of its own.
TEST(ProcessReaperChild, DISABLED_StartsSleepersThenEnds)
{
    const char* file = std::getenv("TQ_REAPER_PIDS");
    const char* ending = std::getenv("TQ_REAPER_ENDING");
    ASSERT_TRUE(file && ending);
    const pid_t inGroup = spawnSleeper(false);
    const pid_t apart = spawnSleeper(true);
    ASSERT_GT(inGroup, 0);
    ASSERT_GT(apart, 0);
    // setsid runs the sleeper as itself: its id leads the new group.
    tqtest::endGroupWithTheProgram(apart);
    QFile out(QString::fromLocal8Bit(file));
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(QByteArray::number(inGroup) + " " + QByteArray::number(apart) + "\n");
    out.close();
    switch (Ending(std::atoi(ending))) {
    case Ending::Returns: return;
    case Ending::Aborts: std::abort();
    case Ending::IsKilled: QThread::sleep(60); return;
    }
}

TEST(ProcessReaper, WhatATestStartedEndsWithItHoweverItEnds)
{
    for (Ending ending : {Ending::Returns, Ending::Aborts, Ending::IsKilled}) {
        SCOPED_TRACE(int(ending));
        QTemporaryDir dir;
        const QString pids = dir.filePath("pids");
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("TQ_REAPER_PIDS", pids);
        env.insert("TQ_REAPER_ENDING", QString::number(int(ending)));
        // An abort here is the point: the sanitizer's report of it is not.
        env.insert("ASAN_OPTIONS", "detect_leaks=0:handle_abort=0");
        child.setProcessEnvironment(env);
        // What the child says (the crash report of its abort among it) is shown where this test
        // fails only: a crash report in a test's output is a fault of its own.
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(),
                    {"--gtest_filter=ProcessReaperChild.*", "--gtest_also_run_disabled_tests"});
        ASSERT_TRUE(child.waitForStarted(10000));
        QList<QByteArray> ids;
        for (int i = 0; i < 200 && ids.size() < 2; ++i) {
            QThread::msleep(50);
            QFile in(pids);
            if (in.open(QIODevice::ReadOnly))
                ids = in.readAll().trimmed().split(' ');
        }
        ASSERT_EQ(ids.size(), 2) << "the child test never started its sleepers:\n" << child.readAll().toStdString();
        if (ending == Ending::IsKilled)
            ::kill(pid_t(child.processId()), SIGKILL);
        const bool finished = child.waitForFinished(30000);
        const std::string said = child.readAll().toStdString();
        ASSERT_TRUE(finished) << said;
        EXPECT_EQ(child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0, ending == Ending::Returns) << said;
        for (const QByteArray& id : ids) {
            const pid_t pid = pid_t(id.toInt());
            for (int i = 0; i < 100 && running(pid); ++i)
                QThread::msleep(50);
            EXPECT_FALSE(running(pid)) << "sleeper " << pid << " outlived its test program:\n" << said;
            if (running(pid))
                ::kill(pid, SIGKILL);
        }
    }
}
