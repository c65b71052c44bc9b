// The preferences dialog opened from the running main window as the operator works it: the
// keyboard hotkey page with its conflict warnings, OK, Cancel and Reset; "Enable Hotkeys"; the
// restart notice and "Default" on the Performance tab; the "Server" button against a real
// WebSocket client on 127.0.0.1, the token copied from its field and a failed start told with
// its reason; "Restart app", which asks the close question first; and the
// interface language, which shows the language in use and is stored only when the user picks one.

#include "app/control/CommandManager.h"
#include "app/control/ModelManager.h"
#include "app/control/NetworkManager.h"
#include "app/control/Variant.h"
#include "app/hotkeys/HotkeyManager.h"
#include "app/hotkeys/Shortcut.h"
#include "app/inputs/MediaManager.h"
#include "app/macro/MacroData.h"
#include "app/macro/MacroManager.h"
#include "app/project/ProjectManager.h"
#include "libkinetengine/osc/QOSCReceiver.h"
#include "libkinetstudio/media/ScrollTextEditor.h"

#include <QLineEdit>
#include <QUdpSocket>
#include "app/shell/HotkeyItem.h"
#include "app/shell/HotkeyWidget.h"
#include "app/shell/PreferencesDialog.h"
#include "app/shell/Restart.h"
#include "app/shell/Translation.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/MainWindowFixture.h"
#include "app/window/WindowManager.h"
#include "libwidgets/widgets/capture/KeySequenceEdit.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QApplication>
#include <QClipboard>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QProcess>
#include <QSettings>
#include <QStatusBar>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QTranslator>
#include <QWebSocket>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

using apptest::answerNext;
using apptest::TempHome;

namespace {

// Binds to port 0 on the loopback, which makes the system pick an unused port, and reads the
// number before probe's destructor closes the socket. The port is released on return, so that a
// server or a holder socket can then bind it.
quint16 freePort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

// The text of the message box the next step shows, closed with its OK (or first) button.
QString boxShownBy(const std::function<void()>& step)
{
    // The answer is armed before step() runs: a modal box keeps the step from returning until it
    // is closed, so code placed after the step could not press its button. text is filled before
    // the click, while the box still exists.
    QString text;
    answerNext<QMessageBox>([&text](QMessageBox* box) {
        text = box->text();
        QAbstractButton* ok = box->button(QMessageBox::Ok);
        QTest::mouseClick(ok ? ok : box->buttons().first(), Qt::LeftButton);
    });
    step();
    // Covers a box that comes up after step() has returned. The result is dropped on purpose: with
    // no box within 3 s the function returns an empty string, and the caller's comparison with the
    // expected text fails.
    apptest::waitUntil([&text] { return !text.isEmpty(); }, 3000);
    return text;
}

// Fixture that gives each test its own home, ports, managers, main window and preferences dialog.
// Tests reach the dialog through inDialog(), which opens it the way the menu does, and then check
// the outcome in three places: the live objects, QSettings and the hotkey file.
class PreferencesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The ports are chosen and put in the environment before NetworkManager is created, so it
        // finds them whenever it reads them. The tests then expect httpPort in the address shown
        // in the dialog and connect their WebSocket clients to wsPort.
        wsPort = freePort();
        httpPort = freePort();
        setenv("TQ_REMOTE_HTTP_PORT", QByteArray::number(httpPort).constData(), 1);
        setenv("TQ_REMOTE_WS_PORT", QByteArray::number(wsPort).constData(), 1);
        new CommandManager(nullptr);
        model = new ModelManager(nullptr);
        hotkeys = new HotkeyManager;
        macros = new MacroManager(nullptr);
        new MediaManager;
        new NetworkManager(nullptr);
        // window and dialog are set by this call. projectLoad() dereferences dialog, so it is
        // passed as a callback instead of being run beforehand. A fatal failure in the helper ends
        // SetUp() here, and the test body is then not run on null pointers.
        ASSERT_NO_FATAL_FAILURE(apptest::showMainWindow(window, dialog, [this] { projectLoad(); }));
    }
    void TearDown() override
    {
        // The environment belongs to the whole process, so the ports of one test would otherwise
        // still be set for the next one that runs in it.
        unsetenv("TQ_REMOTE_HTTP_PORT");
        unsetenv("TQ_REMOTE_WS_PORT");
    }
    // What a project load does to the hotkeys and the page.
    void projectLoad()
    {
        // The order matters: the old rows go first, then the keys are read, and the rows are built
        // last so that they show the values just loaded.
        dialog->clearItems();
        hotkeys->loadValues();
        dialog->loadItems();
    }
    // Opens the dialog as File > Preferences... does and runs work in it (work closes it).
    void inDialog(const std::function<void(PreferencesDialog*)>& work)
    {
        // Records that the dialog really opened. Without it a dialog that never came up would skip
        // the expectations inside work, and the test would pass without having checked them.
        bool ran = false;
        answerNext<PreferencesDialog>([&](PreferencesDialog* d) {
            ran = true;
            work(d);
            // A failed ASSERT inside work returns from that lambda alone and leaves the dialog
            // open. Rejecting it here lets showPreferences() return, so the test goes on to report
            // instead of hanging. It also closes the dialog for work that presses neither OK nor
            // Cancel.
            if (d->isVisible())
                d->reject();
        });
        window->showPreferences();
        // Checked with no wait, so the dialog has to have been answered by the time
        // showPreferences() returns. Being an ASSERT in a helper, it leaves inDialog() and not the
        // test that called it.
        ASSERT_TRUE(ran);
    }
    void ok(PreferencesDialog* d) { QTest::mouseClick(d->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton); }
    void cancel(PreferencesDialog* d)
    {
        QTest::mouseClick(d->buttonBox()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
    }
    void showTab(PreferencesDialog* d, const QString& name)
    {
        // Finds the tab by its label and clicks the middle of its rectangle on the tab bar. A name
        // that matches no tab clicks nothing and leaves the current page showing, so the label
        // must be spelled as the dialog shows it.
        TabWidget* tabs = d->tabWidget();
        for (int i = 0; i < tabs->count(); ++i)
            if (tabs->tabText(i) == name)
                QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(i).center());
    }
    KeySequenceEdit* field(PreferencesDialog* d, const QString& name)
    {
        // Rows are looked up by their label, colon included. EXPECT is used because the fatal
        // ASSERT macros need a function that returns void. An unknown name is therefore reported,
        // and the null returned must not be dereferenced.
        HotkeyItem* row = d->hotkeyWidget()->item(name);
        EXPECT_TRUE(row) << qPrintable(name);
        return row ? row->keySequence() : nullptr;
    }
    // A key pressed into a row's field, as the operator does (click, then the key).
    void press(KeySequenceEdit* edit, Qt::Key key, Qt::KeyboardModifiers modifiers)
    {
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::keyClick(edit, key, modifiers);
    }
    // Returns the live shortcut, which changes when the dialog's edits are applied, whereas
    // field() returns the edit in the dialog's row. Comparing the two shows whether an edit has
    // been applied yet. The result is null when no shortcut has that name.
    Shortcut* shortcut(const QString& name) const
    {
        for (Shortcut* s : hotkeys->hotkeys())
            if (s->name() == name)
                return s;
        return nullptr;
    }
    // Reads the file from disk on each call, so it shows what was saved and not what is in memory.
    // A file that cannot be opened or parsed gives an empty object, in which each name reads as
    // "". A check for a non-empty key beside it shows that the file was really read.
    QJsonObject fileKeys() const
    {
        QFile file(hotkeys->filePath());
        if (!file.open(QIODevice::ReadOnly))
            return {};
        return QJsonDocument::fromJson(file.readAll()).object().value("HOTKEY").toObject();
    }

    // Members are constructed in the order of declaration and destroyed in reverse, so the
    // temporary home is there before the project manager and outlasts it. Both exist before
    // SetUp() creates the other managers.
    TempHome home;
    quint16 wsPort = 0;
    quint16 httpPort = 0;
    ProjectManager manager;
    ModelManager* model = nullptr;
    HotkeyManager* hotkeys = nullptr;
    MacroManager* macros = nullptr;
    WindowManager* window = nullptr;
    PreferencesDialog* dialog = nullptr;
};

