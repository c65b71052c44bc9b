// The project dialog: the Blank template and the first tab, the formats by region and canvas,
// custom sizes, the working document, keys that must not close it, the files it opens by
// itself and those it cannot open, and the menus of the window it starts.
#include "app/shell/ProjectDialog.h"
#include "app/project/ProjectManager.h"
#include "app/tests/AppTestSupport.h"

#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QSettings>
#include <QTest>
#include <gtest/gtest.h>

using apptest::TempHome;

namespace {
// Entries without a text come out as empty strings and are not skipped, so positions and counts
// agree with the combo box's own indexes.
QStringList comboTexts(QComboBox* combo)
{
    QStringList texts;
    for (int i = 0; i < combo->count(); ++i)
        texts << combo->itemText(i);
    return texts;
}

// Writes a document with nothing but an APPLICATION object, which is all the dialog needs to list
// a project.
QString writeProject(const QString& path, const QJsonObject& application)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(QJsonDocument(QJsonObject{{"APPLICATION", application}}).toJson());
    return path;
}

// DEFINE is left out when no value is given, so both kinds of document, with and without it, can
// be built.
QJsonObject app(const char* resolution, const char* rate, bool interlaced, const char* define = nullptr)
{
    QJsonObject a{{"APPNAME", "TornquilTest"}, {"RESOLUTION", resolution}, {"FRAMERATE", rate}, {"INTERLACED", interlaced}};
    if (define)
        a.insert("DEFINE", define);
    return a;
}
} // namespace

// The dialog is not a member because its constructor reads the settings: tests write their
// QSettings first and build the dialog afterwards.
class ProjectDialogTest : public ::testing::Test {
protected:
    TempHome home;
    ProjectManager manager;
};

// With no recent projects in the settings the dialog opens on the Template tab with Blank already
// selected, so Create can be used at once.
TEST_F(ProjectDialogTest, AFreshAccountOpensOnTheBlankTemplate)
{
    ProjectDialog dialog(nullptr, QString());
    dialog.show();
    Ui_ProjectDialog& ui = dialog.form();
    EXPECT_EQ(dialog.windowTitle(), "Tornquil");
    EXPECT_EQ(ui.tabWidget->tabText(0), "Recent Projects");
    EXPECT_EQ(ui.tabWidget->tabText(1), "Template");
    EXPECT_EQ(ui.tabWidget->currentIndex(), 1);
    ASSERT_EQ(ui.templatetList->count(), 1);
    QListWidgetItem* blank = ui.templatetList->currentItem();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->text(), "Blank");
    // A placeholder name where other items carry a file path. It becomes the project's file name
    // when Blank is started.
    EXPECT_EQ(blank->data(ProjectDialog::PathRole).toString(), "Untitled");
    const QJsonObject document = blank->data(ProjectDialog::DocumentRole).toJsonObject();
    EXPECT_TRUE(document.value("COMMAND").isObject());
    EXPECT_EQ(document.value("APPLICATION").toObject().value("RESOLUTION").toString(), "1920x1080");
    EXPECT_TRUE(ui.createBtn->isEnabled());
    EXPECT_EQ(ui.stackedWidget->currentIndex(), 1);
    EXPECT_TRUE(ui.progressContainer->isHidden());
    EXPECT_EQ(ui.customWidth->minimum(), 240);
    EXPECT_EQ(ui.customWidth->maximum(), 7680);
    EXPECT_EQ(ui.customWidth->singleStep(), 2);

    // Escape is swallowed; Return needs a current recent project.
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &escape);
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &enter);
    EXPECT_TRUE(dialog.isVisible());
    // 0 is also the result of a dialog that has not finished, so the visibility check above is
    // what rules out a rejection; this one rules out an acceptance.
    EXPECT_EQ(dialog.result(), 0);
}

