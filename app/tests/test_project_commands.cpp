// The main window's project commands as the operator works them: the close question and its
// buttons, the save question before another project replaces the open one (New, Open, a recent
// file, a restart), the loading sheet with its texts and progress, the video format a project
// file gives (and the ones refused), and snapshots stored or reported.
#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/project/ProjectManager.h"
#include "app/shell/ProjectLoadingDialog.h"
#include "app/shell/Restart.h"
#include "app/switcher/TransitionListWidget.h"
#include "app/tests/AppTestSupport.h"
#include "app/outputs/RecordingSources.h"
#include "app/window/WindowManager.h"
#include "libwidgets/widgets/progress/ProgressBar.h"

#include <QAbstractButton>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>
#include <QPainter>
#include <QSettings>
#include <QStatusBar>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

using apptest::TempHome;

namespace {
// Starts from the default document and replaces its whole APPLICATION object, because
// QJsonObject::insert overwrites a value under the same key. The result has exactly the three
// entries given here; INTERLACED is absent, and the format tests rely on that reading as
// progressive.
QJsonObject projectDocument(const QString& resolution, const QString& rate, const QString& name = "TornquilTest")
{
    ModelData defaults(nullptr);
    QJsonObject document = defaults.defaultJson();
    document.insert("APPLICATION", QJsonObject{{"APPNAME", name}, {"RESOLUTION", resolution}, {"FRAMERATE", rate}});
    return document;
}

// Returns the path so that a test can write a file and name it in one expression. An existing file
// is truncated first, and the QFile destructor flushes and closes it, so the contents can be read
// as soon as the call returns.
QString writeProject(const QString& path, const QJsonObject& document)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(document).toJson());
    return path;
}

// A file that is missing or cannot be opened reads as empty. The restart test depends on this,
// since it polls a file that another process has yet to create.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Answers the next modal message box by clicking the button with the given text; the box seen
// is kept in *seen (its title and text) for the checks.
struct Answer {
    QString title;
    QString text;
    QStringList buttons;
    // Stays false when no message box came up, or when the modal was some other kind of widget.
    // Tests check it before they trust the texts.
    bool shown = false;
};

// Must be called before the action that shows the box, because that action blocks in the box's own
// event loop and the test gets no turn until the box is answered. The pointer is kept until then,
// so the Answer has to outlive the modal.
void answerBox(const QString& button, Answer* seen)
{
    apptest::answerNextModal([button, seen](QWidget* modal) {
        auto* box = qobject_cast<QMessageBox*>(modal);
        // Another modal, such as the project dialog, is closed so that the blocked call returns.
        // seen->shown stays false, and that is how a test learns that the expected question was
        // not the first thing to appear.
        if (!box) {
            modal->close();
            return;
        }
        seen->shown = true;
        seen->title = box->windowTitle();
        seen->text = box->text();
        // The texts are collected in a pass of their own before any click, since the click ends
        // the box.
        for (QAbstractButton* b : box->buttons())
            seen->buttons << b->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == button) {
                QTest::mouseClick(b, Qt::LeftButton);
                return;
            }
        // No button carries the exact text: the box is rejected so the test does not hang. It
        // still counts as shown, and the collected button texts tell which labels there were.
        box->reject();
    });
}
} // namespace