TEST_F(PreferencesTest, AKeyInUseIsRefusedAndOkCancelAndResetReachTheShortcutsAndTheFile)
{
    // The macro gets its key before the dialog opens, which gives the conflict check a key to find
    // that belongs to no row of the hotkey page.
    macros->createMacro("M1")->hotkey = QKeySequence("Ctrl+Shift+1");
    inDialog([&](PreferencesDialog* d) {
        showTab(d, "Hotkey");
        // Ctrl+F is the key of the FTB: row at this point. The warning is modal on top of the
        // dialog, so boxShownBy() has to close it before the row can be read again.
        const QString warning = boxShownBy([&] { press(field(d, "BKGD:"), Qt::Key_F, Qt::ControlModifier); });
        EXPECT_EQ(warning, "'Ctrl+F' is already in use. try another shortcut.");
        EXPECT_EQ(field(d, "BKGD:")->keySequence(), QKeySequence("Ctrl+B")) << "the field reverts";
        const QString macroWarning =
            boxShownBy([&] { press(field(d, "FTB:"), Qt::Key_1, Qt::ControlModifier | Qt::ShiftModifier); });
        EXPECT_EQ(macroWarning, "'Ctrl+Shift+1' is already in use. try another shortcut.");
        EXPECT_EQ(field(d, "FTB:")->keySequence(), QKeySequence("Ctrl+F"));

        // Clearing never warns (two empty rows are fine); then the key is free for BKGD.
        QTest::mouseClick(d->hotkeyWidget()->item("FTB:")->clearButton(), Qt::LeftButton);
        // With FTB: cleared just before, two rows now hold the same empty sequence. A duplicate
        // test that compared empty keys too would warn here.
        QTest::mouseClick(d->hotkeyWidget()->item("PREVIEW M/E 5:")->clearButton(), Qt::LeftButton);
        // The dialog itself is the active modal widget, which proves that no message box stands
        // over it.
        EXPECT_EQ(QApplication::activeModalWidget(), d);
        // The same key was refused for this row above. It is accepted now although OK has not been
        // pressed, so the conflict check goes by the rows as edited and not by the keys still in
        // force.
        press(field(d, "BKGD:"), Qt::Key_F, Qt::ControlModifier);
        EXPECT_EQ(field(d, "BKGD:")->keySequence(), QKeySequence("Ctrl+F"));
        EXPECT_EQ(shortcut("BKGD:")->key(), QKeySequence("Ctrl+B")) << "nothing changes before OK";
        ok(d);
    });
    EXPECT_EQ(shortcut("BKGD:")->key(), QKeySequence("Ctrl+F"));
    EXPECT_TRUE(shortcut("FTB:")->key().isEmpty());
    EXPECT_EQ(fileKeys().value("BKGD:").toString(), "Ctrl+F");
    EXPECT_EQ(fileKeys().value("FTB:").toString(), "");

    // Edits dropped by Cancel; the next opening shows the applied keys.
    inDialog([&](PreferencesDialog* d) {
        showTab(d, "Hotkey");
        press(field(d, "AUTO:"), Qt::Key_Q, Qt::ControlModifier | Qt::AltModifier);
        EXPECT_EQ(field(d, "AUTO:")->keySequence(), QKeySequence("Ctrl+Alt+Q"));
        cancel(d);
    });
    EXPECT_EQ(shortcut("AUTO:")->key(), QKeySequence("Ctrl+A"));
    EXPECT_EQ(fileKeys().value("AUTO:").toString(), "Ctrl+A");
    // Looks at the page through the dialog itself, without opening it again: the row has already
    // gone back from Ctrl+Alt+Q to the applied key.
    EXPECT_EQ(dialog->hotkeyWidget()->item("AUTO:")->keySequence()->keySequence(), QKeySequence("Ctrl+A"));

    // Reset (confirmed), then OK: every default key again, the macro's key not tested.
    inDialog([&](PreferencesDialog* d) {
        showTab(d, "Hotkey");
        // Armed before the click, because the Reset button asks its question from within that
        // click. After Yes the row shows its default at once, while the shortcuts and the file
        // follow with OK.
        answerNext<QMessageBox>([](QMessageBox* box) { QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton); });
        QTest::mouseClick(d->hotkeyResetButton(), Qt::LeftButton);
        EXPECT_EQ(field(d, "FTB:")->keySequence(), QKeySequence("Ctrl+F"));
        ok(d);
    });
    // Goes through the whole list, so a key that the first part changed or cleared, such as BKGD:,
    // FTB: or PREVIEW M/E 5:, must be back at its default.
    for (Shortcut* s : hotkeys->hotkeys())
        EXPECT_EQ(s->key(), s->defaultKey()) << qPrintable(s->name());
    EXPECT_EQ(fileKeys().value("FTB:").toString(), "Ctrl+F");
}

