// The crash handler in a child process: a null write and an abort each leave a private dump
// (the signal, the registers, the stack and the memory map) and start the reporter with the
// dump path, the program's path and its name, under the open-files limit the program was given
// before it raised its own; dumps never go to a folder others can enter; no core file is left.

#include "app/system/CrashHandler.h"
#include "app/system/linux/OpenFilesLimit.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The two ways to die: a write to an unmapped address ends in SIGSEGV, abort() in SIGABRT.
enum class Crash { NullWrite, Abort };

// Runs body in a child process without core dumps, with stdout into outPath; returns the
// child's wait status.
int runChild(const std::function<void()>& body, const QString& outPath)
{
    const QByteArray out = QFile::encodeName(outPath);
    // Output still buffered at the fork would be copied into the child and could be written a
    // second time, into the child's output file.
    fflush(nullptr);
    const pid_t pid = fork();
    if (pid == 0) {
        // Set in the child, so the test process keeps its own limit. With no core files allowed,
        // one that turns up later is a real failure.
        const rlimit none{0, 0};
        setrlimit(RLIMIT_CORE, &none);
        const int fd = open(out.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // From here on the child's standard output goes into outPath, including what a body prints
        // and the handler's own error message.
        if (fd >= 0)
            dup2(fd, STDOUT_FILENO);
        body();
        // Leaves without running exit handlers or destructors, which belong to the parent's test
        // run. Buffered output is not flushed either, so a body that prints must flush by itself.
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    // The raw status, to be read with WIFSIGNALED, WTERMSIG and WIFEXITED.
    return status;
}

void crash(Crash how)
{
    if (how == Crash::Abort)
        abort();
    // An address in the unmapped first page, hidden from the compiler's bounds checks.
    volatile uintptr_t address = 0x10;
    *reinterpret_cast<volatile int*>(address) = 1;
}

// Waits until the file exists and is not empty.
QByteArray waitForFile(const QString& path, int timeoutMs = 15000)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < timeoutMs) {
        QFile f(path);
        if (f.open(QIODevice::ReadOnly)) {
            const QByteArray content = f.readAll();
            // A final newline marks a complete file; anything shorter is read again 20 ms later.
            // On timeout the result is empty, which the callers' checks turn into a failure.
            if (content.endsWith('\n'))
                return content;
        }
        QThread::msleep(20);
    }
    return QByteArray();
}

// Permission bits of the path, or -1 if it can't be examined. lstat does not follow a symbolic
// link, so a link in place of the folder or dump would show its own mode.
int modeOf(const QString& path)
{
    struct stat st;
    return lstat(QFile::encodeName(path).constData(), &st) == 0 ? int(st.st_mode & 07777) : -1;
}

// Gives each test its own temporary folder with a shell script as the reporter, which writes down
// how it was started.
class CrashHandlerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        reporter = dir.path() + "/DumpCourier";
        argsFile = dir.path() + "/reporter.args";
        // The script writes to a ".part" file and renames it when done, so the arguments file
        // never appears half written.
        QFile script(reporter);
        ASSERT_TRUE(script.open(QIODevice::WriteOnly));
        // The arguments a line each, then the reporter's soft open-files limit.
        script.write("#!/bin/sh\n{ for a in \"$@\"; do echo \"$a\"; done; echo \"nofile $(ulimit -Sn)\"; } > '" +
                     QFile::encodeName(argsFile) + ".part' && mv '" + QFile::encodeName(argsFile) + ".part' '" +
                     QFile::encodeName(argsFile) + "'\n");
        // Closed before any child runs it: the text must be on disk, and Linux can refuse to
        // execute a file that is still open for writing.
        script.close();
        QFile::setPermissions(reporter, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        // Just a path: the folder is not created here, so its mode, checked later, is the one the
        // handler gave it.
        dumps = dir.path() + "/dumps";
    }

    QTemporaryDir dir;
    QString reporter;
    QString argsFile;
    QString dumps;
};

} // namespace