// Gives each test a bound main window with news.tqprj open as 1920x1080 at 50. home is declared
// before manager, so the folder object is built first and destroyed last.
class ProjectCommandsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = new ModelManager(nullptr);
        new MediaManager;
        window = WindowManager::instance();
        window->initModelBinding();
        // The document goes into the manager first and the file is written from there, so memory
        // and disk hold the same project before it is loaded.
        manager.setJsonObject(projectDocument("1920x1080", "50"));
        // The base name matters: the questions checked below speak of "the document news".
        path = home.path() + "/news.tqprj";
        writeProject(path, manager.jsonObject());
        manager.projectLoad(path, *manager.projectPreset(), true);
        // The restart request is held outside the fixture, so one left by an earlier test would
        // still be set here.
        Restart::cancel();
    }
    // A closed main window quits the application, and a quit outside the application's own
    // loop leaves every later event loop of the process ending at once (modal dialogs, waits
    // for replies): one pass of that loop undoes it for the tests after this one.
    void TearDown() override
    {
        // A zero timer fires once exec() is running, so exit() ends exactly that pass. Without it
        // exec() would sit waiting for some other quit.
        QTimer::singleShot(0, QCoreApplication::instance(), [] { QCoreApplication::exit(0); });
        QCoreApplication::exec();
    }

    TempHome home;
    ProjectManager manager;
    ModelManager* model = nullptr;
    WindowManager* window = nullptr;
    QString path;
};

// Checks that the question belongs to the window and is reused: the second Ctrl+W must bring back
// the same box with the same texts.
TEST_F(ProjectCommandsTest, CloseAsksTheSameQuestionTwiceWithWideButtons)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Qt matches window shortcuts only for the active window, so the window is activated before
    // each key press.
    QApplication::setActiveWindow(window);
    QTest::keyClick(window->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    // The question does not block. The key press returns with the box still on screen, so it is
    // inspected and clicked directly here instead of through answerBox.
    QMessageBox* box = window->closeQuestion();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    EXPECT_EQ(box->windowTitle(), "Quit");
    const QString text = box->text();
    EXPECT_EQ(text, "Do you want to save the changes made to the document news?\nIf you do not save, your changes will be lost.");
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), "Save");
    EXPECT_EQ(box->button(QMessageBox::No)->text(), "Don't Save");
    EXPECT_EQ(box->button(QMessageBox::Cancel)->text(), "Cancel");
    // The widths are read while the box is visible, when its layout has given the buttons their
    // real size.
    for (QAbstractButton* button : box->buttons())
        EXPECT_GE(button->width(), 80) << qPrintable(button->text());
    QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
    EXPECT_TRUE(apptest::waitUntil([box] { return !box->isVisible(); }));
    EXPECT_TRUE(window->isVisible());

    // The project is renamed meanwhile: the question keeps the texts of its first showing.
    manager.setProjectFile(home.path() + "/other.json");
    QApplication::setActiveWindow(window);
    QTest::keyClick(window->windowHandle(), Qt::Key_W, Qt::ControlModifier);
    // The same pointer proves that Cancel hides the box without replacing it, so the pointer taken
    // at the first showing can still be used for the checks below.
    ASSERT_EQ(window->closeQuestion(), box);
    EXPECT_TRUE(box->isVisible());
    EXPECT_EQ(box->text(), text);
    QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
}

// Nothing is written to template.json; the project just carries that path. The question then
// offers "Save..." with dots, while its text still uses the base name, template.
TEST_F(ProjectCommandsTest, AProjectWithoutItsOwnFileOffersSaveWithADialog)
{
    manager.projectLoad(home.path() + "/template.json", *manager.projectPreset(), true);
    window->close();
    ASSERT_NE(window->closeQuestion(), nullptr);
    EXPECT_EQ(window->closeQuestion()->button(QMessageBox::Yes)->text(), "Save...");
    // section('?', 0, 0) cuts the text at the first question mark, so the warning about lost
    // changes is not compared.
    EXPECT_EQ(window->closeQuestion()->text().section('?', 0, 0), "Do you want to save the changes made to the document template");
    QTest::mouseClick(window->closeQuestion()->button(QMessageBox::Cancel), Qt::LeftButton);
}