TEST_F(PreferencesTest, AHotkeyFileThatCannotBeSavedIsShownAndTheNewKeysStay)
{
    // A folder where the file should be: it cannot be replaced.
    QDir().mkpath(hotkeys->filePath());
    // Declared outside inDialog() because the box may come up after the dialog has closed. The
    // lambda holds a reference to it, so it must live until the wait below has ended.
    QString shown;
    inDialog([&](PreferencesDialog* d) {
        showTab(d, "Hotkey");
        QTest::mouseClick(d->hotkeyWidget()->item("AUTO:")->clearButton(), Qt::LeftButton);
        // OK sets off the save that fails, so the answer has to be ready before ok(d) is called.
        answerNext<QMessageBox>([&shown](QMessageBox* box) {
            shown = box->text();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
        });
        ok(d);
    });
    EXPECT_TRUE(apptest::waitUntil([&shown] { return !shown.isEmpty(); }, 3000));
    EXPECT_TRUE(shown.startsWith("The hotkeys could not be saved to ")) << qPrintable(shown);
    EXPECT_TRUE(shortcut("AUTO:")->key().isEmpty()) << "the new key stays in use";
    // The failed save has left the folder in place: it was neither removed nor replaced by a file.
    EXPECT_TRUE(QFileInfo(hotkeys->filePath()).isDir());
}

TEST_F(PreferencesTest, HotkeysSwitchedOffStayOffAfterAProjectLoadAndARestart)
{
    inDialog([&](PreferencesDialog* d) {
        showTab(d, "Hotkey");
        QTest::mouseClick(d->enableHotkeysBox(), Qt::LeftButton);
        EXPECT_FALSE(d->enableHotkeysBox()->isChecked());
        EXPECT_FALSE(d->hotkeyWidget()->isEnabled());
        // Switching hotkeys off acts before OK, unlike an edited key, which waits for it.
        EXPECT_FALSE(shortcut("FTB:")->isEnabled()) << "at once";
        ok(d);
    });
    // The default passed here is true, so a missing entry would fail this check: false must really
    // have been stored.
    EXPECT_FALSE(QSettings().value("enableHotkeys", true).toBool());
    // Loading a project reads the keys again and rebuilds the rows, a step that could switch the
    // shortcuts back on. Hence the check of each of them afterwards.
    projectLoad();
    for (Shortcut* s : hotkeys->hotkeys())
        EXPECT_FALSE(s->isEnabled()) << qPrintable(s->name());
    EXPECT_TRUE(hotkeys->internalShortcuts().first()->isEnabled()) << "Debug keeps working";
    // xdotool sends the key through the X server to whichever window has the focus, so the main
    // window must be active first. The pause after it lets the event loop take the key in before
    // the state is read.
    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
    QProcess::execute("xdotool", {"key", "--clearmodifiers", "ctrl+f"});
    QTest::qWait(100);
    // Ctrl+F is the default key of FTB:, so a shortcut still at work would have changed this value
    // from "0".
    EXPECT_EQ(model->variant(CommandType::SwitcherFtb, LayoutType::Switcher, 0)->strValue, "0");

    // A second dialog reading the stored choice (the next start) disables the page again.
    PreferencesDialog next(window);
    // The binding is what brings the stored choice into a new dialog, so the checks come after it.
    // This dialog is never shown; it stands on the stack and is destroyed before its parent
    // window.
    next.initModelBinding();
    EXPECT_FALSE(next.enableHotkeysBox()->isChecked());
    EXPECT_FALSE(next.hotkeyWidget()->hotkeysEnabled());
}