TEST_F(CrashHandlerTest, CrashWritesAPrivateDumpAndStartsTheReporter)
{
    rlimit limit{};
    ASSERT_EQ(getrlimit(RLIMIT_NOFILE, &limit), 0);
    // If the hard limit were 1024 too, raising would change nothing and the reporter's "nofile
    // 1024" would prove nothing.
    ASSERT_GT(limit.rlim_max, rlim_t(1024)) << "the hard limit leaves nothing to raise";
    for (Crash how : {Crash::NullWrite, Crash::Abort}) {
        const int sig = how == Crash::Abort ? SIGABRT : SIGSEGV;
        SCOPED_TRACE(sig);
        // Without this the second round could read the arguments left by the first.
        QFile::remove(argsFile);
        const int status = runChild(
            [&] {
                // Started as a desktop starts programs, the program raises its limit first.
                const rlimit desktop{1024, limit.rlim_max};
                // Lowers the soft limit and keeps the hard one, so the child can raise it again
                // without special rights.
                setrlimit(RLIMIT_NOFILE, &desktop);
                // Drops a value inherited from the test's own environment, so that the limit
                // recorded is the 1024 set above.
                unsetenv(OpenFilesLimit::GivenLimitVariable);
                OpenFilesLimit::raiseToHard();
                CrashHandler::instance()->init(dumps, reporter);
                CrashHandler::instance()->init(dir.path() + "/other", reporter); // ignored
                crash(how);
            },
            dir.path() + "/child.out");
        // The handler has to let the process die by the original signal; a normal exit would hide
        // the crash from whoever started the program.
        ASSERT_TRUE(WIFSIGNALED(status)) << status;
        EXPECT_EQ(WTERMSIG(status), sig);
        EXPECT_FALSE(WCOREDUMP(status));

        // One argument per line: dump path, program path, program name, then the limit. After a
        // timeout the split gives a single empty entry, so the size check stops the test before
        // the indexing below.
        const QList<QByteArray> args = waitForFile(argsFile).split('\n');
        ASSERT_GE(args.size(), 3);
        const QString dump = QFile::decodeName(args[0]);
        EXPECT_EQ(QFileInfo(dump).path(), dumps);
        EXPECT_TRUE(QRegularExpression("^[0-9a-f-]{36}\\.dmp$").match(QFileInfo(dump).fileName()).hasMatch());
        EXPECT_EQ(QFile::decodeName(args[1]), QCoreApplication::applicationFilePath());
        EXPECT_EQ(QFile::decodeName(args[2]), QCoreApplication::applicationName());
        EXPECT_TRUE(args.contains("nofile 1024")) << "the limit the program was given: "
                                                  << args.join(" | ").toStdString();
        // Folder and dump are open to their owner alone, since a dump holds raw memory of the
        // program.
        EXPECT_EQ(modeOf(dumps), 0700);
        EXPECT_EQ(modeOf(dump), 0600);
        EXPECT_FALSE(QFileInfo::exists(dir.path() + "/other"));

        QFile file(dump);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        const QByteArray text = file.readAll();
        EXPECT_TRUE(text.startsWith("Tornquil crash dump 1\n"));
        // The text before the memory map. Searching the registers here keeps a chance match in the
        // map or the raw stack bytes from counting.
        const QString head = QString::fromLatin1(text.left(text.indexOf("\nmaps\n")));
        EXPECT_TRUE(text.contains(QByteArray("signal ") + QByteArray::number(sig) + (sig == SIGSEGV ? " SIGSEGV" : " SIGABRT")));
        if (how == Crash::NullWrite) {
            // The address that crash() writes to.
            EXPECT_TRUE(text.contains("\naddress 0x10\n"));
        }
#if defined(__x86_64__)
        EXPECT_TRUE(QRegularExpression("\nrip 0x[0-9a-f]+\n").match(head).hasMatch());
        EXPECT_TRUE(QRegularExpression("\nrsp 0x[0-9a-f]+\n").match(head).hasMatch());
#endif
        // The end marker must follow the start marker, or the slice taken for the map below would
        // be meaningless.
        const int maps = text.indexOf("\nmaps\n");
        const int mapsEnd = text.indexOf("\nend maps\n");
        ASSERT_GT(maps, 0);
        ASSERT_GT(mapsEnd, maps);
        const QByteArray map = text.mid(maps, mapsEnd - maps);
        EXPECT_TRUE(map.contains(QFile::encodeName(QCoreApplication::applicationFilePath())));
        // Linux's own name for the main thread's stack region in a process's memory map.
        EXPECT_TRUE(map.contains("[stack]"));
        // The raw stack bytes come last, then their count.
        const int stack = text.lastIndexOf("\nend stack ");
        ASSERT_GT(stack, mapsEnd);
        // The marker "\nend stack " is 11 characters long, and the byte count follows it. Text
        // that is no number converts to 0 and fails as well.
        EXPECT_GT(text.mid(stack + 11).trimmed().toInt(), 0);
    }
    // A core file would land in the child's working directory, inherited from the test, or in the
    // dump folder if the handler had changed to it.
    QDir here(QDir::currentPath());
    EXPECT_TRUE(here.entryList({"core*"}, QDir::Files).isEmpty());
    EXPECT_TRUE(QDir(dumps).entryList({"core*"}, QDir::Files).isEmpty());
}