namespace {
// Closes the window answering the question with button; whether the file was rewritten.
bool closeAnswering(WindowManager* window, const QString& path, QMessageBox::StandardButton button)
{
    // The file is replaced behind the manager's back by one that holds just a marker, while the
    // project stays in memory. A save at closing therefore removes the marker and brings
    // APPLICATION back; without a save the marker survives.
    writeProject(path, QJsonObject{{"marker", 1}});
    // Both keys are removed first, so finding them after the close proves that this close stored
    // them, whichever of the two answers was given.
    QSettings().remove("mainSplitter");
    QSettings().remove("mediaSplitter");
    window->close();
    EXPECT_NE(window->closeQuestion(), nullptr);
    // A function that returns a value cannot use ASSERT_ macros, so the null case is reported by
    // the EXPECT above and left by hand before the pointer is used.
    if (!window->closeQuestion())
        return false;
    EXPECT_TRUE(window->closeQuestion()->isVisible());
    QTest::mouseClick(window->closeQuestion()->button(button), Qt::LeftButton);
    EXPECT_TRUE(apptest::waitUntil([window] { return !window->isVisible(); }));
    EXPECT_TRUE(QSettings().contains("mainSplitter"));
    EXPECT_TRUE(QSettings().contains("mediaSplitter"));
    const QJsonObject stored = QJsonDocument::fromJson(readAll(path)).object();
    // Exactly one of the two keys must be there. A truncated or unreadable file parses to an empty
    // object, which has neither, and fails here instead of passing for a rewritten file.
    EXPECT_NE(stored.contains("marker"), stored.contains("APPLICATION"));
    return !stored.contains("marker");
}
} // namespace

TEST_F(ProjectCommandsTest, SaveRewritesTheFileWhenClosing)
{
    EXPECT_TRUE(closeAnswering(window, path, QMessageBox::Yes));
}

TEST_F(ProjectCommandsTest, DontSaveLeavesTheFileWhenClosing)
{
    EXPECT_FALSE(closeAnswering(window, path, QMessageBox::No));
}

// The list is handed the address of a panel that lives on this test's stack, so the list is hidden
// again before the panel goes out of scope. Page 1 of the container is the browser and page 0 the
// one it returns to.
TEST_F(ProjectCommandsTest, TheSwitcherColumnShowsTheTransitionBrowserForAPanel)
{
    TransitionWidget panel;
    panel.setTransitionLayer(1);
    window->showTransitionList(&panel, true);
    EXPECT_EQ(window->form()->switcherContainer->currentIndex(), 1);
    EXPECT_EQ(window->form()->transitionList->currentPanel(), &panel);
    EXPECT_TRUE(window->form()->transitionList->currentFlag());
    window->hideTransitionList();
    EXPECT_EQ(window->form()->switcherContainer->currentIndex(), 0);
}

// Three ways to replace the project are tried in turn, each answered with Cancel, and after each
// one the manager must still hold news.tqprj. Every attempt needs its own Answer and its own
// answerBox call, because one call serves one modal.
TEST_F(ProjectCommandsTest, OpeningAnotherProjectAsksFirstAndCancelKeepsTheOpenOne)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QString other = writeProject(home.path() + "/studio.tqprj", projectDocument("1280x720", "50"));
    Answer seen;
    answerBox("Cancel", &seen);
    window->openProject(other);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.text.section('?', 0, 0), "Do you want to save the changes made to the document news");
    EXPECT_EQ(seen.buttons.size(), 3);
    EXPECT_TRUE(seen.buttons.contains("Save") && seen.buttons.contains("Don't Save")) << qPrintable(seen.buttons.join(','));
    EXPECT_EQ(manager.projectFile(), path);
    EXPECT_EQ(manager.projectPreset()->videoOutput()->width, 1920);

    // A recent file asks the same way.
    window->setCurrentProjectFile(other);
    // value(0) gives a null pointer for an empty list where indexing would fail, so the check
    // below can report it.
    QAction* recent = window->recentFileActions().value(0);
    ASSERT_NE(recent, nullptr);
    ASSERT_EQ(recent->data().toString(), other);
    Answer again;
    answerBox("Cancel", &again);
    // trigger() runs the connected slots before it returns, so the question has been asked and
    // answered by the next line.
    recent->trigger();
    EXPECT_TRUE(again.shown);
    EXPECT_EQ(manager.projectFile(), path);

    // New... asks before the project dialog shows.
    Answer fresh;
    answerBox("Cancel", &fresh);
    // Cancel makes newProject return false. Had the project dialog come first, answerBox would
    // have closed it and left fresh.shown false.
    EXPECT_FALSE(window->newProject());
    EXPECT_TRUE(fresh.shown);
    EXPECT_EQ(manager.projectFile(), path);
}

