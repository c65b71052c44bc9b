// Macros as the operator keeps them: the macro file written and read back unchanged, crafted
// steps dropped, recorded waits in whole tenths of a second, timed playback applying each
// step through the dispatcher on time and stopping at once, and a save that cannot be written
// leaving the old file whole.

#include "app/macro/MacroData.h"
#include "app/macro/MacroManager.h"
#include "app/tests/AppTestSupport.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <memory>


using apptest::RecordingDelegate;

namespace {

// Spins the event loop until cond holds or ms milliseconds have passed, then evaluates cond once
// more and returns that result. So cond runs repeatedly and must bear it. If it holds at the first
// call, no events are processed at all, which is why some tests below call processEvents
// themselves afterwards.
bool waitFor(const std::function<bool()>& cond, int ms = 5000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond() && clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return cond();
}

// Builds a step as playback and the macro file use it. The delay, in milliseconds, and the id are
// set after construction, and the fresh UUID makes two steps with equal contents differ by id.
Model step(int command, int layout, int index, int valueType, const QString& value, int delay)
{
    Model m(command, layout, index, valueType, value);
    m.delayTime = delay;
    m.id = QUuid::createUuid().toString();
    return m;
}

// Makes one step in the file's JSON form. The value type, delay and id are fixed because the tests
// using this vary the command, layout, index and value. The index is a QJsonValue, so a caller
// could also pass text.
QJsonObject stepObject(const QString& command, const QString& layout, QJsonValue index, const QString& value)
{
    return QJsonObject{{"Command Type", command}, {"Layout Type", layout}, {"Layout Index", index},
                       {"Value Type", "String"},  {"Value", value},        {"Delay Time", 100},
                       {"ID", "{s}"}};
}

TEST(MacroFile, StepsKeepEveryFieldAndNamesThatMatchNothingReadAsMinusOne)
{
    MacroData macro("{a}", "Show open");
    macro.hotkey = QKeySequence("Ctrl+Shift+1");
    macro.addModel(step(CommandType::SwitcherTake, LayoutType::Switcher, 0, ValueType::Mouse, "-1", 0));
    macro.addModel(step(CommandType::AudioVolume, LayoutType::Cam, 3, ValueType::Integer, "5000", 1200));
    // Command -1, layout 99 and value type 9 match no name, so this step shows what write falls
    // back to: "NONE", "VIDEO HUB" and "Mouse", as checked below.
    macro.addModel(step(-1, 99, 0, 9, "", 300));
    // The duration is the sum of the step delays: 0 + 1200 + 300 = 1500 ms.
    EXPECT_EQ(macro.duration(), 1500);

    const QJsonObject object = macro.write();
    EXPECT_EQ(object.value("HOTKEY").toString(), "Ctrl+Shift+1");
    const QJsonArray steps = object.value("MACRO").toArray();
    EXPECT_EQ(steps.at(0).toObject().value("Value Type").toString(), "Mouse");
    EXPECT_EQ(steps.at(2).toObject().value("Command Type").toString(), "NONE");
    EXPECT_EQ(steps.at(2).toObject().value("Layout Type").toString(), "VIDEO HUB");
    EXPECT_EQ(steps.at(2).toObject().value("Value Type").toString(), "Mouse");

    MacroData back;
    ASSERT_TRUE(back.load(object));
    EXPECT_EQ(back.id, "{a}");
    EXPECT_EQ(back.hotkey, macro.hotkey);
    ASSERT_EQ(back.models.size(), 3);
    // The comparison stops before the third step because its unknown numbers do not survive the
    // trip: -1 is written as "NONE" and comes back as 0.
    for (int i = 0; i < 2; ++i) {
        const Model& a = macro.models.at(i);
        const Model& b = back.models.at(i);
        EXPECT_EQ(std::make_tuple(a.commandType, a.layoutType, a.layoutIndex, a.valueType, a.strValue, a.delayTime, a.id),
                  std::make_tuple(b.commandType, b.layoutType, b.layoutIndex, b.valueType, b.strValue, b.delayTime, b.id));
    }
    EXPECT_EQ(back.models.at(2).commandType, 0) << "written as NONE";

    // Other letter case, a text index and a missing delay.
    QJsonObject odd{{"ID", "{b}"}, {"NAME", "x"}, {"HOTKEY", QJsonValue()},
                    {"MACRO", QJsonArray{QJsonObject{{"Command Type", "[switcher] take"}, {"Layout Type", "SWITCHER"},
                                                     {"Layout Index", "2"}, {"Value Type", "mouse"}}}}};
    // The same object is loaded again after holding three steps. One step afterwards shows that
    // load replaces the old steps rather than adding to them.
    ASSERT_TRUE(back.load(odd));
    // A null HOTKEY is accepted and gives an empty key sequence.
    EXPECT_TRUE(back.hotkey.isEmpty());
    ASSERT_EQ(back.models.size(), 1);
    // Names are matched with their letter case, so "[switcher] take" and "mouse" find nothing and
    // read as -1. The step is still kept.
    EXPECT_EQ(back.models.at(0).commandType, -1);
    EXPECT_EQ(back.models.at(0).valueType, -1);
    // The text "2" is not converted to a number; an index that is not a JSON number reads as 0.
    EXPECT_EQ(back.models.at(0).layoutIndex, 0);
    EXPECT_EQ(back.models.at(0).delayTime, 0);
    // The empty NAME makes this load fail. The missing HOTKEY is not the cause, since the macros
    // in the next test load without one.
    EXPECT_FALSE(back.load(QJsonObject{{"ID", "{c}"}, {"NAME", ""}, {"MACRO", QJsonArray{stepObject("GRAB", "SYSTEM", 0, "")}}}));
}

TEST(MacroFile, CraftedStepsNamingSlotsBeyondTheTableAreDropped)
{
    // Each row becomes a macro with a single step, and kept says whether that step survives
    // loading. The rows sit on both sides of the limits: CAM 24 passes and CAM 25 does not, keyer
    // index 3 passes and 4 does not, M/E 8 passes and M/E 9 does not. An empty slot name is
    // allowed.
    const struct {
        const char* command;
        const char* layout;
        int index;
        const char* value;
        bool kept;
    } rows[] = {
        {"[SWITCHER] SELECT PGM", "SWITCHER", 0, "CLIP 99", false},
        {"[SWITCHER] SELECT PGM", "SWITCHER", 0, "", true},
        {"[SWITCHER] SELECT PVW", "SWITCHER", 0, "CAM 24", true},
        {"[SWITCHER] SELECT PVW", "SWITCHER", 0, "CAM 25", false},
        {"[DSK] SELECT MEDIA", "DSK", 4, "CAM 1", false},
        {"[DSK] SELECT MEDIA", "DSK", 3, "CAM 1", true},
        {"[DSK] SELECT MEDIA", "DSK", 3, "M/E 9", false},
        {"MEDIA BROWSER 1", "SYSTEM", 0, "STILL 3", false},
        {"MEDIA BROWSER 1", "SYSTEM", 0, "AUDIO MIXER", true},
        {"MEDIA BROWSER 2", "SYSTEM", 0, "M/E 8", true},
        {"MEDIA BROWSER 2", "SYSTEM", 0, "M/E 9", false},
        {"[AUDIO] VOLUME", "CAM", 0, "CAM 99", true}, // only slot choices are checked
    };
    for (const auto& r : rows) {
        MacroData macro;
        // load must succeed even for the rows whose step is dropped: a bad step costs the macro
        // that step, not the whole macro.
        ASSERT_TRUE(macro.load(QJsonObject{{"ID", "{m}"}, {"NAME", "m"},
                                           {"MACRO", QJsonArray{stepObject(r.command, r.layout, r.index, r.value)}}}));
        EXPECT_EQ(macro.models.size(), r.kept ? 1 : 0) << r.command << " " << r.index << " " << r.value;
    }
}

TEST(MacroRecording, RecordedWaitsAreWholeTenthsBetweenATenthAndNinetyNineSeconds)
{
    // Intervals are cut down to whole tenths, not rounded: 199 gives 100 and 12345 gives 12300.
    // The result is then held between 100 and 99000, so 0, 30 and -5 give 100 and 150000 gives
    // 99000.
    const struct {
        qint64 interval;
        int delay;
    } rows[] = {{0, 100}, {30, 100}, {199, 100}, {250, 200}, {12345, 12300}, {99000, 99000}, {150000, 99000}, {-5, 100}};
    for (const auto& r : rows)
        EXPECT_EQ(MacroManager::recordedDelay(r.interval), r.delay) << r.interval;
}

// A macro manager of its own over another user folder.
struct TempHomeMacros {
    TempHomeMacros()
    {
        // HOME is changed before the manager is built, so the path it works out for its file lies
        // under this folder.
        setenv("HOME", qPrintable(dir.path()), 1);
        manager = std::make_unique<MacroManager>();
    }
    // The folder that would hold the macro file. It is derived from the path alone and need not
    // exist yet.
    QString folder() const { return QFileInfo(manager->filePath()).absolutePath(); }
    // Declared before the manager so that it is destroyed after it; the folder is still there
    // while the manager goes away.
    QTemporaryDir dir;
    std::unique_ptr<MacroManager> manager;
};

// Adds a macro manager and a recording network delegate to the control fixture, whose dispatcher
// carries the played steps. What the delegate hears is the tests' evidence that a step went
// through the dispatcher.
class MacroManagerTest : public apptest::ControlTest {
protected:
    void SetUp() override
    {
        // The base set-up comes first because the dispatcher used two lines below is inherited
        // from it.
        apptest::ControlTest::SetUp();
        macros = std::make_unique<MacroManager>();
        dispatcher->addNetworkDelegate(&heard);
    }
    void TearDown() override
    {
        // The dispatcher was given the address of a member of this fixture, so the delegate is
        // taken off before that member dies and before the base tears down. The macro manager goes
        // next, while the base's objects still stand.
        dispatcher->removeNetworkDelegate(&heard);
        macros.reset();
        apptest::ControlTest::TearDown();
    }
    // As a member it is built before SetUp runs, so the macro manager made there already finds the
    // temporary home.
    apptest::TempHome home;
    std::unique_ptr<MacroManager> macros;
    RecordingDelegate heard;
};

TEST_F(MacroManagerTest, RecordingTakesTheValuesThatMayBeRecordedWithTheirWaits)
{
    macros->createMacro("rec");
    QSignalSpy recorded(macros.get(), &MacroManager::record);
    macros->startMacro();
    v(CommandType::SwitcherBkgd)->setValue(false); // on by default
    v(CommandType::SwitcherSlider)->setValue(40);                           // the T-bar is never recorded
    v(CommandType::MacroPlaylist, LayoutType::System)->setValue(true);      // nor the play list switch
    v(CommandType::SwitcherSelectPvw)->setValue(QString("CAM 3"));
    // Recording ends before the next value is set, so that change must leave no step. Of the five
    // values set in this test, two are expected in the macro.
    macros->endMacro();
    v(CommandType::SwitcherFtb)->setValue(true);
    ASSERT_EQ(macros->current()->models.size(), 2);
    EXPECT_EQ(recorded.count(), 2);
    const Model& first = macros->current()->models.at(0);
    EXPECT_EQ(first.commandType, CommandType::SwitcherBkgd);
    EXPECT_EQ(first.strValue, "0");
    // The value is set right after the start, a few milliseconds at most, so the wait is raised to
    // the least recordable one, 100 ms.
    EXPECT_EQ(first.delayTime, 100);
    EXPECT_TRUE(first.id.startsWith('{') && first.id.endsWith('}'));
    EXPECT_EQ(macros->current()->models.at(1).strValue, "CAM 3");
    EXPECT_NE(first.id, macros->current()->models.at(1).id);
}

TEST_F(MacroManagerTest, PlaybackAppliesEachStepAfterItsWaitThroughTheDispatcher)
{
    MacroData* macro = macros->createMacro("open");
    // A step's delay comes before the step itself. The first is due at about 1000 ms, the second
    // directly after it, and the third 500 ms later, at about 1500 ms.
    macro->addModel(step(CommandType::SwitcherBkgd, LayoutType::Switcher, 0, ValueType::Boolean, "0", 1000));
    macro->addModel(step(CommandType::SwitcherFtb, LayoutType::Switcher, 0, ValueType::Boolean, "1", 0));
    macro->addModel(step(CommandType::SwitcherDirection, LayoutType::Switcher, 0, ValueType::Boolean, "1", 500));
    QSignalSpy finished(macros.get(), &MacroManager::playFinished);
    QSignalSpy steps(macros.get(), &MacroManager::playStep);
    QElapsedTimer clock;
    clock.start();
    macros->playMacro();
    ASSERT_TRUE(macros->isPlaying());
    // -1 means not heard yet. Each time is taken at the first poll that finds the record, so it
    // can lag the real moment by a polling slice.
    qint64 bkgdAt = -1, ftbAt = -1, directionAt = -1;
    ASSERT_TRUE(waitFor(
        [&] {
            if (bkgdAt < 0 && !heard.of(CommandType::SwitcherBkgd).empty())
                bkgdAt = clock.elapsed();
            if (ftbAt < 0 && !heard.of(CommandType::SwitcherFtb).empty())
                ftbAt = clock.elapsed();
            if (directionAt < 0 && !heard.of(CommandType::SwitcherDirection).empty())
                directionAt = clock.elapsed();
            // Both conditions are awaited because a playMacro call made while a playback still
            // runs does nothing, and this test starts a second one.
            return finished.count() == 1 && !macros->isPlaying();
        },
        6000));
    // Generous margins: timing belongs to the benchmark; the order and rough times are checked here.
    EXPECT_GE(bkgdAt, 950);
    EXPECT_LT(bkgdAt, 2500);
    // The second step has no wait, so both can be found in the same poll and equal times must
    // pass.
    EXPECT_GE(ftbAt, bkgdAt);
    EXPECT_GE(directionAt - bkgdAt, 450);
    EXPECT_EQ(steps.count(), 3);
    EXPECT_EQ(v(CommandType::SwitcherBkgd)->strValue, "0");
    EXPECT_EQ(heard.records.front().commandType, CommandType::SwitcherBkgd);

    // A step whose value is already set changes nothing; a trigger clicks every time.
    heard.records.clear();
    // The same macro is emptied and refilled. The first run has left the background value at "0",
    // which makes the first new step a repeat.
    macro->clearModels();
    macro->addModel(step(CommandType::SwitcherBkgd, LayoutType::Switcher, 0, ValueType::Boolean, "0", 0));
    macro->addModel(step(CommandType::Grab, LayoutType::System, 0, ValueType::Mouse, "-1", 0));
    macro->addModel(step(CommandType::Grab, LayoutType::System, 0, ValueType::Mouse, "-1", 0));
    // Counts clicks at the control value itself: two identical trigger steps must give two clicks,
    // where an unchanged boolean gives nothing.
    QSignalSpy grabbed(model->variant(CommandType::Grab, LayoutType::System, 0), &Variant::clicked);
    macros->playMacro();
    ASSERT_TRUE(waitFor([&] { return finished.count() == 2 && !macros->isPlaying(); }));
    // Drains what is still queued, so that a late delivery would show in the checks below.
    QCoreApplication::processEvents();
    EXPECT_TRUE(heard.of(CommandType::SwitcherBkgd).empty());
    EXPECT_EQ(grabbed.count(), 2);
}

TEST_F(MacroManagerTest, StoppingDuringAWaitAppliesNothingAndANewPlaybackStartsAfterTheFinish)
{
    MacroData* macro = macros->createMacro("long");
    // Five seconds is well above the one-second limit below, so stopMacro can pass only by
    // breaking off the wait.
    macro->addModel(step(CommandType::SwitcherBkgd, LayoutType::Switcher, 0, ValueType::Boolean, "0", 5000));
    QSignalSpy finished(macros.get(), &MacroManager::playFinished);
    macros->playMacro();
    macros->playMacro(); // a second start while one plays does nothing
    QElapsedTimer clock;
    clock.start();
    macros->stopMacro();
    EXPECT_LT(clock.elapsed(), 1000) << "the wait ends at once";
    EXPECT_FALSE(macros->isPlaying());
    // isPlaying is already false when stopMacro returns, but the finish signal may still need the
    // event loop to arrive.
    ASSERT_TRUE(waitFor([&] { return finished.count() == 1; }));
    QCoreApplication::processEvents();
    EXPECT_TRUE(heard.of(CommandType::SwitcherBkgd).empty());

    // The step that was cut off is replayed without a wait, which shows that a stop does not block
    // later playbacks.
    macro->models.first().delayTime = 0;
    macros->playMacro();
    ASSERT_TRUE(waitFor([&] { return finished.count() == 2; }));
    QCoreApplication::processEvents();
    EXPECT_EQ(v(CommandType::SwitcherBkgd)->strValue, "0");

    macros->removeMacro(macro->id);
    // With its only macro removed the manager has no current one, and playMacro then starts
    // nothing.
    EXPECT_EQ(macros->current(), nullptr);
    macros->playMacro();
    EXPECT_FALSE(macros->isPlaying());
}

TEST_F(MacroManagerTest, TheFileRoundTripsAndSortsByRowsAndAFailedSaveKeepsTheOldFile)
{
    MacroData* a = macros->createMacro("A");
    a->hotkey = QKeySequence("Ctrl+Shift+1");
    a->addModel(step(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0, ValueType::String, "CAM 2", 1200));
    MacroData* b = macros->createMacro("B");
    b->addModel(step(CommandType::SwitcherTake, LayoutType::Switcher, 0, ValueType::Mouse, "-1", 0));
    // Copied because the list is cleared and reloaded below, after which the id is compared with
    // the loaded macro's.
    const QString bId = b->id;
    EXPECT_TRUE(macros->hotkeyContains(QKeySequence("Ctrl+Shift+1")));
    // Macro B has no hotkey, yet an empty sequence must not count as taken.
    EXPECT_FALSE(macros->hotkeyContains(QKeySequence()));

    macros->sortMacro({b->id, a->id});
    EXPECT_EQ(macros->macros().at(0)->name, "B");
    EXPECT_EQ(macros->current(), b) << "sorting keeps the current macro";
    // The folder does not exist yet, so the save that follows has to create it as well as the
    // file.
    ASSERT_FALSE(QDir(QFileInfo(macros->filePath()).absolutePath()).exists());
    ASSERT_TRUE(macros->saveSetting()) << qPrintable(macros->errorString());
    QFile file(macros->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray saved = file.readAll();
    file.close();

    MacroManager* raw = macros.get();
    // Clearing and reloading stands for a restart: what is checked next can come only from the
    // file. The pointers a and b are not used past this point.
    raw->clearItems();
    raw->loadItems();
    ASSERT_EQ(raw->macros().size(), 2);
    EXPECT_EQ(raw->macros().at(0)->id, bId);
    EXPECT_EQ(raw->macros().at(1)->hotkey, QKeySequence("Ctrl+Shift+1"));
    EXPECT_EQ(raw->macros().at(1)->models.at(0).delayTime, 1200);
    ASSERT_TRUE(raw->saveSetting());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The second save is made from loaded data. Parsed documents are compared, so white space does
    // not count.
    EXPECT_EQ(QJsonDocument::fromJson(file.readAll()), QJsonDocument::fromJson(saved)) << "the same file";
    file.close();

    // The Macros folder cannot be made (a file holds its name): the save fails, says why, and
    // leaves what is there alone.
    TempHomeMacros other;
    QFile blocker(other.folder());
    // Creates the levels above the Macros folder but not the folder itself, leaving its name free
    // for the blocking file.
    ASSERT_TRUE(QDir().mkpath(QFileInfo(other.folder()).absolutePath()));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.write("keep");
    blocker.close();
    EXPECT_FALSE(other.manager->saveSetting());
    EXPECT_FALSE(other.manager->errorString().isEmpty());
    ASSERT_TRUE(blocker.open(QIODevice::ReadOnly));
    EXPECT_EQ(blocker.readAll(), "keep");
}

} // namespace
