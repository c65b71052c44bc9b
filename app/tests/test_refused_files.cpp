// Files that cannot be opened, brought in through the running window as the operator does:
// each import of one is told, also the same file again; those of one drop are told together
// however long one of them takes to read, and the next drop on its own; the panel listing several lets every
// click through to the control under it (the display's pointer's too: xdotool on the test's
// own X server) and goes with its status-bar line at a press, also one that comes as a double
// click; a scene file refused by the contents browser or by a transition panel is never stored
// in the settings, and one stored before is told once and dropped.
#include "app/contents/ContentsListDialog.h"
#include "app/control/Model.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/media/GfxListWidget.h"
#include "app/media/MediaListWidget.h"
#include "app/media/MediaSlider.h"
#include "app/studio/library/MovieItem.h"
#include "app/switcher/TransitionListWidget.h"
#include "app/switcher/TransitionWidget.h"
#include "app/tests/HeldFile.h"
#include "app/tests/ProjectWindowFixture.h"
#include "app/window/RefusedFilesList.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/values/RangeSlider.h"
#include "testsupport/MediaFixtures.h"
#include "testsupport/DialogAnswers.h"

#include <QCursor>
#include <QDialogButtonBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSettings>
#include <QSignalSpy>
#include <QStatusBar>
#include <QStyleHints>
#include <QRandomGenerator>
#include <QToolButton>
#include <gtest/gtest.h>

#include <memory>

using apptest::HeldFile;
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

// A file that only bears a clip's name: a few lines of text.
bool makeTextNamedClip(const QString& path)
{
    return writeBytes(path, QByteArray("These are the running orders of tonight's show.\n").repeated(40));
}

// The display's pointer on the test's own X server.
bool xdotool(const QStringList& args)
{
    return QProcess::execute(QStringLiteral("xdotool"), args) == 0;
}

// When the display's pointer last pressed its button, or the window took that press in
// (invalid before the first press).
QElapsedTimer& sinceLastPress()
{
    static QElapsedTimer clock;
    return clock;
}

// The pointer moved to the middle of widget and its left button pressed there.
bool pointerDown(QWidget* widget)
{
    const QPoint at = widget->mapToGlobal(widget->rect().center());
    // A move waited for to where the pointer already is would wait for a motion that never comes.
    if (QCursor::pos() != at && !xdotool({"mousemove", "--sync", QString::number(at.x()), QString::number(at.y())}))
        return false;
    sinceLastPress().start();
    return xdotool({"mousedown", "1"});
}

bool pointerUp()
{
    return xdotool({"mouseup", "1"});
}

// A left click of the display's pointer on the middle of button, as a hand gives it: a click of
// its own (a press at the same place within the double-click time of the one before would come
// as a double click), released once the window took the press in (the button held down, or the
// press gone elsewhere).
bool pointerClick(QAbstractButton* button)
{
    const int doubleClickMs = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    if (sinceLastPress().isValid())
        apptest::waitUntil([doubleClickMs] { return sinceLastPress().elapsed() > doubleClickMs; }, doubleClickMs + 1000);
    if (!pointerDown(button))
        return false;
    apptest::waitUntil([button] { return button->isDown(); }, 3000);
    // The window's double-click time runs from when it took the press in.
    sinceLastPress().start();
    return pointerUp();
}

// Counts the mouse events of each kind that reach the widgets of a window (one the widget under
// the pointer does not take is counted again at each parent it goes on to).
class MouseEvents : public QObject {
public:
    explicit MouseEvents(QWidget* window) : m_window(window) { qApp->installEventFilter(this); }
    ~MouseEvents() override { qApp->removeEventFilter(this); }
    int count(QEvent::Type type) const { return m_counts.value(type); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonPress || type == QEvent::MouseButtonRelease ||
             type == QEvent::MouseButtonDblClick) &&
            watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == m_window)
            ++m_counts[type];
        return false;
    }

private:
    QWidget* m_window;
    QHash<int, int> m_counts;
};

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

