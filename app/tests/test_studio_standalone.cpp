// The studio window on its own (as the kinetstudio program runs it): its own engine and scene
// player, the title, menus and layout of the standalone editor, recent files, the start dialog
// and the scene file commands, which never save over a file the scene did not come from, and
// the about box of Help, which lists the libraries' module versions.
#include "app/common/About.h"
#include "app/inputs/SceneFiles.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/KinetStudioForm.h"
#include "app/common/TimecodeDisplay.h"
#include "app/studio/dialogs/ProjectSelect.h"
#include "app/studio/library/EffectView.h"
#include "app/studio/strips/PlayWidget.h"
#include "app/studio/timeline/TimeLine.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/StudioTestSupport.h"
#include "libcommon/module/LibCommon.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/values/StrokeStyle.h"
#include "libwidgets/style/DarkFusionStyle.h"
#include "libwidgets/style/DarkUX.h"
#include "libwidgets/widgets/containers/Splitter.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "testsupport/DialogAnswers.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QSettings>
#include <gtest/gtest.h>

#include <memory>

using apptest::TempHome;
using apptest::waitUntil;
using namespace KStudio;

namespace {

// Separators come out as "|", so comparing one string list checks the entries, their order and the
// grouping of a menu at once.
QStringList menuTexts(const QList<QAction*>& actions)
{
    QStringList texts;
    for (QAction* action : actions)
        texts << (action->isSeparator() ? QStringLiteral("|") : action->text());
    return texts;
}

// A saved scene file of one 1920 x 1080 scene of the length given.
QString sceneFile(const QString& path, int duration)
{
    // The canvas size is static state shared with the tests and the studio in this process. It is
    // set before createScene, which is handed that size; a size left by an earlier test would
    // otherwise go into the file.
    GraphicsScene::setCanvasSize(QSize(1920, 1080));
    // The document is released through its own destroy function, passed as the deleter, when the
    // function returns. By then the save below has run, so the caller gets a file with no document
    // of this helper still open on it.
    std::unique_ptr<SceneManager, void (*)(SceneManager*)> document(SceneManager::createSceneManager(false),
                                                                     SceneManager::destorySceneManager);
    SceneEditor* scene = document->createScene(false, false, QSizeF(GraphicsScene::canvasSize()));
    document->setCurrentScene(scene);
    scene->setDuration(duration);
    // An ASSERT cannot stand in a function that returns a value, so a failed save is recorded with
    // EXPECT and the path is returned all the same.
    EXPECT_TRUE(SceneFiles::instance()->save(document.get(), path));
    return path;
}

// One run of the kinetstudio program on path (none: a new scene) with its home and settings
// folder: until its window shows (and ms more), then a termination request.
struct ProgramRun {
    bool shown = false;
    bool ended = false;
    QString title;
    QString output;
    // The defaults for the exit are those of a failure. If the program never starts, the early
    // return leaves -1 and CrashExit here, which cannot pass for an orderly end.
    int exitCode = -1;
    QProcess::ExitStatus status = QProcess::CrashExit;
};

// Starts the program, asks xdotool for its window until a title comes back, holds if told to, then
// ends the process and collects its output and exit state. The callers first check that xdotool is
// installed and skip the test if not: without it no search could find the window, and the whole
// wait would be spent.
ProgramRun runProgram(const QString& home, const QString& config, const QString& path, int holdMs = 0)
{
    const QString xdotool = QStandardPaths::findExecutable("xdotool");
    ProgramRun run;
    QProcess program;
    // The child inherits the system environment, which it needs to reach the display, and then
    // gets its own home and settings folder. QSettings follows XDG_CONFIG_HOME on Unix, so the run
    // neither reads nor changes the settings of the user running the tests.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("HOME", home);
    env.insert("XDG_CONFIG_HOME", config);
    env.insert("SDL_AUDIODRIVER", "dummy");
    program.setProcessEnvironment(env);
    // Qt prints its warnings on standard error; merging the channels puts them in output too,
    // where a test can search for them.
    program.setProcessChannelMode(QProcess::MergedChannels);
    // An empty path gives no argument at all, not an empty one, so the program starts as it does
    // when called bare.
    program.start(QStringLiteral(TQ_STUDIO_PROGRAM_PATH), path.isEmpty() ? QStringList() : QStringList{path});
    if (!program.waitForStarted(10000))
        return run;
    // Once found, found: waitUntil asks once more after its loop, and the title may change
    // meanwhile as the scene comes up.
    const auto findWindow = [&] {
        if (!run.title.isEmpty())
            return true;
        QProcess search;
        // xdotool matches windows that meet any one condition unless told otherwise; "--all" asks
        // for the process id and the name together. Without it another program's window whose name
        // ends in "Beta" would be taken for this one.
        search.start(xdotool, {"search", "--all", "--onlyvisible", "--pid", QString::number(program.processId()), "--name", "Beta$", "getwindowname"});
        search.waitForFinished(5000);
        // Only the first line of the answer is kept. No window yet means empty output and an empty
        // title, which makes findWindow return false and be asked again.
        run.title = QString::fromUtf8(search.readAllStandardOutput()).trimmed().section('\n', 0, 0);
        return !run.title.isEmpty();
    };
    run.shown = waitUntil(findWindow, 60000);
    if (run.shown && holdMs > 0)
        QTest::qWait(holdMs);
    // The request is sent even when no window was found, so that a program that hangs while
    // starting does not outlive the test.
    program.terminate();
    run.ended = program.waitForFinished(30000);
    // After a kill the process is gone, but ended stays false: that is how a test tells a forced
    // end from an answered termination request.
    if (!run.ended) {
        program.kill();
        program.waitForFinished();
    }
    // Output and exit state are read once the process has finished. Before that the output could
    // be cut short and the exit code would mean nothing.
    run.output = QString::fromUtf8(program.readAll());
    run.exitCode = program.exitCode();
    run.status = program.exitStatus();
    return run;
}

// Fixture for tests that run the window inside the test process. A test calls start() for a window
// and can end it with studio.reset() and start again, as a user restarting the program would; what
// the first window stored in the settings is there for the next one.
class StudioStandalone : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // This instance is shared by the whole process, so one set by an earlier test would
        // otherwise carry over into this one.
        SceneFiles::setInstance(nullptr);
    }
    void TearDown() override { studio.reset(); }
    // The standalone window as the program starts it, on the scene file at path (new when empty).
    void start(const QString& path = QString())
    {
        // make_unique builds the new window before the assignment lets go of the old one. A test
        // that restarts therefore calls studio.reset() first, so that the old window is gone, and
        // its layout stored, before the new one reads the settings.
        studio = std::make_unique<KinetStudio>(nullptr);
        // The three steps run in this order, and each is tried only when the one before it has
        // succeeded.
        ASSERT_TRUE(studio->initializeGui());
        ASSERT_TRUE(studio->initializeEngine(ProjectPreset(), nullptr));
        ASSERT_TRUE(studio->initializeProject(path));
    }
    // Reads the length shown in the timeline, while sceneDuration() reads it from the document.
    // Tests compare both with the same number, so a field that lags behind the scene is noticed.
    int fieldDuration() const { return studio->form()->timeline->durationField()->getValue(); }
    // Gives -1 when there is no document or no current scene, a value that none of the expected
    // lengths takes.
    int sceneDuration() const
    {
        SceneManager* document = studio->sceneManager();
        return document && document->currentScene() ? document->currentScene()->duration() : -1;
    }

    // Declared before studio, so it is destroyed after it: the window still has its home folder
    // while it goes down.
    TempHome home;
    std::unique_ptr<KinetStudio> studio;
};

} // namespace

