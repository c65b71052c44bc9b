// The standalone studio's start, loading, preferences and tracking dialogs, worked with the
// mouse and keys as the operator works them: scene files made by kstudio-tool in the user's
// content folders, the studio's own document and canvas afterwards.
#include "app/inputs/SceneFiles.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/MessageDialog.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/dialogs/LoadingDialog.h"
#include "app/studio/dialogs/Preferences.h"
#include "app/studio/library/MovieItem.h"
#include "app/studio/dialogs/ProjectSelect.h"
#include "app/studio/dialogs/TrackingDialog.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/StudioTestSupport.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QSettings>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

using apptest::TempHome;
using apptest::waitUntil;

namespace {

// Runs a four-command script through the tool to write a real scene file at path, and hands the
// same path back so that calls can be nested. With duration 200 the second command reads "set
// @Scene duration 200". The duration is filled in before the path, so a percent sign in the path
// is not taken for a placeholder. A failed run only records an expectation; the path is returned
// even then, and later checks on the file fail as well.
QString sceneAt(const QString& path, int duration = 30)
{
    const studiotest::ToolResult run =
        studiotest::runTool(QStringLiteral("new\nset @Scene duration %1\nthumbnail 140 78\nsave %2\n").arg(duration).arg(path));
    EXPECT_EQ(run.exitCode, 0) << qPrintable(run.err);
    return path;
}

// Bare file names in row order, taken from the full path each item keeps under Qt::UserRole, so
// expectations need not know the temporary folder.
QStringList paths(QListWidget* list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out << QFileInfo(list->item(row)->data(Qt::UserRole).toString()).fileName();
    return out;
}

// The cast is unchecked: use it only on lists filled with MovieItem, and with a row that exists,
// since item() gives null for one out of range.
MovieItem* entry(QListWidget* list, int row)
{
    return static_cast<MovieItem*>(list->item(row));
}

// A right-click as the window system delivers it: the press, then the context menu request.
void rightClick(QWidget* widget, const QPoint& at)
{
    // QTest's click sends only press and release and never produces a context menu request, so
    // that event is built and sent by hand. The position is in the widget's own coordinates; pass
    // the viewport when it comes from visualItemRect().
    QTest::mouseClick(widget, Qt::RightButton, {}, at);
    QContextMenuEvent request(QContextMenuEvent::Mouse, at, widget->mapToGlobal(at));
    QApplication::sendEvent(widget, &request);
}

// Runs dialog's exec() while act works it; the result.
int run(QDialog& dialog, std::function<void()> act)
{
    // The zero timer cannot fire until an event loop runs, so act starts inside exec(), with the
    // dialog already open. The action has to close the dialog, or exec() does not return.
    QTimer::singleShot(0, [act] { act(); });
    return dialog.exec();
}

// Gives each test a temporary home and a studio that is created only when the test calls start(),
// so a test that needs no studio can leave it out.
class StudioStartDialogs : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Selects SDL's dummy audio driver before a studio exists, so the tests need no sound
        // device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        // The instance is shared across the process; clearing it keeps one test's scene files from
        // reaching the next.
        SceneFiles::setInstance(nullptr);
    }
    void TearDown() override { studio.reset(); }
    void start(const QString& path = QString())
    {
        // A small 320x180 canvas, different from the 640x360 chosen later, so that the change can
        // be seen.
        ProjectPreset preset;
        preset.videoOutput()->width = 320;
        preset.videoOutput()->height = 180;
        studio = std::make_unique<KinetStudio>(nullptr);
        // The three steps run in this order and a failed one skips the rest. ASSERT leaves only
        // start(), though, not the test that called it.
        ASSERT_TRUE(studio->initializeGui());
        ASSERT_TRUE(studio->initializeEngine(preset, nullptr));
        ASSERT_TRUE(studio->initializeProject(path));
    }

    // Declared before studio so that it is destroyed after it: the studio's folders must outlast
    // the studio.
    TempHome home;
    std::unique_ptr<KinetStudio> studio;
};

} // namespace