// The sheet is gone when openProject returns, so it can be watched only from inside the load; the
// progress signal serves as that moment.
TEST_F(ProjectCommandsTest, TheLoadingSheetNamesTheDocumentAndTheProjectTakesItsFormat)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QString other = writeProject(home.path() + "/studio.tqprj", projectDocument("1280 x 720", "50"));
    QStringList titles;
    int ranges = 0;
    // The connection ends with this context object. It is declared after titles and ranges and so
    // destroyed before them, which keeps the lambda from running on dead references.
    QObject probe;
    QObject::connect(&manager, &ProjectManager::progressRangeChanged, &probe, [&] {
        ++ranges;
        // The sheet is looked up as a child of the window. If it were missing, titles would stay
        // empty and the comparison after the load would fail.
        auto* sheet = window->findChild<ProjectLoadingDialog*>();
        if (sheet) {
            titles << sheet->form().titleLabel->text();
            EXPECT_TRUE(sheet->isVisible());
            EXPECT_TRUE(sheet->isModal());
        }
    });
    Answer seen;
    answerBox("Don't Save", &seen);
    window->openProject(other);
    EXPECT_TRUE(seen.shown);
    // A single range signal means a single load; together with the one title it shows that the
    // sheet was already up and named when the load began.
    EXPECT_EQ(ranges, 1);
    EXPECT_EQ(titles, QStringList{"Opening document studio"});
    EXPECT_EQ(manager.projectFile(), other);
    EXPECT_EQ(manager.projectPreset()->videoOutput()->width, 1280);
    EXPECT_EQ(manager.projectPreset()->videoOutput()->height, 720);
    EXPECT_DOUBLE_EQ(manager.projectPreset()->videoOutput()->frameRate, 50.0);
    EXPECT_FALSE(manager.projectPreset()->videoOutput()->interlaced);
    EXPECT_EQ(window->windowTitle(), "Tornquil - studio");
    EXPECT_EQ(window->findChild<ProjectLoadingDialog*>(), nullptr) << "the sheet goes with the call";
    // The setting holds the folder of the opened file, not the file itself.
    EXPECT_EQ(QSettings().value("lastProjectDir").toString(), home.path());
}