TEST_F(StudioStandalone, TheEditorHasItsTitleMenusToolBarsAndDefaultLayout)
{
    start();
    // With no scene file open the title begins with the program's name; an opened file's name
    // would stand in front of it, as in "old.ksprj - KinetStudio ". What lies between this start
    // and " Beta" is left open.
    EXPECT_TRUE(studio->windowTitle().startsWith("KinetStudio ")) << studio->windowTitle().toStdString();
    EXPECT_TRUE(studio->windowTitle().endsWith(" Beta"));
    EXPECT_NE(studio->updater(), nullptr);
    EXPECT_NE(studio->projectSelectDialog(), nullptr);
    EXPECT_FALSE(studio->initializeEngine(ProjectPreset(), nullptr)) << "one engine per window";

    EXPECT_EQ(menuTexts(studio->form()->menubar->actions()),
              (QStringList{"File", "Edit", "Layer", "Effect", "Tools", "Output", "View", "Help"}));
    EXPECT_EQ(menuTexts(studio->menuFile->actions()),
              (QStringList{"New", "Open", "Open Recent", "|", "Save", "Save As", "|", "Export", "|", "Preferences", "|",
                           "Exit"}));
    EXPECT_EQ(menuTexts(studio->menuEdit->actions()),
              (QStringList{"Undo", "Redo", "|", "Cut", "Copy", "Paste", "Delete", "Rename", "|", "Add to Template",
                           "Add to Styles"}));
    EXPECT_EQ(menuTexts(studio->menuView->actions()),
              (QStringList{"Show SafeArea", "|", "Show Ruler", "|", "Show Guides", "Dynamic Guides", "|", "Show Grid",
                           "|", "Snap", "|", "Lock Guides", "Clear Guides"}));
    EXPECT_EQ(menuTexts(studio->menuHelp->actions()), (QStringList{"About", "|", "Checking for Updates..."}));
    EXPECT_EQ(studio->actionDelete->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QKeySequence::Delete), QKeySequence(Qt::Key_Backspace)}));

    // The Effect menu: a submenu per category; each entry's text is the effect, its data the category.
    QList<QAction*> entries = studio->m_menuEffect->actions();
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries.at(0)->text(), "Remove Effect");
    int effects = 0;
    for (QAction* entry : entries)
        if (QMenu* category = entry->menu())
            for (QAction* effect : category->actions()) {
                EXPECT_EQ(effect->data().toString(), category->title()) << effect->text().toStdString();
                ++effects;
            }
    // Entries without a submenu, such as "Remove Effect", were passed over above, so effects
    // counts the submenu entries alone. An effect missing from the menu, or listed there twice,
    // makes the two counts differ.
    EXPECT_EQ(effects, studio->effectGroup->actions().size());
    if (!studio->effectGroup->actions().isEmpty()) {
        QAction* chosen = studio->effectGroup->actions().first();
        // With nothing selected an effect goes nowhere and nothing is recorded.
        if (chosen->data().toString() != "Generator") {
            // The undo manager is one for the whole process and may hold steps already, so the
            // size before the trigger is compared with the size after it, not with zero.
            const int steps = KStudio::UndoManager::instance()->size();
            chosen->trigger();
            EXPECT_EQ(KStudio::UndoManager::instance()->size(), steps);
        }
    }

    ComboBox* zoom = studio->playWidget()->ui.zoomComboBox;
    // The last entry is looked up through the count, so this fails if a larger zoom is ever added
    // after 400%.
    EXPECT_EQ(zoom->itemText(zoom->count() - 1), "400%") << "the standalone zoom goes to 400%";
    EXPECT_EQ(zoom->itemText(2), "12.5%");

    // No stored layout: the splitters are set to (100, 900) and (700, 230) (Qt fits them to the
    // panels' minimum sizes and the window).
    studio->show();
    // The splitters get their real sizes when the window is laid out on screen, so they are read
    // after it is exposed.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
    const QList<int> left = studio->form()->leftSplitter->sizes();
    const QList<int> main = studio->form()->mainSplitter->sizes();
    ASSERT_EQ(left.size(), 2);
    ASSERT_EQ(main.size(), 2);
    // The bounds are loose because Qt adjusts the sizes. The set values pass with room to spare:
    // 100 * 3 = 300 is below 900, and in the next check 700 is above 230 * 2 = 460.
    EXPECT_LT(left[0] * 3, left[1]) << "the left panel narrow beside the canvas";
    EXPECT_GT(main[0], main[1] * 2) << "the timeline low under the canvas";
}

