// The project manager: the user folders of a first start, retrying a failed first-run unpack,
// the project document's rules for sample projects, the processing settings by stored version,
// and project loading without an engine.
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaManager.h"
#include "app/macro/MacroManager.h"
#include "app/project/ProcessingSettings.h"
#include "app/project/ProjectManager.h"
#include "app/tests/AppTestSupport.h"
#include "app/window/WindowManager.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QSettings>
#include <gtest/gtest.h>

using apptest::TempHome;

// The manager lives in an inner block because the last checks look at what its destructor leaves
// behind. Inside the block the window singleton must exist but stay hidden; after it, the
// singleton must be null and the settings written.
TEST(ProjectManagerFolders, MissingDocumentsFolderGivesAnAbsoluteUserFolderWithTheFirstRunTree)
{
    TempHome home;
    // Guards the premise: with an existing Documents folder the test would pass without touching
    // the case it is named for.
    ASSERT_FALSE(QDir(home.path() + "/Documents").exists());
    {
        ProjectManager manager;
        const ContentsSettings* s = manager.contentsSettings();
        EXPECT_TRUE(QDir::isAbsolutePath(s->homePath)) << qPrintable(s->homePath);
        EXPECT_EQ(s->homePath, home.userFolder());
        EXPECT_EQ(s->macrosPath, home.userFolder() + "Settings/Macros");
        EXPECT_EQ(s->templatesPath, home.userFolder() + "Templates/");
        EXPECT_TRUE(manager.firstRunComplete());
        EXPECT_EQ(QDir(s->codecProfilesPath).entryList(QDir::Files).size(), 11);
        EXPECT_TRUE(QFile::exists(s->templatesPath + "News.tqprj"));
        EXPECT_TRUE(QDir(s->transitionsPath).exists());
        EXPECT_NE(WindowManager::instance(), nullptr);
        EXPECT_FALSE(WindowManager::instance()->isVisible());
    }
    // Quitting from the start dialog stores the full-screen state and leaves no window behind.
    EXPECT_EQ(WindowManager::instance(), nullptr);
    // The fallback is true, so a key that was not stored fails here; only a stored false passes.
    EXPECT_FALSE(QSettings().value("fullscreen", true).toBool());
    EXPECT_EQ(QSettings().value("contentsVersion").toString(), "4.0.0.10849");
}

// Three managers start and end one after the other on the same home. Each is a local in its own
// braces, so its constructor and destructor have both run before the folders are changed or
// checked again.
TEST(ProjectManagerFolders, ContentsComeBackWhenDeletedAndAPresetFolderRestoresItsMacros)
{
    TempHome home;
    { ProjectManager first; }
    const QString user = home.userFolder();
    QDir(user + "Contents").removeRecursively();
    // Only the codec profiles are deleted from Settings; the Macros folder stays. Their absence is
    // enough to bring back the presets as a whole, which is why demo.json is overwritten as well.
    QDir(user + "Settings/CodecProfiles").removeRecursively();
    QDir(user + "Templates").removeRecursively();
    {
        // The block closes the file, so the marker text is on disk before the next manager starts.
        QFile macros(user + "Settings/Macros/demo.json");
        ASSERT_TRUE(macros.open(QIODevice::WriteOnly));
        macros.write("{\"mine\": true}");
    }
    { ProjectManager second; }
    EXPECT_TRUE(QDir(user + "Contents/Titles").exists());
    EXPECT_TRUE(QFile::exists(user + "Templates/News.tqprj"));
    EXPECT_EQ(QDir(user + "Settings/CodecProfiles").entryList(QDir::Files).size(), 11);
    QFile macros(user + "Settings/Macros/demo.json");
    // An assertion rather than an expectation: a missing file would read as empty, contain no
    // "mine" and let the next check pass for the wrong reason.
    ASSERT_TRUE(macros.open(QIODevice::ReadOnly));
    EXPECT_FALSE(macros.readAll().contains("mine")) << "unpacking the presets replaces the macro file";

    // Only Titles deleted: the contents folder exists, nothing is unpacked again.
    QDir(user + "Contents/Titles").removeRecursively();
    { ProjectManager third; }
    EXPECT_FALSE(QDir(user + "Contents/Titles").exists());
}