// Drives a sheet that is never shown through its two slots and checks that each step adds its
// weight to a running total and picks the label by its type.
TEST_F(ProjectCommandsTest, TheSheetShowsTheKindOfItemAndAdvancesByItsWeight)
{
    ProjectLoadingDialog sheet(window);
    EXPECT_EQ(sheet.windowTitle(), "Tornquil");
    EXPECT_EQ(sheet.form().titleLabel->text(), "initialize");
    EXPECT_EQ(sheet.form().progressLabel->text(), "initialize");
    EXPECT_FALSE(sheet.form().progressBar->isTextVisible());
    EXPECT_EQ(sheet.size(), QSize(431, 88));
    // The slots are invoked by name through the meta-object. Sender and receiver share a thread,
    // so the call is direct and its effect can be read on the next line.
    QMetaObject::invokeMethod(&sheet, "progressRange", Q_ARG(int, 0), Q_ARG(int, 200));
    struct Step {
        int type;
        const char* label;
        // The total expected after the step, not the weight that is sent.
        int value;
    };
    // The weights sent are the differences between neighbouring values: 10, 2, 3, 5, 1, 1 and 8,
    // which add up to 30 of 200. Types 7 and 100 share the transition label.
    const Step steps[] = {{1, "Loading Device...", 10}, {2, "Loading Clip...", 12},      {3, "Loading Still...", 15},
                          {4, "Loading M/E ...", 20},   {5, "Loading Audio...", 21},     {100, "Loading Transition...", 22},
                          {7, "Loading Transition...", 30}};
    int last = 0;
    for (const Step& s : steps) {
        QMetaObject::invokeMethod(&sheet, "progressStep", Q_ARG(int, s.type), Q_ARG(int, s.value - last));
        last = s.value;
        EXPECT_EQ(sheet.form().progressLabel->text(), s.label) << s.type;
        EXPECT_EQ(sheet.form().progressBar->value(), s.value) << s.type;
    }
    // The bar stands at 30 here. If the count carried over, the next step of 10 would give 40
    // instead of 10.
    QMetaObject::invokeMethod(&sheet, "progressRange", Q_ARG(int, 0), Q_ARG(int, 50));
    QMetaObject::invokeMethod(&sheet, "progressStep", Q_ARG(int, 1), Q_ARG(int, 10));
    EXPECT_EQ(sheet.form().progressBar->value(), 10) << "a new range starts the count again";
}

// Each row is a resolution, a rate and a program name with the verdict expected for them, and with
// the values the output structure must hold afterwards, refused formats included.
TEST(ProjectFormatTest, TheFileGivesTheFormatAndCanvasesTheEngineCannotRunAreRefused)
{
    using Format = ProjectLoadingDialog::Format;
    struct Case {
        const char* resolution;
        const char* rate;
        const char* app;
        Format format;
        // What the output holds after the call. An unsupported format is still filled in as read;
        // a document that is no project leaves the defaults, 1920x1080 at 60.
        int width, height;
        double fps;
    };
    // The rows mark the limits: 7680x4320 at 120 passes while a rate of 121 or an odd width of
    // 1279 is refused. "1280*720" does not parse as a size, so the canvas stays at the default
    // 1920x1080 while the rate of 25 is taken. "fast" reads as 0 and is refused like a zero rate.
    // An empty resolution, an empty rate or another APPNAME makes it no project.
    const Case cases[] = {
        {"1280x720", "50", "TornquilTest", Format::Valid, 1280, 720, 50},
        {"1280 x 720", "29.97", "TornquilTest", Format::Valid, 1280, 720, 29.97},
        {"1280*720", "25", "TornquilTest", Format::Valid, 1920, 1080, 25},
        {"0x0", "30", "TornquilTest", Format::Unsupported, 0, 0, 30},
        {"100000x100000", "30", "TornquilTest", Format::Unsupported, 100000, 100000, 30},
        {"1279x720", "30", "TornquilTest", Format::Unsupported, 1279, 720, 30},
        {"7680x4320", "120", "TornquilTest", Format::Valid, 7680, 4320, 120},
        {"1920x1080", "0", "TornquilTest", Format::Unsupported, 1920, 1080, 0},
        {"1920x1080", "121", "TornquilTest", Format::Unsupported, 1920, 1080, 121},
        {"1920x1080", "fast", "TornquilTest", Format::Unsupported, 1920, 1080, 0},
        {"", "30", "TornquilTest", Format::NotAProject, 1920, 1080, 60},
        {"1280x720", "", "TornquilTest", Format::NotAProject, 1920, 1080, 60},
        {"1280x720", "50", "APPNAME", Format::NotAProject, 1920, 1080, 60},
    };
    for (const Case& c : cases) {
        // Names the row in every failure message below, since the checks share the same lines.
        SCOPED_TRACE(std::string(c.resolution) + " @ " + c.rate + " " + c.app);
        // A fresh structure for each row; values left from the row before would hide whether the
        // call wrote anything.
        ProjectModel::VideoOutput video;
        EXPECT_EQ(ProjectLoadingDialog::readFormat(projectDocument(c.resolution, c.rate, c.app), video), c.format);
        EXPECT_EQ(video.width, c.width);
        EXPECT_EQ(video.height, c.height);
        EXPECT_DOUBLE_EQ(video.frameRate, c.fps);
        EXPECT_FALSE(video.interlaced);
    }
    ProjectModel::VideoOutput video;
    QJsonObject interlaced = projectDocument("1920x1080", "25");
    // toObject() returns a copy, so the changed APPLICATION has to be inserted back into the
    // document to take effect.
    QJsonObject application = interlaced.value("APPLICATION").toObject();
    application.insert("INTERLACED", true);
    interlaced.insert("APPLICATION", application);
    EXPECT_EQ(ProjectLoadingDialog::readFormat(interlaced, video), Format::Valid);
    EXPECT_TRUE(video.interlaced);
    EXPECT_EQ(ProjectLoadingDialog::readFormat(QJsonObject(), video), Format::NotAProject);
}

