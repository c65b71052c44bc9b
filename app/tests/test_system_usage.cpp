// Machine load from the kernel's files: two successive snapshots of /proc under a fixture root
// give percentages and bytes per second (the first network and disk sample 0), a fresh sampler
// publishes once and then waits, and the switcher panel's gauge strip samples only while shown.
#include "app/control/ModelManager.h"
#include "app/inputs/MediaManager.h"
#include "app/project/ProjectManager.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/system/SimpleSystemUsageWidget.h"
#include "app/system/SystemUsage.h"
#include "app/system/linux/UsageSamplers.h"
#include "app/tests/AppTestSupport.h"
#include "app/window/WindowManager.h"
#include "libwidgets/widgets/progress/RoundProgressBar.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>

namespace {
// A throwaway folder tree laid out like /proc and /sys, so that samplers given its path as their
// root read chosen numbers instead of the machine's. The tests declare it before the samplers, so
// the folder is removed only after they are gone.
class ProcRoot {
public:
    ProcRoot()
    {
        QDir(dir.path()).mkpath("proc/net");
        QDir(dir.path()).mkpath("sys/block/sda/device");
        QDir(dir.path()).mkpath("sys/block/nvme0n1/device");
        // Unlike the two disks above, loop0 gets no device folder, which sets it apart from a
        // whole disk in this tree.
        QDir(dir.path()).mkpath("sys/block/loop0");
        QDir(dir.path()).mkpath("sys/class/net/eth0");
        // The second row, with destination 00000000, is the default route; it names eth0 as the
        // interface whose speed and byte counters matter.
        write("proc/net/route", "Iface\tDestination\tGateway\tFlags\n"
                                "eth0\t0000A8C0\t00000000\t0001\n"
                                "eth0\t00000000\t0101A8C0\t0003\n");
        write("sys/class/net/eth0/speed", "1000\n");
    }
    // WriteOnly truncates, so a shorter text leaves no tail of the former one. The folder must
    // exist already, since QFile creates none. The file is flushed and closed on return, before a
    // sampler can read it.
    void write(const char* path, const QByteArray& text)
    {
        QFile file(QDir(dir.path()).filePath(path));
        file.open(QIODevice::WriteOnly);
        file.write(text);
    }
    // One snapshot: CPU ticks (busy, idle), memory (total, available kB), interface bytes and
    // disk sectors.
    void snapshot(quint64 busy, quint64 idle, quint64 memTotal, quint64 memAvailable, quint64 rx, quint64 tx, quint64 sectorsRead,
                  quint64 sectorsWritten)
    {
        // Busy ticks are split over the user and system columns, and the subtraction keeps an odd
        // number whole: 301 becomes 150 and 151.
        write("proc/stat", QStringLiteral("cpu  %1 0 %2 %3 0 0 0 0 0 0\ncpu0 1 2 3 4 5 6 7 8 9 10\nintr 1\n")
                               .arg(busy / 2).arg(busy - busy / 2).arg(idle).toLatin1());
        write("proc/meminfo", QStringLiteral("MemTotal:       %1 kB\nMemFree:         1000 kB\nMemAvailable:   %2 kB\n")
                                  .arg(memTotal).arg(memAvailable).toLatin1());
        write("proc/net/dev", QStringLiteral("Inter-|   Receive                            |  Transmit\n"
                                             " face |bytes    packets errs drop fifo frame compressed multicast|bytes    packets\n"
                                             "    lo: %1 10 0 0 0 0 0 0 %1 10 0 0 0 0 0 0\n"
                                             "  eth0: %2 20 0 0 0 0 0 0 %3 20 0 0 0 0 0 0\n")
                                  .arg(1000).arg(rx).arg(tx).toLatin1());
        // The same sector counts go to sda, its partition sda1 and nvme0n1. A sampler that counted
        // the partition too would come out at three times the figure instead of two.
        write("proc/diskstats", QStringLiteral("   8       0 sda 100 0 %1 0 50 0 %2 0 0 0 0\n"
                                               "   8       1 sda1 100 0 %1 0 50 0 %2 0 0 0 0\n"
                                               " 259       0 nvme0n1 10 0 %1 0 5 0 %2 0 0 0 0\n"
                                               "   7       0 loop0 10 0 999999 0 5 0 999999 0 0 0 0\n")
                                    .arg(sectorsRead).arg(sectorsWritten).toLatin1());
    }
    QString path() const { return dir.path(); }
    // Deletes the folder and its contents when the fixture goes out of scope.
    QTemporaryDir dir;
};
} // namespace

