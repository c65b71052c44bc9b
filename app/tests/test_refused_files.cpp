// Files that cannot be opened, brought in through the running window as the operator does:
// each import of one is told, also the same file again; the panel listing several lets every
// click through to the control under it and goes with its status-bar line; a scene file
// refused by the contents browser or by a transition panel is never stored in the settings,
// and one stored before is told once and dropped.
#include "app/contents/ContentsListDialog.h"
#include "app/media/GfxListWidget.h"
#include "app/media/MediaListWidget.h"
#include "app/studio/library/MovieItem.h"
#include "app/switcher/TransitionListWidget.h"
#include "app/switcher/TransitionWidget.h"
#include "app/tests/ProjectWindowFixture.h"
#include "app/window/RefusedFilesList.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "testsupport/MediaFixtures.h"
#include "testsupport/DialogAnswers.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSettings>
#include <QStatusBar>
#include <QToolButton>
#include <gtest/gtest.h>

using apptest::showTab;
using apptest::waitUntil;

namespace {

bool writeBytes(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// A clip cut off before its index: the first third of a whole one.
bool makeCutClip(const QString& path)
{
    const QString whole = path + ".whole.mp4";
    if (!tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=s=320x180:r=25:d=2", "-c:v", "libx264",
                         "-pix_fmt", "yuv420p", whole}))
        return false;
    QFile f(whole);
    if (!f.open(QIODevice::ReadOnly))
        return false;
    const QByteArray bytes = f.readAll();
    return writeBytes(path, bytes.left(bytes.size() / 3));
}

QStringList stored(const char* key)
{
    // Read as the next start reads it: from the settings file.
    QSettings().sync();
    return QSettings().value("ContentsList").toMap().value(key).toStringList();
}

QStringList titlesStored()
{
    return stored("Title");
}

// A list as one line, for the failure messages.
std::string joined(const QStringList& list)
{
    return list.join(" | ").toStdString();
}

QString sceneRefusal(const QString& path)
{
    return "Cannot open " + path + ": it is no scene file (damaged or of another kind).";
}

QStringList pathsOf(const QListWidget* list)
{
    QStringList paths;
    for (int row = 0; row < list->count(); ++row)
        paths << static_cast<const MovieItem*>(list->item(row))->mediaPath();
    return paths;
}

} // namespace

class RefusedFilesTest : public apptest::ProjectWindowTest {
protected:
    // The program with an empty project, its window shown at the default size.
    void startShown()
    {
        ASSERT_NO_FATAL_FAILURE(start());
        window->resize(1650, 876);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // A left click on the middle of widget, given to the window as the window system gives it.
    void click(QWidget* widget) { apptest::clickThroughWindow(widget, widget->rect().center()); }
    RefusedFilesList* panel() const { return window->findChild<RefusedFilesList*>(); }
    bool panelShown() const { return panel() && panel()->isVisible(); }
    // Whether the window names the refusal now: in the status bar, or (refused together with
    // others a moment before or after) on the list the status bar points to.
    bool shows(const QString& refusal) const
    {
        const QString bar = window->statusBar()->currentMessage();
        return bar == refusal || (panelShown() && panel()->lines().contains(refusal) && bar.endsWith("listed above."));
    }
};

// The same file that cannot be opened, imported twice through the browser's import button and
// file dialog: told both times (the notice of the first gone by then), never listed or stored.
TEST_F(RefusedFilesTest, TheSameBadFileImportedTwiceIsToldTwice)
{
    struct Case {
        int layout;
        const char* slot;
        QString path;
        QString reason;
    };
    const Case cases[] = {
        {LayoutType::Clip, "CLIP 1", file("truncated.mp4"),
         "it is no video that can be played (damaged or of another kind)"},
        {LayoutType::Still, "STILL 1", file("empty.png"),
         "it is no picture that can be shown (damaged or of another kind)"}};
    ASSERT_TRUE(makeCutClip(cases[0].path));
    ASSERT_TRUE(writeBytes(cases[1].path, QByteArray()));
    ASSERT_NO_FATAL_FAILURE(startShown());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        MediaListWidget* browser = window->mediaListWidget(c.layout, 0);
        ASSERT_NE(browser, nullptr);
        showTab(browser);
        QToolButton* import = browser->form()->importMedia;
        ASSERT_TRUE(waitUntil([&] { return import->isVisible(); }));
        const QString told = QString("Cannot open %1: %2.").arg(c.path, c.reason);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            QStringList messages;
            QObject::connect(window->statusBar(), &QStatusBar::messageChanged, window,
                             [&messages](const QString& m) { messages << m; });
            tqtest::answerFileDialog(c.path);
            click(import);
            EXPECT_TRUE(waitUntil([&] { return !messages.isEmpty() && shows(told); }, 20000))
                << "told: " << qPrintable(messages.join(" | "));
            EXPECT_TRUE(waitUntil([&] { return !browser->isLoading(); }, 20000));
            QObject::disconnect(window->statusBar(), &QStatusBar::messageChanged, window, nullptr);
            EXPECT_EQ(browser->listWidget()->count(), 0) << "not listed";
            EXPECT_EQ(saved(c.slot), QJsonArray()) << "not stored in the project";
            // The notice has gone (its time ran out) before the operator tries again.
            window->statusBar()->clearMessage();
        }
    }
}