TEST_F(PreferencesTest, TheRestartNoticeFollowsTheRestartSettingsAndDefaultResetsThePerformanceRows)
{
    QSettings settings;
    // Starting values chosen to differ from what Default sets: the queue size goes from 15 to 10,
    // the effect from off to on and the upload mode from 1 to 0. Vsync alone starts at its
    // default, on, which serves the notice check. They must be stored before the dialog opens and
    // reads them.
    settings.setValue("outputVideoQueueSize", 15);
    settings.setValue("enableVsync", true);
    settings.setValue("enableEffect", false);
    settings.setValue("uploadUsage", 1);
    settings.sync();
    inDialog([&](PreferencesDialog* d) {
        EXPECT_EQ(d->tabWidget()->currentIndex(), 0) << "opens on General";
        EXPECT_FALSE(d->restartContainer()->isVisible());
        EXPECT_EQ(d->outputVideoQueueSize()->currentText(), "1") << "15 is no entry: the list keeps its entry";
        EXPECT_EQ(d->uploadUsage()->currentText(), "Direct");
        showTab(d, "Performance");
        // Vsync goes from on to off and back to on. The notice goes away with the second click, so
        // it depends on the difference from the value at opening and not on whether something was
        // touched.
        QTest::mouseClick(d->enableVsync(), Qt::LeftButton);
        EXPECT_TRUE(d->restartContainer()->isVisible());
        QTest::mouseClick(d->enableVsync(), Qt::LeftButton);
        EXPECT_FALSE(d->restartContainer()->isVisible()) << "back as it was";

        QTest::mouseClick(d->resetButton(), Qt::LeftButton);
        EXPECT_TRUE(d->enableEffect()->isChecked());
        EXPECT_FALSE(d->enableAntialias()->isChecked());
        EXPECT_TRUE(d->enableVsync()->isChecked());
        EXPECT_EQ(d->outputVideoQueueSize()->currentText(), "10");
        EXPECT_EQ(d->deinterlaceUsage()->currentText(), "Auto");
        EXPECT_EQ(d->uploadUsage()->currentText(), "OpenGL(PBO)");
        EXPECT_EQ(d->decoderUsage()->currentText(), "S/W");
        EXPECT_EQ(d->encoderUsage()->currentText(), "H/W(Copy)");
        EXPECT_EQ(d->backgroundColor()->currentIndex(), 0);
        EXPECT_EQ(d->audioOutputDevice()->currentText(), "Default");
        // Vsync is on again, as at opening, so it is the other rows changed by Default that bring
        // the notice up here.
        EXPECT_TRUE(d->restartContainer()->isVisible());
        ok(d);
    });
    // Picks up what the dialog stored through its own settings objects. The stored numbers stand
    // for the entries seen above: "Direct" was shown for an upload mode of 1, and "OpenGL(PBO)" is
    // stored as 0.
    settings.sync();
    EXPECT_EQ(settings.value("outputVideoQueueSize").toInt(), 10);
    EXPECT_TRUE(settings.value("enableEffect").toBool());
    EXPECT_EQ(settings.value("multiSamples").toInt(), 0);
    EXPECT_EQ(settings.value("uploadUsage").toInt(), 0);
    EXPECT_EQ(settings.value("decoderUsage").toInt(), 0);
    EXPECT_EQ(settings.value("encoderUsage").toInt(), 0);
    EXPECT_EQ(manager.projectPreset()->processing()->enableEffect, 1) << "copied after the dialog closed";

    // Cancel drops edits: the next opening shows what is stored.
    inDialog([&](PreferencesDialog* d) {
        showTab(d, "Performance");
        // Default left antialiasing off, so this click turns it on. The next opening must find it
        // off again, with no restart notice.
        QTest::mouseClick(d->enableAntialias(), Qt::LeftButton);
        cancel(d);
    });
    inDialog([&](PreferencesDialog* d) {
        EXPECT_FALSE(d->enableAntialias()->isChecked());
        EXPECT_FALSE(d->restartContainer()->isVisible());
        cancel(d);
    });
}

