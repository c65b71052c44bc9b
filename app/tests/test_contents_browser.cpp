// The contents browser as the operator works it: the first-run scene files of each kind, the
// search, imports (again, and for another kind), Remove and Delete from the context menu (with
// the preview movie of the whole base name), the progress bar, the transition panels' keys of
// the shared setting left alone, a kind change that stops a running load, and an import made
// while another import's file is slow to read.
#include "app/contents/ContentsListDialog.h"
#include "app/control/ModelManager.h"
#include "app/inputs/MediaManager.h"
#include "app/project/ProjectManager.h"
#include "app/studio/library/MovieItem.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/HeldFile.h"
#include "app/tests/StudioTestSupport.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/lists/SearchLineEdit.h"
#include "libwidgets/widgets/progress/ProgressBar.h"
#include "testsupport/DialogAnswers.h"

#include <QContextMenuEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QTemporaryDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>
#include <QThreadPool>
#include <QTimer>
#include <gtest/gtest.h>

using apptest::TempHome;

namespace {
QStringList captions(ListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        texts << QFileInfo(static_cast<MovieItem*>(list->item(i))->mediaPath()).fileName();
    return texts;
}

QStringList visibleNames(ListWidget* list)
{
    QStringList texts;
    for (int i = 0; i < list->count(); ++i)
        if (!list->item(i)->isHidden())
            texts << QFileInfo(static_cast<MovieItem*>(list->item(i))->mediaPath()).fileName();
    return texts;
}

// A scene file as the studio writes it (an empty scene): the browser lists only real ones. The
// studio tool writes one; the others are copies of it.
void writeScene(const QString& path)
{
    static QTemporaryDir made;
    const QString first = made.filePath("empty.ksprj");
    if (!QFileInfo::exists(first)) {
        const studiotest::ToolResult run = studiotest::runTool(QStringLiteral("new\nsave ") + first + QStringLiteral("\n"));
        ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    }
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile::remove(path);
    ASSERT_TRUE(QFile::copy(first, path)) << qPrintable(path);
}

QStringList saved(const QString& kind)
{
    return QSettings().value("ContentsList").toMap().value(kind).toStringList();
}

// Answers the next file dialog by typing names in folder.
void chooseFiles(const QString& folder, const QStringList& names)
{
    tqtest::answerFileDialog(tqtest::quotedFileNames(names), folder);
}
} // namespace

class ContentsBrowserTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings().setValue("ContentsList", QVariantMap{{"Transition", QStringList{"/shows/wipe.ksprj"}},
                                                         {"Transition_2", QStringList{"/shows/slide.ksprj"}}});
        dialog = new ContentsListDialog;
    }
    void TearDown() override
    {
        delete dialog;
        const QVariantMap map = QSettings().value("ContentsList").toMap();
        EXPECT_EQ(map.value("Transition").toStringList(), QStringList{"/shows/wipe.ksprj"}) << "the transitions' keys stay";
        EXPECT_EQ(map.value("Transition_2").toStringList(), QStringList{"/shows/slide.ksprj"});
    }

    void openAndLoad()
    {
        dialog->open();
        dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(dialog));
        loaded();
    }
    void loaded()
    {
        dialog->waitForLoad();
        QCoreApplication::processEvents();
    }
    void pickKind(int row)
    {
        const QRect rect = dialog->contentsType->visualItemRect(dialog->contentsType->item(row));
        QTest::mouseClick(dialog->contentsType->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
        loaded();
    }
    void clickEntry(int row)
    {
        const QRect rect = dialog->mediaList->visualItemRect(dialog->mediaList->item(row));
        QTest::mouseClick(dialog->mediaList->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
    }
    // Right-clicks entry row, chooses choice in the menu and answer in the question; the text
    // of the question.
    QString contextMenu(int row, const QString& choice, QMessageBox::StandardButton answer)
    {
        QString question;
        QTimer::singleShot(50, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu)
                return;
            for (QAction* action : menu->actions())
                if (action->text() == choice) {
                    apptest::answerNextModal([&](QWidget* modal) {
                        auto* box = qobject_cast<QMessageBox*>(modal);
                        if (!box) {
                            modal->close();
                            return;
                        }
                        question = box->text();
                        QTest::mouseClick(box->button(answer), Qt::LeftButton);
                    });
                    QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier, menu->actionGeometry(action).center());
                    return;
                }
            menu->close();
        });
        const QPoint at = dialog->mediaList->visualItemRect(dialog->mediaList->item(row)).center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, dialog->mediaList->viewport()->mapToGlobal(at));
        QCoreApplication::sendEvent(dialog->mediaList->viewport(), &event);
        return question;
    }

    TempHome home;
    ProjectManager manager;
    ContentsListDialog* dialog = nullptr;
};