// The second snapshot is taken without waiting, so the expected rates are the plain differences
// between two readings, with no division by measured time.
TEST(SystemUsageTest, TwoSnapshotsGivePercentagesAndBytesPerSecond)
{
    ProcRoot root;
    root.snapshot(300, 700, 8000000, 6000000, 5000, 7000, 1000, 2000);
    CpuUsage cpu(root.path());
    MemoryUsage memory(root.path());
    NetworkUsage network(root.path());
    DiskUsage disk(root.path());
    ASSERT_TRUE(network.initialize());
    ASSERT_TRUE(disk.initialize());
    // 1000 Mb/s is 125000000 bytes per second, and 96 % of that is 120000000.
    EXPECT_EQ(network.linkSpeed(), 120000000) << "96 % of 1 Gb/s in bytes";

    // -1 is no valid percentage, so a call that wrote nothing would show.
    double cpuPercent = -1, memPercent = -1;
    int received = 0, sent = 0, read = -1, written = -1;
    cpu.getCpuUsage(cpuPercent);
    memory.getMemoryUsage(memPercent);
    network.getNetwotkUsage(received, sent);
    disk.getDiskUsage(read, written);
    // With no earlier reading the ticks count from zero: 300 busy of 1000 in all gives 30. Memory
    // needs no earlier reading: 2000000 of 8000000 kB are not available, which is 25 %.
    EXPECT_NEAR(cpuPercent, 30.0, 0.01) << "since the machine started";
    EXPECT_NEAR(memPercent, 25.0, 0.01);
    EXPECT_EQ(received, 0);
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(read, 0);
    EXPECT_EQ(written, 0);

    // One second later: 80 busy and 20 idle ticks, 1 MB received and 250 kB sent on eth0, 10 and
    // 4 more sectors on each of the two whole disks (partitions and loop devices not counted).
    root.snapshot(380, 720, 8000000, 2000000, 1005000, 257000, 1010, 2004);
    cpu.getCpuUsage(cpuPercent);
    memory.getMemoryUsage(memPercent);
    network.getNetwotkUsage(received, sent);
    disk.getDiskUsage(read, written);
    EXPECT_NEAR(cpuPercent, 80.0, 0.01);
    EXPECT_NEAR(memPercent, 75.0, 0.01);
    EXPECT_EQ(received, 1000000);
    EXPECT_EQ(sent, 250000);
    // Sectors count as 512 bytes: 10 more on each of two disks make 10240 bytes read, and 4 more
    // make 4096 written.
    EXPECT_EQ(read, 2 * 10 * 512);
    EXPECT_EQ(written, 2 * 4 * 512);

    // No tick counted since: f is 0, the load reads 100.
    cpu.getCpuUsage(cpuPercent);
    EXPECT_NEAR(cpuPercent, 100.0, 0.01);
    // Unreadable counters leave the value as it was.
    QFile::remove(QDir(root.path()).filePath("proc/stat"));
    QFile::remove(QDir(root.path()).filePath("proc/meminfo"));
    // Set back to -1, so that values left over from the readings above cannot pass for untouched
    // ones.
    cpuPercent = memPercent = -1;
    cpu.getCpuUsage(cpuPercent);
    memory.getMemoryUsage(memPercent);
    EXPECT_EQ(cpuPercent, -1);
    EXPECT_EQ(memPercent, -1);
}

TEST(SystemUsageTest, AnUnknownLinkGivesARateOfZero)
{
    ProcRoot root;
    // A negative speed, an empty file and a text that is no number all have to end as 0, not as a
    // negative or made-up rate.
    for (const char* speed : {"-1\n", "", "fast"}) {
        root.write("sys/class/net/eth0/speed", speed);
        EXPECT_EQ(netLinkSpeed(root.path()), 0) << speed;
    }
    root.write("proc/net/route", "Iface\tDestination\tGateway\n");
    EXPECT_EQ(netLinkSpeed(root.path()), 0);
    // This asks the real machine, whose link is unknown here, so only a negative result is ruled
    // out.
    EXPECT_GE(netLinkSpeed("/"), 0);
}

