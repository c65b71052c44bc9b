// The keyboard hotkeys of the running main window: the rows built with their default keys, keys
// pressed on the real display (xdotool, so the X server's keysyms and keypad modifier reach
// the window; the keypad through Qt's key events with the keypad flag, as X reports it with Num
// Lock on) and what the control values then do, switching the hotkeys off, and the hotkey
// file read, written whole or not at all.

#include "app/control/CommandManager.h"
#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/hotkeys/HotkeyManager.h"
#include "app/hotkeys/Shortcut.h"
#include "app/inputs/MediaManager.h"
#include "app/project/ProjectManager.h"
#include "app/render/RenderViewGL.h"
#include "app/switcher/SwitcherMixerWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/tests/AppTestSupport.h"
#include "app/window/WindowManager.h"

#include <QDebug>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>


using apptest::RecordingDelegate;
using apptest::TempHome;

namespace {

// Keys typed on the display, to the main window made the active window first (false when it
// does not become active, or the keys were not sent). The X focus is the display's: run these
// cases on a display of their own, or alone.
bool key(const QString& keys)
{
    QStringList args{"key", "--clearmodifiers"};
    if (QWidget* window = WindowManager::instance()) {
        window->activateWindow();
        if (!QTest::qWaitForWindowActive(window, 10000))
            return false;
    }
    const bool sent = QProcess::execute(QStringLiteral("xdotool"), args << keys) == 0;
    QTest::qWait(60);
    return sent;
}

class HotkeyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        new CommandManager(nullptr);
        model = new ModelManager(nullptr);
        new MediaManager;
        window = WindowManager::instance();
        hotkeys = new HotkeyManager;
        window->initModelBinding();
        hotkeys->loadValues();
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window));
        CommandManager::instance()->addNetworkDelegate(&heard);
    }
    void TearDown() override { CommandManager::instance()->removeNetworkDelegate(&heard); }

    Shortcut* row(const QString& name) const
    {
        for (Shortcut* s : hotkeys->hotkeys())
            if (s->name() == name)
                return s;
        return nullptr;
    }
    QString value(int command, int layout, int index = 0) const { return model->variant(command, layout, index)->strValue; }
    void writeFile(const QByteArray& text) const
    {
        QDir().mkpath(QFileInfo(hotkeys->filePath()).absolutePath());
        QFile file(hotkeys->filePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    TempHome home;
    ProjectManager manager;
    ModelManager* model = nullptr;
    WindowManager* window = nullptr;
    HotkeyManager* hotkeys = nullptr;
    RecordingDelegate heard;
};

TEST_F(HotkeyTest, TheGroupsHoldEveryRowWithItsDefaultKey)
{
    EXPECT_EQ(hotkeys->hotkeys().size(), 121);
    EXPECT_EQ(hotkeys->hotkeyMap().value("Sources").size(), 72);
    EXPECT_EQ(hotkeys->hotkeyMap().value("Switcher").size(), 18);
    EXPECT_EQ(hotkeys->hotkeyMap().value("Media").size(), 26);
    EXPECT_EQ(hotkeys->hotkeyMap().value("Output").size(), 5);
    const struct {
        const char* name;
        const char* key;
    } defaults[] = {{"FTB:", "Ctrl+F"},         {"PREVIEW CAM 3:", "F3"},      {"PREVIEW CAM 24:", "F24"},
                    {"PROGRAM CAM 3:", "3"},    {"PROGRAM CAM 10:", ""},       {"DSK AUTO 2:", "Num+9"},
                    {"DSK SELECT 1:", "Num+="}, {"AUDIO 1:", "B"},             {"PREVIEW M/E 4:", "I"},
                    {"PREVIEW M/E 5:", ""},     {"PREVIEW CLIP 2:", "W"},      {"M/E 3:", ","},
                    {"Auto Pause:", "Ctrl+Shift+A"}, {"Previous Frame:", "Shift+,"}, {"Play:", "Space"},
                    {"BKGD TAKE:", "Num+0"},    {"DOR Adadoz:", "Ctrl+I"}};
    for (const auto& d : defaults) {
        Shortcut* s = row(d.name);
        ASSERT_TRUE(s) << d.name;
        EXPECT_EQ(s->key().toString(QKeySequence::PortableText).toStdString(), d.key) << d.name;
        EXPECT_EQ(s->defaultKey(), s->key()) << d.name;
        EXPECT_FALSE(s->autoRepeat()) << d.name;
        EXPECT_EQ(s->context(), Qt::WindowShortcut) << d.name;
    }
    EXPECT_EQ(row("PREVIEW CAM 2:")->value(), "CAM 2");
    EXPECT_EQ(row("M/E 8:")->value(), "M/E 8");
    EXPECT_EQ(row("AUDIO MIXER:")->value(), "AUDIO MIXER");

    const struct {
        QKeySequence key;
        bool taken;
    } contains[] = {{QKeySequence("Ctrl+F"), true},
                    {QKeySequence("Meta+Ctrl+Shift+D"), true},
                    {QKeySequence(QKeySequence::Save), true},
                    {QKeySequence(), false},
                    {QKeySequence("Ctrl+Shift+9"), false}};
    for (const auto& c : contains)
        EXPECT_EQ(hotkeys->hotkeyContains(c.key), c.taken) << qPrintable(c.key.toString());
    hotkeys->setRegistered(false);
    EXPECT_TRUE(hotkeys->hotkeyContains(QKeySequence("Ctrl+F"))) << "a disabled row still holds its key";

    // Building again leaves exactly the rows, all enabled.
    hotkeys->loadValues();
    EXPECT_EQ(hotkeys->hotkeys().size(), 121);
    for (Shortcut* s : hotkeys->hotkeys())
        EXPECT_TRUE(s->isEnabled()) << qPrintable(s->name());
}

TEST_F(HotkeyTest, KeysOnTheDisplayDriveTheControlValues)
{
    ASSERT_TRUE(key("F2"));
    EXPECT_EQ(value(CommandType::SwitcherSelectPvw, LayoutType::Switcher), "CAM 2");
    ASSERT_TRUE(key("3"));
    EXPECT_EQ(value(CommandType::SwitcherSelectPgm, LayoutType::Switcher), "CAM 3");

    // The keypad 9 as the X server reports it with Num Lock on: the digit with the keypad flag.
    heard.records.clear();
    QTest::keyClick(window->windowHandle(), Qt::Key_9, Qt::KeypadModifier);
    const auto dsk = heard.of(CommandType::DskAuto);
    ASSERT_GE(dsk.size(), 1u) << "the keypad 9 flips keyer 2's AUTO (then the keyer reports back)";
    EXPECT_EQ(dsk.at(0).layoutType, LayoutType::Dsk);
    EXPECT_EQ(dsk.at(0).layoutIndex, 1);
    heard.records.clear();
    key("9"); // the digit row's 9 is a program row, not the keypad's
    EXPECT_TRUE(heard.of(CommandType::DskAuto).empty());
    EXPECT_EQ(value(CommandType::SwitcherSelectPgm, LayoutType::Switcher), "CAM 9");

    EXPECT_EQ(value(CommandType::SwitcherFtb, LayoutType::Switcher), "0");
    key("ctrl+f");
    EXPECT_EQ(value(CommandType::SwitcherFtb, LayoutType::Switcher), "1");
    key("ctrl+f");
    EXPECT_EQ(value(CommandType::SwitcherFtb, LayoutType::Switcher), "0");

    QSignalSpy take(window->videoMixerWidget()->switcherMixerWidget()->takeBtn(), &QPushButton::clicked);
    key("ctrl+t");
    EXPECT_TRUE(take.count() == 1 || take.wait(1000)) << "TAKE presses the strip's button";

    heard.records.clear();
    const QString grab = value(CommandType::Grab, LayoutType::System);
    // Without a snapshot setup the grab asks for one: closed unanswered.
    apptest::answerNextModal([](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject", Qt::QueuedConnection); }, 1500);
    key("ctrl+g");
    apptest::waitUntil([] { return !QApplication::activeModalWidget(); }, 3000);
    EXPECT_EQ(heard.of(CommandType::Grab).size(), 1u) << "GRAB notifies once";
    EXPECT_EQ(value(CommandType::Grab, LayoutType::System), grab);

    // A transport key while no browser page is shown does nothing (and nothing breaks).
    key("space");
    EXPECT_EQ(value(CommandType::SwitcherFtb, LayoutType::Switcher), "0");
}

TEST_F(HotkeyTest, SwitchedOffOnlyTheDebugKeyActs)
{
    hotkeys->setRegistered(false);
    key("ctrl+f");
    key("F5");
    EXPECT_EQ(value(CommandType::SwitcherFtb, LayoutType::Switcher), "0");
    EXPECT_NE(value(CommandType::SwitcherSelectPvw, LayoutType::Switcher), "CAM 5");
    RenderViewGL* view = window->renderer();
    ASSERT_TRUE(view);
    const bool shown = view->isInfoShown();
    key("super+ctrl+shift+d");
    EXPECT_NE(view->isInfoShown(), shown);
    hotkeys->setRegistered(true);
    key("ctrl+f");
    EXPECT_EQ(value(CommandType::SwitcherFtb, LayoutType::Switcher), "1");
}

TEST_F(HotkeyTest, TheFileChangesOnlyTheRowsItNames)
{
    writeFile(R"({"HOTKEY": {"FTB:": "Ctrl+Shift+F", "Play:": "", "AUTO:": 5, "TAKE:": null, "NO SUCH ROW:": "F1"}})");
    hotkeys->loadValues();
    EXPECT_EQ(row("FTB:")->key(), QKeySequence("Ctrl+Shift+F"));
    EXPECT_TRUE(row("Play:")->key().isEmpty());
    EXPECT_TRUE(row("AUTO:")->key().isEmpty()) << "a value that is not a string gives no key";
    EXPECT_EQ(row("TAKE:")->key(), QKeySequence("Ctrl+T")) << "null keeps the key";
    EXPECT_EQ(row("PREVIEW CAM 1:")->key(), QKeySequence("F1"));

    heard.records.clear();
    key("ctrl+f");
    EXPECT_TRUE(heard.of(CommandType::SwitcherFtb).empty());
    key("ctrl+shift+f");
    ASSERT_EQ(heard.of(CommandType::SwitcherFtb).size(), 1u);
    EXPECT_EQ(heard.of(CommandType::SwitcherFtb).at(0).strValue, "1");

    // Broken files change nothing.
    for (const QByteArray& broken : {QByteArray("not json"), QByteArray("[1,2]"), QByteArray(R"({"HOTKEY": []})")}) {
        writeFile(broken);
        hotkeys->loadValues();
        EXPECT_EQ(row("FTB:")->key(), QKeySequence("Ctrl+F")) << broken.constData();
    }
}

TEST_F(HotkeyTest, CtrlSSavesTheProjectFileAndStartsNoOutput)
{
    ModelData defaults(nullptr);
    QJsonObject document = defaults.defaultJson();
    document.insert("APPLICATION", QJsonObject{{"APPNAME", "TornquilTest"}, {"RESOLUTION", "1280x720"}, {"FRAMERATE", "25"}});
    manager.setJsonObject(document);
    const QString path = home.path() + "/show.tqprj";
    manager.projectLoad(path, *manager.projectPreset(), true);
    ASSERT_FALSE(QFile::exists(path));
    EXPECT_EQ(row("Streaming:")->key(), QKeySequence("Ctrl+Alt+S")) << "going live is on a key no common command uses";

    heard.records.clear();
    ASSERT_TRUE(key("ctrl+s"));
    EXPECT_TRUE(apptest::waitUntil([&] { return QFile::exists(path); }, 5000)) << "Ctrl+S saves the project";
    QFile saved(path);
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(QJsonDocument::fromJson(saved.readAll()).object().value("APPLICATION").toObject().value("RESOLUTION").toString(),
              "1280x720");
    QTest::qWait(200);
    EXPECT_TRUE(heard.of(CommandType::Streaming).empty()) << "and starts no output";
    EXPECT_EQ(value(CommandType::Streaming, LayoutType::System), "0");
    EXPECT_FALSE(window->form()->streaming->isChecked());
    EXPECT_FALSE(window->form()->recording->isChecked());

    // A hotkey file keeps its own bindings; a key of the window's own commands, as a file of an
    // earlier version holds it for Streaming, stays the command's: the row keeps its default.
    writeFile(R"({"HOTKEY": {"Streaming:": "Ctrl+S", "Recording:": "Ctrl+Shift+R", "Playout:": "F13"}})");
    hotkeys->loadValues();
    EXPECT_EQ(row("Streaming:")->key(), QKeySequence("Ctrl+Alt+S"));
    EXPECT_EQ(row("Recording:")->key(), QKeySequence("Ctrl+Shift+R"));
    EXPECT_EQ(row("Playout:")->key(), QKeySequence("F13"));
    writeFile(R"({"HOTKEY": {"Streaming:": "Ctrl+Shift+F9"}})");
    hotkeys->loadValues();
    EXPECT_EQ(row("Streaming:")->key(), QKeySequence("Ctrl+Shift+F9"));
    ASSERT_TRUE(QFile::remove(path));
    heard.records.clear();
    ASSERT_TRUE(key("ctrl+s"));
    EXPECT_TRUE(apptest::waitUntil([&] { return QFile::exists(path); }, 5000));
    EXPECT_TRUE(heard.of(CommandType::Streaming).empty());
}

TEST_F(HotkeyTest, SavingWritesEveryRowSortedAndAFailedSaveKeepsTheOldFile)
{
    row("FTB:")->setKey(QKeySequence("Ctrl+Shift+F"));
    ASSERT_TRUE(hotkeys->saveSetting()) << qPrintable(hotkeys->error());
    QFile file(hotkeys->filePath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    file.close();
    const QJsonObject keys = QJsonDocument::fromJson(text).object().value("HOTKEY").toObject();
    EXPECT_EQ(keys.size(), 121);
    EXPECT_EQ(keys.value("FTB:").toString(), "Ctrl+Shift+F");
    EXPECT_EQ(keys.value("PROGRAM CAM 10:").toString(), "");
    EXPECT_EQ(keys.value("DSK AUTO 2:").toString(), "Num+9");
    EXPECT_LT(text.indexOf("\"AUDIO 1:\""), text.indexOf("\"AUDIO MIXER:\""));
    EXPECT_LT(text.indexOf("\"AUDIO MIXER:\""), text.indexOf("\"AUTO:\""));
    EXPECT_TRUE(text.contains("\n    \"HOTKEY\": {\n")) << "indented";

    // Reading it back gives every row its saved key.
    QMap<QString, QKeySequence> saved;
    for (Shortcut* s : hotkeys->hotkeys())
        saved.insert(s->name(), s->key());
    hotkeys->loadValues();
    for (Shortcut* s : hotkeys->hotkeys())
        EXPECT_EQ(s->key().toString(QKeySequence::PortableText).toStdString(),
                  saved.value(s->name()).toString(QKeySequence::PortableText).toStdString())
            << qPrintable(s->name());

    // A file that cannot be replaced (a folder stands in its place): the save fails with a
    // reason, nothing is left behind and the key keeps its new value.
    ASSERT_TRUE(QFile::remove(hotkeys->filePath()));
    ASSERT_TRUE(QDir().mkpath(hotkeys->filePath()));
    row("FTB:")->setKey(QKeySequence("Ctrl+Alt+F"));
    EXPECT_FALSE(hotkeys->saveSetting());
    EXPECT_FALSE(hotkeys->error().isEmpty());
    EXPECT_TRUE(QDir(QFileInfo(hotkeys->filePath()).absolutePath()).entryList(QDir::Files).isEmpty());
    EXPECT_TRUE(QFileInfo(hotkeys->filePath()).isDir());
    EXPECT_EQ(row("FTB:")->key(), QKeySequence("Ctrl+Alt+F"));
}

} // namespace