// The list of rates depends on the canvas, and a rate the new canvas does not offer is replaced.
// The region decides the interlaced default that a new dialog starts with.
TEST_F(ProjectDialogTest, RatesFollowTheCanvasAndTheRegionDefault)
{
    ProjectDialog dialog(nullptr, QString());
    Ui_ProjectDialog& ui = dialog.form();
    // The region comes from the machine that runs the test, so the expected rate is derived from
    // the dialog's own answer instead of being fixed.
    const QString region = dialog.isNtscRegion() ? "59.94i" : "50i";
    EXPECT_EQ(ui.canvasSizeCombo->currentText(), "HD (1920x1080)");
    EXPECT_EQ(ui.fpsCombo->currentText(), region);
    EXPECT_EQ(comboTexts(ui.fpsCombo),
              (QStringList{"60i", "59.94i", "50i", "", "60p", "59.94p", "50p", "30p", "29.97p", "25p", "24p", "23.98p"}));
    // The first seven entries and the last one are compared; those in between are not part of the
    // check.
    EXPECT_EQ(comboTexts(ui.canvasSizeCombo).mid(0, 7),
              (QStringList{"8K (7680x4320)", "4K (3840x2160)", "HD (1920x1080)", "HD (1280x720)", "SD (720x480)",
                           "SD (720x576)", ""}));
    EXPECT_EQ(ui.canvasSizeCombo->itemText(ui.canvasSizeCombo->count() - 1), "CUSTOM");

    // The rows build on each other, since each canvas is chosen in the same dialog. CUSTOM comes
    // last because the checks after the loop need its size fields. The counts include entries
    // without a text.
    const struct {
        const char* canvas;
        const char* rate;
        int entries;
    } cases[] = {{"4K (3840x2160)", "60p", 8}, {"HD (1280x720)", "60p", 3}, {"SD (720x576)", "50i", 3}, {"CUSTOM", "60p", 7}};
    for (const auto& c : cases) {
        ui.canvasSizeCombo->setCurrentText(c.canvas);
        EXPECT_EQ(ui.fpsCombo->count(), c.entries) << c.canvas;
        // Skips only the rate. The number of entries has been checked by then and is the same in
        // both regions.
        if (dialog.isNtscRegion() && QString(c.canvas) == "SD (720x576)")
            continue; // 59.94i is not offered there either: the first rate
        EXPECT_EQ(ui.fpsCombo->currentText(), c.rate) << c.canvas;
    }
    // The dialog is never shown in this test, so isVisible() would be false for everything in it.
    // isVisibleTo() tells whether the container would appear along with the dialog.
    EXPECT_TRUE(ui.customContainer->isVisibleTo(&dialog));
    // The step of a spin box governs the arrows and not setValue(), so an odd number within the
    // range is kept.
    ui.customWidth->setValue(1001);
    EXPECT_EQ(ui.customWidth->value() % 2, 1) << "a typed odd value stays odd; the step is 2";
}

