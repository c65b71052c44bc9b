// The studio's scene panel as the operator works it in the standalone studio: "+" and "++" with
// the name dialog, "-" with its question, a reorder stored in the document and read back from
// the saved file, the icon following the canvas, and the switch that canvas, timeline and undo
// follow.

#include "app/studio/library/SceneListView.h"

#include "app/studio/KinetStudioForm.h"
#include "app/studio/timeline/TimeLine.h"
#include "app/common/TimecodeDisplay.h"
#include "app/tests/ListMenuDriver.h"
#include "app/tests/StudioCanvasSupport.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/model/PropertyBase.h"
#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "testsupport/DialogAnswers.h"
#include "testsupport/StudioToolProcess.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QGLContext>
#include <QMimeData>
#include <QListWidget>
#include <QMessageBox>
#include <QMutexLocker>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTimer>
#include <QUrl>

namespace {

using canvastest::StudioCanvas;

// The next question box is answered with button.
void answerQuestion(QMessageBox::StandardButton button, QString* seen = nullptr)
{
    apptest::answerNext<QMessageBox>(
        [button, seen](QMessageBox* box) {
            if (seen)
                *seen = box->windowTitle() + "|" + box->text();
            QTest::mouseClick(box->button(button), Qt::LeftButton);
        },
        30000);
}

class StudioSceneList : public StudioCanvas {
protected:
    // The canvas paints now, which posts its icon's refresh, and its GL context is then let go:
    // by the time the refresh runs another context, or none, may be current.
    void paintAndLetGoOfTheContext()
    {
        view()->viewport()->repaint();
        if (auto* context = const_cast<QGLContext*>(QGLContext::currentContext()))
            context->doneCurrent();
    }
    void keys(Qt::Key key)
    {
        apptest::typeShortcut(studio.get(), key);
    }
    // The studio on a file of the scenes named, the first current unless last names another.
    void openScenes(const QStringList& names, const QString& last = QString())
    {
        QString lines = QStringLiteral("set @Scene aliasName \"%1\"\n").arg(names.value(0));
        const QString path = canvastest::writeScene(home.path() + "/scenes.ksprj", lines, QSize(320, 180));
        open(path, QSize(320, 180));
        for (int i = 1; i < names.size(); ++i) {
            studiotest::answerName(names[i]);
            QTest::mouseClick(panel()->addButton(), Qt::LeftButton);
        }
        if (!last.isEmpty())
            studio->sceneManager()->rootEditor()->setLastScene(last);
    }
    SceneListView* panel() const { return studio->form()->sceneListView; }
    QListWidget* list() const { return panel()->list(); }
    QStringList shown() const
    {
        QStringList names;
        for (int row = 0; row < list()->count(); ++row)
            names << list()->item(row)->text();
        return names;
    }
    QStringList stored() const
    {
        QStringList names;
        for (KStudio::SceneEditor* scene : studio->sceneManager()->sceneList())
            names << scene->aliasName();
        return names;
    }
    KStudio::SceneEditor* current() const { return studio->sceneManager()->currentScene(); }
    // The drop of one list entry on another, as the list reports it.
    void dropOn(int from, int to)
    {
        QMetaObject::invokeMethod(list(), "itemMoved", Q_ARG(QListWidgetItem*, list()->item(from)),
                                  Q_ARG(QListWidgetItem*, list()->item(to)));
    }
    void menuOn(int row, const QString& entry) { listmenu::choose(list(), row, entry); }
    QImage iconOf(int row) const { return ImageOps::converted(list()->item(row)->icon().pixmap(140, 78).toImage(), QImage::Format_RGB32); }
};

} // namespace