TEST(SystemUsageTest, AFreshSamplerPublishesOnceThenWaitsForPlay)
{
    ProcRoot root;
    root.snapshot(300, 700, 8000000, 6000000, 5000, 7000, 1000, 2000);
    // The counters outlive the sampler's thread.
    std::atomic<int> ticks{0};
    std::atomic<int> disks{0};
    SystemUsage usage;
    usage.setRoot(root.path());
    // A direct connection runs the lambda on the thread that emits, so ticks are counted without
    // this thread's event loop. That is why the counters are atomic.
    QObject::connect(&usage, &SystemUsage::cpuUsage, &usage, [&ticks](double) { ++ticks; }, Qt::DirectConnection);
    QObject::connect(&usage, &SystemUsage::diskWriteUsage, &usage, [&disks](int) { ++disks; }, Qt::DirectConnection);
    // 0x3ff asks for ten kinds; 0x4, 0x8 and 0x10 are missing from the result.
    usage.initialize(SystemUsageTypes(0x3ff), 0, QString(), 20);
    EXPECT_EQ(int(usage.usageTypes()), 0x1 | 0x2 | 0x20 | 0x40 | 0x80 | 0x100 | 0x200) << "no GPU sampler on this system";
    EXPECT_EQ(usage.networkLinkSpeed(), 120000000);
    ASSERT_TRUE(apptest::waitUntil([&] { return ticks.load() >= 1; }, 2000));
    // Ten times the interval of 20 passed above, long enough for a sampler that did not wait to
    // show more ticks.
    QTest::qWait(200);
    EXPECT_EQ(ticks.load(), 1);
    EXPECT_EQ(disks.load(), 1) << "all nine values in each tick";
    usage.play();
    EXPECT_TRUE(apptest::waitUntil([&] { return ticks.load() >= 4; }, 2000));
    usage.pause();
    // Lets a tick already under way when pause was called finish before the count is taken.
    QTest::qWait(100);
    const int paused = ticks.load();
    QTest::qWait(200);
    EXPECT_EQ(ticks.load(), paused);

    SystemUsage strip;
    strip.setRoot(root.path());
    strip.initialize(SystemUsageTypes(0x3f), 0, QString(), 1000);
    // 0x40 and 0x80 are set although 0x3f does not contain them, while 0x100 and 0x200 stay off.
    EXPECT_EQ(int(strip.usageTypes()), 0x1 | 0x2 | 0x20 | 0x40 | 0x80);
}

TEST(SystemUsageTest, TheStripSamplesOnlyWhileShown)
{
    ProcRoot root;
    root.snapshot(300, 700, 8000000, 6000000, 5000, 7000, 1000, 2000);
    std::atomic<int> ticks{0};
    QWidget panel;
    // The panel is the parent and deletes the strip, before ticks and root go.
    auto* strip = new SimpleSystemUsageWidget(&panel);
    strip->initialize(root.path(), 20);
    // Connected after initialize, so an early tick may be missed; the count is therefore only
    // compared with itself later on.
    QObject::connect(strip->usage(), &SystemUsage::memoryUsage, strip->usage(), [&ticks](double) { ++ticks; }, Qt::DirectConnection);
    RoundProgressBar* memory = strip->gauge("memUsage");
    ASSERT_NE(memory, nullptr);
    for (const char* name : {"cpuUsage", "memUsage", "netSendUsage", "gpuUsage", "gpuMemUsage", "videoEngineUsage"}) {
        ASSERT_NE(strip->gauge(name), nullptr) << name;
        EXPECT_EQ(strip->gauge(name)->size(), QSize(80, 80)) << name;
    }
    // The full gauge stands for the usable link speed, not for 100.
    EXPECT_DOUBLE_EQ(strip->gauge("netSendUsage")->maximum(), 120000000.0);
    EXPECT_EQ(strip->gauge("netSendUsage")->decimals(), 0);
    QTest::qWait(200);
    EXPECT_DOUBLE_EQ(memory->value(), 0.0) << "the first sample reached a hidden block";

    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    EXPECT_TRUE(apptest::waitUntil([memory] { return memory->value() > 24.9; }, 2000));
    EXPECT_NEAR(memory->value(), 25.0, 0.01);
    EXPECT_DOUBLE_EQ(strip->gauge("videoEngineUsage")->value(), 0.0);

    strip->hide();
    QTest::qWait(100);
    const int hidden = ticks.load();
    // Available memory drops while the strip is hidden, so the 75 % awaited below can only come
    // from a sample taken after this point.
    root.snapshot(300, 700, 8000000, 2000000, 5000, 7000, 1000, 2000);
    QTest::qWait(200);
    EXPECT_EQ(ticks.load(), hidden) << "no samples while hidden";

    strip->show();
    EXPECT_TRUE(apptest::waitUntil([memory] { return memory->value() > 74.9; }, 2000));
    EXPECT_GT(ticks.load(), hidden);
}

TEST(SystemUsageTest, TheSwitcherPanelCarriesTheStrip)
{
    apptest::TempHome home;
    ProjectManager manager;
    new ModelManager(nullptr);
    new MediaManager;
    WindowManager* window = WindowManager::instance();
    ASSERT_NE(window, nullptr);
    window->initModelBinding();
    // The lookup needs this exact object name, upper and lower case included.
    auto* strip = window->videoMixerWidget()->findChild<SimpleSystemUsageWidget*>("simplesystemUsage");
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->usage(), nullptr);
    // No fixture root is set here, so one bit is tested rather than the whole mask.
    EXPECT_TRUE(strip->usage()->usageTypes() & UsageCpu);
}