// Each list item carries two documents: the one read from the file and a working copy that takes
// the changes. Choosing an item sets its working copy back to the stored document, so changes last
// only while the item stays selected.
TEST_F(ProjectDialogTest, FormatChangesGoToTheWorkingDocumentUntilAnotherItemIsChosen)
{
    const QString a = writeProject(home.path() + "/a.tqprj", app("1280x720", "25", false, "HD"));
    const QString b = writeProject(home.path() + "/b.tqprj", app("1000 x 800", "30", false, "CUSTOM"));
    // Three files are recorded, but gone.tqprj was never written, so two rows are expected.
    QSettings().setValue("recentProjectFiles", QStringList{a, b, home.path() + "/gone.tqprj"});
    // Decides which row is current when the dialog opens.
    QSettings().setValue("lastProject", a);
    ProjectDialog dialog(nullptr, QString());
    dialog.show();
    Ui_ProjectDialog& ui = dialog.form();
    ASSERT_EQ(ui.projectList->count(), 2) << "a missing file is skipped";
    EXPECT_EQ(ui.tabWidget->currentIndex(), 0);
    EXPECT_EQ(ui.projectList->currentItem()->text(), "a");
    EXPECT_EQ(ui.canvasSizeCombo->currentText(), "HD (1280x720)");
    // The file asks for 25 at 1280x720, where three rates are offered and 25p is not among them.
    EXPECT_EQ(ui.fpsCombo->currentText(), "60p") << "25p is not offered at 720: the first rate";

    // Changing the combo box writes 1920x1080 to the working copy of row 0. The stored document
    // must keep 1280x720, or there would be nothing to go back to.
    ui.canvasSizeCombo->setCurrentText("HD (1920x1080)");
    QListWidgetItem* item = ui.projectList->item(0);
    EXPECT_EQ(item->data(ProjectDialog::WorkingDocumentRole).toJsonObject().value("APPLICATION").toObject().value("RESOLUTION").toString(),
              "1920x1080");
    EXPECT_EQ(item->data(ProjectDialog::DocumentRole).toJsonObject().value("APPLICATION").toObject().value("RESOLUTION").toString(),
              "1280x720");

    // Row 1 has DEFINE set to CUSTOM and the size "1000 x 800", which fills the two spin boxes.
    ui.projectList->setCurrentRow(1);
    EXPECT_TRUE(ui.customContainer->isVisibleTo(&dialog));
    EXPECT_EQ(ui.customWidth->value(), 1000);
    EXPECT_EQ(ui.customHeight->value(), 800);
    ui.projectList->setCurrentRow(0);
    EXPECT_EQ(ui.canvasSizeCombo->currentText(), "HD (1280x720)") << "the stored format again";
    // Compares the whole documents, so a leftover change outside the resolution would show as
    // well.
    EXPECT_EQ(item->data(ProjectDialog::WorkingDocumentRole).toJsonObject(), item->data(ProjectDialog::DocumentRole).toJsonObject());
}

// Covers the choice of the file to open without asking: the argument, the word "last" for the last
// project, or that same project through the startup setting.
TEST_F(ProjectDialogTest, StartFilesAreTakenByTheirExactSuffix)
{
    const QString project = writeProject(home.path() + "/x.tqprj", app("1280x720", "50", false));
    const QString upper = writeProject(home.path() + "/y.TQPRJ", app("1280x720", "50", false));
    const QString last = writeProject(home.path() + "/last.tqprj", app("1280x720", "50", false));
    QSettings().setValue("lastProject", last);
    // With the setting on, the last project wins even over a valid argument, as the fourth row
    // shows. A suffix in capitals and a missing file both give an empty path.
    const struct {
        QString argument;
        bool atStartup;
        QString opened;
    } cases[] = {{project, false, project},
                 {upper, false, QString()},
                 {"last", false, last},
                 {project, true, last},
                 {home.path() + "/missing.tqprj", false, QString()}};
    for (const auto& c : cases) {
        // Written before the dialog is built, because the choice is made in the constructor:
        // pendingProjectFile() is read without the dialog ever being shown.
        QSettings().setValue("openProjectAtStartup", c.atStartup);
        ProjectDialog dialog(nullptr, c.argument);
        EXPECT_EQ(dialog.pendingProjectFile(), c.opened) << qPrintable(c.argument) << " " << c.atStartup;
    }
    QSettings().setValue("openProjectAtStartup", false);
    // The file exists and is a valid project; its suffix in capitals alone rules it out.
    QSettings().setValue("lastProject", upper);
    ProjectDialog dialog(nullptr, "last");
    EXPECT_TRUE(dialog.pendingProjectFile().isEmpty()) << "a last project with another suffix is ignored";
}