// The operator's road: "+" adds "Scene 2", drawing on it refreshes its icon, dragging it before
// "Scene 1" and saving stores that order in the file.
TEST_F(StudioSceneList, PlusAddsTheNextSceneWhoseIconFollowsTheCanvasAndAReorderIsSaved)
{
    openScenes({"Scene 1"});
    EXPECT_EQ(shown(), QStringList{"Scene 1"});
    QString asked;
    studiotest::answerName("", &asked);
    QTest::mouseClick(panel()->addButton(), Qt::LeftButton);
    EXPECT_EQ(asked, "Add Scene|Scene 2");
    ASSERT_EQ(shown(), (QStringList{"Scene 1", "Scene 2"}));
    EXPECT_EQ(list()->currentRow(), 1);
    ASSERT_NE(current(), nullptr);
    EXPECT_EQ(current()->aliasName(), "Scene 2");
    EXPECT_EQ(view()->graphicsScene(), current()->graphicsScene()) << "the canvas shows the new scene";

    // A red box in the top-left quarter of the new scene: its icon shows it there.
    {
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        KStudio::BaseEditor* box =
            studiotest::addRectangle(studio->sceneManager(), current(), QRectF(0, 0, 160, 90), QPointF(80, 45));
        ASSERT_NE(box, nullptr);
        box->getProperty("fill")->setVariantValue(QVariant::fromValue(KStudio::FillStyle(1, QColor(Qt::red))));
        box->getProperty("position")->setVariantValue(QPointF(80, 45));
    }
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            const QImage icon = iconOf(1);
            return canvastest::isRed(icon.pixelColor(20, 15)) && !canvastest::isRed(icon.pixelColor(120, 65));
        },
        20000))
        << "the icon follows the canvas, the right way up";
    const QImage kept = ImageOps::converted(current()->thumbnail(), QImage::Format_RGB32);
    ASSERT_EQ(kept.size(), QSize(140, 78));
    EXPECT_TRUE(canvastest::isRed(kept.pixelColor(20, 15))) << "and the scene keeps it";
    EXPECT_TRUE(canvastest::isRed(iconOf(0).pixelColor(20, 15)) == false) << "the other scene's icon stays";

    // Dropped on "Scene 1": first in the list and in the document.
    dropOn(1, 0);
    EXPECT_EQ(shown(), (QStringList{"Scene 2", "Scene 1"}));
    EXPECT_EQ(stored(), (QStringList{"Scene 2", "Scene 1"}));
    const QString path = home.path() + "/ordered.ksprj";
    const tqtest::DialogAnswer saved = tqtest::answerFileDialog(path);
    studio->actionSaveAs->trigger();
    ASSERT_TRUE(saved.answered() && saved.closed()) << "the Save File dialog took the typed name";
    ASSERT_TRUE(QFileInfo(path).isFile());
    const studiotool::ToolRun cat = studiotool::runTool({"cat", path, "project/project.scene"});
    ASSERT_EQ(cat.exitCode, 0) << qPrintable(cat.err);
    const QString xml = cat.out;
    const QRegularExpressionMatch order =
        QRegularExpression("id=\"sceneList\" type=\"[0-9]+\" value=\"([^\"]*)\"").match(xml);
    ASSERT_TRUE(order.hasMatch()) << qPrintable(xml.left(400));
    const QStringList names = order.captured(1).split(',');
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names[0], list()->item(0)->data(Qt::UserRole).toString()) << "Scene 2 first";

    // Opened again: the same order.
    studio->openScene(QUrl::fromLocalFile(path));
    panel()->initialize();
    EXPECT_EQ(shown(), (QStringList{"Scene 2", "Scene 1"}));
}

