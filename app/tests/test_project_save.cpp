// Saving the project: a round trip gives the same document, a failing write (a full disk)
// reports failure and leaves the old file whole, an unsaved template goes to Save As, and an
// explicit path into a missing folder makes the folder; Save As adds the project suffix to a
// typed name, and a save that fails is told to the operator, also when the program is quit.
#include "app/control/Model.h"
#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaManager.h"
#include "app/project/ProjectManager.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/FileSizeLimit.h"
#include "app/window/WindowManager.h"
#include "testsupport/DialogAnswers.h"

#include <QFile>
#include <QMessageBox>
#include <QFileInfo>
#include <QFileDialog>
#include <QJsonDocument>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QSettings>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <iostream>

using apptest::TempHome;

namespace {
// Gives an empty array when the file cannot be opened, so a missing file and an empty one look
// alike. A caller comparing two reads should first check that one has content.
QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

using apptest::FileSizeLimit;
} // namespace

// Each test starts with a project that is loaded under a path but not yet saved: neither
// news.tqprj nor its shows folder exists on disk. Tests that need the folder make it themselves or
// let the save do so. The home is declared before the manager so that it outlives it.
class ProjectSaveTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The model and media managers are created before initModelBinding, and the binding is
        // made before the first load.
        model = new ModelManager(nullptr);
        new MediaManager;
        WindowManager::instance()->initModelBinding();
        ModelData defaults(nullptr);
        QJsonObject document = defaults.defaultJson();
        // Inserting replaces an APPLICATION section if the defaults have one, so the project has
        // just these four application values.
        document.insert("APPLICATION", QJsonObject{{"APPNAME", "TornquilTest"}, {"RESOLUTION", "1920x1080"},
                                                   {"FRAMERATE", "50"}, {"INTERLACED", true}});
        // The document has to be set before projectLoad, since there is no file at the path to
        // take it from.
        manager.setJsonObject(document);
        path = home.path() + "/shows/news.tqprj";
        manager.projectLoad(path, *manager.projectPreset(), true);
    }

    TempHome home;
    ProjectManager manager;
    // Null until SetUp has run; kept so that tests can change and read values without going
    // through the window.
    ModelManager* model = nullptr;
    QString path;
};

// The volume is set to 6500, saved, changed to 100 and loaded again. Because the model holds 100
// just before the load, reading 6500 afterwards shows that the value came from the saved document.
TEST_F(ProjectSaveTest, ARoundTripGivesTheSameDocument)
{
    model->commandChange(Model(CommandType::AudioVolume, LayoutType::Cam, 2, ValueType::Integer, "6500"), false);
    WindowManager* window = WindowManager::instance();
    ASSERT_TRUE(window->saveProject(path)) << "the missing folder is made";
    EXPECT_EQ(window->windowTitle(), "Tornquil - news");
    EXPECT_EQ(QSettings().value("lastProject").toString(), path);
    EXPECT_EQ(QSettings().value("recentProjectFiles").toStringList().value(0), path);

    const QByteArray first = readAll(path);
    const QJsonObject saved = QJsonDocument::fromJson(first).object();
    EXPECT_EQ(saved, manager.jsonObject()) << "the file holds the whole document";
    EXPECT_TRUE(first.contains("\n    \"")) << "indented JSON";
    // Layout indices count from 0 and the names in the document from 1, so index 2 is stored under
    // "CAM 3".
    EXPECT_EQ(saved.value("COMMAND").toObject().value("CAM 3").toObject().value("[AUDIO] VOLUME").toString(), "6500");
    EXPECT_EQ(saved.value("TITLE").toObject().size(), 37) << "one title per slot";
    EXPECT_FALSE(MediaManager::pixmapFrom(saved.value("APPLICATION").toObject().value("SNAPSHOT").toString()).isNull());

    // Reopen: the values come back and saving again writes the same bytes.
    model->commandChange(Model(CommandType::AudioVolume, LayoutType::Cam, 2, ValueType::Integer, "100"), false);
    manager.setJsonObject(saved);
    manager.projectLoad(path, *manager.projectPreset(), true);
    EXPECT_EQ(model->variant(CommandType::AudioVolume, LayoutType::Cam, 2)->strValue, "6500");
    // Without a path the save goes to the file of the loaded project, here the same one.
    ASSERT_TRUE(window->saveProject());
    // Compares the parsed documents, so a difference in spacing alone would not fail here.
    EXPECT_EQ(QJsonDocument::fromJson(readAll(path)).object(), saved);
}