// Several files refused at once are listed above the status bar, over the browsers' import
// buttons at the default window size: a click on either button still opens its import dialog,
// and the panel and the status bar's line about it go.
TEST_F(RefusedFilesTest, AClickOnAnImportButtonUnderTheRefusedFilesListOpensItsDialog)
{
    // Long names: the list reaches over the M/E browser's import button too.
    const QString longName("a clip of the evening show cut off while it was copied from the camera card %1.mp4");
    QStringList bad;
    for (int i = 1; i <= 3; ++i) {
        bad << file(longName.arg(i));
        ASSERT_TRUE(writeBytes(bad.last(), QByteArray(4096, 'x')));
    }
    ASSERT_NO_FATAL_FAILURE(startShown());
    MediaListWidget* clips = window->mediaListWidget(LayoutType::Clip, 0);
    GfxListWidget* me = window->gfxListWidget(0);
    ASSERT_TRUE(clips && me);
    showTab(clips);
    showTab(me);
    QToolButton* clipImport = clips->form()->importMedia;
    QToolButton* meImport = me->form()->importMedia;
    ASSERT_TRUE(waitUntil([&] { return clipImport->isVisible() && meImport->isVisible(); }));

    struct Case {
        const char* name;
        QToolButton* button;
        std::function<void(bool*)> expectDialog; // answers the dialog the click opens
    };
    const Case cases[] = {
        {"CLIP 1", clipImport,
         [](bool* opened) {
             apptest::answerNext<QFileDialog>([opened](QFileDialog* dialog) {
                 *opened = true;
                 QTest::keyClick(dialog, Qt::Key_Escape);
             });
         }},
        {"M/E 1", meImport, [](bool* opened) {
             apptest::answerNext<ContentsListDialog>([opened](ContentsListDialog* dialog) {
                 *opened = true;
                 QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
             });
         }}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        tqtest::answerFileDialog(tqtest::quotedFileNames(bad));
        click(clipImport);
        ASSERT_TRUE(waitUntil([&] { return panelShown() && !clips->isLoading(); }, 20000)) << "the list shows";
        EXPECT_EQ(panel()->lines().size(), 3);
        const QString line = "Cannot open 3 files; they are listed above.";
        EXPECT_EQ(window->statusBar()->currentMessage(), line);
        ASSERT_TRUE(apptest::rectInWindow(panel()).intersects(apptest::rectInWindow(c.button)))
            << "the list lies over the button";

        bool opened = false;
        c.expectDialog(&opened);
        click(c.button);
        EXPECT_TRUE(waitUntil([&] { return opened; }, 10000)) << "the click reached the button";
        EXPECT_TRUE(waitUntil([&] { return !QApplication::activeModalWidget(); }, 5000));
        EXPECT_TRUE(waitUntil([&] { return !panelShown(); }, 5000)) << "the list went at the click";
        EXPECT_NE(window->statusBar()->currentMessage(), line) << "and its line with it";
    }

    // The line replaced by another message: the list goes with it.
    tqtest::answerFileDialog(tqtest::quotedFileNames(bad));
    click(clipImport);
    ASSERT_TRUE(waitUntil([&] { return panelShown() && !clips->isLoading(); }, 20000));
    window->statusBar()->showMessage("Something else");
    EXPECT_FALSE(panelShown());
}

