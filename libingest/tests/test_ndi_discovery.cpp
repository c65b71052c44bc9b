// The NDI manager and its source finder: loading the runtime, grouping the sources by host,
// and the list signals.
#include "libingest/ndi/NdiFinder.h"
#include "libingest/ndi/NdiManager.h"
#include "libingest/ndi/NdiOutput.h"
#include "libingest/tests/FakeNdiRuntime.h"
#include "libingest/tests/NdiTestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>

namespace {

QMap<QString, QString> entry(const QString& address, const QString& name)
{
    QMap<QString, QString> map;
    map.insert(address, name);
    return map;
}

// The announcement of a sender whose process is gone (no process has this number): the
// runtime's finder removes it on its next look at the folder.
QString announceGone(const QString& folder, int port)
{
    const QString path = QDir(folder).filePath(QStringLiteral("2147483000-%1.source").arg(port));
    QFile file(path);
    if (file.open(QIODevice::WriteOnly))
        file.write(QStringLiteral("GONE (Old %1)\n127.0.0.1:%1\n").arg(port).toUtf8());
    return path;
}

bool goneWithin(const QString& path, int timeoutMs)
{
    QElapsedTimer clock;
    clock.start();
    while (QFile::exists(path)) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QThread::msleep(2);
    }
    return true;
}

// Holds the thread that logs "NdiFinder initialize..." (the finder's thread runs from then on)
// until the finder has made its first pass over the folder and emitted its list: each stale
// announcement, made once the one before it is gone, goes at a later look of the finder, and
// the third look comes after the first pass ended.
struct FirstPassHold {
    static inline QString folder;
    static inline QString stale; // the announcement made before the start
    static inline QtMessageHandler previous = nullptr;
    static inline bool held = false;
    static void handler(QtMsgType type, const QMessageLogContext& context, const QString& message)
    {
        if (message == QLatin1String("NdiFinder initialize...") && !held) {
            held = true;
            QString last = stale;
            for (int port = 2; port <= 3 && goneWithin(last, 5000); ++port)
                last = announceGone(folder, port);
            goneWithin(last, 5000);
        }
        if (previous)
            previous(type, context, message);
    }
};

} // namespace

TEST(NdiSourceNames, DisplayNamesAndMachines)
{
    struct Case {
        const char* full;
        const char* display;
        const char* machine; // "" when the name sets none
    } cases[] = {
        {"STUDIO-PC (Camera 1)", "Camera 1", "STUDIO-PC"},
        {"PC (Cam (1))", "Cam1", "PC"},
        {"CAM (CAM 2)", " 2", "CAM"},
        {"NOSPACE", "", ""},
        {"A\tB", "\tB", "A"}, // only " (" goes, other whitespace stays
    };
    for (const Case& c : cases) {
        QString machine;
        EXPECT_EQ(ndiDisplayName(QString::fromUtf8(c.full), &machine), QString::fromUtf8(c.display)) << c.full;
        EXPECT_EQ(machine, QString::fromUtf8(c.machine)) << c.full;
    }
}

TEST(NdiSourceNames, SourcesOfOneHostAreGroupedInTheRuntimesOrder)
{
    const QList<NdiInfo> infos = ndiSourceGroups({"STUDIO-PC (Camera 1)", "STUDIO-PC (Graphics)"},
                                                 {"192.0.2.10:5961", "192.0.2.10:5962"});
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos[0].machine, "STUDIO-PC");
    EXPECT_EQ(infos[0].host, "192.0.2.10");
    ASSERT_EQ(infos[0].sources.size(), 2);
    EXPECT_EQ(infos[0].sources[0].name, "Camera 1");
    EXPECT_EQ(infos[0].sources[0].addresses, entry("192.0.2.10:5961", "STUDIO-PC (Camera 1)"));
    EXPECT_EQ(infos[0].sources[1].name, "Graphics");
    EXPECT_EQ(infos[0].sources[1].addresses, entry("192.0.2.10:5962", "STUDIO-PC (Graphics)"));

    // The later machine name of one host wins; a name without whitespace leaves it alone.
    const QList<NdiInfo> mixed = ndiSourceGroups({"ONE (a)", "TWO (b)", "BARE"}, {"192.0.2.1:1", "192.0.2.1:2", "192.0.2.1:3"});
    ASSERT_EQ(mixed.size(), 1);
    EXPECT_EQ(mixed[0].machine, "TWO");
    EXPECT_EQ(mixed[0].sources[2].name, "");

    // Two hosts give two records; equality ignores the host.
    const QList<NdiInfo> two = ndiSourceGroups({"A (x)", "B (y)"}, {"192.0.2.1:1", "192.0.2.2:1"});
    EXPECT_EQ(two.size(), 2);
    NdiInfo moved = infos[0];
    moved.host = "198.51.100.1";
    EXPECT_TRUE(moved == infos[0]);
}