TEST_F(StudioSceneList, TwentyScenesRefusePlusButDuplicateAndTheLastSceneStays)
{
    openScenes({"Scene 1"});
    KStudio::SceneManager* document = studio->sceneManager();
    // "-" on the only scene does nothing, and asks nothing.
    QTest::mouseClick(panel()->removeButton(), Qt::LeftButton);
    EXPECT_EQ(shown(), QStringList{"Scene 1"});

    for (int n = 2; n <= 20; ++n) {
        studiotest::answerName(QStringLiteral("S%1").arg(n));
        QTest::mouseClick(panel()->addButton(), Qt::LeftButton);
    }
    ASSERT_EQ(document->sceneList().size(), 20);
    QString message;
    studiotest::answerName("One too many");
    studiotest::answerBox(&message);
    QTest::mouseClick(panel()->addButton(), Qt::LeftButton);
    EXPECT_EQ(message, "Scene|The maximum number of scenes is 20.");
    EXPECT_EQ(document->sceneList().size(), 20);
    EXPECT_FALSE(shown().contains("One too many"));

    QString asked;
    studiotest::answerName("Copy", &asked);
    QTest::mouseClick(panel()->duplicateButton(), Qt::LeftButton);
    EXPECT_EQ(asked, "Duplicate Scene|Scene 21");
    EXPECT_EQ(document->sceneList().size(), 21) << "duplicating has no limit";
    EXPECT_EQ(current()->aliasName(), "Copy");
    EXPECT_EQ(list()->currentItem()->text(), "Copy");

    // A cancelled name changes nothing.
    studiotest::cancelName();
    QTest::mouseClick(panel()->duplicateButton(), Qt::LeftButton);
    EXPECT_EQ(document->sceneList().size(), 21);
}

TEST_F(StudioSceneList, RemovingTheCurrentSceneMovesTheStudioToTheOtherAndASwitchStartsUndoAfresh)
{
    openScenes({"Scene 1", "Long"});
    KStudio::SceneManager* document = studio->sceneManager();
    KStudio::SceneEditor* first = document->sceneList().at(0);
    KStudio::SceneEditor* second = document->sceneList().at(1);
    second->setDuration(240);
    first->setDuration(90);
    EXPECT_EQ(current(), second);

    // Switching: undo starts afresh, the timeline shows the scene from frame 0 at its length.
    studiotest::addRectangle(document, second, QRectF(0, 0, 20, 20), QPointF(10, 10));
    ASSERT_TRUE(KStudio::UndoManager::instance()->canUndo());
    QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(list()->item(0)).center());
    EXPECT_EQ(current(), first);
    EXPECT_FALSE(KStudio::UndoManager::instance()->canUndo());
    EXPECT_EQ(studio->form()->timeline->durationField()->getValue(), 90);
    EXPECT_EQ(view()->graphicsScene(), first->graphicsScene());

    // "No" keeps it; "Yes" removes the current scene and the other one becomes current.
    QString question;
    answerQuestion(QMessageBox::No, &question);
    QTest::mouseClick(panel()->removeButton(), Qt::LeftButton);
    EXPECT_EQ(question, "Warning|Are you sure you want to remove this item?");
    EXPECT_EQ(document->sceneList().size(), 2);
    answerQuestion(QMessageBox::Yes);
    QTest::mouseClick(panel()->removeButton(), Qt::LeftButton);
    ASSERT_EQ(document->sceneList().size(), 1);
    EXPECT_EQ(shown(), QStringList{"Long"});
    EXPECT_EQ(current(), second);
    EXPECT_EQ(view()->graphicsScene(), second->graphicsScene());
    EXPECT_EQ(studio->form()->timeline->durationField()->getValue(), 240);
    // The engine keeps drawing the scene left.
    const int before = view()->frameRepaints();
    EXPECT_TRUE(apptest::waitUntil([&] { return view()->frameRepaints() > before + 2; }, 10000));
}

