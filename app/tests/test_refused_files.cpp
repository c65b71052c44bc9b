// Files that cannot be opened, brought in through the running window as the operator does:
// each import of one is told, also the same file again; the panel listing several lets every
// click through to the control under it and goes with its status-bar line; a scene file
// refused by the contents browser is never stored in the settings, and one stored before is
// told once and dropped.
#include "app/contents/ContentsListDialog.h"
#include "app/media/GfxListWidget.h"
#include "app/media/MediaListWidget.h"
#include "app/tests/ProjectWindowFixture.h"
#include "app/window/RefusedFilesList.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "testsupport/MediaFixtures.h"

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

// Answers the next file dialog as the operator does: the names typed into the focused
// file-name field, then Return. A dialog still open a few seconds later fails the test and is
// closed, so nothing waits for it.
void answerFileDialog(const QString& typed)
{
    apptest::answerNext<QFileDialog>([typed](QFileDialog* dialog) {
        QTimer::singleShot(10000, dialog, [dialog] {
            if (dialog->isVisible()) {
                ADD_FAILURE() << "the file dialog stayed open";
                dialog->reject();
            }
        });
        QPointer<QFileDialog> open(dialog);
        auto* name = dialog->findChild<QLineEdit*>("fileNameEdit");
        ASSERT_NE(name, nullptr);
        ASSERT_TRUE(waitUntil([&] { return !open || QApplication::focusWidget() == name; }, 5000))
            << "the file-name field has no focus";
        if (!open)
            return;
        QTest::keyClicks(name, typed);
        QTest::keyClick(name, Qt::Key_Return);
    });
}

// The file names as the dialog's field takes several: each quoted, space between.
QString quoted(const QStringList& paths)
{
    QStringList out;
    for (const QString& path : paths)
        out << '"' + path + '"';
    return out.join(' ');
}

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

QStringList titlesStored()
{
    // Read as the next start reads it: from the settings file.
    QSettings().sync();
    return QSettings().value("ContentsList").toMap().value("Title").toStringList();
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
            answerFileDialog(c.path);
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
        answerFileDialog(quoted(bad));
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
    answerFileDialog(quoted(bad));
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
        answerFileDialog(quoted(bad));
        QTest::mouseClick(dialog->importButton, Qt::LeftButton);
    });
    const auto toldAll = [&](const QStringList& paths) {
        for (const QString& path : paths)
            if (!shows("Cannot open " + path + ": it is no scene file (damaged or of another kind)."))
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