// The format is judged before anything else is asked: answerBox serves the first modal only, and
// that one must be the error, not the save question.
TEST_F(ProjectCommandsTest, AProjectOfAnUnrunnableFormatIsRefusedWithAMessage)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QString empty = writeProject(home.path() + "/empty.tqprj", projectDocument("0x0", "30"));
    Answer seen;
    answerBox("OK", &seen);
    window->openProject(empty);
    ASSERT_TRUE(seen.shown);
    EXPECT_EQ(seen.title, "error");
    EXPECT_EQ(seen.text, "Cannot open to project");
    EXPECT_EQ(manager.projectFile(), path);
    EXPECT_EQ(manager.projectPreset()->videoOutput()->width, 1920);

    // The sheet on its own refuses another program's file without a word.
    const QString foreign = writeProject(home.path() + "/foreign.tqprj", projectDocument("1280x720", "50", "APPNAME"));
    // Connected after the first refusal, so the count covers just the two files given to the sheet
    // below.
    int ranges = 0;
    QObject probe;
    QObject::connect(&manager, &ProjectManager::progressRangeChanged, &probe, [&] { ++ranges; });
    {
        // No answer is prepared for these two calls, so a modal message here would leave the test
        // hanging. A count of 0 shows that neither the foreign file nor the missing one got as far
        // as loading.
        ProjectLoadingDialog sheet(window);
        sheet.openProject(foreign);
        sheet.openProject(home.path() + "/missing.tqprj");
    }
    EXPECT_EQ(ranges, 0);
    EXPECT_EQ(manager.projectFile(), path);
}