// A good save sets the baseline, then two saves fail under a size limit: one to a new name, one
// over the existing file. The first must leave no partial file, the second must leave the old
// bytes, and neither may change the title, the last project or the recent list.
TEST_F(ProjectSaveTest, AFullDiskReportsFailureAndLeavesTheOldFileWhole)
{
    WindowManager* window = WindowManager::instance();
    ASSERT_TRUE(window->saveProject(path));
    const QByteArray before = readAll(path);
    // Makes sure the baseline has content, as readAll gives an empty array on failure and two
    // empty reads would compare equal.
    ASSERT_GT(before.size(), 2000);
    const QString titleBefore = window->windowTitle();

    // Grow the document past what the disk still takes.
    QJsonObject big = manager.jsonObject();
    // The note adds 20000 characters while the limit leaves room for 1000 bytes beyond the old
    // size, so the write runs out of space part way.
    big.insert("MULTIVIEW", QJsonObject{{"notes", QString(20000, QLatin1Char('x'))}});
    manager.setJsonObject(big);
    // Starts as true so that only a false returned by saveProject can satisfy the check.
    bool saved = true;
    {
        // The limit holds only inside this block, so the checks and the reads after it run without
        // it.
        FileSizeLimit limit(before.size() + 1000);
        saved = window->saveProject(home.path() + "/shows/other.tqprj");
    }
    EXPECT_FALSE(saved);
    {
        FileSizeLimit limit(before.size() + 1000);
        saved = window->saveProject(path);
    }
    EXPECT_FALSE(saved);
    EXPECT_EQ(readAll(path), before) << "the old file must stay whole";
    auto* box = window->findChild<QMessageBox*>("saveFailedBox");
    ASSERT_NE(box, nullptr) << "the operator is told";
    EXPECT_TRUE(box->text().contains("could not be saved"));
    EXPECT_FALSE(QFile::exists(home.path() + "/shows/other.tqprj"));
    EXPECT_EQ(window->windowTitle(), titleBefore);
    EXPECT_EQ(QSettings().value("lastProject").toString(), path);
    EXPECT_EQ(QSettings().value("recentProjectFiles").toStringList(), QStringList{path});
}

// "Untitled" is a bare name with no folder, so a save without a path has to ask where to write.
TEST_F(ProjectSaveTest, AnUnsavedTemplateGoesToSaveAsAndCancellingWritesNothing)
{
    manager.projectLoad("Untitled", *manager.projectPreset(), true);
    // Set up before the save, because the modal dialog runs inside saveProject and the test gets
    // no control back until it is closed.
    apptest::answerNextModal([](QWidget* dialog) { dialog->close(); });
    EXPECT_FALSE(WindowManager::instance()->saveProject());
    // A folder that does not exist also lists as empty, so this holds whether or not shows was
    // made.
    EXPECT_TRUE(QDir(home.path() + "/shows").entryList(QDir::Files).isEmpty());
}

// The sample flag matters only when no path is given: the explicit path is written at once, while
// the plain save opens the dialog and returns false when it is closed.
TEST_F(ProjectSaveTest, ASampleProjectIsSavedUnderANewName)
{
    QJsonObject document = manager.jsonObject();
    QJsonObject application = document.value("APPLICATION").toObject();
    application.insert("DEMO", true);
    // Qt's JSON objects are values: the changed section is a copy and has no effect until it is
    // put back into the document.
    document.insert("APPLICATION", application);
    manager.setJsonObject(document);
    ASSERT_TRUE(WindowManager::instance()->saveProject(path)) << "an explicit path is written";
    apptest::answerNextModal([](QWidget* dialog) { dialog->close(); });
    EXPECT_FALSE(WindowManager::instance()->saveProject()) << "Save of a sample project asks for a new name";
}

// The suffix is added unless the name already ends in it. A dot in the name does not count as a
// suffix: "show.v2" becomes "show.v2.tqprj", while "done.tqprj" stays as typed.
TEST_F(ProjectSaveTest, SaveAsAddsTheProjectSuffixToATypedName)
{
    WindowManager* window = WindowManager::instance();
    const QString folder = home.path() + "/shows";
    QDir().mkpath(folder);
    // The typed names carry no folder, so this setting points the dialog to the one where the
    // files are then looked for.
    QSettings().setValue("lastProjectDir", folder);
    // The menus are worked with mouse clicks, which need the window on screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const struct {
        const char* typed;
        const char* written;
    } cases[] = {{"MyShow", "MyShow.tqprj"}, {"show.v2", "show.v2.tqprj"}, {"done.tqprj", "done.tqprj"}};
    for (const auto& c : cases) {
        // Prepared before the menu click that opens the dialog, and kept so that it can be asked
        // afterwards whether the dialog really came.
        const tqtest::DialogAnswer answered = tqtest::answerFileDialog(c.typed);
        QMenu* file = apptest::openMenuByClick(window->menuBar(), "File");
        ASSERT_NE(file, nullptr) << c.typed;
        ASSERT_TRUE(apptest::clickMenuItem(file, "Save As..."));
        ASSERT_TRUE(answered.answered()) << c.typed;
        const QString written = folder + "/" + c.written;
        EXPECT_TRUE(QFile::exists(written)) << qPrintable(written);
        EXPECT_EQ(manager.projectFile(), written);
        EXPECT_EQ(QSettings().value("recentProjectFiles").toStringList().value(0), written) << "offered in Open Recent";
        EXPECT_EQ(window->recentFileActions().first()->data().toString(), written);
    }
    EXPECT_FALSE(QFile::exists(folder + "/MyShow"));
    EXPECT_FALSE(QFile::exists(folder + "/show.v2"));
}

