// The logger: the program's line format and levels (warnings reach the file), message texts
// written as they are, per-thread variables, the backlog, rotation at the size limit with the
// numbered backups, and its going while another thread writes through it.

#include "app/system/FileLogger.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace {

// Writes through Qt's own message functions and reads back the files that a FileLogger leaves in a
// temporary directory. Most tests call flushTick() themselves, so that writing out and rotation
// happen at a known moment; one leaves this to the running event loop. The three helpers read a
// log as lines, prepare files before a logger opens them, and read a backup's bytes. The last test
// uses a small Logger of its own in place of a file, to hold a write open while another thread
// deletes the logger.
QStringList linesOf(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList lines = QString::fromLocal8Bit(f.readAll()).split('\n');
    // Every line ends in a newline, so the split leaves an empty last piece: "a\nb\n" gives three
    // pieces for two lines. Dropping it makes size() the number of lines.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A failed ASSERT_TRUE leaves only this helper, not the test that called it; the test is marked
// failed and runs on.
void writeFile(const QString& path, const QByteArray& content)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(content);
}

// A missing file gives "<missing>" and not empty bytes, so a comparison can tell it from an empty
// file.
QByteArray contentOf(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

} // namespace

TEST(Logger, ProgramLinesKeepWarningsAndWriteMessagesAsTheyAre)
{
    QTemporaryDir dir;
    const LoggerSettings settings = LoggerSettings::program(dir.path() + "/Logs/", "Tornquil");
    ASSERT_EQ(settings.fileName, dir.path() + "/Logs/Tornquil.log");
    {
        // The inner block ends the logger before the file is read, and the check after it relies
        // on the handler having gone with it.
        FileLogger logger(settings);
        logger.installMsgHandler();
        qDebug("not written");
        qWarning("Couldn't open save file.");
        qCritical("Renderer initialize failed.");
        qInfo() << "Start" << "Tornquil";
        // Qt fills in only the %s here. The braces look like the line format's placeholders and
        // must come out as typed, both those in the message and the one brought in by the
        // argument.
        qCritical("{timestamp} {file} {type} {thread} {msg} %s", "{typeNr}");
        logger.flushTick();
    }
    const QStringList lines = linesOf(settings.fileName);
    ASSERT_EQ(lines.size(), 4) << lines.join('\n').toStdString();
    const QString stamp = "\\d\\d\\.\\d\\d\\.\\d{4} \\d\\d:\\d\\d "; // no seconds
    // The number before each level is Qt's own message type value: warning 1, critical 2, info 4.
    // Info has the highest number though it is the mildest of the three, so levels can't be ranked
    // by comparing these values.
    const char* expected[] = {"1 WARNING Couldn't open save file\\.", "2 CRITICAL Renderer initialize failed\\.",
                              "4 INFO Start Tornquil",
                              "2 CRITICAL \\{timestamp\\} \\{file\\} \\{type\\} \\{thread\\} \\{msg\\} \\{typeNr\\}"};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(QRegularExpression("^" + stamp + expected[i] + "$").match(lines[i]).hasMatch())
            << lines[i].toStdString();
    // The handler is gone with the logger: nothing more reaches the file.
    qCritical("after the logger");
    EXPECT_EQ(linesOf(settings.fileName).size(), 4);
}

TEST(Logger, BacklogAndThreadVariables)
{
    QTemporaryDir dir;
    LoggerSettings settings;
    settings.fileName = dir.path() + "/t.log";
    settings.writeLevel = QtCriticalMsg;
    // Messages below the write level are kept back until a critical one arrives, and the three
    // lines then written include that one. Of d1, d2, w, d3 and c, the file gets w, d3 and c; d1
    // and d2 have dropped out.
    settings.backlog = 3;
    settings.lineFormat = "{type} [{user}] {msg}";
    {
        FileLogger logger(settings);
        logger.installMsgHandler();
        Logger::set("user", "x");
        qDebug("d1");
        qDebug("d2");
        qWarning("w");
        qDebug("d3");
        qCritical("c");
        // "user" was set on the main thread only, so this thread's line keeps the placeholder
        // {user} unfilled. The wait() puts its line before the next one from the main thread.
        QThread* other = QThread::create([] { qCritical("elsewhere"); });
        other->start();
        other->wait();
        delete other;
        Logger::set("user", "{msg}");
        qCritical("values are not expanded");
        logger.clear(true, true);
        logger.flushTick();
    }
    EXPECT_EQ(linesOf(settings.fileName),
              QStringList({"WARNING [x] w", "DEBUG [x] d3", "CRITICAL [x] c", "CRITICAL [{user}] elsewhere",
                           "CRITICAL [{msg}] values are not expanded"}));
}