TEST_F(StudioStandalone, HelpAboutListsTheLibrariesModuleVersionsInPlaceOfTheLicenceTexts)
{
    // The look the program makes at start-up, which names the widget library's module; made
    // here when no other test made it, and deleted with its style (never handed to the
    // application) at the end.
    struct Look {
        Look() : ux(DarkUX::instance() ? nullptr : new DarkUX) {}
        // The style is reached through ux, so it has to be deleted first.
        ~Look()
        {
            if (ux) {
                delete ux->style();
                delete ux;
            }
        }
        // Null when a DarkUX already existed; Look then owns nothing and its destructor leaves the
        // existing one alone.
        DarkUX* ux;
    } look;
    start();
    studio->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
    QString shown;
    bool answered = false;
    // The answer is set up before the menu is clicked, and the text is copied while the box
    // exists. The flag answered tells a box that showed no text from a box that never came up.
    apptest::answerNext<About>([&](About* box) {
        answered = true;
        shown = box->moduleVersionBox()->toPlainText();
        QTest::mouseClick(box->closeButton(), Qt::LeftButton);
    });
    QMenu* help = apptest::openMenuByClick(studio->menuBar(), "Help");
    ASSERT_NE(help, nullptr);
    ASSERT_TRUE(apptest::clickMenuItem(help, "About"));
    ASSERT_TRUE(waitUntil([&] { return answered; }, 10000));
    const QStringList lines = shown.split('\n');
    const QStringList libraries{"libwidgets", "libkinetstudio", "libkinetengine", "libeffect",
                                "libencoder", "libcommon",     "libupdater"};
    // An ASSERT, because the loop below indexes lines by the libraries' count and must not run
    // past a shorter text.
    ASSERT_EQ(lines.size(), libraries.size()) << qPrintable(shown.left(200));
    for (int i = 0; i < libraries.size(); ++i) {
        // Each line is the library's name, the version and the build with single spaces between.
        // The same two constants are expected for all the libraries, and the order of the list is
        // checked as well.
        EXPECT_EQ(lines[i], QString::asprintf("%s %s %s", qPrintable(libraries[i]), ModuleIdentity::Version,
                                              ModuleIdentity::Build));
    }
}

TEST_F(StudioStandalone, TheWindowLayoutIsKeptUnderStudioAndRestoredOnlyWithGeometryAndState)
{
    start();
    studio->resize(1000, 700);
    studio->form()->mainSplitter->setSizes({300, 300});
    studio->form()->leftSplitter->setSizes({200, 800});
    // The window is gone before the settings are looked at, so the check sees what it left behind.
    studio.reset();
    QSettings settings;
    for (const char* key : {"studio/windowGeometry", "studio/windowState", "studio/mainSplitter", "studio/leftSplitter"})
        EXPECT_TRUE(settings.contains(key)) << key;
    for (const char* key : {"windowGeometry", "windowState", "mainSplitter", "leftSplitter"})
        EXPECT_FALSE(settings.contains(key)) << key << ": the live window's keys stay its own";

    start();
    EXPECT_EQ(studio->size(), QSize(1000, 700)) << "both keys: restored";
    studio.reset();
    // Removed after the reset above, since the closing window stores both keys again. With the
    // geometry left and the state missing, the next start has to come up at the default 1600 x 850
    // and not at 1000 x 700.
    QSettings().remove("studio/windowState");
    start();
    EXPECT_EQ(studio->size(), QSize(1600, 850)) << "the geometry alone is not restored";
}