// No row is listed here, just as for a fresh account, yet the dialog opens on tab 0 instead of tab
// 1. The choice of tab therefore does not follow the number of rows shown.
TEST_F(ProjectDialogTest, AForeignProjectIsNotListedButCountsForTheFirstTab)
{
    QJsonObject foreign = app("1280x720", "50", false);
    foreign.insert("APPNAME", "SomethingElse");
    const QString path = writeProject(home.path() + "/other.tqprj", foreign);
    QSettings().setValue("recentProjectFiles", QStringList{path});
    ProjectDialog dialog(nullptr, QString());
    dialog.show();
    EXPECT_EQ(dialog.form().projectList->count(), 0);
    EXPECT_EQ(dialog.form().tabWidget->currentIndex(), 0);
}

// Goes through seven kinds of unusable start file. Each must be named in a message with its path
// and a fitting reason, and afterwards the dialog must be in the state of a first start.
TEST_F(ProjectDialogTest, AStartFileThatCannotBeReadIsToldOnceAndTheDialogWorksAsOnAFirstStart)
{
    const auto write = [&](const char* name, const QByteArray& bytes) {
        const QString path = home.path() + "/" + name;
        QFile file(path);
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return path;
    };
    // The bytes look random but come from a formula, starting with 13 and 151, so every run tests
    // the same file.
    QByteArray random;
    for (int i = 0; i < 4096; ++i)
        random.append(char((i * 7919 + 13) % 251));
    // A valid document that is cut in half below. It still begins like a project but its objects
    // are never closed, which must be told apart from a file that was never a project.
    const QByteArray whole = QJsonDocument(QJsonObject{{"APPLICATION", app("1280x720", "50", false)}}).toJson();
    // A folder with the project suffix: the path exists and its name fits, but it cannot be read
    // as a file.
    QDir().mkpath(home.path() + "/folder.tqprj");
    // The reason is a fragment that the message must contain. The list "[1, 2, 3]" is valid JSON,
    // but its top level is an array and not an object, so it counts as no project.
    const struct {
        QString path;
        const char* reason;
    } cases[] = {{write("random.tqprj", random), "not a project file"},
                 {write("empty.tqprj", QByteArray()), "empty"},
                 {write("cut.tqprj", whole.left(whole.size() / 2)), "damaged"},
                 {write("text.tqprj", "Running order:\n1. Opening\n2. News\n"), "not a project file"},
                 {write("list.tqprj", "[1, 2, 3]"), "not a project file"},
                 {home.path() + "/missing.tqprj", "does not exist"},
                 {home.path() + "/folder.tqprj", "folder"}};
    for (const auto& c : cases) {
        ProjectDialog dialog(nullptr, c.path);
        dialog.show();
        // The message comes up some time after show(), and its pointer may be null until then, so
        // both the pointer and the visibility are waited for.
        ASSERT_TRUE(apptest::waitUntil([&dialog] { return dialog.openFailureMessage() && dialog.openFailureMessage()->isVisible(); }))
            << qPrintable(c.path);
        const QString text = dialog.openFailureMessage()->text();
        EXPECT_TRUE(text.contains(c.path)) << qPrintable(text);
        EXPECT_TRUE(text.contains(c.reason)) << qPrintable(text);
        // The dialog works as on a first start: its controls answer and nothing opens by itself.
        Ui_ProjectDialog& ui = dialog.form();
        EXPECT_TRUE(dialog.pendingProjectFile().isEmpty());
        // The element type is spelled out because the four pointers have different widget types,
        // from which no common type can be deduced.
        for (QWidget* w : std::initializer_list<QWidget*>{ui.createBtn, ui.importBtn, ui.tabWidget, ui.templatetList})
            EXPECT_TRUE(w->isEnabled()) << qPrintable(w->objectName()) << " " << qPrintable(c.path);
        EXPECT_EQ(ui.tabWidget->currentIndex(), 1);
        EXPECT_TRUE(ui.progressContainer->isHidden());
        QTest::mouseClick(dialog.openFailureMessage()->button(QMessageBox::Ok), Qt::LeftButton);
        // Gives an acceptance that might be waiting on a timer the time to happen; checked right
        // after the click, the dialog would still be open in any case.
        QTest::qWait(400);
        EXPECT_TRUE(dialog.isVisible()) << "not accepted by itself";
        EXPECT_EQ(dialog.result(), 0);
    }
}