TEST_F(PreferencesTest, TheServerButtonStartsTheServersAndUnchecksItselfWhenThePortIsTaken)
{
    inDialog([&](PreferencesDialog* d) {
        EXPECT_TRUE(d->serverUrl()->text().startsWith("127.0.0.1"));
        QTest::mouseClick(d->runningServer(), Qt::LeftButton);
        EXPECT_TRUE(d->runningServer()->isChecked());
        ASSERT_TRUE(NetworkManager::instance()->isRunning());
        // The result is not checked here, since the comparison that follows fails with both texts
        // if the address has not appeared in time.
        apptest::waitUntil([d] { return d->serverUrl()->text().contains("127.0.0.1:"); }, 2000);
        EXPECT_EQ(d->serverUrl()->text(), QString("127.0.0.1:%1").arg(httpPort))
            << "the page's address; on the loopback no token is needed";
        EXPECT_TRUE(QSettings().value("remoteServer").toBool()) << "the choice is kept for the next start";
        // The dialog shows the HTTP port, while this client uses the WebSocket port. Connecting
        // therefore proves that the second server is up as well.
        QWebSocket client;
        client.open(QUrl(QString("ws://127.0.0.1:%1/").arg(wsPort)));
        EXPECT_TRUE(apptest::waitUntil([&client] { return client.state() == QAbstractSocket::ConnectedState; }, 3000));
        client.close();
        QTest::mouseClick(d->runningServer(), Qt::LeftButton);
        EXPECT_TRUE(apptest::waitUntil([] { return !NetworkManager::instance()->isRunning(); }, 2000));
        EXPECT_FALSE(QSettings().value("remoteServer").toBool());
        // The condition is never true, so this is a plain wait of 100 ms before the port is taken
        // again.
        apptest::waitUntil([] { return false; }, 100);

        // Takes the WebSocket port and leaves the HTTP port free. One port that cannot be had is
        // enough for the whole server to count as not running. That listen() succeeds also shows
        // that the stop above released the port.
        QTcpServer holder;
        ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, wsPort));
        QTest::mouseClick(d->runningServer(), Qt::LeftButton);
        EXPECT_FALSE(NetworkManager::instance()->isRunning());
        EXPECT_FALSE(d->runningServer()->isChecked()) << "the button unchecks itself";
        cancel(d);
    });
}

// Bound to the loopback, to every address or to another loopback address, the server pressed
// on in the dialog: the field shows the token exactly where clients beyond the loopback reach
// the server (and are asked for it), and a client on the loopback is served without it.
TEST_F(PreferencesTest, TheServerFieldShowsTheTokenWhereverTheServerAsksForItAndTheLoopbackGoesWithout)
{
    // A shared_ptr calls its custom deleter even when the pointer it holds is null, so the setting
    // is removed on leaving the test, also when an ASSERT ends it early. The choice would
    // otherwise stay in the settings.
    const std::shared_ptr<void> restore(nullptr, [](void*) { QSettings().remove("serverAddress"); });
    // The address is shown as a browser takes it (an IPv6 one in brackets).
    const struct {
        // bound is the value put in the settings, shown the text expected in the address field
        // before the port, and client the host the test connects to. client differs from bound
        // where the server listens on every address, since that address is one to bind to and a
        // client needs a definite one.
        const char* bound;
        const char* shown;
        const char* client;
        bool tokenShown;
    } cases[] = {{"127.0.0.1", "127.0.0.1", "127.0.0.1", false},
                 {"0.0.0.0", "0.0.0.0", "127.0.0.1", true},
                 {"127.0.0.2", "127.0.0.2", "127.0.0.2", false},
                 {"::1", "[::1]", "[::1]", false}};
    // Runs on across the cases instead of starting again in each: the values sent are 0, 1, 0, 1,
    // so no case repeats the one before it. The first is 0, against the true set on the next line.
    int changes = 0;
    model->variant(CommandType::SwitcherBkgd, LayoutType::Switcher, 0)->setValue(true);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bound);
        QSettings().setValue("serverAddress", c.bound);
        inDialog([&](PreferencesDialog* d) {
            QTest::mouseClick(d->runningServer(), Qt::LeftButton);
            // An ASSERT in this lambda ends the current case alone. inDialog() then closes the
            // dialog and the loop goes on with the next address.
            ASSERT_TRUE(NetworkManager::instance()->isRunning()) << qPrintable(d->serverError()->text());
            const QString address = QString("%1:%2").arg(c.shown).arg(httpPort);
            ASSERT_TRUE(apptest::waitUntil([&] { return d->serverUrl()->text() == address; }, 2000))
                << qPrintable(d->serverUrl()->text());
            const QString token = NetworkManager::instance()->token();
            EXPECT_EQ(d->serverTokenRow()->isVisible(), c.tokenShown);
            // Where no token is needed the field must be empty too, not merely hidden with its
            // row.
            EXPECT_EQ(d->serverToken()->text(), c.tokenShown ? token : QString());
            EXPECT_FALSE(d->serverError()->isVisible());

            QWebSocket client;
            QStringList heard;
            // Connected before open(), so that no message is missed however early it arrives.
            QObject::connect(&client, &QWebSocket::textMessageReceived, [&heard](const QString& m) { heard << m; });
            client.open(QUrl(QString("ws://%1:%2/").arg(c.client).arg(wsPort)));
            EXPECT_TRUE(apptest::waitUntil([&client] { return client.state() == QAbstractSocket::ConnectedState; }, 3000));
            // a change each time, so that its state line comes back
            const QString value = QString::number(changes++ % 2);
            client.sendTextMessage("22,2," + value + ",13,0");
            EXPECT_TRUE(apptest::waitUntil([&heard] { return !heard.isEmpty(); }, 3000))
                << "the loopback's client is served without the token; closed with "
                << int(client.closeCode());
            client.close();
            // Each case has to leave the server stopped: the button toggles, so the next case's
            // click would otherwise switch it off, and the next start needs the same two ports
            // free.
            QTest::mouseClick(d->runningServer(), Qt::LeftButton);
            EXPECT_TRUE(apptest::waitUntil([] { return !NetworkManager::instance()->isRunning(); }, 2000));
            cancel(d);
        });
    }
}

