// The main window's form and menus as the operator sees them: object names, tab pages and
// titles, the title-bar buttons bound to their control values and menu actions, the
// recent-projects and macro menus, the safe-area choice, the clock, which turns with the
// minute, the switcher panel's TAKE, AUTO and T-bar in sight at the default size, and a quit
// right after a save that asks nothing, a status bar that stands from the start, and the about
// box opened from the Help menu with the libraries' licence texts.
#include "app/common/About.h"
#include "app/common/Identity.h"
#include "app/common/LicenceNotices.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaManager.h"
#include "app/contents/ChatWidget.h"
#include "app/macro/MacroManager.h"
#include "app/macro/MacroWidget.h"
#include "app/media/MediaSlider.h"
#include "libwidgets/widgets/values/RangeSlider.h"
#include "app/project/ProjectManager.h"
#include "app/render/RenderViewGL.h"
#include "app/switcher/AudioMixerWidget.h"
#include "app/switcher/DskWidget.h"
#include "app/switcher/VideoMixerWidget.h"
#include "app/tests/AppTestSupport.h"
#include "app/window/Ui_WindowManager.h"
#include "app/window/WindowManager.h"
#include "libcommon/timing/MonotonicClock.h"

#include <QAction>
#include <QActionGroup>
#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QTime>
#include <gtest/gtest.h>

using apptest::TempHome;

namespace {
// Lists the titles by tab index, including the empty title of the separator tab, so a position in
// the list is also a tab index.
QStringList tabTitles(QTabWidget* tabs)
{
    QStringList titles;
    for (int i = 0; i < tabs->count(); ++i)
        titles << tabs->tabText(i);
    return titles;
}

// Lists a menu's entries in order, with "-" for a separator. Hidden actions are listed too, so a
// test that cares about visibility must check it separately.
QStringList menuTexts(QMenu* menu)
{
    QStringList texts;
    for (QAction* action : menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    return texts;
}

// Creates an empty file, or empties one that exists, and returns the path so that the call can
// stand inside an expression. The file is closed when the local QFile goes out of scope.
QString touch(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    return path;
}
} // namespace

// Gives each test its own home folder and project manager. The control model, the managers and the
// bound window come only with bind, so a test can also look at the bare form or build a window of
// its own.
class MainWindowTest : public ::testing::Test {
protected:
    // Creates the control model and the media and macro managers before the window binds to them.
    // The two managers are not kept here; the macro manager is reached later through its instance
    // function.
    void bind()
    {
        model = new ModelManager(nullptr);
        new MediaManager;
        new MacroManager(nullptr);
        window = WindowManager::instance();
        window->initModelBinding();
    }