TEST_F(StudioStandalone, RecentFilesShowTenAndAListedPathGoesFirst)
{
    QStringList stored;
    for (int i = 1; i <= 12; ++i)
        stored << home.path() + QStringLiteral("/scene%1.ksprj").arg(i);
    // Stored before start(), so that the window finds the list as it builds its menu. None of the
    // twelve files is created: the entries are shown from their paths alone.
    QSettings().setValue("recentFileList", stored);
    start();
    int visible = 0;
    for (QAction* action : studio->recentFileActions)
        visible += action->isVisible() ? 1 : 0;
    EXPECT_EQ(visible, 10);
    // An entry shows its number and the bare file name, while its data holds the full path.
    EXPECT_EQ(studio->recentFileActions[0]->text(), "&1 scene1.ksprj");
    EXPECT_EQ(studio->recentFileActions[9]->text(), "&10 scene10.ksprj");
    EXPECT_EQ(studio->recentFileActions[0]->data().toString(), stored[0]);

    // The fifth path is already listed, so it must move to the front and not appear a second time.
    // The twelve stored paths are cut to ten by the same call.
    studio->setCurrentFile(stored[4]);
    const QStringList now = QSettings().value("recentFileList").toStringList();
    ASSERT_EQ(now.size(), 10);
    EXPECT_EQ(now.first(), stored[4]);
    EXPECT_EQ(now.count(stored[4]), 1);
    EXPECT_EQ(studio->recentFileActions[0]->text(), "&1 scene5.ksprj");
}

TEST_F(StudioStandalone, TheStartDialogMakesATransitionThatSaveAsWritesAndReopens)
{
    start();
    studio->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
    QString title;
    apptest::answerNext<ProjectSelect>([&title](ProjectSelect* dialog) {
        // Row 1 is the transition kind; the same index is used for list(1) and matches sceneType()
        // 1 below. The name's answer is set up inside this handler, before the click on the add
        // button that asks for it.
        dialog->kindList()->setCurrentRow(1);
        studiotest::answerName("Wipe", &title);
        QTest::mouseClick(dialog->addButton(), Qt::LeftButton);
    });
    studio->actionNew->trigger();
    EXPECT_EQ(title, "Add Scene|Scene 1");
    SceneManager* document = studio->sceneManager();
    ASSERT_NE(document, nullptr);
    SceneEditor* scene = document->currentScene();
    ASSERT_NE(scene, nullptr);
    EXPECT_EQ(scene->aliasName(), "Wipe");
    EXPECT_EQ(scene->duration(), 30);
    EXPECT_EQ(fieldDuration(), 30);
    EXPECT_EQ(document->rootEditor()->sceneType(), 1);
    EXPECT_TRUE(studio->sceneUrl().isEmpty()) << "a new scene has no file";

    // Save waits for Save As.
    studio->actionSave->trigger();
    // Had Save written anywhere, the path would be listed here, as it is after Save As below.
    EXPECT_TRUE(QSettings().value("recentFileList").toStringList().isEmpty());
    const QString path = home.path() + "/wipe.ksprj";
    tqtest::answerFileDialog(path);
    studio->actionSaveAs->trigger();
    ASSERT_TRUE(QFileInfo(path).isFile());
    EXPECT_EQ(studio->sceneUrl().toLocalFile(), path);
    EXPECT_EQ(QSettings().value("recentFileList").toStringList(), QStringList{path});
    QListWidget* transitions = studio->projectSelectDialog()->list(1);
    ASSERT_NE(transitions->currentItem(), nullptr) << "a saved transition is listed in the start dialog";
    EXPECT_EQ(transitions->currentItem()->data(Qt::UserRole).toString(), path);

    // Read back: B from frame 15 to 29, A up to 14, both full-frame rectangles centred on the frame.
    struct Expect {
        const char* object;
        const char* id;
        QJsonValue value;
    };
    // The transition's 30 frames are 0 to 29: A ends at 14 and B begins at 15, so they meet in the
    // middle without a gap or an overlap. The size runs from -960, -540 around the object's own
    // origin; placed at 960, 540 it covers 0 to 1920 by 0 to 1080, the whole frame.
    const Expect expected[] = {
        {"@B", "startFrame", 15},
        {"@B", "endFrame", 29},
        {"@A", "endFrame", 14},
        {"@B", "size", QJsonArray{-960, -540, 1920, 1080}},
        {"@A", "position", QJsonArray{960, 540}},
    };
    for (const Expect& e : expected)
        EXPECT_EQ(studiotest::savedValue(path, e.object, e.id, "1920x1080"), e.value) << e.object << " " << e.id;

    // Reopened, the title is the file's: a name given in memory only (never saved) is gone. (The
    // documents' addresses tell nothing: the new one may take the freed one's.)
    const QString savedName = document->currentScene()->name();
    document->currentScene()->setName("not in the file");
    studio->openScene(QUrl::fromLocalFile(path));
    // The document has been replaced, so the pointers document and scene are not used from here
    // on; everything is fetched again through the studio.
    ASSERT_NE(studio->sceneManager(), nullptr);
    ASSERT_NE(studio->sceneManager()->currentScene(), nullptr);
    EXPECT_EQ(studio->sceneManager()->currentScene()->name(), savedName);
    EXPECT_EQ(studio->sceneUrl().toLocalFile(), path);
    EXPECT_EQ(sceneDuration(), 30);
    EXPECT_EQ(fieldDuration(), 30);
}