TEST_F(ContentsBrowserTest, EachKindListsItsFirstRunScenesAndTheSearchNarrowsThem)
{
    QSignalSpy counts(dialog, &ContentsListDialog::itemCount);
    openAndLoad();
    EXPECT_EQ(dialog->windowTitle(), "Contents Browser");
    const struct {
        int row;
        QStringList names;
    } kinds[] = {
        {0, {"Title-Caption.ksprj", "Title-Clock.ksprj", "Title-LowerThird.ksprj", "Title-Name.ksprj", "Title-Ticker.ksprj"}},
        {1, {"PIP-Corner.ksprj", "PIP-Quad.ksprj", "PIP-Side.ksprj", "PIP-Split.ksprj"}},
        {2, {"Studio-Desk.ksprj", "Studio-Wall.ksprj"}},
    };
    for (const auto& kind : kinds) {
        SCOPED_TRACE(kind.row);
        if (kind.row > 0)
            pickKind(kind.row);
        EXPECT_EQ(captions(dialog->mediaList), kind.names);
        EXPECT_EQ(counts.last().at(0).toInt(), kind.names.size()) << "the progress counts the paths";
        EXPECT_FALSE(dialog->progressBar->isVisible()) << "hidden once all are done";
        EXPECT_EQ(dialog->mediaList->item(0)->toolTip(), kind.names.first());
    }
    pickKind(0);
    const struct {
        const char* text;
        QStringList shown;
    } searches[] = {{"CLOCK", {"Title-Clock.ksprj"}},
                    {"title-l", {"Title-LowerThird.ksprj"}},
                    {"   ", kinds[0].names},
                    {"nothing", {}},
                    {"", kinds[0].names}};
    for (const auto& search : searches) {
        SCOPED_TRACE(search.text);
        dialog->lineEdit->clear();
        QTest::keyClicks(dialog->lineEdit, search.text);
        EXPECT_EQ(visibleNames(dialog->mediaList), search.shown);
    }

    // OK follows the selection; the selection is what the caller reads.
    QPushButton* ok = dialog->buttonBox->button(QDialogButtonBox::Ok);
    EXPECT_FALSE(ok->isEnabled());
    clickEntry(1);
    clickEntry(3);
    EXPECT_TRUE(ok->isEnabled());
    QStringList picked;
    for (QListWidgetItem* item : dialog->selectedItems())
        picked << QFileInfo(static_cast<MovieItem*>(item)->mediaPath()).fileName();
    EXPECT_EQ(picked, (QStringList{"Title-Clock.ksprj", "Title-Name.ksprj"}));
    clickEntry(1);
    clickEntry(3);
    EXPECT_FALSE(ok->isEnabled());

    // The kind used last comes back at the next open().
    pickKind(1);
    dialog->hide();
    openAndLoad();
    EXPECT_EQ(captions(dialog->mediaList), kinds[1].names);
}