TEST(Logger, RotatesAtTheSizeLimitOnTheTick)
{
    struct Case {
        int size;
        bool rotates;
    };
    // The limit is inclusive: a file of exactly 200000 bytes rotates, one byte less stays. The
    // bytes were there before the logger opened the file, so an earlier run's log counts towards
    // the limit.
    for (const Case c : {Case{200000, true}, Case{199999, false}}) {
        SCOPED_TRACE(c.size);
        QTemporaryDir dir;
        const LoggerSettings settings = LoggerSettings::program(dir.path(), "Tornquil");
        writeFile(settings.fileName, QByteArray(c.size, 'a'));
        FileLogger logger(settings);
        logger.flushTick();
        EXPECT_EQ(QFile::exists(settings.fileName + ".1"), c.rotates);
        // After a rotation the new log is empty, with no heading line; without one the old content
        // stays untouched.
        EXPECT_EQ(QFileInfo(settings.fileName).size(), c.rotates ? 0 : c.size);
        EXPECT_TRUE(logger.hasFile());
    }
}

TEST(Logger, RotationKeepsTheBackupCountAndShiftsOnlyTheRun)
{
    {
        QTemporaryDir dir;
        const QString log = dir.path() + "/Tornquil.log";
        // Backup k holds the text k, so the contents show where each file went. With all 30 in
        // place, "current" moves to .1, 1 to .2 and so on up to 29 in .30; the old 30 is dropped
        // and no .31 appears.
        for (int k = 1; k <= 30; ++k)
            writeFile(QString("%1.%2").arg(log).arg(k), QByteArray::number(k));
        writeFile(log, "current");
        LoggerSettings settings = LoggerSettings::program(dir.path(), "Tornquil");
        // One byte is enough to rotate, so the seven bytes of "current" are over the limit.
        settings.sizeLimit = 1;
        FileLogger logger(settings);
        logger.flushTick();
        EXPECT_EQ(contentOf(log + ".1"), "current");
        for (int k = 2; k <= 30; ++k)
            EXPECT_EQ(contentOf(QString("%1.%2").arg(log).arg(k)), QByteArray::number(k - 1));
        EXPECT_FALSE(QFile::exists(log + ".31"));
    }
    {
        QTemporaryDir dir;
        const QString log = dir.path() + "/Tornquil.log";
        // The gap at .3 ends the run: 2 moves to .3, 1 to .2 and the log to .1. Nothing needs the
        // place of .4, so it stays as it was.
        for (int k : {1, 2, 4})
            writeFile(QString("%1.%2").arg(log).arg(k), QByteArray::number(k));
        writeFile(log, "current");
        LoggerSettings settings = LoggerSettings::program(dir.path(), "Tornquil");
        settings.sizeLimit = 1;
        FileLogger logger(settings);
        logger.flushTick();
        EXPECT_EQ(contentOf(log + ".1"), "current");
        EXPECT_EQ(contentOf(log + ".2"), "1");
        EXPECT_EQ(contentOf(log + ".3"), "2");
        EXPECT_EQ(contentOf(log + ".4"), "4");
        EXPECT_FALSE(QFile::exists(log + ".5"));
    }
}

TEST(Logger, TheOnceASecondTickRotatesARunningLog)
{
    QTemporaryDir dir;
    LoggerSettings settings = LoggerSettings::program(dir.path(), "Tornquil");
    settings.sizeLimit = 100;
    FileLogger logger(settings);
    logger.installMsgHandler();
    for (int i = 0; i < 10; ++i)
        qCritical("line %d of the running log", i);
    QElapsedTimer clock;
    clock.start();
    // No flushTick() here: the logger's own tick must do the rotation, and it comes only while
    // events are processed. The ten messages alone are 25 characters each, 250 in all, well over
    // the limit of 100.
    while (!QFile::exists(settings.fileName + ".1") && clock.elapsed() < 10000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(10);
    }
    ASSERT_TRUE(QFile::exists(settings.fileName + ".1"));
    // All ten lines are in the backup whole, so rotation neither loses nor splits a line.
    EXPECT_EQ(linesOf(settings.fileName + ".1").size(), 10);
    qCritical("after the rotation");
    logger.flushTick();
    EXPECT_EQ(linesOf(settings.fileName).size(), 1);
}

TEST(Logger, AWriteErrorSendsTheRestToStandardErrorAndMakesNoNewFile)
{
    // On Linux this device opens normally and fails each write as if the disk were full. Where it
    // is missing the test fails rather than being skipped.
    if (!QFileInfo::exists("/dev/full"))
        GTEST_FAIL() << "/dev/full is missing";
    LoggerSettings settings;
    settings.fileName = "/dev/full";
    settings.writeLevel = QtDebugMsg;
    FileLogger logger(settings);
    logger.installMsgHandler();
    ASSERT_TRUE(logger.hasFile());
    qCritical("%s", QByteArray(70000, 'x').constData()); // more than the file's buffer
    logger.flushTick();
    // The error shows only when bytes really leave the buffer, hence the long message. Once the
    // file is given up it stays so, as the second message and tick confirm.
    EXPECT_FALSE(logger.hasFile());
    qCritical("on standard error now");
    logger.flushTick();
    EXPECT_FALSE(logger.hasFile());
}