// Opens a scene of 200 frames, then one of 300, then the first again, saving on the way. If the
// timeline field wrote its old value into a newly opened scene, or the default of 150 crept in,
// one of the files would come back with the wrong length.
TEST_F(StudioStandalone, OpenedScenesKeepTheirLengthAndNewOnesAre150)
{
    const QString shortScene = sceneFile(home.path() + "/two-hundred.ksprj", 200);
    const QString longScene = sceneFile(home.path() + "/three-hundred.ksprj", 300);
    start(shortScene);
    EXPECT_EQ(sceneDuration(), 200);
    EXPECT_EQ(fieldDuration(), 200);
    studio->openScene(QUrl::fromLocalFile(longScene));
    EXPECT_EQ(sceneDuration(), 300);
    EXPECT_EQ(fieldDuration(), 300);
    studio->saveScene();
    studio->openScene(QUrl::fromLocalFile(shortScene));
    studio->saveScene();
    SceneManager* document = studio->sceneManager();
    // Copied out now, because the document goes with the studio and the name is needed afterwards
    // to find the scene in the file.
    const QString shortName = document->currentScene()->name();
    studio.reset();
    EXPECT_EQ(studiotest::savedValue(shortScene, shortName, "duration", "1920x1080"), QJsonValue(200));
    std::unique_ptr<SceneManager, void (*)(SceneManager*)> again(SceneFiles::instance()->load(longScene),
                                                                  SceneManager::destorySceneManager);
    // The count is checked before first() is called, which needs a list that is not empty.
    ASSERT_TRUE(again && again->sceneList().size() == 1);
    EXPECT_EQ(again->sceneList().first()->duration(), 300);

    start();
    studiotest::answerName("Fresh");
    studio->newKinet();
    EXPECT_EQ(sceneDuration(), 150);
    EXPECT_EQ(fieldDuration(), 150);
}