TEST_F(CrashHandlerTest, SharedFolderIsReplacedByTheUsersOwnAndAMissingReporterIsReported)
{
    const QString shared = dir.path() + "/shared";
    QDir().mkpath(shared);
    // Qt's permission flags are hexadecimal digits for owner, user, group and others, so 0x7777
    // gives mode 0777.
    QFile::setPermissions(shared, QFileDevice::Permissions(0x7777)); // like the system's temporary folder
    const QString cache = dir.path() + "/cache";
    const QString out = dir.path() + "/child.out";
    const int status = runChild(
        [&] {
            // Set inside the child, so the test process keeps its own cache folder. The handler's
            // replacement folder is expected below this one.
            setenv("XDG_CACHE_HOME", QFile::encodeName(cache).constData(), 1);
            CrashHandler::instance()->init(shared, dir.path() + "/no-such-reporter");
            crash(Crash::NullWrite);
        },
        out);
    ASSERT_TRUE(WIFSIGNALED(status));
    // The message arrives through the redirected standard output. The process still dies by its
    // signal and the dump is still written, so a missing reporter costs only the report.
    EXPECT_EQ(waitForFile(out), "Error: Can't launch DumpCourierer!\n");
    EXPECT_TRUE(QDir(shared).entryList(QDir::Files).isEmpty());
    const QString own = cache + "/Tornquil/crash";
    EXPECT_EQ(modeOf(own), 0700);
    const QStringList written = QDir(own).entryList({"*.dmp"}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    EXPECT_EQ(modeOf(own + "/" + written.first()), 0600);
}

TEST_F(CrashHandlerTest, DumpOnRequestWithoutACrash)
{
    const QString out = dir.path() + "/child.out";
    const int status = runChild(
        [&] {
            CrashHandler* handler = CrashHandler::instance();
            // Before init() there is no folder to write to, so the call must return false and not
            // crash.
            const bool before = handler->writeMinidump(); // not installed yet
            handler->init(dumps, reporter);
            const bool after = handler->writeMinidump();
            printf("%d %d\n", before, after);
            // Needed because runChild ends the child with _exit, which would drop the buffered
            // line.
            fflush(stdout);
        },
        out);
    // A dump on request must leave the program running to its normal end.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(waitForFile(out), "0 1\n");
    const QStringList written = QDir(dumps).entryList({"*.dmp"}, QDir::Files);
    ASSERT_EQ(written.size(), 1);
    QFile file(dumps + "/" + written.first());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    // No signal was involved, so the number is 0 with a general name in place of SIGSEGV or
    // SIGABRT.
    EXPECT_TRUE(text.contains("\nsignal 0 SIGNAL\n"));
    EXPECT_TRUE(text.contains("\nend maps\n"));
    EXPECT_FALSE(QFileInfo::exists(argsFile)) << "no reporter without a crash";
}
