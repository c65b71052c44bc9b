// System information as the machine gives it: memory in whole GiB, the texts never failing
// without a GPU driver, and the autostart entry written once, removed, and told when it cannot
// be written.
#include "app/system/SystemUtil.h"
#include "app/tests/AppTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

TEST(SystemInfoTest, MemoryIsGivenInWholeGibibytes)
{
    EXPECT_EQ(SystemUtil::memoryText(17179869184ULL), "16 GB");
    EXPECT_EQ(SystemUtil::memoryText(17179869183ULL), "15 GB");
    EXPECT_EQ(SystemUtil::memoryText(13421772800ULL), "12 GB");
    EXPECT_TRUE(SystemUtil::memory().endsWith(" GB"));
    EXPECT_NE(SystemUtil::memory(), "0 GB");
}

TEST(SystemInfoTest, TheMachineTextsAreReadWithoutFailing)
{
    EXPECT_FALSE(SystemUtil::machine().isEmpty());
    EXPECT_FALSE(SystemUtil::cpu().isEmpty());
    EXPECT_FALSE(SystemUtil::osVersion().isEmpty());
    // Without an OpenCL GPU driver both are empty (no context: no GL renderer either); with one
    // they list the same number of devices.
    const QString names = SystemUtil::gpu();
    const QString sizes = SystemUtil::gpuMemory();
    if (!sizes.isEmpty()) {
        EXPECT_EQ(names.split(", ").size(), sizes.split(", ").size());
    }
    const QString ip = SystemUtil::localIP();
    EXPECT_TRUE(ip.isEmpty() || ip.startsWith("10.") || ip.startsWith("192.168.") || ip.startsWith("172.")) << qPrintable(ip);
}

TEST(SystemInfoTest, TheAutostartEntryIsWrittenOnceAndRemoved)
{
    apptest::TempHome home;
    const QString entry = SystemUtil::startupEntryPath();
    EXPECT_EQ(entry, home.path() + "/.config/autostart/tornquil.desktop");
    EXPECT_FALSE(SystemUtil::getStartOnSystemStartup());
    EXPECT_TRUE(SystemUtil::setStartOnSystemStartup(true));
    EXPECT_TRUE(SystemUtil::setStartOnSystemStartup(true));
    EXPECT_TRUE(SystemUtil::getStartOnSystemStartup());
    EXPECT_EQ(QDir(home.path() + "/.config/autostart").entryList(QDir::Files), QStringList{"tornquil.desktop"});
    QFile file(entry);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("Exec=\"" + QCoreApplication::applicationFilePath() + "\"\n")) << qPrintable(text);
    file.close();

    EXPECT_TRUE(SystemUtil::setStartOnSystemStartup(false));
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_TRUE(SystemUtil::setStartOnSystemStartup(false)) << "nothing to remove";

    // A folder in the entry's place: it can be neither written nor removed, and says so.
    QDir().mkpath(entry);
    EXPECT_FALSE(SystemUtil::setStartOnSystemStartup(true));
    EXPECT_FALSE(SystemUtil::setStartOnSystemStartup(false));
}