// Scene files that are none, imported through the M/E browser's contents browser: told, not
// listed and not stored in the setting the next start reads; a list stored before with such a
// file drops it at its next reading, told once.
TEST_F(RefusedFilesTest, ARefusedSceneFileIsNotInTheSettingsAfterARestart)
{
    const QStringList bad{file("noise one.ksprj"), file("noise two.ksprj")};
    for (const QString& path : bad)
        ASSERT_TRUE(writeBytes(path, QByteArray(4096, 'z')));
    ASSERT_NO_FATAL_FAILURE(startShown());
    GfxListWidget* me = window->gfxListWidget(0);
    ASSERT_NE(me, nullptr);
    showTab(me);
    ASSERT_TRUE(waitUntil([&] { return me->form()->importMedia->isVisible(); }));
    QStringList messages;
    QObject::connect(window->statusBar(), &QStatusBar::messageChanged, window,
                     [&messages](const QString& m) { messages << m; });
    int listed = -1;
    auto browse = [&](const std::function<void(ContentsListDialog*)>& work) {
        bool done = false;
        apptest::answerNext<ContentsListDialog>([&](ContentsListDialog* dialog) {
            dialog->waitForLoad();
            work(dialog);
            dialog->waitForLoad();
            QCoreApplication::processEvents();
            listed = dialog->mediaList->count();
            QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            done = true;
        });
        click(me->form()->importMedia);
        EXPECT_TRUE(waitUntil([&] { return done; }, 20000)) << "the contents browser opened and closed";
    };

    // Imported: told together, neither listed nor stored.
    int shipped = -1;
    browse([&](ContentsListDialog* dialog) {
        shipped = dialog->mediaList->count();
        tqtest::answerFileDialog(tqtest::quotedFileNames(bad));
        QTest::mouseClick(dialog->importButton, Qt::LeftButton);
    });
    const auto toldAll = [&](const QStringList& paths) {
        for (const QString& path : paths)
            if (!shows(sceneRefusal(path)))
                return false;
        return !messages.isEmpty();
    };
    EXPECT_TRUE(toldAll(bad)) << qPrintable(messages.join(" | "));
    EXPECT_EQ(listed, shipped);
    EXPECT_EQ(titlesStored(), QStringList());

    // Opened again (as after a restart): nothing to tell, nothing listed.
    messages.clear();
    browse([](ContentsListDialog*) {});
    EXPECT_EQ(messages.filter("Cannot open").size(), 0) << qPrintable(messages.join(" | "));
    EXPECT_EQ(listed, shipped);

    // Stored so before (as an older start stored them): told once at the next opening and
    // dropped from the setting.
    const QStringList older{file("older one.ksprj"), file("older two.ksprj")};
    for (const QString& path : older)
        ASSERT_TRUE(writeBytes(path, QByteArray(4096, 'y')));
    QSettings().setValue("ContentsList",
                         QVariantMap{{"Title", older}, {"Transition", QStringList{"/shows/wipe.ksprj"}}});
    messages.clear();
    browse([](ContentsListDialog*) {});
    EXPECT_TRUE(toldAll(older)) << qPrintable(messages.join(" | "));
    EXPECT_EQ(titlesStored(), QStringList());
    EXPECT_EQ(QSettings().value("ContentsList").toMap().value("Transition").toStringList(),
              QStringList{"/shows/wipe.ksprj"})
        << "the transitions' key stays";
    messages.clear();
    browse([](ContentsListDialog*) {});
    EXPECT_EQ(messages.filter("Cannot open").size(), 0) << qPrintable(messages.join(" | "));
}