TEST_F(StudioStandalone, SaveNeverWritesOverAFileTheSceneDidNotComeFrom)
{
    // A file the library cannot read opens as an empty scene without a file.
    const QString foreign = home.path() + "/notes.ksprj";
    {
        // The inner scope closes the file, which writes its bytes to disk before the studio opens
        // it.
        QFile file(foreign);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("not a scene");
    }
    start(foreign);
    ASSERT_NE(studio->sceneManager(), nullptr);
    EXPECT_TRUE(studio->sceneUrl().isEmpty());
    studio->saveScene();
    const QString opened = sceneFile(home.path() + "/opened.ksprj", 90);
    studio->openScene(QUrl::fromLocalFile(opened));
    EXPECT_EQ(studio->sceneUrl().toLocalFile(), opened);
    // This time a good file was open before. Its address must be dropped when the unreadable one
    // is opened, or the next Save would write the empty scene over opened.ksprj.
    studio->openScene(QUrl::fromLocalFile(foreign));
    EXPECT_TRUE(studio->sceneUrl().isEmpty());
    studio->saveScene();
    QFile file(foreign);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a scene")) << "the unreadable file is untouched";

    // A new scene after an opened one: Save does nothing until Save As.
    studio->openScene(QUrl::fromLocalFile(opened));
    // Read at once, before the new scene is made, as the bytes to compare with after the Save.
    const QByteArray before = [&] {
        QFile f(opened);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    studiotest::answerName("Other");
    studio->newPip();
    EXPECT_TRUE(studio->sceneUrl().isEmpty());
    studio->saveScene();
    QFile again(opened);
    ASSERT_TRUE(again.open(QIODevice::ReadOnly));
    EXPECT_EQ(again.readAll(), before);

    // A missing file is told and changes nothing.
    SceneManager* document = studio->sceneManager();
    QString told;
    studiotest::answerBox(&told);
    studio->openScene(QUrl::fromLocalFile(home.path() + "/missing.ksprj"));
    EXPECT_EQ(told, "error|Cannot open to title");
    EXPECT_EQ(studio->sceneManager(), document);

    // A save that cannot be written (its folder went away) is told and not listed as recent.
    QDir().mkpath(home.path() + "/gone");
    const QString vanished = sceneFile(home.path() + "/gone/scene.ksprj", 60);
    studio->openScene(QUrl::fromLocalFile(vanished));
    ASSERT_EQ(studio->sceneUrl().toLocalFile(), vanished);
    ASSERT_TRUE(QDir(home.path() + "/gone").removeRecursively());
    // The files opened so far may have filled the list. Cleared here, it can be empty at the end
    // only if the failed save added nothing.
    QSettings().remove("recentFileList");
    told.clear();
    studiotest::answerBox(&told);
    studio->saveScene();
    EXPECT_TRUE(told.startsWith("Warning|")) << told.toStdString();
    EXPECT_TRUE(QSettings().value("recentFileList").toStringList().isEmpty());
}

TEST_F(StudioStandalone, ACancelledSceneNameEndsTheNewSceneCommand)
{
    start();
    const QString opened = sceneFile(home.path() + "/kept.ksprj", 90);
    studio->openScene(QUrl::fromLocalFile(opened));
    // The four commands are run through pointers to members, so all of them have to pass the same
    // checks. The cancel is set up anew in each pass, since it answers one dialog.
    for (void (KinetStudio::*command)() : {&KinetStudio::newKinet, &KinetStudio::newTransition, &KinetStudio::newPip,
                                           &KinetStudio::newVirtualStudio}) {
        studiotest::cancelName();
        (studio.get()->*command)();
        SceneManager* document = studio->sceneManager();
        ASSERT_NE(document, nullptr);
        // The command has already put an empty document without a file in place of the opened
        // scene when the name is cancelled. The Save after the loop therefore has nowhere to
        // write.
        EXPECT_EQ(document->currentScene(), nullptr) << "no scene was made";
        EXPECT_TRUE(document->sceneList().isEmpty());
        EXPECT_TRUE(studio->sceneUrl().isEmpty());
    }
    studio->saveScene();
    std::unique_ptr<SceneManager, void (*)(SceneManager*)> kept(SceneFiles::instance()->load(opened),
                                                                 SceneManager::destorySceneManager);
    ASSERT_TRUE(kept);
    // The empty document has no scenes, so a Save that had reached the file would have left zero
    // here.
    EXPECT_EQ(kept->sceneList().size(), 1) << "nothing was saved over the file";
}

// The kinetstudio program: its window comes up on the scene file given, titled as the beta
// editor, and a termination request ends it in order, keeping its layout under "studio/".
TEST_F(StudioStandalone, SaveAsHasAKeyWhereThePlatformHasNone)
{
    start();
    const QList<QKeySequence> platform = QKeySequence::keyBindings(QKeySequence::SaveAs);
    // Qt's standard keys depend on the platform and can be an empty list. The expected value is
    // worked out in the same way at run time: Ctrl+Shift+S for an empty list, otherwise the
    // platform's keys unchanged.
    const QList<QKeySequence> expected =
        platform.isEmpty() ? QList<QKeySequence>{QKeySequence("Ctrl+Shift+S")} : platform;
    EXPECT_EQ(studio->actionSaveAs->shortcuts(), expected);
    EXPECT_FALSE(studio->actionSaveAs->shortcut().isEmpty());
}

TEST_F(StudioStandalone, EndingWithUnsavedEditsAsksAndSavesTheSceneWhenTold)
{
    enum class End { CloseWindow, FileExit };
    struct Case {
        End end;
        QMessageBox::StandardButton answer;
        bool saved;
    } cases[] = {
        {End::CloseWindow, QMessageBox::Cancel, false},
        {End::CloseWindow, QMessageBox::No, false},
        {End::CloseWindow, QMessageBox::Yes, true},
        // Last: the quit it ends with leaves this process no event loop to run.
        {End::FileExit, QMessageBox::Yes, true},
    };
    // Without edits the window closes without a question.
    start(sceneFile(home.path() + "/untouched.ksprj", 90));
    studio->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
    studio->close();
    EXPECT_FALSE(studio->isVisible());
    studio.reset();

    for (const Case& c : cases) {
        // Names the failing pass by a number: closing with Yes gives 1, File Exit with Yes gives
        // 11, and the two passes that do not save give 0.
        SCOPED_TRACE(int(c.end) * 10 + int(c.saved));
        // The same file is written afresh in each pass, so a rectangle saved by one pass cannot be
        // mistaken for the next one's.
        const QString path = sceneFile(home.path() + "/quitting.ksprj", 90);
        start(path);
        studio->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
        SceneManager* document = studio->sceneManager();
        ASSERT_NE(document, nullptr);
        EXPECT_FALSE(studio->hasUnsavedEdits()) << "as opened";
        BaseEditor* bar = studiotest::addRectangle(document, document->currentScene(), QRectF(-100, -20, 200, 40),
                                                   QPointF(300, 200));
        ASSERT_NE(bar, nullptr);
        const QString barName = bar->name();
        EXPECT_TRUE(studio->hasUnsavedEdits());
        QString asked;
        // Set up before the window is told to close: the question is asked during that call, and
        // its text is compared straight after it. The question names the file without its
        // extension.
        apptest::answerNext<QMessageBox>([&](QMessageBox* box) {
            asked = box->text();
            box->button(c.answer)->click();
        });
        if (c.end == End::FileExit)
            studio->actionExit->trigger();
        else
            studio->close();
        EXPECT_EQ(asked, "Do you want to save the changes made to the document quitting?\n"
                         "If you do not save, your changes will be lost.");
        if (c.end == End::CloseWindow) {
            EXPECT_EQ(studio->isVisible(), c.answer == QMessageBox::Cancel) << "Cancel keeps the window";
        }
        // Read back by the studio's file tool.
        EXPECT_EQ(studiotest::savedValue(path, barName, "size").toArray().size() == 4, c.saved);
        // Only Yes clears the edits; after Cancel and also after No the document still counts as
        // changed.
        EXPECT_EQ(studio->hasUnsavedEdits(), !c.saved);
        // Ends this window before the next pass calls start(), which would otherwise build the new
        // one beside it.
        studio.reset();
    }
}

TEST_F(StudioStandalone, TheKinetstudioProgramOpensASceneFileAndKeepsItsLayoutWhenEnded)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "xdotool is needed to find the program's window";
    const QString path = sceneFile(home.path() + "/opening.ksprj", 120);
    const QString config = home.path() + "/program-config";
    const ProgramRun run = runProgram(home.path(), config, path);
    ASSERT_TRUE(run.shown) << run.output.right(2000).toStdString();
    EXPECT_TRUE(run.title.startsWith("opening.ksprj - KinetStudio ")) << "it names its file: " << run.title.toStdString();
    ASSERT_TRUE(run.ended) << "a termination request ends the program";
    EXPECT_EQ(run.status, QProcess::NormalExit);
    EXPECT_EQ(run.exitCode, 0);
    // Read after the program has ended, because its layout is stored on the way out.
    QSettings kept(config + "/Brellin/Tornquil.conf", QSettings::IniFormat);
    for (const char* key : {"studio/windowGeometry", "studio/windowState", "studio/mainSplitter", "studio/leftSplitter"})
        EXPECT_TRUE(kept.contains(key)) << key;
    EXPECT_FALSE(kept.contains("windowGeometry")) << "the live window's key stays its own";
}