TEST_F(StudioStartDialogs, TheStartDialogListsTheFoldersScenesAndRefreshesDeletesAndOpensThem)
{
    start();
    const ContentsSettings& folders = studio->folders();
    for (const QString& folder : {folders.titlesPath, folders.transitionsPath, folders.pipsPath, folders.virtualStudiosPath})
        EXPECT_TRUE(QFileInfo(folder).isDir()) << "made when missing: " << folder.toStdString();

    // Only the folder's own scene files are listed.
    const QString wipe = sceneAt(folders.transitionsPath + "/wipe.ksprj");
    const QString fade = sceneAt(folders.transitionsPath + "/fade.ksprj");
    QDir().mkpath(folders.transitionsPath + "/older");
    // A valid scene, so only its place in a subfolder can keep it off the list; the text file
    // beside it tests the file type instead.
    sceneAt(folders.transitionsPath + "/older/deep.ksprj");
    QFile notes(folders.transitionsPath + "/notes.txt");
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not a scene");
    notes.close();
    sceneAt(folders.titlesPath + "/logo.ksprj");

    ProjectSelect dialog(nullptr, studio.get(), folders);
    QListWidget* transitions = dialog.list(1);
    EXPECT_EQ(dialog.windowTitle(), "Project");
    EXPECT_EQ(transitions->count(), 2);
    // Membership is checked rather than order, since both files are written moments apart and the
    // test does not depend on which comes first.
    EXPECT_TRUE(paths(transitions).contains("wipe.ksprj") && paths(transitions).contains("fade.ksprj"));
    EXPECT_EQ(paths(dialog.list(0)), QStringList{"logo.ksprj"});
    EXPECT_EQ(transitions->iconSize(), QSize(96, 54));

    // A re-saved transition moves to the end and becomes current.
    const QString first = transitions->item(0)->data(Qt::UserRole).toString();
    // Loading a path that is already listed replaces its row: rows [first, other] become [other,
    // first], and the count stays at 2 instead of growing to 3.
    dialog.loadItem(1, first);
    EXPECT_EQ(transitions->count(), 2);
    EXPECT_EQ(transitions->item(1)->data(Qt::UserRole).toString(), first);
    EXPECT_EQ(transitions->currentRow(), 1);

    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    dialog.kindList()->setCurrentRow(1);
    // The item rectangles and mouse moves below need the list laid out on screen, so wait until
    // the row chosen in the kind list has brought it up.
    ASSERT_TRUE(waitUntil([&] { return transitions->isVisible(); }));

    // Two hovers leave the second playing; leaving the list stops it.
    const QRect a = transitions->visualItemRect(transitions->item(0));
    const QRect b = transitions->visualItemRect(transitions->item(1));
    QTest::mouseMove(transitions->viewport(), a.center());
    ASSERT_TRUE(waitUntil([&] { return entry(transitions, 0)->isPlaying(); }, 3000));
    QTest::mouseMove(transitions->viewport(), b.center());
    ASSERT_TRUE(waitUntil([&] { return entry(transitions, 1)->isPlaying(); }, 3000));
    // Checked without waiting: by the time the second item plays, the first must already have
    // stopped.
    EXPECT_FALSE(entry(transitions, 0)->isPlaying());
    QTest::mouseMove(dialog.kindList()->viewport(), QPoint(5, 5));
    EXPECT_TRUE(waitUntil([&] { return !entry(transitions, 1)->isPlaying(); }, 3000));

    // Right-clicking between items shows no menu; on an item the menu offers "Delete".
    const QPoint empty(transitions->viewport()->width() - 5, transitions->viewport()->height() - 5);
    // Guards the premise of the next step: if an item reached this corner, the missing menu would
    // prove nothing.
    ASSERT_EQ(transitions->itemAt(empty), nullptr);
    bool menuShown = false;
    QTimer::singleShot(300, [&] { menuShown = QApplication::activePopupWidget() != nullptr; });
    rightClick(transitions->viewport(), empty);
    QTest::qWait(500);
    EXPECT_FALSE(menuShown);
    QStringList menuEntries;
    // Armed before the click because a menu may run its own event loop and hold up rightClick().
    // The timer still fires there, reads the entries and closes the menu so the test can go on.
    QTimer::singleShot(300, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* action : menu->actions())
                menuEntries << action->text();
            menu->close();
        }
    });
    rightClick(transitions->viewport(), a.center());
    QTest::qWait(500);
    EXPECT_EQ(menuEntries, QStringList{"Delete"});

    // "-" without a current item does nothing; with one and OK the file goes.
    transitions->setCurrentItem(nullptr);
    bool asked = false;
    // Rejects the box should one appear, so that a wrong question shows up as a failed check and
    // not as a test stuck in a modal dialog.
    apptest::answerNext<MessageDialog>([&](MessageDialog* box) {
        asked = true;
        box->reject();
    }, 500);
    QTest::mouseClick(dialog.removeButton(), Qt::LeftButton);
    QTest::qWait(700);
    EXPECT_FALSE(asked);
    EXPECT_EQ(transitions->count(), 2);
    transitions->setCurrentRow(0);
    const QString doomed = transitions->item(0)->data(Qt::UserRole).toString();
    QString message;
    // Set up before the click, as the confirmation is answered while the click is still being
    // handled; the message, count and file can then be checked straight away.
    apptest::answerNext<MessageDialog>([&](MessageDialog* box) {
        message = box->message();
        QTest::mouseClick(box->okButton(), Qt::LeftButton);
    });
    QTest::mouseClick(dialog.removeButton(), Qt::LeftButton);
    EXPECT_EQ(message, "Are you sure you want to delete this item?");
    EXPECT_EQ(transitions->count(), 1);
    EXPECT_FALSE(QFileInfo::exists(doomed));
    EXPECT_TRUE(dialog.isVisible()) << "the dialog stays open";
    dialog.hide();

    // "640x360" changes the studio's canvas.
    ProjectSelect* startDialog = studio->projectSelectDialog();
    ComboBox* sizes = startDialog->form()->canvasSizeCombo;
    // Choosing the entry is enough: the studio's preset goes from 320x180 to 640x360 without the
    // dialog being accepted.
    sizes->setCurrentIndex(sizes->findText("640x360"));
    EXPECT_EQ(studio->projectPreset().videoOutput()->width, 640);
    EXPECT_EQ(studio->projectPreset().videoOutput()->height, 360);

    // A double-click opens the chosen file in the studio.
    const QString remaining = transitions->item(0)->data(Qt::UserRole).toString();
    // This is the studio's own dialog, not the local one used above. loadItem() puts the file
    // last, so the handler below can pick row count() - 1 whatever else is listed.
    startDialog->loadItem(1, remaining);
    apptest::answerNext<ProjectSelect>([](ProjectSelect* d) {
        EXPECT_TRUE(QTest::qWaitForWindowExposed(d));
        d->kindList()->setCurrentRow(1);
        QListWidget* l = d->list(1);
        waitUntil([l] { return l->isVisible(); });
        QTest::qWait(100);
        const QRect at = l->visualItemRect(l->item(l->count() - 1));
        QTest::mouseClick(l->viewport(), Qt::LeftButton, {}, at.center());
        QTest::mouseDClick(l->viewport(), Qt::LeftButton, {}, at.center());
        // A fallback: if the double-click opens nothing, the dialog is rejected after three
        // seconds, projectSelect() returns, and the result check fails instead of hanging.
        QTimer::singleShot(3000, d, &QDialog::reject);
    });
    studio->projectSelect();
    EXPECT_EQ(startDialog->result(), QDialog::Accepted);
    EXPECT_EQ(startDialog->chosenPath(), remaining);
    EXPECT_EQ(studio->sceneUrl().toLocalFile(), remaining);
}