// A transition scene of the operator's own, listed in the transition browser, that cannot be
// opened any more when it is chosen for the background's panel (it was overwritten since the
// browser read it): told each time it is chosen, the panel keeps its thumbnails and the panel's
// stored files never name it.
TEST_F(RefusedFilesTest, ASceneChosenForATransitionPanelThatCannotBeOpenedIsToldEachTimeAndNotStored)
{
    const QString own = file("my wipe.ksprj");
    ASSERT_TRUE(QFile::copy(":/resources/contents/transitions/CubeUp.ksprj", own));
    ASSERT_TRUE(QFile::setPermissions(own, QFile::ReadOwner | QFile::WriteOwner));
    QSettings().setValue("ContentsList", QVariantMap{{"Transition", QStringList{own}}});
    ASSERT_NO_FATAL_FAILURE(startShown());
    auto* background = window->findChild<TransitionWidget*>("bkgdTransitionWidget");
    auto* browser = window->findChild<TransitionListWidget*>();
    ASSERT_TRUE(background && browser);
    ListWidget* choices = browser->form()->listWidget;
    ListWidget* thumbnails = background->form()->listWidget;
    ASSERT_TRUE(waitUntil([&] { return pathsOf(choices).contains(own) && thumbnails->count() == 6; }))
        << "the browser lists the operator's scene";
    const QStringList before = pathsOf(thumbnails);
    ASSERT_TRUE(writeBytes(own, QByteArray(4096, 'w')));

    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        QStringList messages;
        QObject listening;
        QObject::connect(window->statusBar(), &QStatusBar::messageChanged, &listening,
                         [&messages](const QString& m) { messages << m; });
        click(background->form()->transitionSelect);
        ASSERT_TRUE(waitUntil([&] { return choices->isVisible(); })) << "the gear shows the browser";
        QListWidgetItem* entry = choices->item(pathsOf(choices).indexOf(own));
        ASSERT_NE(entry, nullptr);
        choices->scrollToItem(entry);
        apptest::clickThroughWindow(choices->viewport(), choices->visualItemRect(entry).center());
        ASSERT_TRUE(waitUntil([&] { return choices->currentItem() == entry; }));
        click(browser->form()->okCancel->button(QDialogButtonBox::Ok));
        EXPECT_TRUE(waitUntil([&] { return !choices->isVisible(); })) << "OK closes the browser";
        EXPECT_TRUE(waitUntil([&] { return !messages.isEmpty() && shows(sceneRefusal(own)); }))
            << "told: " << qPrintable(messages.join(" | "));
        EXPECT_EQ(joined(pathsOf(thumbnails)), joined(before)) << "the panel keeps its thumbnails";
        EXPECT_FALSE(stored("Transition_0").contains(own)) << "not stored for the panel";
        window->statusBar()->clearMessage();
    }
}

// Scene files stored for the transition panels and the transition browser (as an older start
// stored them) that cannot be opened: at the next start each is told and dropped from the
// setting, and the panels fill up with their defaults; a stored file that is not there stays
// until the panel's files are written again. The project loaded again has nothing to tell.
TEST_F(RefusedFilesTest, SceneFilesStoredForTheTransitionPanelsThatCannotBeOpenedAreToldOnceAndDropped)
{
    const QString gone = file("gone.ksprj");
    const QStringList bad{file("noise background.ksprj"), file("noise dsk.ksprj"), file("noise own.ksprj")};
    for (const QString& path : bad)
        ASSERT_TRUE(writeBytes(path, QByteArray(4096, 'v')));
    QSettings().setValue("ContentsList", QVariantMap{{"Transition_0", QStringList{gone, bad[0]}},
                                                     {"Transition_2", QStringList{bad[1]}},
                                                     {"Transition", QStringList{bad[2]}},
                                                     {"Title", QStringList{"/shows/opener.ksprj"}}});
    ASSERT_NO_FATAL_FAILURE(startEngine());
    // Everything the window tells from here: its status bar's lines and those of the list of
    // files refused together.
    QStringList told;
    QObject listening;
    QObject::connect(window->statusBar(), &QStatusBar::messageChanged, &listening, [&](const QString& m) {
        told << m;
        if (panel())
            told << panel()->lines();
    });
    loadProject();
    for (const QString& path : bad)
        EXPECT_TRUE(told.contains(sceneRefusal(path))) << joined(told);
    EXPECT_EQ(joined(stored("Transition_0")), joined({gone}));
    EXPECT_EQ(joined(stored("Transition_2")), "");
    EXPECT_EQ(joined(stored("Transition")), "");
    EXPECT_EQ(joined(stored("Title")), "/shows/opener.ksprj") << "the contents browser's key stays";
    auto* background = window->findChild<TransitionWidget*>("bkgdTransitionWidget");
    ASSERT_NE(background, nullptr);
    EXPECT_EQ(joined(pathsOf(background->form()->listWidget)), joined(TransitionWidget::defaultFiles()));

    told.clear();
    loadProject();
    EXPECT_EQ(told.filter("Cannot open").size(), 0) << joined(told);
    EXPECT_EQ(joined(stored("Transition_0")), joined({gone}));
}