// Bound beyond the loopback, the address and the token are in fields the operator can use: not
// disabled but read-only, a triple-click selects one whole and Ctrl+C puts it on the clipboard,
// the address alone (its label stands beside its field).
TEST_F(PreferencesTest, TheTokenIsSelectedWithATripleClickAndCopiedWithCtrlC)
{
    const std::shared_ptr<void> restore(nullptr, [](void*) { QSettings().remove("serverAddress"); });
    QSettings().setValue("serverAddress", "0.0.0.0");
    // A known text that is not the token, so the wait for the clipboard below can end well only if
    // Ctrl+C really copied.
    QApplication::clipboard()->setText("before");
    inDialog([&](PreferencesDialog* d) {
        QTest::mouseClick(d->runningServer(), Qt::LeftButton);
        ASSERT_TRUE(NetworkManager::instance()->isRunning());
        QLineEdit* field = d->serverToken();
        ASSERT_TRUE(apptest::waitUntil([field] { return field->isVisible() && !field->text().isEmpty(); }, 10000));
        const QString token = NetworkManager::instance()->token();
        EXPECT_EQ(token.size(), 32);
        EXPECT_EQ(field->text(), token);
        EXPECT_TRUE(field->isEnabled());
        EXPECT_TRUE(field->isReadOnly());
        EXPECT_TRUE(d->serverUrl()->isEnabled() && d->serverUrl()->isReadOnly());

        const QPoint middle = field->rect().center();
        // Qt takes a press that soon follows a double-click at the same spot as a triple-click,
        // which selects the whole line. Both events therefore use the same point, with nothing
        // between them.
        QTest::mouseDClick(field, Qt::LeftButton, Qt::NoModifier, middle);
        QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, middle);
        EXPECT_EQ(field->selectedText(), token);
        QTest::keyClick(field, Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(apptest::waitUntil([&token] { return QApplication::clipboard()->text() == token; }, 10000))
            << qPrintable(QApplication::clipboard()->text());
        EXPECT_EQ(field->text(), token) << "the field is not edited";

        QLineEdit* address = d->serverUrl();
        const QString shown = QString("0.0.0.0:%1").arg(httpPort);
        ASSERT_TRUE(apptest::waitUntil([&] { return address->text() == shown; }, 10000)) << qPrintable(address->text());
        const QPoint inAddress = address->rect().center();
        QTest::mouseDClick(address, Qt::LeftButton, Qt::NoModifier, inAddress);
        QTest::mouseClick(address, Qt::LeftButton, Qt::NoModifier, inAddress);
        EXPECT_EQ(address->selectedText(), shown);
        QTest::keyClick(address, Qt::Key_C, Qt::ControlModifier);
        EXPECT_TRUE(apptest::waitUntil([&] { return QApplication::clipboard()->text() == shown; }, 10000))
            << "the address alone: " << qPrintable(QApplication::clipboard()->text());
        // Collects the visible labels that share the address field's parent, direct children only,
        // so labels deeper in nested containers are left out. Exactly one is expected, which keeps
        // the label's words out of the field and so out of the copied text.
        QStringList beside;
        for (QLabel* label : address->parentWidget()->findChildren<QLabel*>(QString(), Qt::FindDirectChildrenOnly))
            if (label->isVisible())
                beside << label->text();
        EXPECT_EQ(beside, QStringList{"IP Address :"}) << "the field's label stands beside it";

        QTest::mouseClick(d->runningServer(), Qt::LeftButton);
        EXPECT_TRUE(apptest::waitUntil([] { return !NetworkManager::instance()->isRunning(); }, 10000));
        EXPECT_TRUE(apptest::waitUntil([d] { return !d->serverTokenRow()->isVisible(); }, 10000));
        cancel(d);
    });
}