TEST_F(StudioStartDialogs, TheLoadingDialogLoadsAGoodFileAndRejectsABadOneAfterClosingTheOld)
{
    start();
    // 200 differs from the helper's default of 30, so the duration check below shows that this
    // file was really read.
    const QString good = sceneAt(home.path() + "/long.ksprj", 200);
    LoadingDialog loading(studio.get());
    EXPECT_EQ(loading.windowTitle(), "Loading");
    loading.loadScene(good);
    EXPECT_EQ(loading.exec(), QDialog::Accepted);
    KStudio::SceneManager* document = studio->sceneManager();
    ASSERT_NE(document, nullptr);
    ASSERT_NE(document->currentScene(), nullptr);
    EXPECT_EQ(document->currentScene()->duration(), 200);
    EXPECT_EQ(studio->graphicsView()->toolType(), ToolSelect);
    // value(0) yields an empty string when the list is empty, so a missing entry fails the
    // comparison without an out-of-range access.
    EXPECT_EQ(QSettings().value("recentFileList").toStringList().value(0), good);

    const QString bad = home.path() + "/bad.ksprj";
    QFile junk(bad);
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    // An unclosed tag, which cannot be parsed as a scene.
    junk.write("<Scene");
    junk.close();
    LoadingDialog failing(studio.get());
    failing.loadScene(bad);
    EXPECT_EQ(failing.exec(), QDialog::Rejected);
    // The same document that held the 200-long scene: a failed load leaves it empty and does not
    // bring the earlier scene back.
    EXPECT_TRUE(document->sceneList().isEmpty()) << "the old document is closed all the same";
}

