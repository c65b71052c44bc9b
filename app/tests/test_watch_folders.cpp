// Watch folders as the operator sets them up in the preferences: the "Watch Folder" page writes
// "default.json", a file copied into a watched folder reaches the chosen browser after its wait,
// files already there never do, a notification's files arrive in one call, a rename is one log
// line, Cancel drops unsaved rows and their watching, and the rows come back after a restart.
// Links, folders and files of no known kind are never handed on, and a failed write of the file
// keeps the old one.
#include "app/contents/WatchFolderWidget.h"
#include "app/contents/WatchItem.h"
#include "app/control/Model.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaManager.h"
#include "app/media/MediaListWidget.h"
#include "app/project/ProjectManager.h"
#include "app/shell/PreferencesDialog.h"
#include "app/studio/library/MovieItem.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/FileSizeLimit.h"
#include "app/window/WindowManager.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/small/SimpleListWidget.h"
#include "testsupport/DialogAnswers.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QFileSystemWatcher>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTabBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>


using apptest::TempHome;

namespace {
// Stands at file scope because a Qt message handler is a plain function pointer and cannot carry
// captured state. It is cleared in SetUp, so lines do not run over from one test to the next.
QStringList debugLines;
void collect(QtMsgType type, const QMessageLogContext&, const QString& text)
{
    // Warnings and other levels are dropped while this handler is installed, so only qDebug output
    // can satisfy or break the log checks.
    if (type == QtDebugMsg)
        debugLines << text;
}

// A picture with an orientation mark (not a solid colour).
void writePicture(const QString& path)
{
    QImage image(64, 36, QImage::Format_RGB32);
    image.fill(Qt::darkBlue);
    for (int x = 0; x < 16; ++x)
        image.setPixel(x, 0, qRgb(255, 255, 0));
    // A failed assertion returns from this helper only. The calling test carries on and is marked
    // as failed.
    ASSERT_TRUE(image.save(path, "PNG")) << qPrintable(path);
}

// Answers the next modal widget of type T (polled every 20 ms for up to 10 s).
template <typename T>
void answerNext(std::function<void(T*)> answer)
{
    // Timer and counter live on the heap because this function returns before the modal widget
    // exists. The callback frees both, whether it found the widget or gave up.
    auto* timer = new QTimer;
    auto* waited = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, answer] {
        // A modal widget of another type casts to null, so it is waited past and left unanswered.
        T* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        *waited += 20;
        // The counter grows by 20 per tick, so tick 500 reaches 10000 and still polls, and tick
        // 501 gives up. In that case answer is never called, and the caller has to notice by a
        // flag of its own, as inPreferences does with ran.
        if (modal || *waited > 10000) {
            // The timer must stop and the counter go before answer runs. An answer may open a
            // nested event loop, as addRow does with the folder chooser, and a timer still running
            // there would tick again and answer a second time.
            timer->stop();
            timer->deleteLater();
            delete waited;
            if (modal)
                answer(modal);
        }
    });
    timer->start(20);
}

// Chooses folder in the next folder chooser.
void chooseFolder(const QString& folder)
{
    tqtest::answerFileDialog(folder);
}

void selectTarget(WatchItem* row, const QString& text)
{
    // findText gives -1 for a text that is not in the list. The assertion then leaves this helper
    // with the row's target unchanged.
    const int index = row->actionList->findText(text);
    ASSERT_GE(index, 0) << qPrintable(text);
    row->actionList->setCurrentIndex(index);
}

QPushButton* buttonOf(PreferencesDialog* dialog, QDialogButtonBox::StandardButton which)
{
    return dialog->buttonBox()->button(which);
}

using apptest::FileSizeLimit;
} // namespace