// A start that fails is told with its reason under the button while the dialog is open, and in
// the main window's status bar when the servers are switched on with the dialog closed (as at
// the program's start); the next start that succeeds takes the reason away.
TEST_F(PreferencesTest, AServerThatCannotStartSaysWhyInTheWindow)
{
    const std::shared_ptr<void> restore(nullptr, [](void*) { QSettings().remove("serverAddress"); });
    // Holds the HTTP port here, so the failure is expected to name that port.
    QTcpServer holder;
    ASSERT_TRUE(holder.listen(QHostAddress::LocalHost, httpPort));
    // The part of the message known beforehand. The system's reason follows the colon and can vary
    // in wording, so the tests compare the start and look for "already in use" separately.
    const QString inUse = QString("The remote control cannot listen on 127.0.0.1:%1: ").arg(httpPort);
    inDialog([&](PreferencesDialog* d) {
        EXPECT_FALSE(d->serverError()->isVisible());
        QTest::mouseClick(d->runningServer(), Qt::LeftButton);
        EXPECT_FALSE(NetworkManager::instance()->isRunning());
        EXPECT_TRUE(apptest::waitUntil([d] { return !d->runningServer()->isChecked(); }, 10000));
        ASSERT_TRUE(apptest::waitUntil([d] { return d->serverError()->isVisible(); }, 10000));
        EXPECT_TRUE(d->serverError()->text().startsWith(inUse)) << qPrintable(d->serverError()->text());
        EXPECT_TRUE(d->serverError()->text().contains("already in use")) << qPrintable(d->serverError()->text());
        EXPECT_FALSE(window->statusBar()->currentMessage().startsWith(inUse)) << "told in the dialog alone";

        // An address that is not this machine's.
        QSettings().setValue("serverAddress", "192.0.2.1");
        // The failed start has unchecked the button, so this click asks for a second start and not
        // for a stop. The new reason must replace the old one in the field.
        QTest::mouseClick(d->runningServer(), Qt::LeftButton);
        EXPECT_FALSE(NetworkManager::instance()->isRunning());
        ASSERT_TRUE(apptest::waitUntil([d] { return d->serverError()->text().contains("192.0.2.1:"); }, 10000))
            << qPrintable(d->serverError()->text());
        EXPECT_TRUE(d->serverError()->isVisible());
        cancel(d);
    });

    // Back to the default address, so that the next failure again starts with inUse; holder still
    // has the port. Setting the variant directly switches the servers on without the dialog.
    QSettings().remove("serverAddress");
    Variant* server = model->variant(CommandType::RunningServer, LayoutType::System, 0);
    server->setValue(true);
    EXPECT_FALSE(NetworkManager::instance()->isRunning());
    EXPECT_TRUE(apptest::waitUntil([&] { return window->statusBar()->currentMessage().startsWith(inUse); }, 10000))
        << qPrintable(window->statusBar()->currentMessage());

    // The port is free from here on, but freeing it alone does not clear the reason: it is still
    // there at the next opening and goes once the start has succeeded.
    holder.close();
    inDialog([&](PreferencesDialog* d) {
        EXPECT_TRUE(d->serverError()->isVisible()) << "the reason stays until a start succeeds";
        QTest::mouseClick(d->runningServer(), Qt::LeftButton);
        ASSERT_TRUE(NetworkManager::instance()->isRunning());
        EXPECT_TRUE(apptest::waitUntil([d] { return !d->serverError()->isVisible(); }, 10000));
        EXPECT_TRUE(apptest::waitUntil([&] { return window->statusBar()->currentMessage().isEmpty(); }, 10000))
            << "the window's message goes too: " << qPrintable(window->statusBar()->currentMessage());
        QTest::mouseClick(d->runningServer(), Qt::LeftButton);
        EXPECT_TRUE(apptest::waitUntil([] { return !NetworkManager::instance()->isRunning(); }, 10000));
        cancel(d);
    });
}

TEST_F(PreferencesTest, RestartAppAsksTheCloseQuestionBeforeAnything)
{
    // Outlives the dialog, since the question may be asked after the click has returned. It is
    // waited for below, outside inDialog().
    QString question;
    inDialog([&](PreferencesDialog* d) {
        answerNext<QMessageBox>([&question](QMessageBox* box) {
            question = box->text();
            QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
        });
        QTest::mouseClick(d->restartButton(), Qt::LeftButton);
    });
    EXPECT_TRUE(apptest::waitUntil([&question] { return !question.isEmpty(); }, 5000));
    // Leaves time for a restart or a close that would wrongly follow Cancel to show itself before
    // the two checks.
    QTest::qWait(100);
    EXPECT_FALSE(Restart::isRequested()) << "cancelled: no new instance";
    EXPECT_TRUE(window->isVisible());
}

} // namespace

namespace {

// The language list's entries, as the operator sees them when it opens.
QStringList entries(QComboBox* list)
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i)
        names << list->itemText(i);
    return names;
}

} // namespace