TEST_F(StudioSceneList, OpeningSelectsTheLastSceneOrTheFirstWhenItIsGone)
{
    openScenes({"Scene 1", "Two", "Three"});
    KStudio::SceneManager* document = studio->sceneManager();
    const QString two = document->sceneList().at(1)->name();
    struct Case {
        QString last;
        QString expected;
    };
    const Case cases[] = {{two, "Two"}, {"{no-such-scene}", "Scene 1"}, {QString(), "Scene 1"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(qPrintable(c.last));
        document->rootEditor()->setLastScene(c.last);
        panel()->initialize();
        ASSERT_NE(list()->currentItem(), nullptr);
        EXPECT_EQ(list()->currentItem()->text(), c.expected);
        EXPECT_EQ(current()->aliasName(), c.expected);
    }
}

// Ctrl+S, then Ctrl+O on a second file with no GL context current, while the first scene's icon
// refresh is on its way or once the icon shows its picture: the studio shows the second scene,
// whose icon and thumbnail show its own picture (the new document counts its pictures from one
// again, as many as the first had drawn).
TEST_F(StudioSceneList, OpeningASecondFileShowsTheNewScenesPictureWhileAnIconIsOnItsWayOrMade)
{
    const QString first = canvastest::writeScene(home.path() + "/a.ksprj", QString(), QSize(320, 180));
    const QString second = canvastest::writeScene(
        home.path() + "/b.ksprj",
        "create RectangleShape - Box {\"size\": [0, 0, 320, 180], \"position\": [160, 90], "
        "\"fill\": {\"type\": 1, \"color\": \"#ffff0000\"}}\n",
        QSize(320, 180));
    for (const bool iconMade : {false, true}) {
        SCOPED_TRACE(iconMade ? "the first scene's icon made" : "the first scene's icon on its way");
        studio.reset();
        open(first, QSize(320, 180));
        if (iconMade) {
            ASSERT_TRUE(apptest::waitUntil(
                [&] {
                    paintAndLetGoOfTheContext();
                    return view()->thumbnailCurrent() && !panel()->iconCopyWaiting();
                },
                20000))
                << "the first scene's icon shows its picture";
        }
        const quint64 shown = panel()->documentGeneration();
        paintAndLetGoOfTheContext();
        keys(Qt::Key_S);
        paintAndLetGoOfTheContext();
        const tqtest::DialogAnswer opened = tqtest::answerFileDialog(second);
        keys(Qt::Key_O);
        ASSERT_TRUE(opened.answered() && opened.closed()) << "the Open File dialog took the typed name";
        paintAndLetGoOfTheContext();
        ASSERT_GT(panel()->documentGeneration(), shown) << "the second file was opened";
        ASSERT_TRUE(apptest::waitUntil(
            [&] {
                paintAndLetGoOfTheContext();
                return list()->count() == 1 && canvastest::isRed(iconOf(0).pixelColor(70, 39));
            },
            20000))
            << "the icon shows the second scene's red canvas";
        EXPECT_TRUE(canvastest::isRed(current()->thumbnail().pixelColor(70, 39)));
    }
}

// Three pictures dropped on the canvas, then Ctrl+Z at once, with the icon refreshes of the drop
// still on their way and no GL context current: the pictures go and the icon follows the canvas.
TEST_F(StudioSceneList, UndoRightAfterDroppingThreePicturesLeavesTheIconFollowingTheCanvas)
{
    open(canvastest::writeScene(home.path() + "/drop.ksprj", QString(), QSize(320, 180)), QSize(320, 180));
    QStringList files;
    for (const char* name : {"one.png", "two.png", "three.png"}) {
        QImage picture(320, 180, QImage::Format_ARGB32);
        picture.fill(Qt::red);
        ASSERT_TRUE(picture.save(home.path() + "/" + name, "PNG"));
        files << home.path() + "/" + name;
    }
    QMimeData data;
    QList<QUrl> urls;
    for (const QString& file : files)
        urls << QUrl::fromLocalFile(file);
    data.setUrls(urls);
    QWidget* port = view()->viewport();
    const QPoint centre = view()->mapFromScene(QPointF(160, 90));
    QDragEnterEvent enter(centre, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(port, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDragMoveEvent move(centre, Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(port, &move);
    QDropEvent drop(QPointF(centre), Qt::CopyAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(port, &drop);
    ASSERT_EQ(current()->displayChildren().size(), 3);
    ASSERT_TRUE(apptest::waitUntil(
        [&] {
            paintAndLetGoOfTheContext();
            return canvastest::isRed(iconOf(0).pixelColor(70, 39));
        },
        20000))
        << "the icon shows the pictures";
    paintAndLetGoOfTheContext();
    keys(Qt::Key_Z);
    paintAndLetGoOfTheContext();
    EXPECT_TRUE(current()->displayChildren().isEmpty()) << "one undo takes the three pictures away";
    EXPECT_TRUE(apptest::waitUntil(
        [&] {
            paintAndLetGoOfTheContext();
            return !canvastest::isRed(iconOf(0).pixelColor(70, 39));
        },
        20000))
        << "the icon follows the emptied canvas";
}

// The list's menu: "Rename" asks with the scene's name and renames the scene and its entry; a
// cancelled dialog or a dismissed menu keeps both.
TEST_F(StudioSceneList, RenameFromTheMenuNamesTheSceneAndItsEntryAndACancelKeepsBoth)
{
    openScenes({"Scene 1", "Scene 2"});
    ASSERT_EQ(shown(), (QStringList{"Scene 1", "Scene 2"}));
    QString asked;
    studiotest::answerName("Opening", &asked);
    menuOn(1, "Rename");
    EXPECT_EQ(asked, "Rename scene|Scene 2");
    EXPECT_EQ(shown(), (QStringList{"Scene 1", "Opening"}));
    EXPECT_EQ(stored(), (QStringList{"Scene 1", "Opening"}));

    studiotest::cancelName();
    menuOn(0, "Rename");
    menuOn(0, QString());
    EXPECT_EQ(shown(), (QStringList{"Scene 1", "Opening"}));
    EXPECT_EQ(stored(), (QStringList{"Scene 1", "Opening"}));
}

// A box that changes colour every few milliseconds keeps the canvas and the scene's icon
// changing: the Save File dialog opened over the studio meanwhile takes the first name typed
// into it and its Return, and the icon goes on following the canvas after it.
TEST_F(StudioSceneList, ASaveDialogOverAChangingCanvasAndIconTakesItsFirstAnswer)
{
    openScenes({"Scene 1"});
    KStudio::BaseEditor* box = nullptr;
    {
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        box = studiotest::addRectangle(studio->sceneManager(), current(), QRectF(0, 0, 320, 180), QPointF(160, 90));
        ASSERT_NE(box, nullptr);
    }
    const auto paint = [&](const QColor& colour) {
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        box->getProperty("fill")->setVariantValue(QVariant::fromValue(KStudio::FillStyle(1, colour)));
    };
    // Each change paints the box another shade of the colour the test has chosen, so what the
    // icon shows says which picture of the canvas it was made from. A box flipping between two
    // colours would not: the icon is a picture of the canvas taken every quarter of a second,
    // which holds 50 flips of 5 ms and 15 of the engine's frames, so while the timers keep time
    // each picture finds the box in the colour the one before found it in.
    bool red = true;
    int change = 0;
    QTimer changes;
    QObject::connect(&changes, &QTimer::timeout, [&] {
        const int shade = 205 + (++change * 7) % 51;
        paint(red ? QColor(shade, 0, 0) : QColor(0, 0, shade));
        view()->viewport()->update();
    });
    changes.start(5);
    const auto iconIs = [&](bool (*colour)(const QColor&)) {
        return apptest::waitUntil([&] { return colour(iconOf(0).pixelColor(70, 39)); }, 20000);
    };
    const auto isBlue = [](const QColor& c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
    ASSERT_TRUE(iconIs(canvastest::isRed)) << "the icon follows the changing canvas";
    red = false;
    ASSERT_TRUE(iconIs(isBlue)) << "the icon follows the canvas from red to blue";

    // The dialog shows over a canvas and an icon that change every few milliseconds; the name
    // typed into its field and one Return answer it.
    const QString path = home.path() + "/answered.ksprj";
    const tqtest::DialogAnswer answer = tqtest::answerFileDialog(path);
    studio->actionSaveAs->trigger();
    ASSERT_TRUE(answer.answered()) << "the Save File dialog showed";
    EXPECT_TRUE(answer.closed()) << "the dialog took its first Return";
    EXPECT_TRUE(QFileInfo(path).isFile()) << "and saved the scene";

    changes.stop();
    paint(Qt::red);
    EXPECT_TRUE(iconIs(canvastest::isRed)) << "the icon follows the canvas after the dialog";
}