// The default stroke and fill the studio keeps in its settings come back at the next start and
// are still there after it: the program reads them as what they are from its first setting on.
TEST_F(StudioStandalone, TheDefaultStrokeAndFillSurviveRestartsOfTheProgram)
{
    if (QStandardPaths::findExecutable("xdotool").isEmpty())
        GTEST_SKIP() << "xdotool is needed to find the program's window";
    const QString config = home.path() + "/program-config";
    const QString file = config + "/Brellin/Tornquil.conf";
    StrokeStyle stroke(1);
    stroke.color = QColor(0, 200, 0);
    stroke.width = 7;
    const FillStyle fill(1, QColor(0, 0, 200));
    {
        GraphicsScene::setCanvasSize(QSize(1920, 1080));
        // The settings object lives in this inner scope so that its destructor writes the file
        // before the program is started on it.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue("ks.stroke.color", QVariant::fromValue(stroke));
        settings.setValue("ks.fill.color", QVariant::fromValue(fill));
    }
    // The first run reads the values written above; the second reads whatever the first one left,
    // so a value lost on writing back shows up too.
    for (int start = 0; start < 2; ++start) {
        SCOPED_TRACE(start);
        // Held on a while: a write of the settings soon after the start kept the lost values.
        const ProgramRun run = runProgram(home.path(), config, QString(), 2500);
        ASSERT_TRUE(run.shown) << run.output.right(2000).toStdString();
        ASSERT_TRUE(run.ended);
        // Qt prints these words when a stored value has a type it does not know yet, that is, when
        // settings are read before the type is registered.
        EXPECT_FALSE(run.output.contains("unable to load type")) << run.output.right(2000).toStdString();
        // The width is kept relative to the canvas: read at the program's 1920 x 1080.
        GraphicsScene::setCanvasSize(QSize(1920, 1080));
        QSettings kept(file, QSettings::IniFormat);
        const StrokeStyle read = kept.value("ks.stroke.color").value<StrokeStyle>();
        // The stroke is compared part by part, because its width is converted to a share of the
        // canvas and back and may differ in the last digits of a double. The fill has no such part
        // and is compared whole.
        EXPECT_EQ(read.type, stroke.type);
        EXPECT_EQ(read.color, stroke.color);
        EXPECT_DOUBLE_EQ(read.width, stroke.width);
        EXPECT_EQ(kept.value("ks.fill.color").value<FillStyle>(), fill);
    }
}

TEST_F(StudioStandalone, SaveAsNamesTheNewFileInTheStatusBarAndTitleAndSavesGoThere)
{
    const QString old = sceneFile(home.path() + "/old.ksprj", 90);
    start(old);
    studio->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
    QLabel* project = studio->findChild<QLabel*>("projectName");
    ASSERT_NE(project, nullptr);
    EXPECT_EQ(project->text(), "Project : " + QUrl::fromLocalFile(old).toString());
    EXPECT_TRUE(studio->windowTitle().startsWith("old.ksprj - KinetStudio ")) << studio->windowTitle().toStdString();

    const QString renamed = home.path() + "/new.ksprj";
    tqtest::answerFileDialog(renamed);
    apptest::typeShortcut(studio.get(), Qt::Key_S, Qt::ControlModifier | Qt::ShiftModifier);
    ASSERT_TRUE(waitUntil([&] { return QFileInfo(renamed).isFile(); }, 30000));
    EXPECT_EQ(project->text(), "Project : " + QUrl::fromLocalFile(renamed).toString());
    EXPECT_TRUE(studio->windowTitle().startsWith("new.ksprj - KinetStudio ")) << studio->windowTitle().toStdString();
    EXPECT_TRUE(studio->windowTitle().endsWith(" Beta"));

    // The next Save goes to the new file; the old one stays as it was.
    const QByteArray before = [&] {
        QFile f(old);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    // 45 differs from the 90 the scene came with, so finding it in the new file proves that this
    // Save was written there.
    studio->sceneManager()->currentScene()->setDuration(45);
    apptest::typeShortcut(studio.get(), Qt::Key_S);
    const QString sceneName = studio->sceneManager()->currentScene()->name();
    EXPECT_EQ(studiotest::savedValue(renamed, sceneName, "duration", "1920x1080"), QJsonValue(45));
    QFile f(old);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);
}