TEST(NdiFinder, EmitsOnlyWhenTheListChanges)
{
    fakendi::reset();
    NdiFinder finder(fakendi::table(), nullptr);
    std::atomic<int> emitted{0};
    QList<NdiInfo> last;
    QObject::connect(&finder, &NdiFinder::ndiChanged, &finder,
                     [&](QList<NdiInfo> infos) {
                         last = infos;
                         ++emitted;
                     },
                     Qt::DirectConnection);
    ASSERT_TRUE(finder.initialize());
    // Passes without sources emit nothing.
    ASSERT_TRUE(nditest::waitFor([] { return fakendi::state().finderPasses >= 3; }));
    EXPECT_EQ(emitted.load(), 0);
    {
        std::lock_guard<std::mutex> lock(fakendi::state().mutex);
        fakendi::state().sources = {{"STUDIO-PC (Camera 1)", "192.0.2.10:5961"}};
    }
    ASSERT_TRUE(nditest::waitFor([&] { return emitted.load() == 1; }));
    const int passes = fakendi::state().finderPasses;
    ASSERT_TRUE(nditest::waitFor([&] { return fakendi::state().finderPasses >= passes + 3; }));
    EXPECT_EQ(emitted.load(), 1); // unchanged passes emit nothing
    ASSERT_EQ(last.size(), 1);
    EXPECT_EQ(last[0].sources[0].name, "Camera 1");
}

TEST(NdiManager, ARuntimeThatCannotStartLeavesNoTable)
{
    nditest::Runtime runtime;
    qputenv("TQ_NDI_REFUSE_INITIALIZE", "1");
    {
        NdiManager manager;
        EXPECT_FALSE(manager.initialize());
        EXPECT_EQ(manager.ndiLib(), nullptr);
        manager.resetFinder(); // nothing to reset without a runtime
        EXPECT_TRUE(manager.ndiInfos().isEmpty());
        // No sender is made over a runtime that did not start.
        EXPECT_EQ(manager.library(), nullptr);
    }
    qunsetenv("TQ_NDI_REFUSE_INITIALIZE");
}

// A sender announced before the manager starts is listed, however soon the finder's first pass
// comes after its thread starts: the finder emits a list once, when it differs from the last.
TEST(NdiManager, ListsTheSendersAnnouncedBeforeItStarted)
{
    nditest::Runtime runtime("STUDIO");
    ASSERT_NE(runtime.lib, nullptr) << NdiManager::runtimePath().toStdString();
    ProjectPreset preset;
    OutputInfo info;
    info.ndiName = "Camera 1";
    NdiOutput sender(runtime.lib);
    ASSERT_TRUE(sender.initialize(&preset, info));
    FirstPassHold::folder = runtime.dir.path();
    FirstPassHold::stale = announceGone(runtime.dir.path(), 1);
    FirstPassHold::held = false;
    FirstPassHold::previous = qInstallMessageHandler(&FirstPassHold::handler);
    NdiManager manager;
    const bool started = manager.initialize();
    qInstallMessageHandler(FirstPassHold::previous);
    ASSERT_TRUE(started);
    EXPECT_TRUE(FirstPassHold::held) << "the finder's start was seen";

    ASSERT_TRUE(nditest::waitFor([&] { return !manager.ndiInfos().isEmpty(); }, 5000))
        << "the sender announced before the start is listed";
    const QList<NdiInfo> infos = manager.ndiInfos();
    ASSERT_EQ(infos.size(), 1);
    ASSERT_EQ(infos[0].sources.size(), 1);
    EXPECT_EQ(infos[0].sources[0].name, "Camera 1");
    EXPECT_EQ(infos[0].sources[0].addresses.first(), "STUDIO (Camera 1)");
}

TEST(NdiManager, ListsASenderOfAnotherObjectAndReemitsOnRequest)
{
    nditest::Runtime runtime("STUDIO");
    ASSERT_NE(runtime.lib, nullptr) << NdiManager::runtimePath().toStdString();
    NdiManager manager;
    ASSERT_TRUE(manager.initialize());
    ASSERT_NE(manager.ndiLib(), nullptr);
    EXPECT_EQ(NdiManager::instance(), &manager);
    int lists = 0;
    QObject::connect(&manager, &NdiManager::ndiChanged, [&](QList<NdiInfo>) { ++lists; });

    ProjectPreset preset;
    OutputInfo info;
    info.ndiName = "Program Out";
    NdiOutput sender(manager.ndiLib());
    ASSERT_TRUE(sender.initialize(&preset, info));
    ASSERT_TRUE(nditest::waitFor([&] { return !manager.ndiInfos().isEmpty(); }));
    const QList<NdiInfo> infos = manager.ndiInfos();
    ASSERT_EQ(infos.size(), 1);
    EXPECT_EQ(infos[0].machine, "STUDIO");
    EXPECT_EQ(infos[0].host, "127.0.0.1");
    ASSERT_EQ(infos[0].sources.size(), 1);
    EXPECT_EQ(infos[0].sources[0].name, "Program Out");
    ASSERT_EQ(infos[0].sources[0].addresses.size(), 1);
    EXPECT_TRUE(infos[0].sources[0].addresses.firstKey().startsWith("127.0.0.1:"));
    EXPECT_EQ(infos[0].sources[0].addresses.first(), "STUDIO (Program Out)");

    const int before = lists;
    manager.ndiChange(infos);
    EXPECT_EQ(lists, before + 1);
    EXPECT_EQ(manager.ndiInfos(), infos);

    // A new search starts from the runtime's list again and keeps the last list meanwhile.
    manager.resetFinder();
    EXPECT_EQ(manager.ndiInfos(), infos);
}