// Follows a restart request through its life: made by restartApp, withdrawn by Cancel, kept
// through Don't Save until the window is gone, and used up by the first launch.
TEST_F(ProjectCommandsTest, ARestartAsksAndStartsTheNewInstanceWithTheProjectOnlyAtTheEnd)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->restartApp();
    QMessageBox* box = window->closeQuestion();
    ASSERT_NE(box, nullptr);
    ASSERT_TRUE(box->isVisible());
    QTest::mouseClick(box->button(QMessageBox::Cancel), Qt::LeftButton);
    EXPECT_FALSE(Restart::isRequested()) << "Cancel: no restart";
    EXPECT_TRUE(window->isVisible());

    window->restartApp();
    ASSERT_TRUE(box->isVisible());
    // The request already stands while the question is open; it is Cancel that takes it back.
    EXPECT_TRUE(Restart::isRequested());
    QTest::mouseClick(box->button(QMessageBox::No), Qt::LeftButton);
    EXPECT_TRUE(apptest::waitUntil([this] { return !window->isVisible(); }));
    ASSERT_TRUE(Restart::isRequested());
    EXPECT_EQ(Restart::projectPath(), path);

    // The exit path starts the program with the project path as its only argument.
    const QString script = home.path() + "/restart.sh";
    const QString argsFile = home.path() + "/args.txt";
    {
        QFile file(script);
        file.open(QIODevice::WriteOnly);
        // The script writes the number of its arguments and then each argument on a line of its
        // own. With the project path alone this gives "1", a newline, the path and a newline.
        // arg() replaces only %1, so the shell's %s stays as it is.
        file.write(QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$#\" \"$@\" > '%1'\n").arg(argsFile).toUtf8());
    }
    // A freshly written file has no execute permission, and the script could not be started
    // without it.
    QFile::setPermissions(script, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_TRUE(Restart::launchIfRequested(script));
    // The started program runs on its own, so its output is polled. Waiting for two line ends with
    // one at the very end keeps a half-written file from being compared.
    ASSERT_TRUE(apptest::waitUntil([&] { return readAll(argsFile).endsWith("\n") && readAll(argsFile).count('\n') >= 2; }));
    EXPECT_EQ(readAll(argsFile), QByteArray("1\n") + path.toUtf8() + "\n");
    EXPECT_FALSE(Restart::isRequested());
    EXPECT_FALSE(Restart::launchIfRequested(script)) << "once";
}

// One picture is sent through grabChange four times: with an empty Snapshot, twice to an existing
// folder and once to a folder that does not exist.
TEST_F(ProjectCommandsTest, SnapshotsAreStoredUprightOrReportedWhenTheyCannotBe)
{
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(Qt::blue);
    for (int x = 0; x < 4; ++x)
        image.setPixel(x, 1, qRgb(255, 0, 0)); // the engine hands the picture upright: red at the bottom
    const QString folder = home.path() + "/grabs";
    QDir().mkpath(folder);

    // A Snapshot with its default fields leaves no file in the folder.
    Snapshot preview;
    window->grabChange(preview, image);
    EXPECT_TRUE(QDir(folder).entryList(QDir::Files).isEmpty());

    Snapshot shot;
    shot.presetName = "Still";
    shot.imageFormat = "png";
    shot.folder = folder;
    shot.fileTag = "frame";
    window->grabChange(shot, image);
    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QImage stored(folder + "/" + files.first());
    ASSERT_FALSE(stored.isNull());
    // Row 1 must still be red and row 0 blue; a vertical flip on the way to the file would swap
    // them. PNG is lossless, so the colours can be compared exactly.
    EXPECT_EQ(stored.pixel(0, 1), qRgb(255, 0, 0));
    EXPECT_EQ(stored.pixel(0, 0), qRgb(0, 0, 255));
    window->grabChange(shot, image);
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), 2) << "a second snapshot takes a new name";

    // The parent folder is missing as well. The failure goes to the status bar with the folder's
    // path, and no modal has to be answered.
    shot.folder = home.path() + "/missing/grabs";
    window->grabChange(shot, image);
    EXPECT_TRUE(window->statusBar()->currentMessage().contains(shot.folder)) << qPrintable(window->statusBar()->currentMessage());
}