// The program's logger goes while another thread writes a message through it (a reader that
// logs what it could not open as the program ends): the message is written whole before the
// logger goes, and the messages after find no logger (they go to standard error).
TEST(Logger, AMessageUnderWayWhenTheLoggerGoesEndsFirstAndNoneReachesItAfter)
{
    // Shared by the logger, the reader, the owner and the test, with every field guarded by the
    // mutex. It belongs to the test because it is still read after the logger has been deleted.
    struct Ledger {
        std::mutex mutex;
        std::condition_variable changed;
        bool writing = false, deleting = false, release = false, destroyed = false;
        int written = 0, writtenAfter = 0; // the latter: while or after the logger went
    };
    // A logger whose writes wait, once, until the test lets them go; it uninstalls itself first
    // thing in its destructor, as a logger with parts of its own does.
    class HeldLogger : public Logger {
    public:
        explicit HeldLogger(Ledger& ledger) : Logger(QStringLiteral("{msg}"), QStringLiteral("hh:mm"), QtWarningMsg, 0), m_ledger(ledger) {}
        ~HeldLogger() override
        {
            {
                // The lock is let go before uninstallMsgHandler(). The held write needs this mutex
                // to wake up and finish, so waiting for that write with the mutex held would block
                // both threads for good.
                std::lock_guard<std::mutex> lock(m_ledger.mutex);
                m_ledger.deleting = true;
                m_ledger.changed.notify_all();
            }
            // This has to happen in this destructor: once its body and members are done, a virtual
            // call to write() no longer reaches HeldLogger.
            uninstallMsgHandler();
            std::lock_guard<std::mutex> lock(m_ledger.mutex);
            m_ledger.destroyed = true;
            m_ledger.changed.notify_all();
        }

    protected:
        void write(const LogMessage*) override
        {
            std::unique_lock<std::mutex> lock(m_ledger.mutex);
            if (m_ledger.destroyed)
                ++m_ledger.writtenAfter;
            // Only the first write is held; later ones just count.
            if (m_ledger.written++ == 0) {
                m_ledger.writing = true;
                m_ledger.changed.notify_all();
                // The wait gives up the mutex, so the destructor and the test can set their flags
                // meanwhile. The check of destroyed is repeated after it, since the logger may
                // have gone during the wait.
                m_ledger.changed.wait_for(lock, std::chrono::seconds(20), [this] { return m_ledger.release; });
            }
            if (m_ledger.destroyed)
                ++m_ledger.writtenAfter;
        }

    private:
        Ledger& m_ledger;
    };

    Ledger ledger;
    auto* logger = new HeldLogger(ledger);
    logger->installMsgHandler();
    std::atomic<bool> stop{false};
    std::atomic<int> messages{0};
    std::thread reader([&] {
        while (!stop.load()) {
            qWarning("cannot open a picked file");
            ++messages;
        }
    });
    {
        std::unique_lock<std::mutex> lock(ledger.mutex);
        // Deletion starts only when a message is known to be inside write(); otherwise the two
        // might never overlap.
        ASSERT_TRUE(ledger.changed.wait_for(lock, std::chrono::seconds(20), [&] { return ledger.writing; }));
    }
    // The delete runs on a thread of its own because it may block until the held write ends, and
    // this thread is the one that releases that write.
    std::thread owner([&] { delete logger; });
    {
        // The held write goes on once the deletion has begun (and the logger has gone, where it
        // does not wait for the write): it ends before the logger goes.
        std::unique_lock<std::mutex> lock(ledger.mutex);
        EXPECT_TRUE(ledger.changed.wait_for(lock, std::chrono::seconds(20), [&] { return ledger.deleting; }));
        // The result is ignored on purpose: a logger that waits for the write lets the 300 ms run
        // out. One that doesn't sets destroyed in that time, and the released write then counts
        // itself in writtenAfter.
        ledger.changed.wait_for(lock, std::chrono::milliseconds(300), [&] { return ledger.destroyed; });
        ledger.release = true;
        ledger.changed.notify_all();
    }
    owner.join();
    // A few messages after the logger went (to standard error).
    const int gone = messages.load();
    // One message may have been half done when the count was read; going on for three more makes
    // sure that some began after the logger was gone.
    QElapsedTimer waited;
    waited.start();
    while (messages.load() < gone + 3 && waited.elapsed() < 20000)
        QThread::msleep(1);
    stop = true;
    reader.join();
    std::lock_guard<std::mutex> lock(ledger.mutex);
    EXPECT_TRUE(ledger.destroyed);
    EXPECT_EQ(ledger.writtenAfter, 0) << "a message reached the logger while or after it went";
}