TEST_F(ContentsBrowserTest, ImportsAreKeptPerKindAndRemoveAndDeleteTakeEntriesAway)
{
    const QString shows = home.path() + "/shows";
    writeScene(shows + "/a.b.ksprj");
    writeScene(shows + "/news.ksprj");
    writeScene(shows + "/preview/a.b.mov");
    writeScene(shows + "/preview/a.mov"); // belongs to another scene "a"
    openAndLoad();
    ASSERT_EQ(dialog->mediaList->count(), 5);

    chooseFiles(shows, {"a.b.ksprj", "news.ksprj"});
    QTest::mouseClick(dialog->importButton, Qt::LeftButton);
    loaded();
    EXPECT_EQ(saved("Title"), (QStringList{shows + "/a.b.ksprj", shows + "/news.ksprj"}));
    EXPECT_EQ(captions(dialog->mediaList).mid(5), (QStringList{"a.b.ksprj", "news.ksprj"}));
    EXPECT_EQ(QSettings().value("lastKinetPath").toString(), shows);

    chooseFiles(shows, {"news.ksprj"});
    QSignalSpy counts(dialog, &ContentsListDialog::itemCount);
    QTest::mouseClick(dialog->importButton, Qt::LeftButton);
    loaded();
    EXPECT_EQ(saved("Title").size(), 2) << "imported again: not added twice";
    EXPECT_EQ(dialog->mediaList->count(), 7);
    ASSERT_EQ(counts.count(), 1);
    EXPECT_EQ(counts.at(0).at(0).toInt(), 0);

    pickKind(1);
    chooseFiles(shows, {"news.ksprj"});
    QTest::mouseClick(dialog->importButton, Qt::LeftButton);
    loaded();
    EXPECT_EQ(saved("Pip"), QStringList{shows + "/news.ksprj"}) << "another kind takes it too";
    EXPECT_EQ(dialog->mediaList->count(), 5);

    // Remove: out of the list and the setting, the file stays.
    clickEntry(4);
    EXPECT_EQ(contextMenu(4, "Remove", QMessageBox::Yes), "Are you sure you want to remove this item?");
    EXPECT_EQ(dialog->mediaList->count(), 4);
    EXPECT_TRUE(saved("Pip").isEmpty());
    EXPECT_TRUE(QFile::exists(shows + "/news.ksprj"));
    EXPECT_FALSE(dialog->isDeleteFiles());

    // Delete: No changes nothing; Yes deletes the scene and its own preview movie only.
    pickKind(0);
    const int scene = captions(dialog->mediaList).indexOf("a.b.ksprj");
    ASSERT_GE(scene, 0);
    clickEntry(scene);
    contextMenu(scene, "Delete", QMessageBox::No);
    EXPECT_TRUE(QFile::exists(shows + "/a.b.ksprj"));
    const QString asked = contextMenu(scene, "Delete", QMessageBox::Yes);
    EXPECT_TRUE(asked.startsWith("Are you sure you want to delete this item?")) << qPrintable(asked);
    EXPECT_TRUE(asked.contains(shows + "/a.b.ksprj")) << qPrintable(asked);
    EXPECT_TRUE(asked.contains(shows + "/preview/a.b.mov")) << qPrintable(asked);
    EXPECT_FALSE(QFile::exists(shows + "/a.b.ksprj"));
    EXPECT_FALSE(QFile::exists(shows + "/preview/a.b.mov"));
    EXPECT_TRUE(QFile::exists(shows + "/preview/a.mov")) << "another scene's movie stays";
    EXPECT_EQ(saved("Title"), QStringList{shows + "/news.ksprj"});
    EXPECT_TRUE(dialog->isDeleteFiles());
    dialog->reject();
    EXPECT_TRUE(dialog->isDeleteFiles()) << "read by the caller after the dialog closed";

    // No menu on empty space or without a selection.
    dialog->open();
    dialog->show();
    loaded();
    EXPECT_FALSE(dialog->isDeleteFiles());
    QContextMenuEvent empty(QContextMenuEvent::Mouse, QPoint(2, dialog->mediaList->viewport()->height() - 2));
    bool menuShown = false;
    QTimer::singleShot(50, [&] {
        if (QWidget* popup = QApplication::activePopupWidget()) {
            menuShown = true;
            popup->close();
        }
    });
    QCoreApplication::sendEvent(dialog->mediaList->viewport(), &empty);
    QTest::qWait(100);
    EXPECT_FALSE(menuShown);
}

