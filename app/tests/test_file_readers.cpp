// The program's last step with its file readers: with none at work it returns and the program
// ends as usual; with one still on a file that does not come (held under a lease, as a share
// that stopped answering keeps its reader), the process ends there and then with the program's
// code, without waiting for the file and before the application object and the static objects
// the reader would reach (the scene files, the log handler) go.
#include "app/inputs/SceneFiles.h"
#include "app/system/FileReaders.h"
#include "app/tests/HeldFile.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>

namespace {

// What the program's end runs after its readers were given a file that never comes; the
// reader goes on into the scene files and the log once it has the file.
[[noreturn]] void endWithAReaderOnAHeldFile(const QString& path, int code)
{
    apptest::HeldFile held;
    if (!held.hold(path))
        std::_Exit(90);
    std::atomic<bool> reading{false};
    FileReaders::pool()->start([&reading, path] {
        reading = true;
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            for (;;) {
                SceneFiles::instance()->extractParam(path, QStringLiteral("Root"), QStringLiteral("typename"));
                qWarning("read a held file");
            }
    });
    QElapsedTimer waited;
    waited.start();
    while (!(reading.load() && held.readerWaits()) && waited.elapsed() < 20000)
        QThread::msleep(2);
    if (!held.readerWaits())
        std::_Exit(91);
    FileReaders::finish(code);
    std::_Exit(92); // finish returned with a reader at work
}

} // namespace

TEST(FileReaders, AtTheProgramsEndAReaderStillOnAFileEndsWithTheProcessAndNothingWaitsForIt)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("slow.ksprj");
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<Scene/>");
    }
    QElapsedTimer ended;
    ended.start();
    EXPECT_EXIT(endWithAReaderOnAHeldFile(path, 3), ::testing::ExitedWithCode(3), "still being read");
    EXPECT_LT(ended.elapsed(), 30000) << "the end waited for the file (the lease breaks after 45 s)";

    // None at work: the end returns, the idle readers ended with it.
    std::atomic<bool> read{false};
    FileReaders::pool()->start([&read] { read = true; });
    ASSERT_TRUE(FileReaders::pool()->waitForDone(20000));
    EXPECT_TRUE(read.load());
    FileReaders::finish(4);
    EXPECT_EQ(FileReaders::pool()->activeThreadCount(), 0);
}