// Tab and value are bound both ways, so a change on one side must reach the other once and stop
// there. The list of sent values makes an echo visible as an extra entry.
TEST_F(ProjectCommandsTest, MediaTabsAndTheirValuesFollowEachOtherWithoutEchoes)
{
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    QTabWidget* tabs = window->form()->media1Tab;
    Variant* value = model->variant(CommandType::MediaBrowser1, LayoutType::System, 0);
    ASSERT_NE(value, nullptr);
    QStringList sent;
    QObject::connect(value, qOverload<Model>(&Variant::valueChanged), value, [&sent](const Model& m) { sent << m.strValue; });

    // The operator clicks the "STILL 1" tab.
    int still = -1;
    // The tab is found by its text, so the test does not depend on the order of the tabs; still
    // stays -1 when there is none.
    for (int i = 0; i < tabs->count(); ++i)
        if (tabs->tabText(i) == "STILL 1")
            still = i;
    ASSERT_GE(still, 0);
    QTabBar* bar = tabs->tabBar();
    // The click goes to the tab bar at the middle of this tab's rectangle, as one bar widget draws
    // all the tabs.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->tabRect(still).center());
    EXPECT_EQ(tabs->currentIndex(), still);
    EXPECT_EQ(sent, QStringList{"STILL 1"});

    // A value from elsewhere selects the tab and is not sent back; a name without a tab and a
    // tab widget that became empty change nothing.
    sent.clear();
    model->commandChange(Model(CommandType::MediaBrowser1, LayoutType::System, 0, ValueType::String, "CLIP 2"), false);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "CLIP 2");
    // If selecting the tab had sent its own change, the list would hold "CLIP 2" twice.
    EXPECT_EQ(sent, QStringList{"CLIP 2"}) << "the change itself, once";
    // The value takes a name that no tab has. The tabs stay on "CLIP 2", so from here on the two
    // differ, which the last check makes use of.
    model->commandChange(Model(CommandType::MediaBrowser1, LayoutType::System, 0, ValueType::String, "CAM 9"), false);
    EXPECT_EQ(tabs->tabText(tabs->currentIndex()), "CLIP 2");
    // QTabWidget reports -1 when it has no tabs left. The signal is raised by hand, and the value
    // keeping "CAM 9" shows that an index without a tab writes nothing.
    QMetaObject::invokeMethod(tabs, "currentChanged", Q_ARG(int, -1));
    EXPECT_EQ(value->strValue, "CAM 9");
}

namespace {
// A source with a fixed 1280x720 at 50 whose ability to record is chosen in the constructor, so
// the selection can be tested without a device.
class FakeSource : public Media {
public:
    explicit FakeSource(bool records) : records(records) {}
    bool loadMedia(bool) override { return true; }
    MediaPreset* mediaPreset() override { return &preset; }
    int width() override { return 1280; }
    int height() override { return 720; }
    double fps() override { return 50; }
    bool isSupportRecording() override { return records; }
    bool records;
    // Belongs to the source; mediaPreset() hands out its address, which is valid as long as the
    // source is.
    MediaPreset preset;
};
} // namespace

// Slots count from 0 and names from 1, so slot 9 is "CAM 10". Of seven groups three remain: cam3
// repeats deviceA, cam4 cannot record, cam5 has no media and clip1 is not a camera.
TEST(RecordingSourcesTest, EachCaptureDeviceOnceUnderItsLowestCameraSlotInNameOrder)
{
    FakeSource deviceA(true), deviceB(true), deviceC(true), file(false);
    MediaGroup cam1(LayoutType::Cam, 0, &deviceA), cam2(LayoutType::Cam, 1, &deviceB), cam3(LayoutType::Cam, 2, &deviceA),
        cam4(LayoutType::Cam, 3, &file), cam5(LayoutType::Cam, 4, nullptr), cam10(LayoutType::Cam, 9, &deviceC),
        clip1(LayoutType::Clip, 0, &deviceB);
    // The groups are passed in reverse, so cam3 is met before cam1 although both carry deviceA.
    // Keeping the first one met would give "CAM 3" instead of "CAM 1".
    const QMap<QString, Media*> sources = RecordingSources::cameraSources({&clip1, &cam10, &cam5, &cam4, &cam3, &cam2, &cam1});
    // QMap sorts its keys as text, which puts "CAM 10" before "CAM 2".
    EXPECT_EQ(sources.keys(), (QStringList{"CAM 1", "CAM 10", "CAM 2"}));
    EXPECT_EQ(sources.value("CAM 1"), &deviceA);
    EXPECT_EQ(sources.value("CAM 2"), &deviceB);
    EXPECT_EQ(sources.value("CAM 10"), &deviceC);
    // The cast selects the overload that takes a manager; a null manager gives an empty map.
    EXPECT_TRUE(RecordingSources::cameraSources(static_cast<const MediaManager*>(nullptr)).isEmpty());
}