#include "app/render/RenderViewGL.h"
#include "app/window/WindowManager.h"
#include "libkinetengine/engine/KinetEngine.h"

#include <QMenu>
#include <QMenuBar>

// Runs the whole start from the dialog to the first pictures. initialize() blocks while the dialog
// is open, so the click on Create is prepared beforehand.
TEST(ProjectDialogStart, CreatingFromBlankStartsTheEngineAndShowsTheMainWindow)
{
    TempHome home;
    // SDL reads this variable when audio starts, so it is set before the engine exists. The dummy
    // driver lets the engine run on a machine without a sound device.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ProjectManager manager;
    bool clicked = false;
    apptest::answerNextModal([&clicked](QWidget* modal) {
        auto* dialog = qobject_cast<ProjectDialog*>(modal);
        // Any other modal is left alone and clicked stays false.
        if (!dialog)
            return;
        clicked = true;
        dialog->form().createBtn->click();
    });
    ASSERT_TRUE(manager.initialize(QString()));
    EXPECT_TRUE(clicked);
    WindowManager* window = WindowManager::instance();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), "Tornquil - Untitled");
    ASSERT_NE(manager.engine(), nullptr);
    EXPECT_EQ(manager.engine()->isInitialize(), 1);
    EXPECT_EQ(manager.projectFile(), "Untitled");
    const ProjectModel::VideoOutput* video = manager.projectPreset()->videoOutput();
    EXPECT_EQ(video->width, 1920);
    EXPECT_EQ(video->height, 1080);
    // Holds in both regions, as the default for this canvas is 59.94i or 50i.
    EXPECT_TRUE(video->interlaced);
    EXPECT_TRUE(manager.projectDialog()->isHidden());
    EXPECT_TRUE(QSettings().value("recentProjectFiles").toStringList().isEmpty()) << "Untitled has no file yet";
    RenderViewGL* view = window->renderer();
    // Pictures composed during the start are already in the counter, so three more are asked for,
    // which shows that composing goes on.
    const qint64 start = view->composedPictures();
    QElapsedTimer clock;
    clock.start();
    // The view composes while events are processed, so the loop keeps them running in turns of up
    // to 20 ms and gives up after 20 seconds.
    while (view->composedPictures() < start + 3 && clock.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    EXPECT_GE(view->composedPictures(), start + 3) << "the view shows the engine's pictures";
}