// The path is a folder, which cannot be opened for writing, so each save fails in the same way.
// The test follows the operator through Save, then through quitting with Yes, the message, the
// question again, and No.
TEST_F(ProjectSaveTest, AFailedSaveIsToldAndTheCloseQuestionComesAgain)
{
    WindowManager* window = WindowManager::instance();
    // A project "file" that is a folder: the save cannot open it.
    const QString blocked = home.path() + "/shows/blocked.tqprj";
    QDir().mkpath(blocked);
    // Makes the folder the current project file, so Save goes straight to it without asking for a
    // name.
    manager.projectLoad(blocked, *manager.projectPreset(), true);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));

    QMenu* file = apptest::openMenuByClick(window->menuBar(), "File");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(apptest::clickMenuItem(file, "Save"));
    QMessageBox* told = window->saveFailedMessage();
    ASSERT_NE(told, nullptr) << "the operator is told";
    EXPECT_TRUE(told->isVisible());
    EXPECT_TRUE(told->text().contains(blocked)) << qPrintable(told->text());
    // More than two lines are required, so the text must hold more than the failure and the path.
    EXPECT_GT(told->text().split('\n').size(), 2) << "with the reason: " << qPrintable(told->text());
    // The message may be deleted when it is closed. A QPointer turns null by itself then, so the
    // check after the click accepts a deleted box as well as a hidden one.
    QPointer<QMessageBox> first = told;
    QTest::mouseClick(told->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_TRUE(!first || !first->isVisible());

    // Quitting: Yes saves, which fails again: the window stays with the message, then asks again.
    window->close();
    // The question is already open when close returns and does not block, so its buttons are
    // clicked directly, with no answer prepared beforehand.
    QMessageBox* question = window->closeQuestion();
    ASSERT_NE(question, nullptr);
    ASSERT_TRUE(question->isVisible());
    QTest::mouseClick(question->button(QMessageBox::Yes), Qt::LeftButton);
    told = window->saveFailedMessage();
    ASSERT_NE(told, nullptr);
    EXPECT_TRUE(told->isVisible());
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(question->isVisible());
    QTest::mouseClick(told->button(QMessageBox::Ok), Qt::LeftButton);
    // Waits, since the question need not be back at once after the click. The pointer taken
    // earlier is used again, so it must be the same box that is shown.
    ASSERT_TRUE(apptest::waitUntil([question] { return question->isVisible(); })) << "the question comes again";
    EXPECT_TRUE(window->isVisible());
    // No: the program ends without saving.
    QTest::mouseClick(question->button(QMessageBox::No), Qt::LeftButton);
    EXPECT_TRUE(apptest::waitUntil([window] { return !window->isVisible(); }));
    EXPECT_TRUE(QFileInfo(blocked).isDir());
}

// Two failures are tried, a file with the wrong content and a path with no file. Both must name
// the path and the reason and leave the project file as it was.
TEST_F(ProjectSaveTest, OpeningAFileThatCannotBeReadSaysSoAndKeepsTheOpenProject)
{
    WindowManager* window = WindowManager::instance();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Boxes from earlier failures may still be children of the window under the same name, so only
    // a visible one counts as the current message.
    const auto shownMessage = [window]() -> QMessageBox* {
        for (QMessageBox* box : window->findChildren<QMessageBox*>("projectOpenFailedBox"))
            if (box->isVisible())
                return box;
        return nullptr;
    };
    // Picked in the Open dialog: a file of plain text.
    const QString text = home.path() + "/notes.tqprj";
    {
        QFile file(text);
        file.open(QIODevice::WriteOnly);
        file.write("Opening titles at 19:00\n");
    }
    const tqtest::DialogAnswer answered =
        tqtest::answerFileDialog(QFileInfo(text).fileName(), QFileInfo(text).absolutePath());
    QMenu* file = apptest::openMenuByClick(window->menuBar(), "File");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(apptest::clickMenuItem(file, "Open..."));
    ASSERT_TRUE(answered.answered());
    QMessageBox* told = shownMessage();
    ASSERT_NE(told, nullptr);
    EXPECT_TRUE(told->text().contains(text)) << qPrintable(told->text());
    EXPECT_TRUE(told->text().contains("not a project file")) << qPrintable(told->text());
    QTest::mouseClick(told->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_EQ(manager.projectFile(), path) << "the open project stays";

    // A file gone since the recent list was shown.
    const QString gone = home.path() + "/gone.tqprj";
    // Called directly with a path that was never created, as no dialog is involved in this case.
    window->openProject(gone);
    told = shownMessage();
    ASSERT_NE(told, nullptr);
    EXPECT_TRUE(told->text().contains(gone)) << qPrintable(told->text());
    EXPECT_TRUE(told->text().contains("does not exist")) << qPrintable(told->text());
    QTest::mouseClick(told->button(QMessageBox::Ok), Qt::LeftButton);
    EXPECT_EQ(manager.projectFile(), path);
    EXPECT_EQ(window->windowTitle(), "Tornquil - news");
}