// Two starts on one home: the first is blocked and must leave no version mark, the second finds
// the way clear and must unpack. The mark is what separates the two outcomes, since a start that
// stored it after a failure would have no reason to try again.
TEST(ProjectManagerFolders, AFailedFirstUnpackIsReportedAndTriedAgainNextStart)
{
    TempHome home;
    const QString user = home.userFolder();
    // No manager has run yet, so the user folder does not exist, and QFile creates no parent
    // folders when it opens a file for writing.
    QDir().mkpath(user);
    {
        // A file where the contents folder belongs: the archive cannot be unpacked.
        QFile blocker(user + "Contents");
        // Opening for writing already creates the file; it can stay empty, as its name alone keeps
        // a folder of that name from being made.
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    {
        ProjectManager manager;
        EXPECT_FALSE(manager.firstRunComplete());
    }
    EXPECT_TRUE(QSettings().value("contentsVersion").isNull()) << "a failed unpack must not be marked done";
    QFile::remove(user + "Contents");
    {
        ProjectManager manager;
        EXPECT_TRUE(manager.firstRunComplete());
    }
    EXPECT_EQ(QSettings().value("contentsVersion").toString(), "4.0.0.10849");
    EXPECT_TRUE(QDir(user + "Contents/Pips").exists());
}

// Two tables drive the test: which stored versions get the defaults rewritten, and how
// out-of-range values are read. The limit lies between 3.0.0.9719, which is rewritten, and
// 3.0.0.9720, which is kept. The row 3.0.0.10092 shows that the parts compare as numbers: as text
// "10092" sorts before "9720" and would be rewritten.
TEST(ProcessingSettingsTest, DefaultsByStoredVersionAndClamps)
{
    TempHome home;
    const struct {
        const char* version;
        bool rewrite;
    } versions[] = {{nullptr, true},       {"2.9", true},          {"3.0.0.9719", true},
                    {"3.0.0.9720", false}, {"3.0.0.10092", false}, {"4.0.0.10849", false}};
    for (const auto& v : versions) {
        QSettings settings;
        // Rows share one settings store. Without clearing, the version that writeDefaults stored
        // for one row would still be there for the next.
        settings.clear();
        // The null row stores no version at all, which counts as needing the defaults.
        if (v.version)
            settings.setValue("version", v.version);
        // The 3 is a marker that differs from the default 0, so the value read back tells whether
        // the defaults were written over it.
        settings.setValue("multiSamples", 3);
        EXPECT_EQ(ProcessingSettings::needsDefaults(settings), v.rewrite) << (v.version ? v.version : "none");
        if (ProcessingSettings::needsDefaults(settings))
            ProcessingSettings::writeDefaults(settings);
        EXPECT_EQ(settings.value("multiSamples").toInt(), v.rewrite ? 0 : 3) << (v.version ? v.version : "none");
        if (v.rewrite) {
            EXPECT_EQ(settings.value("version").toString(), "4.0.0.10849");
        }
    }
    // Each row stores one key and checks both results, so the other column shows the value for a
    // missing key: 0 samples and a queue of 10. Samples are held to 0 to 4 (8 gives 4, -1 gives 0)
    // and the queue to 3 to 10 ("1" gives 3, "25" gives 10). Text that is no number, "many", ends
    // at the lower limit 3, not at the missing-key value 10.
    const struct {
        const char* key;
        // A QVariant lets a row store an integer or a string, as both kinds must be read.
        QVariant stored;
        int multiSamples;
        int queue;
    } clamps[] = {{"multiSamples", 8, 4, 10}, {"multiSamples", -1, 0, 10}, {"outputVideoQueueSize", "1", 0, 3},
                  {"outputVideoQueueSize", "25", 0, 10}, {"outputVideoQueueSize", "many", 0, 3}};
    for (const auto& c : clamps) {
        QSettings settings;
        settings.clear();
        settings.setValue(c.key, c.stored);
        ProjectModel::Processing processing;
        ProcessingSettings::read(settings, processing);
        EXPECT_EQ(processing.multiSamples, c.multiSamples) << c.key << " " << qPrintable(c.stored.toString());
        EXPECT_EQ(processing.outputVideoQueueSize, c.queue) << c.key << " " << qPrintable(c.stored.toString());
    }
}

// The member order matters: the home is built before the manager, which sets up its folders in it,
// and is destroyed after it. GoogleTest builds a new fixture for each test, so no document or flag
// carries over.
class ProjectDocumentTest : public ::testing::Test {
protected:
    TempHome home;
    ProjectManager manager;
};

// The return value of write and the document must agree: a refused section returns false and
// leaves no key. ISOCORDER is refused while the sample flag is set, and the same write goes
// through once a document with DEMO false has cleared it.
TEST_F(ProjectDocumentTest, SampleProjectsKeepTheirSectionsAndSayWhenAWriteIsDropped)
{
    manager.setJsonObject({{"APPLICATION", QJsonObject{{"DEMO", true}}}});
    ASSERT_TRUE(manager.isDemoProject());
    EXPECT_TRUE(manager.write("RECORDING", QJsonArray{QJsonObject{{"name", "r"}}}));
    EXPECT_FALSE(manager.write("ISOCORDER", QJsonObject{{"on", true}}));
    EXPECT_TRUE(manager.write("MEDIA_EFFECT", QJsonObject{{"CAM 1", QJsonObject{}}}));
    const QJsonObject document = manager.jsonObject();
    EXPECT_TRUE(document.contains("RECORDING"));
    EXPECT_FALSE(document.contains("ISOCORDER"));
    EXPECT_TRUE(document.contains("MEDIA_EFFECT"));

    // "DEMO" that is no boolean leaves the flag as it was.
    manager.setJsonObject({{"APPLICATION", QJsonObject{{"DEMO", "yes"}}}});
    EXPECT_TRUE(manager.isDemoProject());
    manager.setJsonObject({{"APPLICATION", QJsonObject{{"DEMO", false}}}});
    EXPECT_FALSE(manager.isDemoProject());
    EXPECT_TRUE(manager.write("ISOCORDER", QJsonObject{{"on", true}}));
    EXPECT_EQ(manager.media(LayoutType::Cam, 0), nullptr) << "no media manager yet";
}

// The same document is loaded twice and only the path differs, so the path alone decides whether
// the macros start. The foreign file is never created on disk; the content comes from
// setJsonObject, which therefore has to run before each projectLoad.
TEST_F(ProjectDocumentTest, OnlyTheBundledSampleStartsItsMacrosOnLoad)
{
    new ModelManager(nullptr);
    new MediaManager;
    new MacroManager(nullptr);
    WindowManager::instance()->initModelBinding();
    // One macro that waits a minute before its only step, so it is still playing when looked at.
    ASSERT_TRUE(QDir().mkpath(manager.contentsSettings()->macrosPath));
    QFile macros(MacroManager::instance()->filePath());
    ASSERT_TRUE(macros.open(QIODevice::WriteOnly));
    macros.write(R"({"MACROS": [{"ID": "{5b0e4f7a-3c1d-4e8a-9f00-1d2c3b4a5e6f}", "NAME": "Opening", "HOTKEY": "",
                  "MACRO": [{"Command Type": "[SWITCHER] BKGD", "Layout Type": "SWITCHER", "Layout Index": 0,
                             "Value Type": "Boolean", "Value": "1", "Delay Time": 60000, "ID": "{0}"}]}]})");
    // Closing flushes the macros to disk before projectLoad needs them.
    macros.close();
    // An index beyond the slots gives null rather than a wrong slot, while index 0 now has media
    // because a media manager exists.
    EXPECT_EQ(manager.media(LayoutType::Cam, 30), nullptr);
    EXPECT_NE(manager.media(LayoutType::Cam, 0), nullptr);

    const QJsonObject sample{{"APPLICATION", QJsonObject{{"APPNAME", "TornquilTest"}, {"DEMO", true}}}};
    const QString foreign = home.path() + "/downloaded.tqprj";
    manager.setJsonObject(sample);
    manager.projectLoad(foreign, *manager.projectPreset(), true);
    EXPECT_FALSE(MacroManager::instance()->isPlaying()) << "a file's own flag must not start macros";
    EXPECT_EQ(WindowManager::instance()->windowTitle(), "Tornquil - downloaded");
    EXPECT_TRUE(WindowManager::instance()->isVisible());
    // Checked directly after the call with no waiting, so the load must have finished its items by
    // the time projectLoad returns.
    EXPECT_FALSE(manager.isLoadingItems());

    const QString bundled = manager.contentsSettings()->templatesPath + "News.tqprj";
    manager.setJsonObject(sample);
    manager.projectLoad(bundled, *manager.projectPreset(), true);
    EXPECT_EQ(MacroManager::instance()->macros().size(), 1);
    // Stops the test on null, because the next line dereferences the current macro.
    ASSERT_NE(MacroManager::instance()->current(), nullptr);
    EXPECT_EQ(MacroManager::instance()->current()->models.size(), 1);
    EXPECT_TRUE(MacroManager::instance()->isPlaying());
    EXPECT_EQ(QSettings().value("lastProject").toString(), bundled);
}