TEST_F(ContentsBrowserTest, SavedPathsThatAreGoneOrBuiltInAreDroppedAndAKindChangeStopsALoad)
{
    const QString shows = home.path() + "/shows";
    QStringList many;
    for (int i = 0; i < 300; ++i) {
        many << shows + QString("/scene%1.ksprj").arg(i, 3, 10, QChar('0'));
        writeScene(many.last());
    }
    const QString builtIn = manager.contentsSettings()->titlesPath + "/Title-Clock.ksprj";
    QVariantMap map = QSettings().value("ContentsList").toMap();
    map.insert("Title", QStringList(many) << shows + "/gone.ksprj" << builtIn);
    QSettings().setValue("ContentsList", map);

    dialog->open();
    dialog->show();
    dialog->contentsType->setCurrentRow(1); // while the 305 entries of Title load
    loaded();
    EXPECT_EQ(captions(dialog->mediaList), (QStringList{"PIP-Corner.ksprj", "PIP-Quad.ksprj", "PIP-Side.ksprj", "PIP-Split.ksprj"}))
        << "nothing of the stopped load";
    EXPECT_EQ(saved("Title"), many) << "gone and built-in paths leave the setting";
    dialog->contentsType->setCurrentRow(0);
    loaded();
    EXPECT_EQ(dialog->mediaList->count(), 305);
}

// An import through the dialog's own import button and file dialog, one of its scene files slow
// to read (held by the test under a kernel lease), then a second import while that file is read:
// the second dialog opens and takes its pick, and the dialog goes on answering meanwhile; once
// the slow file is let go, every file of both picks is listed and kept, in the order picked.
TEST_F(ContentsBrowserTest, AnImportWhileAFileOfAnotherIsSlowToReadFollowsItWhole)
{
    const QString shows = home.path() + "/shows";
    const QStringList names{"a.ksprj", "b slow.ksprj", "c.ksprj", "d.ksprj"};
    for (const QString& name : names)
        writeScene(shows + "/" + name);
    openAndLoad();
    const int builtIn = dialog->mediaList->count();

    apptest::HeldFile slow;
    ASSERT_TRUE(slow.hold(shows + "/b slow.ksprj"));
    const tqtest::DialogAnswer first = tqtest::answerFileDialog(tqtest::quotedFileNames(names.mid(0, 3)), shows);
    QTest::mouseClick(dialog->importButton, Qt::LeftButton);
    ASSERT_TRUE(apptest::waitUntil([&] { return first.closed() && slow.readerWaits() && dialog->mediaList->count() == builtIn + 1; }, 20000))
        << "the first file listed, the slow one being read";
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(0))
        << "the reader is none of Qt's global pool, which the application's end waits for";

    const tqtest::DialogAnswer second = tqtest::answerFileDialog(tqtest::quotedFileNames(names.mid(3)), shows);
    QTest::mouseClick(dialog->importButton, Qt::LeftButton);
    EXPECT_TRUE(apptest::waitUntil([&] { return second.closed(); }, 20000)) << "the second dialog took its pick";
    bool answered = false;
    QTimer::singleShot(0, dialog, [&] { answered = true; });
    EXPECT_TRUE(apptest::waitUntil([&] { return answered; }, 20000));
    EXPECT_TRUE(slow.readerWaits()) << "the dialog answered while the slow file was being read";

    slow.release();
    loaded();
    QStringList kept;
    for (const QString& name : names)
        kept << shows + "/" + name;
    EXPECT_EQ(saved("Title").join(" | ").toStdString(), kept.join(" | ").toStdString())
        << "every file of both picks, in the order picked";
    EXPECT_EQ(captions(dialog->mediaList).mid(builtIn).join(" | ").toStdString(), names.join(" | ").toStdString());
}