// Why a clip cut off or a file that only bears a clip's name is refused.
const QString kNoClip("it is no video that can be played (damaged or of another kind)");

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

// Two and four files refused at once in CLIP 1's import (clips cut off before their index and
// text files named as clips) are listed above the status bar, over the browser's import button
// and transport. The display's pointer clicking either, as the operator does: the import opens
// its file dialog and play plays the clip, at the first click; the list and its status-bar
// line go at that click.
TEST_F(RefusedFilesTest, TheDisplaysPointerClickingImportOrPlayUnderTheRefusedFilesListWorksAtOnce)
{
    if (QProcess::execute("sh", {"-c", "command -v xdotool >/dev/null"}) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    const QString show = file("opener.mp4");
    ASSERT_TRUE(tqtest::makeTestClip(show, 20.0, kW, kH, 25.0, false));
    // Names as long as a camera card's: the list reaches over the whole transport bar.
    const QString name("the evening show's %1 camera card copy, cut off or never a clip %2.mp4");
    QStringList bad;
    for (int i = 1; i <= 2; ++i) {
        bad << file(name.arg("cut").arg(i));
        ASSERT_TRUE(makeCutClip(bad.last()));
        bad << file(name.arg("text").arg(i));
        ASSERT_TRUE(makeTextNamedClip(bad.last()));
    }
    start(QJsonObject{{"CLIP 1", QJsonArray{QJsonObject{{show, 0}}}}});
    window->resize(1650, 876);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    MediaListWidget* clips = window->mediaListWidget(LayoutType::Clip, 0);
    ASSERT_NE(clips, nullptr);
    showTab(clips);
    Ui_MediaListWidget* ui = clips->form();
    ASSERT_TRUE(waitUntil([&] { return ui->importMedia->isVisible() && clips->listWidget()->count() == 1; }));
    QListWidget* list = clips->listWidget();
    apptest::clickThroughWindow(list->viewport(), list->visualItemRect(list->item(0)).center());
    MediaGroup* slot = media->itemOfType(LayoutType::Clip, 0);
    ASSERT_TRUE(waitUntil([&] { return slot->media() != nullptr; }, 10000)) << "the clip is in its slot";
    Variant* playing = model->variant(CommandType::MediaPlay, LayoutType::Clip, 0);
    ASSERT_NE(playing, nullptr);
    RangeSlider* position = clips->mediaSlider()->slider();

    struct Target {
        const char* name;
        QToolButton* button;
        std::function<void()> expect;      // set up before the click
        std::function<bool()> worked;      // what the click did, once done
        std::function<void()> undo;        // back to the start for the next case
    };
    bool opened = false;
    int from = 0;
    const Target targets[] = {
        {"import", ui->importMedia,
         [&] {
             opened = false;
             apptest::answerNext<QFileDialog>([&](QFileDialog* dialog) {
                 opened = true;
                 QTest::keyClick(dialog, Qt::Key_Escape);
             });
         },
         [&] { return opened; }, [] {}},
        {"play", ui->play, [&] { from = position->mainValue(); },
         [&] { return playing->strValue == "1" && position->mainValue() > from + 5; },
         [&] { playing->setValue(false); }}};
    for (int count : {2, 4}) {
        for (const Target& target : targets) {
            SCOPED_TRACE(std::to_string(count) + " files refused, " + target.name);
            tqtest::answerFileDialog(tqtest::quotedFileNames(bad.mid(0, count)));
            ASSERT_TRUE(pointerClick(ui->importMedia));
            ASSERT_TRUE(waitUntil([&] { return panelShown() && panel()->lines().size() == count && !clips->isLoading(); }, 20000))
                << "the list shows";
            const QString line = QString("Cannot open %1 files; they are listed above.").arg(count);
            EXPECT_EQ(window->statusBar()->currentMessage(), line);
            QStringList named;
            for (const QString& path : bad.mid(0, count))
                named << QString("Cannot open %1: %2.").arg(path, kNoClip);
            EXPECT_EQ(joined(panel()->lines()), joined(named)) << "each file a line, in the order chosen";
            EXPECT_TRUE(apptest::rectInWindow(panel()).intersects(apptest::rectInWindow(target.button)))
                << "the list lies over the button";
            EXPECT_EQ(list->count(), 1) << "nothing refused is listed";

            target.expect();
            ASSERT_TRUE(pointerClick(target.button));
            EXPECT_TRUE(waitUntil(target.worked, 12000)) << "the first click reached the button";
            EXPECT_TRUE(waitUntil([&] { return !QApplication::activeModalWidget(); }, 5000));
            EXPECT_TRUE(waitUntil([&] { return !panelShown(); }, 5000)) << "the list went at the click";
            EXPECT_NE(window->statusBar()->currentMessage(), line) << "and its line with it";
            target.undo();
        }
    }
}

// Four files dropped together on CLIP 1's browser that cannot be opened (a clip cut off, text
// and random bytes named as clips, an empty file), the random bytes read slowly (held for
// seconds after the two before them were told): all four told in one notice, in the order
// dropped. A drop at once after them is told in that notice, each file once; one once the
// notice has stood long enough to be read, in a notice of its own.
TEST_F(RefusedFilesTest, TheRefusedFilesOfOnePickAreToldTogetherHoweverLongOneTakesToRead)
{
    const QStringList bad{file("cut off.mp4"), file("running order.mp4"), file("noise.mp4"), file("empty.mp4")};
    ASSERT_TRUE(makeCutClip(bad[0]));
    ASSERT_TRUE(makeTextNamedClip(bad[1]));
    QByteArray noise(256 * 1024, '\0');
    QRandomGenerator(7).fillRange(reinterpret_cast<quint32*>(noise.data()), noise.size() / 4);
    ASSERT_TRUE(writeBytes(bad[2], noise));
    ASSERT_TRUE(writeBytes(bad[3], QByteArray()));
    ASSERT_NO_FATAL_FAILURE(startShown());
    MediaListWidget* clips = window->mediaListWidget(LayoutType::Clip, 0);
    ASSERT_NE(clips, nullptr);
    showTab(clips);
    const auto told = [](const QString& path) { return "Cannot open " + path + ": "; };
    const auto named = [&](const QStringList& lines) {
        QStringList paths;
        for (const QString& line : lines)
            for (const QString& path : bad)
                if (line.startsWith(told(path)))
                    paths << path;
        return paths;
    };

    HeldFile slow;
    ASSERT_TRUE(slow.hold(bad[2]));
    emit clips->form()->listWidget->dragDropFiles(bad);
    ASSERT_TRUE(waitUntil([&] { return panelShown() && named(panel()->lines()) == bad.mid(0, 2); }, 20000))
        << "the two read before the slow one are told";
    QElapsedTimer sinceTold;
    sinceTold.start();
    // The slow file's reader waits on it for longer than refusals coming close together span
    // (3 s): its refusal comes well after the first two.
    constexpr int kLongerThanTogetherMs = 4000;
    ASSERT_TRUE(waitUntil([&] { return slow.readerWaits() && sinceTold.elapsed() > kLongerThanTogetherMs; }, 20000))
        << "the slow file's reader waits on it";
    EXPECT_EQ(joined(named(panel()->lines())), joined(bad.mid(0, 2))) << "the slow file is still being read";
    // Started before the notice of all four can show: it is at least as old as that notice.
    QElapsedTimer sinceFour;
    sinceFour.start();
    slow.release();
    ASSERT_TRUE(waitUntil([&] { return !clips->isLoading() && panelShown() && panel()->lines().size() >= 4; }, 20000))
        << "told: " << qPrintable(window->statusBar()->currentMessage());
    EXPECT_EQ(joined(named(panel()->lines())), joined(bad)) << "all four, in the order dropped";
    EXPECT_EQ(panel()->lines().size(), 4);
    EXPECT_EQ(window->statusBar()->currentMessage(), "Cannot open 4 files; they are listed above.");
    EXPECT_EQ(clips->listWidget()->count(), 0);

    // The next drop, at once, of one of the four: told again. The notice of the four, not yet
    // up for its reading time, stays, the file in it once.
    QSignalSpy toldAgain(window->statusBar(), &QStatusBar::messageChanged);
    emit clips->form()->listWidget->dragDropFiles({bad[1]});
    ASSERT_TRUE(waitUntil([&] { return !clips->isLoading() && toldAgain.count() > 0 && shows(told(bad[1]) + kNoClip + "."); }, 20000))
        << "told: " << qPrintable(window->statusBar()->currentMessage());
    if (sinceFour.elapsed() < WindowManager::kRefusalReadMs) {
        EXPECT_TRUE(panelShown()) << "the four still listed";
        EXPECT_EQ(joined(named(panel()->lines())), joined(bad)) << "each file once";
    }
    // Once the notice has stood its reading time, the next drop is told on its own.
    QElapsedTimer sinceTold2;
    sinceTold2.start();
    ASSERT_TRUE(waitUntil([&] { return sinceTold2.elapsed() > WindowManager::kRefusalReadMs; }, 20000));
    emit clips->form()->listWidget->dragDropFiles({bad[3]});
    ASSERT_TRUE(waitUntil([&] { return !clips->isLoading() && window->statusBar()->currentMessage().startsWith(told(bad[3])); }, 20000))
        << "told: " << qPrintable(window->statusBar()->currentMessage());
    EXPECT_FALSE(panelShown()) << "the earlier drop's list is gone";
}

// A press on the list soon after another at the same place, which the window gets as a double
// click, sends the list and its status-bar line away as a press does.
TEST_F(RefusedFilesTest, APressUnderTheRefusedFilesListThatComesAsADoubleClickSendsItAway)
{
    if (QProcess::execute("sh", {"-c", "command -v xdotool >/dev/null"}) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    const QStringList bad{file("cut off.mp4"), file("running order.mp4")};
    ASSERT_TRUE(makeCutClip(bad[0]));
    ASSERT_TRUE(makeTextNamedClip(bad[1]));
    ASSERT_NO_FATAL_FAILURE(startShown());
    MediaListWidget* clips = window->mediaListWidget(LayoutType::Clip, 0);
    ASSERT_NE(clips, nullptr);
    showTab(clips);
    QLabel* time = clips->mediaSlider()->elapsedLabel();
    ASSERT_TRUE(waitUntil([&] { return time->isVisible(); }));
    // However long the files take to be refused, the second press is a double click.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int doubleClickMs = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(120000);
    const std::shared_ptr<void> restore(nullptr, [=](void*) { hints->setMouseDoubleClickInterval(doubleClickMs); });
    MouseEvents seen(window);

    ASSERT_TRUE(pointerDown(time) && pointerUp());
    ASSERT_TRUE(waitUntil([&] { return seen.count(QEvent::MouseButtonRelease) > 0; })) << "the first click taken in";
    clips->loadMedia(bad);
    ASSERT_TRUE(waitUntil([&] { return panelShown() && panel()->lines().size() == 2 && !clips->isLoading(); }, 20000))
        << "the list shows";
    ASSERT_TRUE(apptest::rectInWindow(panel()).intersects(apptest::rectInWindow(time))) << "the list lies over the time";
    const QString line = "Cannot open 2 files; they are listed above.";
    EXPECT_EQ(window->statusBar()->currentMessage(), line);

    ASSERT_TRUE(pointerDown(time));
    EXPECT_TRUE(waitUntil([&] { return seen.count(QEvent::MouseButtonDblClick) > 0; })) << "the press came as a double click";
    ASSERT_TRUE(pointerUp());
    EXPECT_TRUE(waitUntil([&] { return !panelShown(); })) << "the list went at the press";
    EXPECT_NE(window->statusBar()->currentMessage(), line) << "and its line with it";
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