TEST_F(StudioStartDialogs, PreferencesStoreOnlyAListedCanvasSizeOnOk)
{
    ProjectPreset original;
    original.videoOutput()->width = 1280;
    original.videoOutput()->height = 720;
    original.videoOutput()->frameRate = 50;
    struct Case {
        const char* size;
        const char* rate;
        bool ok;
        QSize stored;
    };
    // Starting from 1280x720, a listed size is stored on OK, "Custom" names no size and keeps
    // 1280x720, and Cancel drops the chosen 640x360. The rates 30 and 15 both differ from the
    // original 50, so a rate that was taken over would show.
    const Case cases[] = {
        {"960x540", "30", true, QSize(960, 540)},
        {"Custom", "30", true, QSize(1280, 720)},
        {"640x360", "30", false, QSize(1280, 720)},
        {"1920x1080", "15", true, QSize(1920, 1080)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        Preferences dialog;
        dialog.initialize(original);
        EXPECT_EQ(dialog.windowTitle(), "Preferences");
        const int result = run(dialog, [&] {
            // findText() gives -1 for text that is not in the combo, which would leave it with no
            // selection, so the sizes and rates in the table must match its entries exactly.
            dialog.form()->canvasSizeCombo->setCurrentIndex(dialog.form()->canvasSizeCombo->findText(c.size));
            dialog.form()->fpaCombo->setCurrentIndex(dialog.form()->fpaCombo->findText(c.rate));
            QDialogButtonBox* box = dialog.form()->buttonBox;
            QTest::mouseClick(box->button(c.ok ? QDialogButtonBox::Ok : QDialogButtonBox::Cancel), Qt::LeftButton);
        });
        EXPECT_EQ(result, c.ok ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(QSize(dialog.projectPreset().videoOutput()->width, dialog.projectPreset().videoOutput()->height), c.stored);
        EXPECT_EQ(dialog.projectPreset().videoOutput()->frameRate, 50) << "the frame rate is not read";
    }
}

// Uses no fixture, as the dialog is built and run without a studio.
TEST(StudioTrackingDialog, OkAcceptsAndCancelAndEscapeReject)
{
    struct Case {
        const char* what;
        std::function<void(TrackingDialog&)> act;
        int result;
    };
    const Case cases[] = {
        {"OK", [](TrackingDialog& d) { QTest::mouseClick(d.form()->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton); },
         QDialog::Accepted},
        {"Cancel",
         [](TrackingDialog& d) { QTest::mouseClick(d.form()->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton); },
         QDialog::Rejected},
        {"Escape", [](TrackingDialog& d) { QTest::keyClick(&d, Qt::Key_Escape); }, QDialog::Rejected},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case, so the empty label, zero progress and result are not left
        // over from the case before.
        TrackingDialog dialog;
        EXPECT_EQ(dialog.windowTitle(), "Tracking");
        EXPECT_TRUE(dialog.form()->frame->text().isEmpty());
        EXPECT_EQ(dialog.form()->progressBar->value(), 0);
        EXPECT_EQ(dialog.form()->buttonBox->button(QDialogButtonBox::Ok)->text(), "OK");
        EXPECT_EQ(run(dialog, [&] { c.act(dialog); }), c.result) << c.what;
    }
}