// Each test gets a new home folder, managers and an empty folder to watch. The tests drive either
// the real preferences dialog, through inPreferences and addRow, or a WatchFolderWidget of their
// own that reads the same stored file.
class WatchFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        model = new ModelManager(nullptr);
        new MediaManager;
        window = WindowManager::instance();
        window->initModelBinding();
        // The dialog is looked up below the window, so the window has to be there first. If it is
        // not found, the fatal failure in SetUp keeps the test body from running with a null
        // pointer.
        preferences = window->findChild<PreferencesDialog*>();
        ASSERT_NE(preferences, nullptr);
        watched = home.path() + "/drop";
        QDir().mkpath(watched);
        debugLines.clear();
    }
    // Restores the default handler even when a failed assertion leaves a test between installing
    // collect and removing it.
    void TearDown() override { qInstallMessageHandler(nullptr); }

    QString jsonPath() { return manager.contentsSettings()->watchfoldersPath + "/default.json"; }

    // Runs File > Preferences... and hands the shown dialog to work (which closes it).
    void inPreferences(std::function<void(PreferencesDialog*)> work)
    {
        bool ran = false;
        // The answer is armed before the menu click, because the dialog is expected to run its own
        // event loop inside that click. The polling timer fires in that loop, and the references
        // captured here are still alive then.
        answerNext<PreferencesDialog>([&](PreferencesDialog* dialog) {
            ran = true;
            work(dialog);
        });
        QMenu* file = apptest::openMenuByClick(window->menuBar(), "File");
        ASSERT_NE(file, nullptr);
        ASSERT_TRUE(apptest::clickMenuItem(file, "Preferences..."));
        // Checked right after the click, so the dialog must have opened and work must have run by
        // then. Without this, a dialog that never opened would skip every expectation inside work
        // and the test could still pass.
        ASSERT_TRUE(ran);
    }

    // Adds a row for folder with target through the page, as the operator does.
    WatchItem* addRow(PreferencesDialog* dialog, const QString& folder, const QString& target)
    {
        TabWidget* tabs = dialog->tabWidget();
        // The page is found by its title, so its place among the tabs may change. The result is -1
        // if no tab has that title.
        const int tab = [tabs] {
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->tabText(i) == "Watch Folder")
                    return i;
            return -1;
        }();
        // This function returns a value, so gtest's ASSERT macros, which need a void return,
        // cannot be used here. EXPECT records the failure and goes on.
        EXPECT_GE(tab, 0);
        QTest::mouseClick(tabs->tabBar(), Qt::LeftButton, Qt::NoModifier, tabs->tabBar()->tabRect(tab).center());
        WatchFolderWidget* page = dialog->watchFolderWidget();
        QPushButton* create = page->findChild<QPushButton*>("create");
        EXPECT_EQ(create->text(), "Create a watch folder");
        QTest::mouseClick(create, Qt::LeftButton);
        // The new row is taken to be the last one: with one saved row already there, the count is
        // 2 after the click and this is row 1.
        WatchItem* row = page->row(page->listWidget()->count() - 1);
        EXPECT_NE(row, nullptr);
        EXPECT_FALSE(row->enable->isEnabled()) << "an empty row has nothing to switch";
        // Has to come before the click on the row's open button, because the folder is already
        // checked on the line after that click.
        chooseFolder(folder);
        QTest::mouseClick(row->open, Qt::LeftButton);
        // Compared as QDir rather than as text, so a different spelling of the same folder, such
        // as a trailing slash, does not count as a difference.
        EXPECT_EQ(QDir(row->location->text()), QDir(folder));
        // Nothing here touches the switch: choosing a folder is expected to turn the row on by
        // itself.
        EXPECT_TRUE(row->enable->isChecked());
        selectTarget(row, target);
        return row;
    }

    // Declared first, so it is constructed before manager and destroyed after it. The temporary
    // home therefore outlasts the manager.
    TempHome home;
    ProjectManager manager;
    ModelManager* model = nullptr;
    WindowManager* window = nullptr;
    PreferencesDialog* preferences = nullptr;
    QString watched;
};