TEST_F(StudioStandalone, AFileWithAChildUnderAShapeOpensWhole)
{
    const QString path = home.path() + "/nested.ksprj";
    // The tool builds three levels: an ellipse under the rectangle AAA and a text under that
    // ellipse. The file is made outside the studio, so opening it tests the load alone.
    const studiotest::ToolResult made = studiotest::runTool(
        "new\n"
        "create RectangleShape - AAA {\"displayType\":true,\"size\":[-200,-100,400,200],\"position\":[500,300]}\n"
        "create EllipseShape @AAA EEE {\"displayType\":true,\"size\":[-50,-50,100,100]}\n"
        "create Text @EEE Caption {\"displayType\":true}\n"
        "save " + path + "\n",
        "1920x1080");
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    start(path);
    SceneManager* document = studio->sceneManager();
    ASSERT_NE(document, nullptr);
    EXPECT_FALSE(document->isPartialLoad()) << document->failedTypes().join(',').toStdString();
    SceneEditor* scene = document->currentScene();
    // The cast gives null both for a missing alias and for an object of another kind; the ASSERT
    // below catches either before the pointers are used.
    auto* ellipse = dynamic_cast<BaseEditor*>(scene->findChildAlias("EEE"));
    auto* caption = dynamic_cast<BaseEditor*>(scene->findChildAlias("Caption"));
    ASSERT_TRUE(ellipse && caption);
    EXPECT_EQ(ellipse->parentEditor()->aliasName(), "AAA");
    EXPECT_EQ(caption->parentEditor(), ellipse);
    EXPECT_NE(ellipse->keyframeManagerEditor(), nullptr) << "its keyframes came with it";
    // This is the box the next test waits for, found by the same object name; a file that opens
    // whole must not bring it up.
    EXPECT_EQ(studio->findChild<QMessageBox*>("leftOutBox"), nullptr);
}

TEST_F(StudioStandalone, AnObjectTheLoadCannotRebuildIsNamedAndItsFileKept)
{
    // A group under a shape, which no edit makes: the shape does not hold groups.
    const QString path = home.path() + "/received.ksprj";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // The objects are linked by parentnode: R holds S, S holds A, A holds the group G, and G
        // holds K. As the shape A refuses G, K loses its parent as well, which is why the box must
        // name the group and leave K out.
        file.write("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Scene version=\"KinetStudio 1.0\">\n"
                   "  <Object name=\"R\" typename=\"Root\">\n"
                   "    <Property id=\"createSize\" type=\"17\" value=\"1920 1080\"></Property>\n"
                   "  </Object>\n"
                   "  <Object name=\"S\" typename=\"Scene\" parentnode=\"R\"></Object>\n"
                   "  <Object name=\"A\" typename=\"RectangleShape\" parentnode=\"S\">\n"
                   "    <Property id=\"aliasName\" type=\"7\" value=\"AAA\"></Property>\n"
                   "  </Object>\n"
                   "  <Object name=\"G\" typename=\"Group\" parentnode=\"A\">\n"
                   "    <Property id=\"aliasName\" type=\"7\" value=\"Inner\"></Property>\n"
                   "  </Object>\n"
                   "  <Object name=\"K\" typename=\"KeyframeManager\" parentnode=\"G\"></Object>\n"
                   "</Scene>\n");
    }
    const QByteArray bytes = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    start(path);
    studio->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
    QMessageBox* box = nullptr;
    // The box is looked up again at each try and has to be visible, since it may appear only after
    // the window does.
    ASSERT_TRUE(waitUntil([&] { return (box = studio->findChild<QMessageBox*>("leftOutBox")) && box->isVisible(); }));
    EXPECT_TRUE(box->text().contains("Group \"Inner\"")) << box->text().toStdString();
    EXPECT_FALSE(box->text().contains("KeyframeManager")) << "what stood under it is not named again";
    EXPECT_TRUE(box->text().contains(QDir::toNativeSeparators(path))) << box->text().toStdString();
    // Closing may delete the box. The QPointer then turns null, so the wait below ends on a
    // deleted box as well as on a hidden one and never touches freed memory.
    const QPointer<QMessageBox> told = box;
    QTest::mouseClick(box->buttons().value(0), Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return !told || !told->isVisible(); }));
    // The rest of the scene is opened normally: the shape that could not hold the group is there.
    EXPECT_NE(studio->sceneManager()->currentScene()->findChildAlias("AAA"), nullptr);

    // Save asks for another file; the file on disk keeps what the scene lost.
    const tqtest::DialogAnswer asked = tqtest::cancelFileDialog();
    apptest::typeShortcut(studio.get(), Qt::Key_S);
    EXPECT_TRUE(waitUntil([&] { return asked.closed(); }, 30000));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), bytes);
    // A partly loaded scene keeps its file's address, unlike an unreadable file, which leaves it
    // empty; cancelling the dialog does not change it.
    EXPECT_EQ(studio->sceneUrl().toLocalFile(), path);
}