// Two modals stand on top of each other here, the message and the dialog below it. Both have to be
// answered before initialize() returns.
TEST(ProjectDialogStart, AfterABadStartFileBlankStartsAndEveryMenuOpensOnAClickAtItsTitle)
{
    TempHome home;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    const QString garbage = home.path() + "/garbage.tqprj";
    {
        QFile file(garbage);
        file.open(QIODevice::WriteOnly);
        // The text breaks off inside a string, so it starts like a project and does not parse.
        file.write("{\"APPLICATION\": {\"APPNAME\": \"Torn");
    }
    ProjectManager manager;
    bool told = false;
    QString message;
    bool created = false;
    // First the message over the dialog, then the dialog itself.
    std::function<void(QWidget*)> answer = [&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            told = true;
            message = box->text();
            QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
            // One call answers one modal, so the handler is set up again for the dialog that is
            // still waiting under the message.
            apptest::answerNextModal(answer);
        } else if (auto* dialog = qobject_cast<ProjectDialog*>(modal)) {
            if (!told) {
                apptest::answerNextModal(answer); // the message is not up yet
                return;
            }
            created = true;
            dialog->form().createBtn->click();
        }
    };
    apptest::answerNextModal(answer);
    ASSERT_TRUE(manager.initialize(garbage));
    EXPECT_TRUE(message.contains(garbage)) << qPrintable(message);
    EXPECT_TRUE(created);
    WindowManager* window = WindowManager::instance();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    EXPECT_EQ(window->windowTitle(), "Tornquil - Untitled");

    // Nothing but the menu bar itself lies over the menu bar.
    QMenuBar* bar = window->menuBar();
    // The bar's rectangle is brought into the window's coordinates, the system in which the
    // geometry of the window's direct children is given.
    const QRect barArea(bar->mapTo(window, QPoint(0, 0)), bar->size());
    for (QWidget* child : window->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly)) {
        // Children that are windows of their own, such as dialogs and menus, are not laid out
        // inside the main window, and hidden ones cover nothing.
        if (child == bar || child->isWindow() || !child->isVisible())
            continue;
        EXPECT_FALSE(child->geometry().intersects(barArea))
            << child->metaObject()->className() << " " << qPrintable(child->objectName()) << " at "
            << child->geometry().x() << "," << child->geometry().y() << " " << child->width() << "x" << child->height();
    }
    for (QAction* title : bar->actions()) {
        QMenu* menu = apptest::openMenuByClick(bar, title->text());
        ASSERT_NE(menu, nullptr) << qPrintable(title->text()) << " does not open on a click";
        EXPECT_EQ(bar->activeAction(), title);
        menu->close();
        // An open menu takes the mouse for itself, so the next title is clicked only when this one
        // has closed.
        ASSERT_TRUE(apptest::waitUntil([menu] { return !menu->isVisible(); }));
    }
}

// With a project open, Escape does close the project dialog, unlike at a first start, and nothing
// of the open project may change.
TEST(ProjectDialogStart, EscapeCancelsFileNewAndTheOpenProjectStays)
{
    TempHome home;
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    ProjectManager manager;
    apptest::answerNextModal([](QWidget* modal) {
        if (auto* dialog = qobject_cast<ProjectDialog*>(modal))
            dialog->form().createBtn->click();
    });
    ASSERT_TRUE(manager.initialize(QString()));
    WindowManager* window = WindowManager::instance();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // Kept so that the check at the end can tell the same engine from one that was stopped and
    // created anew.
    KinetEngine* engine = manager.engine();
    ASSERT_NE(engine, nullptr);

    // File > New...; a save question first is answered No; Escape in the project dialog.
    bool escaped = false;
    // Handles either order of events: a save question is answered and the handler set up again,
    // while the project dialog gets Escape and ends the chain.
    std::function<void(QWidget*)> answer = [&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            QAbstractButton* no = box->button(QMessageBox::No);
            // button() returns null when the box has no No button; its first button is clicked
            // then, so that the box does not stay open.
            QTest::mouseClick(no ? no : box->buttons().first(), Qt::LeftButton);
            apptest::answerNextModal(answer);
        } else if (auto* dialog = qobject_cast<ProjectDialog*>(modal)) {
            escaped = true;
            QTest::keyClick(dialog, Qt::Key_Escape);
        }
    };
    apptest::answerNextModal(answer);
    QMenu* file = apptest::openMenuByClick(window->menuBar(), "File");
    ASSERT_NE(file, nullptr);
    ASSERT_TRUE(apptest::clickMenuItem(file, "New..."));
    // Both conditions are needed: the dialog is also hidden before it has been shown, and escaped
    // is set before the key has taken effect.
    ASSERT_TRUE(apptest::waitUntil([&] { return escaped && manager.projectDialog()->isHidden(); }, 10000))
        << "Escape closed the dialog";
    EXPECT_EQ(manager.engine(), engine);
    EXPECT_EQ(window->windowTitle(), "Tornquil - Untitled") << "the open project stays";
    EXPECT_TRUE(window->isVisible());
}