// Follows one row through its life: saved by OK, checked in the stored file, used for one arriving
// picture, then for two at once, then for a rename, and finally read back by a second page. The
// steps share the folder and the spies, so the order matters and the spy on requests is cleared
// between steps.
TEST_F(WatchFolderTest, APictureCopiedIntoTheFolderReachesTheStillBrowserAndTheRowsSurviveARestart)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    // This picture is there before the row starts to watch, so the first request below must not
    // list it.
    writePicture(watched + "/before.png");
    inPreferences([&](PreferencesDialog* dialog) {
        addRow(dialog, watched, "Add to STILL 1 browser");
        QTest::mouseClick(buttonOf(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    });

    // Read without any waiting, so OK must have written the file before the dialog returned.
    QFile file(jsonPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << qPrintable(jsonPath());
    const QByteArray text = file.readAll();
    const QJsonArray rows = QJsonDocument::fromJson(text).object().value("WATCHFOLDER").toArray();
    ASSERT_EQ(rows.size(), 1);
    // The location is filled in from the file itself, as its spelling may differ from watched; the
    // next check compares it as a folder. Comparing whole objects also fails on an additional key.
    EXPECT_EQ(rows.at(0).toObject(), (QJsonObject{{"enable", true}, {"layoutIndex", 0}, {"layoutType", LayoutType::Still},
                                                    {"location", rows.at(0).toObject().value("location").toString()}}));
    EXPECT_EQ(QDir(rows.at(0).toObject().value("location").toString()), QDir(watched));
    // The order is checked in the raw bytes, because a parsed object no longer tells how the keys
    // stood in the file.
    EXPECT_LT(text.indexOf("\"enable\""), text.indexOf("\"layoutIndex\"")) << "keys in alphabetical order";
    EXPECT_LT(text.indexOf("\"layoutType\""), text.indexOf("\"location\""));
    EXPECT_TRUE(text.contains("\n    ")) << "indented";

    MediaListWidget* still = window->mediaListWidget(LayoutType::Still, 0);
    ASSERT_NE(still, nullptr);
    // Both spies are set up before the picture is moved in, so neither signal can be missed.
    QSignalSpy requests(still, &MediaListWidget::loadRequested);
    QSignalSpy rowsIn(still->listWidget()->model(), &QAbstractItemModel::rowsInserted);
    QElapsedTimer clock;
    // Written outside the watched folder and then renamed into it, so the picture appears there
    // complete. Writing it in place could trigger a notification for a half-written file.
    writePicture(home.path() + "/new.png");
    // Started before the rename, so the time read after the row is inserted includes the whole
    // wait. Only the lower bound of 100 ms is checked, which a slow machine cannot break.
    clock.start();
    ASSERT_TRUE(QFile::rename(home.path() + "/new.png", watched + "/new.png"));
    ASSERT_TRUE(requests.wait(5000));
    EXPECT_EQ(requests.at(0).at(0).toStringList(), QStringList{watched + "/new.png"}) << "never before.png";
    EXPECT_EQ(requests.at(0).at(1).toInt(), 100) << "a still target waits 100 ms";
    // The row may already have been inserted while the request was awaited. QSignalSpy::wait only
    // reacts to a new signal, so the count is looked at first.
    ASSERT_TRUE(rowsIn.count() > 0 || rowsIn.wait(5000));
    EXPECT_GE(clock.elapsed(), 100);
    ASSERT_EQ(still->listWidget()->count(), 1);
    EXPECT_EQ(static_cast<MovieItem*>(still->listWidget()->item(0))->mediaPath(), watched + "/new.png");

    // Two files of one notification: both renamed in before the notification is read.
    requests.clear();
    // Both pictures are finished before either is moved. The two renames then follow each other
    // without the event loop running in between.
    writePicture(home.path() + "/a.png");
    writePicture(home.path() + "/b.png");
    QFile::rename(home.path() + "/a.png", watched + "/a.png");
    QFile::rename(home.path() + "/b.png", watched + "/b.png");
    ASSERT_TRUE(requests.wait(5000));
    EXPECT_EQ(requests.at(0).at(0).toStringList(), (QStringList{watched + "/a.png", watched + "/b.png"}));

    // A rename inside the folder: one log line, nothing handed on.
    qInstallMessageHandler(collect);
    requests.clear();
    WatchItem* row = preferences->watchFolderWidget()->row(0);
    // A rename must cause no request, so there is no request to wait for. The folder's change
    // signal shows that the watcher has noticed it.
    QSignalSpy changes(row->fileWatcher(), &QFileSystemWatcher::directoryChanged);
    ASSERT_TRUE(QFile::rename(watched + "/a.png", watched + "/c.png"));
    ASSERT_TRUE(changes.wait(5000));
    // The wait ends with the signal; one more pass lets events already queued run before the
    // handler is removed and the log is judged.
    QCoreApplication::processEvents();
    qInstallMessageHandler(nullptr);
    // Counting by the common prefix also catches a second rename line with other names, which the
    // exact match below would miss.
    EXPECT_EQ(debugLines.filter("File Renamed from").size(), 1) << qPrintable(debugLines.join('\n'));
    EXPECT_TRUE(debugLines.contains("File Renamed from a.png to c.png")) << qPrintable(debugLines.join('\n'));
    EXPECT_EQ(requests.count(), 0);

    // A restart: the page built anew takes the stored row and watches its folder.
    WatchFolderWidget restarted;
    // The new page has only the stored file to go by, so this one row must come from what OK
    // wrote.
    ASSERT_EQ(restarted.listWidget()->count(), 1);
    WatchItem* again = restarted.row(0);
    EXPECT_TRUE(again->enable->isChecked());
    EXPECT_EQ(again->actionList->currentText(), "Add to STILL 1 browser");
    EXPECT_TRUE(again->fileWatcher()->directories().contains(again->location->text()));
}

// Saves one row with OK, adds a second and cancels. The saved row must remain, and nothing may go
// on watching the second folder.
TEST_F(WatchFolderTest, CancelDropsAnUnsavedRowAndEndsItsWatching)
{
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    const QString other = home.path() + "/other";
    QDir().mkpath(other);
    inPreferences([&](PreferencesDialog* dialog) {
        addRow(dialog, watched, "Add to CLIP 2 browser");
        QTest::mouseClick(buttonOf(dialog, QDialogButtonBox::Ok), Qt::LeftButton);
    });
    inPreferences([&](PreferencesDialog* dialog) {
        WatchItem* added = addRow(dialog, other, "Add to AUDIO 1 browser");
        // Checked while the dialog is still open, which proves there is a watch for Cancel to end.
        // Without it, the last check could pass with nothing ever watched.
        EXPECT_TRUE(added->fileWatcher()->directories().contains(added->location->text())) << "watches at once";
        QTest::mouseClick(buttonOf(dialog, QDialogButtonBox::Cancel), Qt::LeftButton);
    });
    // Objects given to deleteLater stay children of the dialog until their deletion event is
    // handled. Sending those events now keeps rows already on their way out from being found by
    // the search below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    WatchFolderWidget* page = preferences->watchFolderWidget();
    ASSERT_EQ(page->listWidget()->count(), 1);
    EXPECT_EQ(page->row(0)->actionList->currentText(), "Add to CLIP 2 browser");
    // Searches everything below the dialog and not just the list, so a row that left the list but
    // lives on with its watcher is found too.
    for (WatchItem* row : preferences->findChildren<WatchItem*>())
        for (const QString& folder : row->fileWatcher()->directories())
            EXPECT_NE(QDir(folder), QDir(other)) << "no row watches the cancelled folder";
}

// Uses a page of its own without the dialog and sets the row's widgets directly. The first half
// checks which names are handed on and which are watched, the second the upper limit on watches.
TEST_F(WatchFolderTest, OnlyRegularFilesOfAKnownKindAreHandedOnAndWatchesAreBounded)
{
    WatchFolderWidget page;
    page.createItem();
    WatchItem* row = page.row(0);
    // The folder is set before the switch, since a row without one has nothing to switch.
    row->location->setText(watched);
    row->enable->setChecked(true);
    selectTarget(row, "Add to STILL 1 browser");
    MediaListWidget* still = window->mediaListWidget(LayoutType::Still, 0);
    QSignalSpy requests(still, &MediaListWidget::loadRequested);

    // Everything of one notification: a link to a picture, a folder, a name without suffix,
    // a text file and the one picture.
    const QString outside = home.path() + "/outside.png";
    // The link's target is a valid picture, so the link can only be turned down for being a link.
    writePicture(outside);
    const QString stage = home.path() + "/stage";
    QDir().mkpath(stage + "/clips");
    writePicture(stage + "/real.png");
    // The temporary QFile creates an empty file and closes it at the end of the statement.
    QFile(stage + "/README").open(QIODevice::WriteOnly);
    QFile(stage + "/notes.txt").open(QIODevice::WriteOnly);
    QFile::link(outside, stage + "/link.png");
    // Everything is prepared in a separate folder and moved in without returning to the event
    // loop, so the five names are seen together. Renaming the link moves the link itself and not
    // its target.
    for (const char* name : {"link.png", "clips", "README", "notes.txt", "real.png"})
        ASSERT_TRUE(QFile::rename(stage + "/" + name, watched + "/" + name)) << name;
    ASSERT_TRUE(requests.wait(5000));
    EXPECT_EQ(requests.at(0).at(0).toStringList(), QStringList{watched + "/real.png"});
    const QStringList files = row->fileWatcher()->files();
    EXPECT_EQ(files, (QStringList{watched + "/README", watched + "/notes.txt"})) << "only unknown regular files are watched";
    EXPECT_EQ(row->fileWatcher()->directories(), QStringList{watched}) << "sub-folders are not watched";

    // Many unknown files: the row holds at most its bound of watches.
    QSignalSpy changes(row->fileWatcher(), &QFileSystemWatcher::directoryChanged);
    // Two unknown files are already watched, so with these there are 22 more than the limit.
    for (int i = 0; i < WatchItem::MaxWatchedFiles + 20; ++i)
        QFile(watched + QString("/log%1.txt").arg(i)).open(QIODevice::WriteOnly);
    ASSERT_TRUE(changes.wait(5000));
    // Only waits for the limit to be reached; the exact comparison below gives the verdict and
    // also fails if the limit is exceeded.
    apptest::waitUntil([&] { return row->fileWatcher()->files().size() >= WatchItem::MaxWatchedFiles; }, 2000);
    EXPECT_EQ(row->fileWatcher()->files().size(), WatchItem::MaxWatchedFiles);
}

// Writes the stored file by hand to see which rows a page accepts, then makes a write fail halfway
// and finally removes the folder.
TEST_F(WatchFolderTest, TheFileIsReadByNameAndAFailedWriteKeepsTheOldFile)
{
    const QString other = home.path() + "/other";
    QDir().mkpath(other);
    QDir().mkpath(QFileInfo(jsonPath()).absolutePath());
    // Three of the six rows are kept. The first becomes "CLIP 2", since index 1 is shown as 2, and
    // its unknown key is ignored. The third lacks "enable" and "layoutIndex" and becomes "AUDIO
    // 1", switched off. The last stays although its folder is gone. Dropped are type 4, the row
    // without a type, and the index equal to SlotCount::Still, one past the last slot.
    const QJsonArray stored{
        QJsonObject{{"location", watched}, {"enable", true}, {"layoutType", 2}, {"layoutIndex", 1}, {"extra", 7}},
        QJsonObject{{"location", watched}, {"enable", true}, {"layoutType", 4}, {"layoutIndex", 0}},
        QJsonObject{{"location", other}, {"layoutType", 5}},
        QJsonObject{{"location", other}, {"enable", true}, {"layoutIndex", 0}},
        QJsonObject{{"location", other}, {"enable", true}, {"layoutType", 3}, {"layoutIndex", SlotCount::Still}},
        QJsonObject{{"location", home.path() + "/gone"}, {"enable", true}, {"layoutType", 3}, {"layoutIndex", 1}},
    };
    {
        QFile file(jsonPath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QJsonDocument(QJsonObject{{"WATCHFOLDER", stored}}).toJson());
    }
    WatchFolderWidget page;
    ASSERT_EQ(page.listWidget()->count(), 3);
    // The columns are separate because being on and watching are independent: the audio row is off
    // but still watches its folder, while the row with the missing folder is on and watches
    // nothing.
    const struct {
        QString text;
        bool on;
        bool watching;
    } rows[] = {{"Add to CLIP 2 browser", true, true}, {"Add to AUDIO 1 browser", false, true}, {"Add to STILL 2 browser", true, false}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(page.row(i)->actionList->currentText(), rows[i].text);
        EXPECT_EQ(page.row(i)->enable->isChecked(), rows[i].on);
        EXPECT_TRUE(page.row(i)->enable->isEnabled());
        EXPECT_EQ(!page.row(i)->fileWatcher()->directories().isEmpty(), rows[i].watching);
    }
    // The rows turned down on reading are not carried along: six were stored, and three are
    // written back.
    ASSERT_TRUE(page.write());
    QFile written(jsonPath());
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    const QByteArray before = written.readAll();
    EXPECT_EQ(QJsonDocument::fromJson(before).object().value("WATCHFOLDER").toArray().size(), 3);

    page.createItem();
    {
        // Half the size of the good file makes the write break off partway. The limit applies to
        // this block only, so the write at the end can succeed.
        FileSizeLimit full(before.size() / 2);
        EXPECT_FALSE(page.write());
    }
    QFile kept(jsonPath());
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    // Compared byte for byte, so even a shortened or partly replaced file would be noticed.
    EXPECT_EQ(kept.readAll(), before) << "the old file stays whole";

    // With the folder gone, a write makes it again.
    QDir(QFileInfo(jsonPath()).absolutePath()).removeRecursively();
    EXPECT_TRUE(page.write());
    EXPECT_TRUE(QFile::exists(jsonPath()));
}