    // Declared first, so the temporary home is in place before the project manager is constructed.
    TempHome home;
    ProjectManager manager;
    // Both pointers stay null until bind has run.
    ModelManager* model = nullptr;
    WindowManager* window = nullptr;
};

TEST_F(MainWindowTest, TheFormCarriesItsObjectNamesAndTheCentreOrder)
{
    WindowManager* w = WindowManager::instance();
    EXPECT_EQ(w->objectName(), "WindowManager");
    // findChild matches the exact string, so spellings such as "runnungTimeLabel" and "isoCorder"
    // are the real object names and have to stay as they are here and in the form.
    for (const char* name : {"centralWidget", "titleContainer", "mainLogo", "product", "menuWidget", "delayContainer",
                             "project", "currentTime", "runnungTimeLabel", "runningTime", "streaming", "streamingConfig",
                             "streamingTime", "recording", "recordingConfig", "recordingTime", "isoCorder", "isoConfig",
                             "isoCorderTime", "playout", "playoutConfig", "grab", "grabConfig", "fullscreen", "mainSplitter",
                             "centerWidget", "macroWidget", "chatWidget", "renderMode", "switcherContainer", "videoMixer",
                             "transitionList", "mediaBrowserContainer", "frame", "mediaSplitter", "media1Tab", "media2Tab",
                             "renderer", "singleRenderer"})
        EXPECT_NE(w->findChild<QWidget*>(name), nullptr) << name;
    Ui_WindowManager* ui = w->form();
    EXPECT_EQ(ui->titleContainer->maximumHeight(), 40);
    EXPECT_EQ(ui->switcherContainer->minimumWidth(), 330);
    // Equal minimum and maximum widths fix the switcher panel at 330 pixels.
    EXPECT_EQ(ui->switcherContainer->maximumWidth(), 330);
    EXPECT_TRUE(ui->streaming->isCheckable());
    EXPECT_FALSE(ui->grab->isCheckable());
    EXPECT_EQ(ui->streaming->text(), " Streaming");
    EXPECT_EQ(ui->isoCorder->text(), " DOR Adadoz");
    EXPECT_EQ(ui->product->text(), "Tornquil");
    // isHidden reports the widget's own hidden state. isVisible would be no test here, since it is
    // false for every child of a window that has not been shown.
    EXPECT_TRUE(ui->fullscreen->isHidden());
    // Macro and chat left of the views, the switcher panel on the right.
    QLayout* centre = ui->centerWidget->layout();
    EXPECT_EQ(centre->indexOf(ui->macroWidget), 0);
    EXPECT_EQ(centre->indexOf(ui->chatWidget), 1);
    EXPECT_EQ(centre->indexOf(ui->renderMode), 2);
    EXPECT_EQ(centre->indexOf(ui->switcherContainer), 3);
    EXPECT_EQ(ui->renderMode->widget(0), w->renderer());
    EXPECT_EQ(ui->renderMode->widget(1), w->singleRenderer());
    EXPECT_EQ(ui->mainSplitter->orientation(), Qt::Vertical);
    EXPECT_EQ(ui->mediaSplitter->handleWidth(), 4);
}

TEST_F(MainWindowTest, BindingBuildsThePagesWithTheirTitlesAndStrips)
{
    bind();
    Ui_WindowManager* ui = window->form();
    // The empty title at index 4 is the separator between the control pages and the media pages,
    // so CLIP 1 has index 5 and STILL 2 index 8.
    QStringList left{"AUDIO MIXER", "PTZ", "VIDEO HUB", "SYSTEM", "", "CLIP 1", "CLIP 2", "STILL 1", "STILL 2", "AUDIO 1"};
    EXPECT_EQ(tabTitles(ui->media1Tab), left);
    EXPECT_FALSE(ui->media1Tab->isTabEnabled(4)) << "the separator tab cannot be chosen";
    EXPECT_EQ(tabTitles(ui->media2Tab), (QStringList{"M/E 1", "M/E 2", "M/E 3", "M/E 4", "M/E 5", "M/E 6", "M/E 7", "M/E 8"}));
    // Strips: every CAM, CLIP, AUDIO and M/E slot, then preview and program, all equally wide.
    const QList<AudioMixerWidget*>& strips = window->audioMixerList();
    // 24 CAM, 2 CLIP, 1 AUDIO and 8 M/E strips, then preview and program, make 37. That puts the
    // clips at 24 and 25, audio at 26, the M/E strips at 27 to 34, and the last two at 35 and 36,
    // the positions checked below.
    ASSERT_EQ(strips.size(), 24 + 2 + 1 + 8 + 2);
    EXPECT_EQ(strips.first()->objectName(), "cam_mixer0");
    EXPECT_EQ(strips.at(24)->objectName(), "clip_mixer0");
    EXPECT_EQ(strips.at(26)->objectName(), "audio_mixer0");
    EXPECT_EQ(strips.at(27)->objectName(), "gfx_mixer0");
    EXPECT_EQ(strips.at(35)->objectName(), "pvw_mixer");
    EXPECT_EQ(strips.at(36)->objectName(), "pgm_mixer");
    const QFontMetrics metrics(window->font());
    // The least width a strip must have: 70 pixels, or the wider of two long titles in the
    // window's font if that is more. Measuring the text keeps the test independent of the
    // installed font.
    const int widest = qMax(70, qMax(metrics.horizontalAdvance("PREVIEW"), metrics.horizontalAdvance("CAM 24")));
    for (AudioMixerWidget* strip : strips) {
        // Equal minimum and maximum mean that the layout can neither stretch nor squeeze the
        // strip.
        EXPECT_EQ(strip->minimumWidth(), strip->maximumWidth());
        EXPECT_GE(strip->minimumWidth(), widest);
    }
    EXPECT_EQ(window->audioMixerWidget(LayoutType::Still, 0), nullptr) << "stills have no strip";
    // There are two clip pages, so index 7 is out of range and must count as an empty list.
    EXPECT_EQ(window->mediaListCount(LayoutType::Clip, 7), 0);
    EXPECT_NE(window->findChild<QWidget*>("clipList1"), nullptr);
    EXPECT_NE(window->findChild<QWidget*>("stilList0"), nullptr);
    EXPECT_NE(window->findChild<QWidget*>("gfxList7"), nullptr);
    EXPECT_NE(window->findChild<QWidget*>("systemUsageWidget"), nullptr);
    EXPECT_NE(window->ptzWidget(), nullptr);
    EXPECT_TRUE(ui->streamingTime->isHidden());
    EXPECT_TRUE(ui->runningTime->isHidden());
    EXPECT_TRUE(ui->macroWidget->isHidden());
    EXPECT_EQ(ui->streamingConfig->toolTip(), "Streaming Settings");
    EXPECT_TRUE(ui->isoConfig->toolTip().isEmpty());
    EXPECT_FALSE(ui->currentTime->text().isEmpty()) << "the clock shows at once";
    // 33 ms gives about 30 meter updates a second.
    EXPECT_EQ(window->meterTick().interval(), 33);
    EXPECT_EQ(window->clock().interval(), 10000);
    EXPECT_TRUE(window->isModelBound());

    // A media tab chosen remotely selects the page without echoing back.
    model->commandChange(Model(CommandType::MediaBrowser2, LayoutType::System, 0, ValueType::String, "M/E 3"), false);
    // M/E 1 is page 0, so M/E 3 is page 2.
    EXPECT_EQ(ui->media2Tab->currentIndex(), 2);
    model->commandChange(Model(CommandType::MediaBrowser1, LayoutType::System, 0, ValueType::String, "STILL 2"), false);
    // Checked by title rather than index, because the separator tab shifts the numbers in this tab
    // widget.
    EXPECT_EQ(ui->media1Tab->tabText(ui->media1Tab->currentIndex()), "STILL 2");
}

TEST_F(MainWindowTest, MenusHoldTheirActionsInOrder)
{
    bind();
    QMenuBar* bar = window->menuBar();
    QStringList titles;
    for (QAction* a : bar->actions())
        titles << a->text();
    EXPECT_EQ(titles, (QStringList{"File", "Macro", "Output", "View", "Help"}));
    QMenu* file = bar->findChild<QMenu*>("menuFile");
    ASSERT_NE(file, nullptr);
    // The whole list is compared, so an entry added, moved or renamed has to be changed here too,
    // separators included.
    EXPECT_EQ(menuTexts(file), (QStringList{"New...", "Open...", "Open Recent", "-", "Save", "Save As...", "-", "Exit", "-",
                                           "Preferences..."}));
    QMenu* output = bar->findChild<QMenu*>("menuOutput");
    EXPECT_EQ(menuTexts(output), (QStringList{"Output Settings", "-", "Streaming", "Recording", "DOR Adadoz", "Playout", "Grab"}));
    QMenu* view = bar->findChild<QMenu*>("menuView");
    EXPECT_EQ(menuTexts(view), (QStringList{"FullScreen", "-", "Show Macro", "Show Chat", "Show Switcher", "Show MediaBrowser",
                                           "Live Mode", "-", "Safe Area", "-", "Restore UI"}));
    // These two entries are in the list above although the operator does not see them; they are
    // present in the menu but hidden.
    for (QAction* a : view->actions())
        if (a->text() == "Show Chat" || a->text() == "Live Mode") {
            EXPECT_FALSE(a->isVisible()) << qPrintable(a->text());
        }
    QMenu* help = bar->findChild<QMenu*>("menuHelp");
    EXPECT_EQ(menuTexts(help), (QStringList{"About", "-", "Checking for Updates...", "-", "Manual", "Visit Website"}));
    // On macOS Qt uses this role to move the action into the application menu.
    EXPECT_EQ(help->actions().first()->menuRole(), QAction::AboutRole);
    QMenu* macro = bar->findChild<QMenu*>("menuMacro");
    EXPECT_EQ(menuTexts(macro), (QStringList{"Macro List", "-", "Macro Settings"}));
    // Twenty actions stand ready for recent projects and twenty for macros, even though neither
    // list has an entry yet. Updating a list fills and shows or hides them, as the later tests
    // check.
    EXPECT_EQ(window->recentFileActions().size(), 20);
    EXPECT_EQ(window->macroActions().size(), 20);
}

TEST_F(MainWindowTest, HelpAboutShowsTheLibrariesLicenceTextsFromTheSystemAndClosesWithClose)
{
    bind();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    bool shown = false;
    QString product;
    QString notices;
    // Starts at -1 so that a reading that was never taken cannot pass for 0, the top of the text.
    int scrolled = -1;
    // Set up before the menu is clicked, so it is ready when the box opens. It copies everything
    // the checks need while the box is open and clicks Close last.
    apptest::answerNext<About>([&](About* box) {
        shown = true;
        product = box->productLabel()->text();
        notices = box->moduleVersionBox()->toPlainText();
        scrolled = box->moduleVersionBox()->verticalScrollBar()->value();
        QTest::mouseClick(box->closeButton(), Qt::LeftButton);
    });
    QMenu* help = apptest::openMenuByClick(window->menuBar(), "Help");
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(apptest::clickMenuItem(help, "About"));
    // The handler runs from the event loop, so its flag is awaited before any of the copied values
    // is used.
    ASSERT_TRUE(apptest::waitUntil([&] { return shown; }, 10000));
    EXPECT_EQ(product, Identity::product());
    // The texts as the system has them now, read afresh: every file there and none missing.
    EXPECT_EQ(notices, LicenceNotices().text());
    EXPECT_TRUE(notices.startsWith("FFmpeg\n"));
    EXPECT_FALSE(notices.contains("MISSING")) << "every library's texts are installed";
    // This is where Debian and Ubuntu keep the licence text of the Qt core package; the test needs
    // that package installed. The text is trimmed before the search, so white space at its ends
    // does not matter.
    QFile qtCopyright("/usr/share/doc/libqt5core5a/copyright");
    ASSERT_TRUE(qtCopyright.open(QIODevice::ReadOnly));
    EXPECT_TRUE(notices.contains(QString::fromUtf8(qtCopyright.readAll()).trimmed()));
    // The text opens at its top, not scrolled to its end.
    EXPECT_EQ(scrolled, 0);
    // Waits until no modal box is left, so that the fixture does not end with the box still open.
    EXPECT_TRUE(apptest::waitUntil([] { return QApplication::activeModalWidget() == nullptr; }));
}

TEST_F(MainWindowTest, OutputButtonsMenuActionsAndControlValuesAgree)
{
    bind();
    Ui_WindowManager* ui = window->form();
    Variant* streaming = model->variant(CommandType::Streaming, LayoutType::System, 0);
    ASSERT_NE(streaming, nullptr);
    // Stays null if no entry has this text, which the assertion after the loop reports before the
    // pointer is used.
    QAction* streamingAct = nullptr;
    for (QAction* a : window->menuBar()->findChild<QMenu*>("menuOutput")->actions())
        if (a->text() == "Streaming")
            streamingAct = a;
    ASSERT_NE(streamingAct, nullptr);

    // Counts the changes of the control value itself. The start gives one and the stop gives one,
    // so any number above 2 would mean that button, action and value set each other off again.
    int changes = 0;
    QObject::connect(streaming, qOverload<bool>(&Variant::valueChanged), [&](bool) { ++changes; });
    // A macro or remote client starts streaming: button and action follow.
    model->commandChange(Model(CommandType::Streaming, LayoutType::System, 0, ValueType::Boolean, "1"), false);
    // The first direction: a value changed through the model must reach both the button and the
    // menu action.
    EXPECT_TRUE(ui->streaming->isChecked());
    EXPECT_TRUE(streamingAct->isChecked());
    // Unchecking the menu action stops it through the button, once.
    streamingAct->trigger();
    // The second direction: the menu action must reach the button and, through it, the value.
    EXPECT_FALSE(ui->streaming->isChecked());
    EXPECT_EQ(streaming->intValue(), 0);
    EXPECT_EQ(changes, 2) << "no loop between button, action and value";
    // The operator presses the button.
    ui->recording->click();
    // The third direction: a click on the button alone sets the control value to 1.
    EXPECT_EQ(model->variant(CommandType::Recording, LayoutType::System, 0)->intValue(), 1);
}

TEST_F(MainWindowTest, SafeAreaChoiceIsClampedAndStored)
{
    // The valid choices are 0 to 2: a stored 7 comes back as 2, -1 as 0, and 1 stays.
    const struct {
        int stored;
        int checked;
    } cases[] = {{7, 2}, {-1, 0}, {1, 1}};
    for (const auto& c : cases) {
        // Stored before the window is made, because the choice is read while the window is built
        // or its actions are added. A new window per case is needed for the same reason.
        QSettings().setValue("tq.safearea.type", c.stored);
        WindowManager fresh;
        fresh.addActions();
        // -1 stands for no checked action, which matches none of the expected values.
        int checked = -1;
        for (QAction* a : fresh.safeAreaGroup()->actions())
            if (a->isChecked())
                checked = a->data().toInt();
        EXPECT_EQ(checked, c.checked) << c.stored;
        // The window's own field must hold the clamped value as well, not just the check mark in
        // the menu.
        EXPECT_EQ(fresh.safeAreaType, c.checked) << c.stored;
    }
}

TEST_F(MainWindowTest, RecentProjectsMoveToTheTopWithoutDuplicatesAndDropDeletedFiles)
{
    bind();
    QStringList files;
    // Two more files than the list can hold, named p00 to p21. They are really created, because
    // the menu drops entries whose file is gone.
    for (int i = 0; i < 22; ++i)
        files << touch(home.path() + QString("/p%1.tqprj").arg(i, 2, 10, QLatin1Char('0')));
    for (const QString& f : files)
        window->setCurrentProjectFile(f);
    QStringList stored = QSettings().value("recentProjectFiles").toStringList();
    // The list is cut to 20 with the newest first, so it runs from p21 down to p02, and p00 and
    // p01 have fallen out.
    ASSERT_EQ(stored.size(), 20);
    EXPECT_EQ(stored.first(), files.last());
    // The third entry is p19. Opening it again must move it to the top, giving p19, p21, p20, with
    // one entry for it and still 20 in all.
    const QString third = stored.at(2);
    window->setCurrentProjectFile(third);
    stored = QSettings().value("recentProjectFiles").toStringList();
    EXPECT_EQ(stored.first(), third);
    EXPECT_EQ(stored.count(third), 1);
    EXPECT_EQ(stored.size(), 20);
    // A path without a suffix is not taken into the list, which must stay exactly as it was.
    window->setCurrentProjectFile(home.path() + "/nosuffix");
    EXPECT_EQ(QSettings().value("recentProjectFiles").toStringList(), stored);

    int visible = 0;
    // A visible action adds 1 and a hidden one 0.
    for (QAction* a : window->recentFileActions())
        visible += a->isVisible();
    EXPECT_EQ(visible, 20);
    // The entry shows the file name alone; the full path is kept in the action's data, which is
    // what the check after the deletion compares.
    EXPECT_EQ(window->recentFileActions().first()->text(), QFileInfo(third).fileName());
    // After the move the second entry is p21. Its file is deleted, but the entry disappears only
    // when the menu is updated on the next line.
    QFile::remove(stored.at(1));
    window->updateRecentFiles();
    visible = 0;
    for (QAction* a : window->recentFileActions())
        if (a->isVisible()) {
            ++visible;
            EXPECT_NE(a->data().toString(), stored.at(1));
        }
    // Twenty entries less the deleted file.
    EXPECT_EQ(visible, 19);

    // Clearing hides every entry and the separator and disables the clear action, since nothing is
    // left to clear.
    window->openRecentClear();
    for (QAction* a : window->recentFileActions())
        EXPECT_FALSE(a->isVisible());
    EXPECT_FALSE(window->recentSeparator()->isVisible());
    EXPECT_FALSE(window->clearRecentAction()->isEnabled());
}

TEST_F(MainWindowTest, MacroMenuShowsTheFirstTwentyMacrosWithTheirHotkeys)
{
    bind();
    QStringList ids;
    // Three macros more than the menu has room for; the last three must not appear.
    for (int i = 0; i < 23; ++i)
        ids << MacroManager::instance()->createMacro(QString("Macro %1").arg(i))->id;
    // The map leads from a macro's id to its hotkey. Only the second macro is in it, so the first
    // must end up without a shortcut.
    window->updateMacroFiles({{ids.at(1), QKeySequence("Ctrl+1")}});
    const QList<QAction*>& actions = window->macroActions();
    int visible = 0;
    for (QAction* a : actions)
        visible += a->isVisible();
    EXPECT_EQ(visible, 20);
    EXPECT_EQ(actions.at(1)->text(), "Macro 1");
    // The action carries the macro's id, which unlike the name tells it apart from another macro
    // of the same name.
    EXPECT_EQ(actions.at(1)->data().toString(), ids.at(1));
    EXPECT_EQ(actions.at(1)->shortcut(), QKeySequence("Ctrl+1"));
    EXPECT_TRUE(actions.at(0)->shortcut().isEmpty());
}

TEST_F(MainWindowTest, ProjectInfoAndRestoredLayout)
{
    bind();
    // The rate is shown with at most two decimals and no needless zeros: 59.94 stays, 50 stays
    // "50", and 23.976 becomes 23.98. The letter after it is i for interlaced and p otherwise.
    const struct {
        int width;
        int height;
        double rate;
        bool interlaced;
        const char* text;
    } infos[] = {{1920, 1080, 59.94, false, "1920x1080 59.94p"}, {1920, 1080, 50, true, "1920x1080 50i"},
                 {1280, 720, 23.976, false, "1280x720 23.98p"}};
    for (const auto& i : infos) {
        ProjectModel::VideoOutput* video = manager.projectPreset()->videoOutput();
        video->width = i.width;
        video->height = i.height;
        video->frameRate = i.rate;
        video->interlaced = i.interlaced;
        // The preset is edited in place, so the label is refreshed by an explicit call.
        window->updateProjectInfo();
        EXPECT_EQ(window->form()->project->text(), i.text);
    }
    // The window is given a size and shown first, so that the splitter has a real width to divide.
    window->resize(1600, 900);
    window->show();
    window->restoreGui();
    QCoreApplication::processEvents();
    const QList<int> halves = window->form()->mediaSplitter->sizes();
    ASSERT_EQ(halves.size(), 2);
    // An odd width cannot be halved exactly, so one pixel of difference is allowed.
    EXPECT_LE(std::abs(halves[0] - halves[1]), 1);
}

TEST_F(MainWindowTest, CloseAsksAndOnlyNoOrASuccessfulSaveEnds)
{
    bind();
    manager.setJsonObject({{"APPLICATION", QJsonObject{{"APPNAME", "TornquilTest"}}}});
    // A project file in a folder that cannot be made: the save fails.
    const QString blocked = touch(home.path() + "/blocked") + "/sub/p.tqprj";
    manager.projectLoad(blocked, *manager.projectPreset(), true);
    // The test has not called show, so it is loading the project that made the window visible.
    ASSERT_TRUE(window->isVisible());
    // close returns with the window still open and the question showing; it does not wait for the
    // answer. That lets the test give the answers itself through finishClose.
    window->close();
    ASSERT_NE(window->closeQuestion(), nullptr);
    EXPECT_TRUE(window->closeQuestion()->isVisible());
    EXPECT_TRUE(window->isVisible());
    window->finishClose(QMessageBox::Cancel);
    EXPECT_TRUE(window->isVisible()) << "Cancel keeps the window and the project";
    // Yes means save first. The project's folder cannot be made because a file stands where its
    // parent folder should be, so the save fails and the window has to stay.
    window->finishClose(QMessageBox::Yes);
    EXPECT_TRUE(window->isVisible()) << "a failed save keeps the window open";
    window->finishClose(QMessageBox::No);
    EXPECT_FALSE(window->isVisible());
    // Closing also stores the splitter layout in the settings.
    EXPECT_TRUE(QSettings().contains("mainSplitter"));
}

namespace {
// The wall clock moved by a fixed offset from the real one (time runs at the real rate).
class ShiftedClock : public MonotonicClock {
public:
    explicit ShiftedClock(int offsetMs) : m_offsetMs(offsetMs) {}
    // Passed on unshifted, so measured intervals stay real while only the time of day is moved.
    qint64 nowMicros() const override { return MonotonicClock::system().nowMicros(); }
    // QTime wraps at midnight, so the shifted time is valid at any hour. The offset may be
    // negative.
    QTime timeOfDay() const override { return QTime::currentTime().addMSecs(m_offsetMs); }

private:
    int m_offsetMs;
};
} // namespace

TEST_F(MainWindowTest, TheClockTurnsWithTheMinuteBetweenItsTenSecondTicks)
{
    bind();
    EXPECT_EQ(window->clock().interval(), 10000) << "the 10 s tick stays";
    // Without seconds in the format the text changes once a minute, so the first change of the
    // label is the turn of the minute.
    EXPECT_FALSE(WindowManager::clockFormat().contains(QLatin1Char('s'))) << qPrintable(WindowManager::clockFormat());
    // A wall clock 1.2 s before the next full minute.
    const QTime now = QTime::currentTime();
    // The current minute's start plus 58.8 s. At 10:15:20.000 the target is 10:15:58.800 and the
    // offset +38800 ms; at 10:15:59.500 it is -700 ms. In the last minute of the day the sum wraps
    // past midnight and back, so it still gives 23:59:58.800.
    const QTime target = QTime(now.hour(), now.minute()).addSecs(60).addMSecs(-1200);
    ShiftedClock shifted(now.msecsTo(target));
    // The label must be right at once for the new clock, which is checked before the wait begins.
    window->setWallClock(&shifted);
    QLabel* label = window->form()->currentTime;
    const QTime before = shifted.timeOfDay();
    EXPECT_EQ(label->text(), QLocale::system().toString(before, WindowManager::clockFormat()));
    const QString first = label->text();

    QElapsedTimer waited;
    waited.start();
    // The change is due after about 1.2 s. The loop allows 5 s, more than the 2.5 s demanded
    // below, so a late turn is reported with its time.
    while (label->text() == first && waited.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    const QTime after = shifted.timeOfDay();
    EXPECT_LT(waited.elapsed(), 2500) << "the label turns with the minute, not at the next 10 s tick";
    // Second 0 shows that the label turned within the first second of the new minute.
    EXPECT_EQ(after.second(), 0) << qPrintable(after.toString("HH:mm:ss.zzz"));
    EXPECT_EQ(label->text(), QLocale::system().toString(after, WindowManager::clockFormat()));
    EXPECT_NE(label->text(), first);
    // The window was given the address of a local object, so it is detached before that object
    // goes out of scope.
    window->setWallClock(nullptr);
}

TEST_F(MainWindowTest, AtTheDefaultSizeTheSwitcherShowsTakeAutoAndTheTbarWithTheBusEachPairDrives)
{
    bind();
    window->resize(1650, 876);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Gives the layouts a moment to settle before positions are measured.
    QTest::qWait(100);
    VideoMixerWidget* panel = window->videoMixerWidget();
    auto* scroll = panel->findChild<QScrollArea*>("scrollArea");
    ASSERT_NE(scroll, nullptr);
    // The panel stands at its top, so what is found visible below needs no scrolling.
    EXPECT_EQ(scroll->verticalScrollBar()->value(), 0);
    for (const char* name : {"switcher_take_btn", "switcher_auto_btn", "switcherSlider", "switcher_bkgd_btn",
                             "switcher_ftb_btn", "bkgd_take_btn", "bkgd_auto_btn", "takeBusLabel", "bkgdBusLabel"}) {
        auto* widget = panel->findChild<QWidget*>(name);
        ASSERT_NE(widget, nullptr) << name;
        EXPECT_TRUE(widget->isVisible()) << name;
        // Wholly in sight: nothing of it clipped by the panel, its scroll area or the window.
        EXPECT_EQ(widget->visibleRegion().boundingRect(), widget->rect()) << name;
        // The widget's rectangle in the window's coordinates, to check that it also lies within
        // the window's edges.
        const QRect place(widget->mapTo(window, QPoint(0, 0)), widget->size());
        EXPECT_TRUE(window->rect().contains(place)) << name;
    }
    EXPECT_GT(panel->findChild<QWidget*>("switcherSlider")->height(), 60) << "a T-bar one can move";
    // Each pair says which bus it drives, above its buttons.
    auto* bkgd = panel->findChild<QLabel*>("bkgdBusLabel");
    auto* take = panel->findChild<QLabel*>("takeBusLabel");
    EXPECT_EQ(bkgd->text(), "BKGD ALONE");
    EXPECT_EQ(take->text(), "BKGD + SELECTED DSK");
    // The four keyers stay in the panel, the first one whole, the others in reach of its
    // scroll bar.
    EXPECT_EQ(panel->dskWidgets().size(), 4);
    // The casts give both list elements the same type, which a braced list in a range-for needs.
    // The check is the same as above: the visible part must equal the whole button.
    for (QWidget* button : {static_cast<QWidget*>(panel->dskWidgets().first()->ui.dskTake),
                            static_cast<QWidget*>(panel->dskWidgets().first()->ui.dskAuto)})
        EXPECT_EQ(button->visibleRegion().boundingRect(), button->rect()) << "DSK 1";
}

TEST_F(MainWindowTest, QuittingRightAfterASaveAsksNothingAndAChangeSinceAsksAgain)
{
    bind();
    manager.setJsonObject({{"APPLICATION", QJsonObject{{"APPNAME", "TornquilTest"}}}});
    const QString path = home.path() + "/show.tqprj";
    manager.projectLoad(path, *manager.projectPreset(), true);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // This save sets the state that the next change is measured against.
    ASSERT_TRUE(window->saveProject(path));

    // A value changed after the save: the question comes.
    model->commandChange(Model(CommandType::AudioVolume, LayoutType::Cam, 1, ValueType::Integer, "4200"), false);
    window->close();
    ASSERT_NE(window->closeQuestion(), nullptr);
    // The question is waited for rather than expected at once when close returns.
    EXPECT_TRUE(apptest::waitUntil([&] { return window->closeQuestion()->isVisible(); }, 2000));
    // Answered through the real Cancel button, so the box's own handling is tested too; the close
    // test above calls finishClose directly.
    QTest::mouseClick(window->closeQuestion()->button(QMessageBox::Cancel), Qt::LeftButton);
    EXPECT_TRUE(apptest::waitUntil([&] { return !window->closeQuestion()->isVisible(); }, 2000));
    EXPECT_TRUE(window->isVisible());

    // Saved again: quitting asks nothing and ends.
    ASSERT_TRUE(window->saveProject());
    // The earlier change has just been saved, without a path this time, so the project's own file
    // is used and closing has nothing left to ask.
    window->close();
    EXPECT_TRUE(apptest::waitUntil([&] { return !window->isVisible(); }, 3000));
    // The box from the first close still exists, so what is checked is that it stays hidden.
    EXPECT_FALSE(window->closeQuestion()->isVisible()) << "no question right after a save";
}

TEST_F(MainWindowTest, AtTheDefaultSizeEveryTransportTimeShowsWhole)
{
    bind();
    window->resize(1650, 876);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // The M/E panel's transport (the narrowest) on show, and a clip's.
    window->form()->media2Tab->setCurrentIndex(0);
    // Index 5 is CLIP 1, because the separator tab takes index 4.
    window->form()->media1Tab->setCurrentIndex(5);
    QTest::qWait(100);
    int checked = 0;
    // The search also finds the transports on pages that are not on show. These are skipped, as a
    // hidden widget has no visible region to check.
    for (MediaSlider* bar : window->findChildren<MediaSlider*>()) {
        if (!bar->isVisible())
            continue;
        EXPECT_GE(bar->slider()->width(), 24);
        for (QLabel* time : {bar->elapsedLabel(), bar->remainingLabel()}) {
            // The room inside the label must hold the full text in its own font, otherwise digits
            // would be cut off.
            EXPECT_GE(time->contentsRect().width(), time->fontMetrics().horizontalAdvance(time->text()))
                << qPrintable(time->text());
            EXPECT_EQ(time->visibleRegion().boundingRect(), time->rect()) << "nothing of it cut";
            ++checked;
        }
    }
    // Two transports on show with two times each. The count also keeps the test from passing when
    // the loop finds nothing.
    EXPECT_EQ(checked, 4) << "the CLIP 1 and M/E 1 transports";
}

// The status bar stands from the start at the height of a message: the first message moves
// nothing above it.
TEST_F(MainWindowTest, TheFirstMessageMovesNothingAboveTheStatusBar)
{
    bind();
    window->resize(1650, 876);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Searched for instead of asking with statusBar(), since QMainWindow creates a missing status
    // bar on that call and its absence would go unnoticed.
    auto* bar = window->findChild<QStatusBar*>();
    ASSERT_NE(bar, nullptr) << "there before any message";
    ASSERT_TRUE(apptest::waitUntil([bar] { return bar->isVisible() && bar->height() > 0; }));
    auto* view = window->findChild<RenderViewGL*>();
    ASSERT_NE(view, nullptr);
    // Measures the view afresh at each call, in window coordinates, so a move of the whole window
    // makes no difference.
    const auto placed = [&] { return QRect(view->mapTo(window, QPoint(0, 0)), view->size()); };
    const QRect before = placed();
    const QRect barBefore = bar->geometry();

    // A refused file is used here to put the first message into the status bar.
    window->reportFileRefused(home.path() + "/broken.mov", "not a movie", ProgramWindow::FileAttempt::Import);
    ASSERT_FALSE(bar->currentMessage().isEmpty());
    // Layout requests are posted events, and handling one can post another. Three rounds let a
    // shift work its way through before the positions are compared.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::processEvents();
    }
    EXPECT_EQ(placed(), before);
    // The bar must keep its own place and height too: growing to fit the text is what would push
    // the view up.
    EXPECT_EQ(bar->geometry(), barBefore);
}