// The range is expected exactly once and as (0, 48): 6 + 4 * 2 + 35 makes 49 rows, numbered from
// 0.
TEST_F(ProjectDocumentTest, LoadingStopsARunningRecordingFirstAndReportsTheItemRange)
{
    auto* model = new ModelManager(nullptr);
    new MediaManager;
    WindowManager::instance()->initModelBinding();
    model->commandChange(Model(CommandType::Recording, LayoutType::System, 0, ValueType::Boolean, "1"), false);
    // Proves the recording was on beforehand; otherwise the 0 after the load would say nothing
    // about the load stopping it.
    ASSERT_EQ(model->variant(CommandType::Recording, LayoutType::System, 0)->intValue(), 1);
    std::vector<std::pair<int, int>> ranges;
    QObject::connect(&manager, &ProjectManager::progressRangeChanged, [&](int a, int b) { ranges.emplace_back(a, b); });
    manager.setJsonObject({{"APPLICATION", QJsonObject{{"APPNAME", "TornquilTest"}}}});
    manager.projectLoad(home.path() + "/p.tqprj", *manager.projectPreset(), true);
    EXPECT_EQ(model->variant(CommandType::Recording, LayoutType::System, 0)->intValue(), 0);
    ASSERT_EQ(ranges.size(), 1u);
    // The transition rows: six on the background, two on each keyer, 35 built-in scenes in the
    // browser; the range ends one below the count.
    EXPECT_EQ(ranges[0], std::make_pair(0, 6 + 4 * 2 + 35 - 1));
}