// Goes through three states of the stored language: none, German, and English chosen by hand.
// After each, Translation::install() is called on the same settings to see what a start would do
// with them.
TEST_F(PreferencesTest, TheLanguageListShowsTheLanguageInUseAndAnUntouchedOkStoresNoLanguage)
{
    // This program runs untranslated (no stored choice, a system language without a translation).
    QSettings settings;
    settings.remove("locale");
    settings.sync();
    // A precondition for the rest: on a system whose language has a translation the test stops
    // here, as the expectations below hold for an untranslated program.
    ASSERT_EQ(Translation::languageInUse(settings), "English");
    inDialog([&](PreferencesDialog* d) {
        EXPECT_TRUE(entries(d->languageList()).contains("Deutsch"));
        // German at index 0 gives the next check its force: a list left at its first entry would
        // show "Deutsch" and not "English".
        EXPECT_EQ(entries(d->languageList()).indexOf("Deutsch"), 0) << "sorted first";
        EXPECT_EQ(d->languageList()->currentText(), "English") << "the language in use, not the first entry";
        ok(d);
    });
    settings.sync();
    EXPECT_FALSE(settings.contains("locale")) << "OK changed nothing the user did not change";
    EXPECT_EQ(Translation::install(QCoreApplication::instance(), settings), nullptr)
        << "the next start stays in English";

    // The user picks German with the keys: that choice is stored and shown from then on, and
    // the next start installs it.
    inDialog([&](PreferencesDialog* d) {
        ComboBox* list = d->languageList();
        list->setFocus();
        // Stops at the top of the list even if the name is never met, so a missing entry ends in
        // the ASSERT below and not in an endless loop.
        while (list->currentText() != "Deutsch" && list->currentIndex() > 0)
            QTest::keyClick(list, Qt::Key_Up);
        ASSERT_EQ(list->currentText(), "Deutsch");
        EXPECT_TRUE(d->restartContainer()->isVisible()) << "a restart notice";
        ok(d);
    });
    settings.sync();
    EXPECT_EQ(settings.value("locale").toString(), "Deutsch");
    // The same untouched OK as at the start, now with a language stored: it must keep that choice,
    // as it earlier kept the absence of one.
    inDialog([&](PreferencesDialog* d) {
        EXPECT_EQ(d->languageList()->currentText(), "Deutsch");
        ok(d);
    });
    settings.sync();
    EXPECT_EQ(settings.value("locale").toString(), "Deutsch");
    QTranslator* german = Translation::install(QCoreApplication::instance(), settings);
    ASSERT_NE(german, nullptr);
    EXPECT_EQ(QCoreApplication::translate("WindowManager", "File"), "Datei");
    // The translator is installed in the running application, so it is taken out before it is
    // deleted. The dialogs opened afterwards are then untranslated again.
    QCoreApplication::removeTranslator(german);
    delete german;

    // And back to English by the user: stored as chosen, so the next start installs nothing.
    inDialog([&](PreferencesDialog* d) {
        ComboBox* list = d->languageList();
        list->setFocus();
        // One step down from German must land on English, so the two have to be neighbours in the
        // sorted list; the ASSERT catches an entry added between them.
        QTest::keyClick(list, Qt::Key_Down);
        ASSERT_EQ(list->currentText(), "English");
        ok(d);
    });
    settings.sync();
    // Now stored by name, where the untouched OK stored nothing. Both lead to the same start
    // without a translator.
    EXPECT_EQ(settings.value("locale").toString(), "English");
    EXPECT_EQ(Translation::install(QCoreApplication::instance(), settings), nullptr);
}

// The General tab's OSC listen address: empty keeps the tickers to this machine; an address
// typed in is stored and handed to the scenes' scrolling-text objects, whose receivers then
// listen there (127.0.0.2 stands for another address of this machine); text that is no address
// falls back to this machine only.
TEST_F(PreferencesTest, TheOscListenAddressReachesTheTickersAndDefaultsToThisMachine)
{
    EXPECT_TRUE(KStudio::ScrollTextEditor::oscNetwork().bindAddress.isEmpty()) << "this machine only at first";
    // The order of the cases carries part of the test. The text that is no address follows a valid
    // one, so finding "" afterwards shows that the old address was cleared and not kept. The last
    // case leaves the setting empty.
    struct Case {
        const char* typed;
        QString stored;
    } cases[] = {{"127.0.0.2", "127.0.0.2"}, {"not an address", ""}, {"", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        inDialog([&](PreferencesDialog* d) {
            QLineEdit* field = d->oscAddress();
            ASSERT_TRUE(field && field->isVisible());
            // The field still holds the address stored by the previous case, so it is emptied
            // first. For the empty case no key follows the Delete.
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Delete);
            QTest::keyClicks(field, QString::fromLatin1(c.typed));
            ok(d);
        });
        QSettings settings;
        EXPECT_EQ(settings.value("oscListenAddress").toString(), c.stored);
        const QString bind = KStudio::ScrollTextEditor::oscNetwork().bindAddress;
        EXPECT_EQ(bind, c.stored);
        // A ticker's receiver opened with it: a message to the other address arrives only when
        // the setting names it.
        QOSCReceiver receiver;
        receiver.setBindAddress(bind);
        quint16 port = 0;
        // The probe finds a free port and gives it up before the receiver opens it, so another
        // program may take it in between; hence up to 20 attempts. port ends as the number the
        // receiver really opened, which the check below needs.
        for (int attempt = 0; attempt < 20 && !receiver.isOpen(); ++attempt) {
            QUdpSocket probe;
            probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
            port = probe.localPort();
            probe.close();
            receiver.open(port);
        }
        ASSERT_TRUE(receiver.isOpen());
        QUdpSocket other;
        // Works by trying to take the same port on the other address. With that address stored the
        // receiver already has it, so bind() gives false, and isEmpty() is false too. With nothing
        // stored the receiver keeps to the usual loopback address, and both are true. A receiver
        // listening on every address would fail the empty cases.
        EXPECT_EQ(other.bind(QHostAddress("127.0.0.2"), port), c.stored.isEmpty())
            << "the other address is taken only when the setting names it";
        other.close();
        // Presses no button: inDialog() rejects the dialog once the field has been compared, so
        // nothing is stored again.
        inDialog([&](PreferencesDialog* d) { EXPECT_EQ(d->oscAddress()->text(), c.stored); });
    }
}
