// The M/E browser's scene column and live panel in the running program: a project chosen in the
// contents list plays in its slot with its scenes listed; scenes are chosen, added, renamed,
// reordered and removed with the buttons and dialogs; the panel's rows change the playing
// scene's text, shape source, clock and camera; projects come in through the contents dialog
// and "Add"; a title changed on disk by another program is read again (one on air is listed as
// on disk and read again once off air). Project files are read and written by an in-memory
// stand-in of the studio's files unless a test uses the real ones.
#include "app/control/Model.h"
#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/contents/ContentsListDialog.h"
#include "app/inputs/Kinet.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SceneFiles.h"
#include "app/inputs/SourcePath.h"
#include "app/media/ClockItem.h"
#include "app/switcher/AudioMixerWidget.h"
#include "app/media/GfxListWidget.h"
#include "app/media/MePropertyWidget.h"
#include "app/media/RollTextItem.h"
#include "app/media/SpeechClient.h"
#include "app/media/ShapeItem.h"
#include "app/media/TextItem.h"
#include "app/project/ProjectManager.h"
#include "app/common/InputDialog.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/library/KinetListView.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "app/studio/library/MovieItem.h"
#include "app/system/CredentialStore.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/ProjectWindowFixture.h"
#include "app/tests/StudioTestSupport.h"
#include "app/window/WindowManager.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/RootEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/io/SceneSerializer.h"
#include "libkinetstudio/media/LiveLayers.h"
#include "libwidgets/widgets/lists/ComboBox.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "testsupport/LiveServers.h"
#include "testsupport/MockHttpService.h"

#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>
#include <QSettings>
#include <QSignalSpy>
#include <QThread>
#include <QUdpSocket>
#include <QTimeEdit>
#include <QToolButton>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <cmath>
#include <thread>

using apptest::TempHome;
using apptest::waitUntil;
using namespace KStudio;
using tqtest::MockResponse;

namespace {

// Project files kept in memory: each path has a recipe that builds its document; a save keeps
// the document's scene order and names, so a later load gives them back.
class MemoryScenes : public SceneFiles {
public:
    struct Saved {
        QStringList aliases;
        QString lastScene;
        int internalMode = 0;
    };
    using Recipe = std::function<void(SceneManager*)>;

    SceneManager* load(const QString& path) override
    {
        SceneManager* document = SceneManager::createSceneManager(false);
        if (!read(document, path)) {
            SceneManager::destorySceneManager(document);
            return nullptr;
        }
        return document;
    }
    bool read(SceneManager* document, const QString& path) override
    {
        if (!recipes.contains(path))
            return false;
        document->projectPath = path;
        recipes[path](document);
        return true;
    }
    bool save(SceneManager* document, const QString& path) override
    {
        const QString target = path.isEmpty() ? document->projectPath : path;
        Saved state;
        for (SceneEditor* scene : document->sceneList())
            state.aliases << scene->aliasName();
        if (document->currentScene())
            state.lastScene = document->currentScene()->aliasName();
        state.internalMode = document->rootEditor()->internalMode();
        saved[target] = state;
        ++saves;
        if (!path.isEmpty()) {
            QFile f(path);
            if (!f.open(QIODevice::WriteOnly) || f.write("scene") != 5)
                return false;
            const int mode = state.internalMode;
            recipes[path] = [mode](SceneManager* d) {
                d->rootEditor()->setInternalMode(mode);
                d->setCurrentScene(d->createScene(false, false, QSizeF(320, 180)));
            };
        }
        return true;
    }
    QVariant extractParam(const QString& path, const QString& type, const QString& id) override
    {
        // The files made here are scenes; any other (the shipped contents) is read as it is.
        if (type == "Root" && id == "typename")
            return saved.contains(path) || recipes.contains(path) ? QVariant(type)
                                                                  : KStudio::SceneSerializer::extractParam(path, type, id);
        if (type == "Root" && id == "internalMode" && saved.contains(path))
            return saved[path].internalMode;
        if (type == "Root" && id == "internalMode" && modes.contains(path))
            return modes[path];
        return QVariant();
    }

    QMap<QString, Recipe> recipes;
    QMap<QString, int> modes;
    QMap<QString, Saved> saved;
    int saves = 0;
};

BaseEditor* layer(SceneManager* d, SceneEditor* scene, const char* kind, const QString& alias, bool exported)
{
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    BaseEditor* object = d->createEditorObject(scene, kind, map, false, true, false);
    if (object) {
        object->setAliasName(alias);
        object->setExported(exported);
    }
    return object;
}

// Scenes with the given alias names; the one named last is current when saved.
MemoryScenes::Recipe scenes(const QStringList& aliases, const QString& last)
{
    return [aliases, last](SceneManager* d) {
        for (const QString& alias : aliases) {
            SceneEditor* scene = d->createScene(false, false, QSizeF(320, 180));
            scene->setAliasName(alias);
            if (alias == last)
                d->rootEditor()->setLastScene(scene->name());
        }
    };
}

QStringList texts(QListWidget* list)
{
    QStringList out;
    for (int row = 0; row < list->count(); ++row)
        out << list->item(row)->text();
    return out;
}

void clickRow(QListWidget* list, int row)
{
    QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, list->visualItemRect(list->item(row)).center());
}

// The entries of the context menu that list shows for a click at row. A popup the display
// refuses (another window of the machine holding the pointer) closes at once: asked again.
QStringList contextMenuOnce(QListWidget* list, int row)
{
    auto entries = std::make_shared<QStringList>();
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, [entries, &poll] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!menu || !menu->isVisible())
            return;
        poll.stop();
        for (QAction* action : menu->actions())
            if (!action->isSeparator())
                *entries << action->text() + (action->isEnabled() ? "" : "(off)");
        menu->close();
    });
    poll.start(20);
    emit list->customContextMenuRequested(list->visualItemRect(list->item(row)).center());
    poll.stop();
    return *entries;
}

QStringList contextMenu(QListWidget* list, int row)
{
    QStringList entries;
    for (int attempt = 0; attempt < 5 && entries.isEmpty(); ++attempt) {
        if (attempt > 0)
            QTest::qWait(200);
        entries = contextMenuOnce(list, row);
    }
    return entries;
}

// Calls answer with the next modal widget of type T once it is active (polled every 20 ms for
// up to 20 s); modals of other types are left to their own answers.
template <class T>
void answerNext(std::function<void(T*)> answer)
{
    auto* timer = new QTimer;
    auto* waited = new int(0);
    QObject::connect(timer, &QTimer::timeout, [timer, waited, answer] {
        auto* modal = qobject_cast<T*>(QApplication::activeModalWidget());
        *waited += 20;
        if (modal || *waited > 20000) {
            timer->stop();
            timer->deleteLater();
            delete waited;
            if (modal)
                answer(modal);
        }
    });
    timer->start(20);
}

// The next name dialog gets name (its title and proposal are kept in *proposed).
void answerName(const QString& name, QString* proposed)
{
    answerNext<InputDialog>([name, proposed](InputDialog* dialog) {
        if (proposed)
            *proposed = dialog->windowTitle() + "|" + dialog->field()->text();
        dialog->field()->selectAll();
        QTest::keyClicks(dialog->field(), name);
        QTest::keyClick(dialog->field(), Qt::Key_Return);
    });
}

// The next message box gets button (its title and text are kept in *text).
void answerBox(QMessageBox::StandardButton button, QString* text)
{
    answerNext<QMessageBox>([button, text](QMessageBox* box) {
        if (text)
            *text = box->windowTitle() + "|" + box->text();
        QAbstractButton* b = box->button(button) ? box->button(button) : box->buttons().value(0);
        QTest::mouseClick(b, Qt::LeftButton);
    });
}

} // namespace

class MePanelTest : public apptest::ProjectWindowTest {
protected:
    void SetUp() override
    {
        ProjectWindowTest::SetUp();
        auto owned = std::make_unique<MemoryScenes>();
        files = owned.get();
        SceneFiles::setInstance(std::move(owned));
    }
    void TearDown() override
    {
        ProjectWindowTest::TearDown();
        SceneFiles::setInstance(nullptr);
    }
    // A project file on disk with the recipe behind it.
    QString project(const char* name, MemoryScenes::Recipe recipe, int internalMode = 0)
    {
        const QString path = folder.path() + "/" + name;
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly) && f.write("scene") == 5);
        files->recipes[path] = std::move(recipe);
        files->modes[path] = internalMode;
        return path;
    }
    void start(const QStringList& contents)
    {
        QJsonArray entries;
        for (const QString& path : contents)
            entries.append(QJsonObject{{path, 0}});
        ASSERT_NO_FATAL_FAILURE(ProjectWindowTest::start(QJsonObject{{"M/E 1", entries}}));
        me = window->gfxListWidget(0);
        ASSERT_NE(me, nullptr);
        apptest::showTab(me);
        ASSERT_TRUE(waitUntil([&] { return me->isVisible(); }));
    }
    Kinet* playing() const
    {
        MediaGroup* slot = media->itemOfType(LayoutType::Me, 0);
        return slot ? dynamic_cast<Kinet*>(slot->media()) : nullptr;
    }
    QString playingAlias() const
    {
        Kinet* source = playing();
        return source && source->scene() ? source->scene()->aliasName() : QString();
    }
    QString value(int command) const
    {
        Variant* v = model->variant(command, LayoutType::Me, 0);
        return v ? v->strValue : QString();
    }
    QListWidget* sceneList() const { return me->form()->sceneList; }
    // How many pictures the playing scene's player has drawn.
    unsigned drawnPictures() const
    {
        Kinet* source = playing();
        return source && source->sceneManager() ? source->sceneManager()->sceneFramesDrawn.load() : 0u;
    }
    // Whether the engine draws the playing scene again after it had drawn drawn pictures (the
    // engine's own thread takes the request to draw at its next frame).
    bool drawnAgainAfter(unsigned drawn)
    {
        return waitUntil([&] { return drawnPictures() > drawn; });
    }

    MemoryScenes* files = nullptr;
    GfxListWidget* me = nullptr;
};

TEST_F(MePanelTest, TheChosenProjectPlaysItsScenesAndTheSceneButtonsEditThem)
{
    const QString show = project("show.ksprj", scenes({"Open", "News", "Close"}, "News"));
    start({show});
    clickRow(me->listWidget(), 0);
    ASSERT_NE(playing(), nullptr) << "the project plays in M/E 1";
    EXPECT_EQ(contextMenu(sceneList(), 0), (QStringList{"Add", "Duplicate", "Rename", "Remove"}))
        << "a title project is not edited from here";
    EXPECT_EQ(contextMenu(me->listWidget(), 0), (QStringList{"Add", "Remove"}));
    EXPECT_EQ(texts(sceneList()), (QStringList{"Open", "News", "Close"}));
    EXPECT_EQ(sceneList()->currentRow(), 1) << "the scene current at the last save";
    EXPECT_EQ(playingAlias(), "News");

    // A click plays the scene and saves the project with it current.
    const unsigned drawn = drawnPictures();
    clickRow(sceneList(), 2);
    EXPECT_EQ(playingAlias(), "Close");
    EXPECT_EQ(value(CommandType::MeSelectScene), "2");
    EXPECT_EQ(files->saved[show].lastScene, "Close");
    EXPECT_TRUE(drawnAgainAfter(drawn)) << "the scene is drawn again";
    // "[M/E] SELECT SCENE" at the count chooses row 0.
    model->variant(CommandType::MeSelectScene, LayoutType::Me, 0)->setValue(3);
    EXPECT_EQ(playingAlias(), "Open");

    // "+" proposes "Scene 4"; the new scene plays.
    QString asked;
    answerName("Weather", &asked);
    QTest::mouseClick(me->form()->addScene, Qt::LeftButton);
    EXPECT_EQ(asked, "Add Scene|Scene 4");
    EXPECT_EQ(texts(sceneList()), (QStringList{"Open", "News", "Close", "Weather"}));
    EXPECT_EQ(playingAlias(), "Weather");
    EXPECT_EQ(files->saved[show].aliases, (QStringList{"Open", "News", "Close", "Weather"}));

    // "++" copies the playing scene under the new name.
    answerName("Weather 2", nullptr);
    QTest::mouseClick(me->form()->duplicateScene, Qt::LeftButton);
    EXPECT_EQ(texts(sceneList()).last(), "Weather 2");
    EXPECT_EQ(playingAlias(), "Weather 2");
    EXPECT_EQ(playing()->sceneManager()->sceneList().size(), 5);

    // The last entry dropped on the first: the document's order follows and is saved.
    emit static_cast<ListWidget*>(sceneList())->itemMoved(sceneList()->item(4), sceneList()->item(0));
    EXPECT_EQ(texts(sceneList()), (QStringList{"Weather 2", "Open", "News", "Close", "Weather"}));
    EXPECT_EQ(files->saved[show].aliases, (QStringList{"Weather 2", "Open", "News", "Close", "Weather"}));
    EXPECT_EQ(playingAlias(), "Weather 2") << "reordering changes no scene";

    // "-" asks, then removes the playing scene; a neighbour plays.
    QString question;
    answerBox(QMessageBox::Yes, &question);
    QTest::mouseClick(me->form()->removeScene, Qt::LeftButton);
    EXPECT_EQ(question, "Warning|Are you sure you want to remove this item?");
    EXPECT_EQ(texts(sceneList()), (QStringList{"Open", "News", "Close", "Weather"}));
    EXPECT_EQ(playing()->sceneManager()->sceneList().size(), 4);
    EXPECT_FALSE(playingAlias().isEmpty());
    EXPECT_EQ(playingAlias(), sceneList()->currentItem()->text());

    // "No" keeps it; the panel menu's rename renames the playing scene.
    answerBox(QMessageBox::No, nullptr);
    QTest::mouseClick(me->form()->removeScene, Qt::LeftButton);
    EXPECT_EQ(sceneList()->count(), 4);
    answerName("Renamed", nullptr);
    me->renameScene();
    EXPECT_EQ(sceneList()->currentItem()->text(), "Renamed");
    EXPECT_EQ(playingAlias(), "Renamed");
    EXPECT_TRUE(files->saved[show].aliases.contains("Renamed"));
}

TEST_F(MePanelTest, TwentyScenesAreTheMostAndTheLastSceneStays)
{
    QStringList many;
    for (int i = 1; i <= 20; ++i)
        many << QString("S%1").arg(i);
    const QString full = project("full.ksprj", scenes(many, "S1"));
    const QString single = project("single.ksprj", scenes({"Only"}, "Only"));
    const QString loose = project("loose.ksprj", scenes({"A", "B"}, "not there"));
    start({full, single, loose});
    clickRow(me->listWidget(), 0);
    ASSERT_EQ(sceneList()->count(), 20);
    for (QToolButton* button : {me->form()->addScene, me->form()->duplicateScene}) {
        answerName("One more", nullptr);
        QString limit;
        answerBox(QMessageBox::Ok, &limit);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_TRUE(waitUntil([&] { return !limit.isEmpty(); }, 3000));
        EXPECT_EQ(limit, "Scene|The maximum number of scenes is 20.");
        EXPECT_EQ(playing()->sceneManager()->sceneList().size(), 20);
        EXPECT_EQ(sceneList()->count(), 20);
    }

    clickRow(me->listWidget(), 1);
    ASSERT_EQ(texts(sceneList()), QStringList{"Only"});
    answerBox(QMessageBox::Yes, nullptr);
    QTest::mouseClick(me->form()->removeScene, Qt::LeftButton);
    EXPECT_EQ(texts(sceneList()), QStringList{"Only"}) << "a project keeps one scene";
    EXPECT_EQ(playing()->sceneManager()->sceneList().size(), 1);

    // No scene saved as current: the first plays, though no entry is current until one is
    // chosen (and the project saved with it).
    clickRow(me->listWidget(), 2);
    EXPECT_EQ(texts(sceneList()), (QStringList{"A", "B"}));
    EXPECT_EQ(sceneList()->currentRow(), -1);
    ASSERT_NE(playing()->scene(), nullptr);
    EXPECT_EQ(playing()->scene(), playing()->sceneManager()->rootEditor()->children(AnimationTypes(AnimationAll)).value(0))
        << "the Root's first child";
    clickRow(sceneList(), 1);
    EXPECT_EQ(playingAlias(), "B");
    EXPECT_EQ(files->saved[loose].lastScene, "B");
}

TEST_F(MePanelTest, TheRowsChangeThePlayingScenesLayers)
{
    TextEditor* title = nullptr;
    ShapeEditor* picture = nullptr;
    ClockEditor* countdown = nullptr;
    const QString show = project("rows.ksprj", [&](SceneManager* d) {
        SceneEditor* scene = d->createScene(false, false, QSizeF(320, 180));
        scene->setAliasName("Main");
        d->rootEditor()->setLastScene(scene->name());
        title = dynamic_cast<TextEditor*>(layer(d, scene, "Text", "Headline", true));
        title->setVirtualText("Good evening");
        picture = dynamic_cast<ShapeEditor*>(layer(d, scene, "RectangleShape", "Box", true));
        VirtualPreset shows;
        shows.layoutType = LayoutType::Audio;
        shows.layoutIndex = 0;
        shows.name = "kept";
        picture->setVirtualPreset(shows);
        countdown = dynamic_cast<ClockEditor*>(layer(d, scene, "Clock", "Countdown", true));
        countdown->setClockType(ClockEditor::Countdown);
        countdown->setDuration(60000);
        auto* wall = dynamic_cast<ClockEditor*>(layer(d, scene, "Clock", "Wall", true));
        wall->setClockType(ClockEditor::WallClock);
        layer(d, scene, "Text", "Hidden", false);
        auto* ticker = dynamic_cast<ScrollTextEditor*>(layer(d, scene, "ScrollText", "Ticker", false));
        RollTextPreset dictated;
        dictated.oscMode = 2;
        ticker->setRollTextPreset(dictated);
        layer(d, scene, "ScrollText", "Plain", true);
    });
    start({show});
    clickRow(me->listWidget(), 0);
    ASSERT_NE(playing(), nullptr);
    MePropertyWidget* panel = me->form()->propertyWidget;
    ASSERT_EQ(panel->scene(), playing()->scene());
    QStringList kinds;
    for (QWidget* row : panel->rows())
        kinds << row->metaObject()->className();
    // Display order runs from the top layer down.
    QStringList expected{"TextItem", "ShapeItem", "ClockItem", "RollTextItem"};
    QStringList sorted = kinds;
    std::sort(sorted.begin(), sorted.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(sorted, expected) << qPrintable(kinds.join(','))
                                << ": hidden and plain layers and the wall clock get no row";
    EXPECT_TRUE(panel->form()->cameraGroup->isHidden()) << "no camera views";
    auto rowOf = [&](const char* name) -> QWidget* {
        for (QWidget* row : panel->rows())
            if (QLatin1String(row->metaObject()->className()) == QLatin1String(name))
                return row;
        return nullptr;
    };

    // Text: typed and Return reaches the layer, saves the project and redraws.
    auto* text = static_cast<TextItem*>(rowOf("TextItem"));
    ASSERT_TRUE(text);
    EXPECT_EQ(text->form()->name->text(), "Headline");
    EXPECT_EQ(text->form()->lineEdit->text(), "Good evening");
    const int saves = files->saves;
    text->form()->lineEdit->clear();
    QTest::keyClick(text->form()->lineEdit, Qt::Key_Return);
    EXPECT_EQ(title->toPlainText(), "Good evening") << "an empty field changes nothing";
    EXPECT_EQ(files->saves, saves + 1) << "but the project is still saved";
    // Once the engine has taken any request to draw made before, the new text's own.
    ASSERT_TRUE(waitUntil([&] { return playing()->mediaPreset()->updateRequest()[0] <= 0; }));
    const unsigned drawn = drawnPictures();
    QTest::keyClicks(text->form()->lineEdit, "Breaking news");
    QTest::keyClick(text->form()->lineEdit, Qt::Key_Return);
    EXPECT_EQ(title->toPlainText(), "Breaking news");
    EXPECT_TRUE(drawnAgainAfter(drawn)) << "the new text is drawn";

    // Shape: a slot the list does not offer shows "NONE" and keeps the preset; choices write
    // only the pair.
    auto* shape = static_cast<ShapeItem*>(rowOf("ShapeItem"));
    ASSERT_TRUE(shape);
    ComboBox* combo = shape->form()->comboBox;
    EXPECT_EQ(combo->currentText(), "NONE");
    EXPECT_EQ(picture->virtualPreset().layoutType, LayoutType::Audio);
    const struct {
        QString entry;
        int type, index;
    } choices[] = {{"CAM 1", 1, 0}, {"DEFAULT", -1, -1}, {"M/E 2", 4, 1}, {"NONE", -2, -2}};
    for (const auto& choice : choices) {
        SCOPED_TRACE(choice.entry.toStdString());
        const int saved = files->saves;
        combo->setCurrentIndex(combo->findText(choice.entry));
        EXPECT_EQ(picture->virtualPreset().layoutType, choice.type);
        EXPECT_EQ(picture->virtualPreset().layoutIndex, choice.index);
        EXPECT_EQ(picture->virtualPreset().name, "kept");
        EXPECT_EQ(files->saves, saved + 1);
    }

    // Countdown: 1 h 30 min, Start, the end from the drawing thread switches Start off.
    auto* clock = static_cast<ClockItem*>(rowOf("ClockItem"));
    ASSERT_TRUE(clock);
    EXPECT_FALSE(clock->form()->countdownContainer->isHidden());
    EXPECT_EQ(clock->form()->duration->time(), QTime(0, 1, 0));
    clock->form()->duration->setTime(QTime(1, 30, 0));
    EXPECT_EQ(countdown->duration(), 5400000);
    QTest::mouseClick(clock->form()->play, Qt::LeftButton);
    EXPECT_TRUE(countdown->isRunning());
    EXPECT_EQ(countdown->timerListener.load(), static_cast<TimerCallback*>(clock));
    QTest::mouseClick(clock->form()->play, Qt::LeftButton);
    EXPECT_FALSE(countdown->isRunning()) << "off pauses";
    EXPECT_EQ(countdown->timerListener.load(), static_cast<TimerCallback*>(clock)) << "and keeps listening";
    QTest::mouseClick(clock->form()->play, Qt::LeftButton);
    QThread* drawing = QThread::create([&] { countdown->stopped(); });
    drawing->start();
    drawing->wait();
    delete drawing;
    EXPECT_TRUE(waitUntil([&] { return !clock->form()->play->isChecked(); }));
    EXPECT_TRUE(countdown->stop());
    EXPECT_EQ(countdown->timerListener.load(), nullptr);
    QTest::mouseClick(clock->form()->play, Qt::LeftButton);
    EXPECT_TRUE(countdown->isRunning()) << "a new run";
    QTest::mouseClick(clock->form()->stop, Qt::LeftButton);
    EXPECT_FALSE(clock->form()->play->isChecked());
    EXPECT_TRUE(countdown->stop());
    EXPECT_EQ(countdown->timerListener.load(), nullptr);

    // The slot lets go of the project while the panel still shows it (a remote command, a
    // project closing): nothing of the panel touches the document afterwards.
    QTest::mouseClick(clock->form()->play, Qt::LeftButton);
    media->setMedia(LayoutType::Me, 0, nullptr);
    panel->render();
    panel->stopCamera();
    panel->clearItems();
    EXPECT_TRUE(panel->rows().isEmpty());
}

TEST_F(MePanelTest, CameraViewsMoveTheCameraOneStepPerFrame)
{
    const QString show = project("camera.ksprj", [](SceneManager* d) {
        SceneEditor* scene = d->createScene(false, false, QSizeF(320, 180));
        d->rootEditor()->setLastScene(scene->name());
        QList<CameraPreset> views;
        for (int i = 0; i < 3; ++i) {
            CameraPreset view;
            view.name = QString("View %1").arg(i + 1);
            view.uuid = QString("uuid-%1").arg(i);
            view.position = QPointF(100 * i, 50 * i);
            view.scale = 1.0 + i;
            views << view;
        }
        scene->setCameraPresets(views);
        scene->setCameraUUID("missing");
        scene->setCameraDuration(25);
    });
    start({show});
    clickRow(me->listWidget(), 0);
    MePropertyWidget* panel = me->form()->propertyWidget;
    ASSERT_NE(panel->scene(), nullptr);
    QListWidget* views = panel->form()->cameraList;
    EXPECT_FALSE(panel->form()->cameraGroup->isHidden());
    EXPECT_EQ(texts(views), (QStringList{"View 1", "View 2", "View 3"}));
    EXPECT_EQ(views->currentRow(), 0) << "an unknown view shows row 0";
    EXPECT_FALSE(panel->isMoving()) << "showing starts no move";

    // A click moves the camera over 25 engine frames to the view.
    clickRow(views, 2);
    EXPECT_EQ(value(CommandType::MeSelectKinet), "2");
    EXPECT_TRUE(panel->isMoving());
    EXPECT_EQ(panel->scene()->cameraUUID(), "uuid-2");
    ASSERT_TRUE(waitUntil([&] { return !panel->isMoving(); }, 10000)) << "the engine's frames drive the move";
    EXPECT_EQ(panel->scene()->cameraPosition(), QPointF(200, 100));
    EXPECT_DOUBLE_EQ(panel->scene()->cameraScale(), 3.0);

    // Step by step on a panel of its own: 25 steps reach the view, the 26th ends the move.
    MePropertyWidget alone;
    alone.setupListView(panel->scene());
    alone.form()->cameraList->setCurrentRow(0);
    ASSERT_TRUE(alone.isMoving());
    for (int step = 1; step <= 25; ++step) {
        alone.render();
        // The move's progress is held in single precision.
        if (step == 12) {
            EXPECT_EQ(panel->scene()->cameraPosition(),
                      QPointF(200 - 200 * double(float(12 / 25.0)), 100 - 100 * double(float(12 / 25.0))));
        }
    }
    EXPECT_TRUE(alone.isMoving());
    EXPECT_EQ(panel->scene()->cameraPosition(), QPointF(0, 0));
    alone.render();
    EXPECT_FALSE(alone.isMoving());

    // The control value at the count selects row 0; another scene's studio report changes nothing.
    views->setCurrentRow(1);
    panel->stopCamera();
    model->variant(CommandType::MeSelectKinet, LayoutType::Me, 0)->setValue(3);
    EXPECT_EQ(views->currentRow(), 0);
    panel->kinetChange("another scene", 2, false);
    EXPECT_EQ(views->currentRow(), 0);
    panel->stopCamera();
    panel->kinetChange(panel->scene()->name(), 0, true);
    EXPECT_FALSE(panel->isMoving()) << "a rebuild starts no move";
}

// The program's road for camera kinets: the studio editing a virtual-studio project of the M/E
// browser adds "Kinet 1" with "+", the M/E panel lists it, and picking it there moves the
// program's camera to it.
TEST_F(MePanelTest, AKinetAddedInTheStudioIsListedHereAndPickingItMovesTheCamera)
{
    const QString show = project(
        "studio.ksprj",
        [](SceneManager* d) {
            SceneEditor* scene = d->createScene(false, false, QSizeF(320, 180));
            d->rootEditor()->setLastScene(scene->name());
            d->rootEditor()->setSceneType(3);
            scene->setCameraDuration(10);
        },
        1);
    start({show});
    clickRow(me->listWidget(), 0);
    ASSERT_NE(playing(), nullptr);
    MePropertyWidget* panel = me->form()->propertyWidget;
    ASSERT_NE(panel->scene(), nullptr);
    QListWidget* views = panel->form()->cameraList;
    EXPECT_EQ(views->count(), 0);

    me->edit(nullptr, true);
    KinetStudio* studio = manager.studio();
    ASSERT_NE(studio, nullptr);
    ASSERT_TRUE(waitUntil([&] { return studio->isVisible(); }));
    ASSERT_EQ(studio->sceneManager(), playing()->sceneManager()) << "the studio edits the slot's document";
    ASSERT_TRUE(waitUntil([&] { return studio->sceneManager()->sceneFrameBuffer != nullptr; }, 10000))
        << "the program renders the scene";
    SceneEditor* scene = studio->sceneManager()->currentScene();
    {
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        scene->setCameraPosition(QPointF(120, 60));
        scene->setCameraScale(2.0);
    }
    KinetListView* kinets = studio->kinetListView();
    QTest::mouseClick(kinets->addButton(), Qt::LeftButton);
    ASSERT_EQ(kinets->list()->count(), 1);
    EXPECT_EQ(kinets->list()->item(0)->text(), "Kinet 1");
    EXPECT_EQ(texts(views), QStringList{"Kinet 1"}) << "the M/E panel lists it";

    // Back at rest, then picked in the M/E panel: the camera moves there over the program's frames.
    {
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        scene->setCameraPosition(QPointF(0, 0));
        scene->setCameraScale(1.0);
    }
    views->setCurrentRow(-1);
    clickRow(views, 0);
    EXPECT_TRUE(panel->isMoving());
    ASSERT_TRUE(waitUntil([&] { return !panel->isMoving(); }, 10000)) << "the engine's frames drive the move";
    EXPECT_EQ(playing()->scene()->cameraPosition(), QPointF(120, 60));
    EXPECT_DOUBLE_EQ(playing()->scene()->cameraScale(), 2.0);
    EXPECT_EQ(kinets->list()->currentRow(), 0) << "the studio's list follows";
    EXPECT_FALSE(kinets->isCameraAction()) << "inside the program the studio moves nothing itself";
    studio->hide();
}

TEST_F(MePanelTest, ImportAndAddBringProjectsIntoTheContentsList)
{
    start({});
    // Import: the contents dialog, two entries chosen, OK.
    QStringList chosen;
    apptest::answerNextModal([&](QWidget* modal) {
        auto* dialog = qobject_cast<ContentsListDialog*>(modal);
        if (!dialog) {
            modal->close();
            return;
        }
        dialog->waitForLoad();
        QCoreApplication::processEvents();
        for (int row : {0, 2}) {
            clickRow(dialog->mediaList, row);
            chosen << static_cast<MovieItem*>(dialog->mediaList->item(row))->mediaPath();
        }
        QTest::mouseClick(dialog->buttonBox->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
    QTest::mouseClick(me->form()->importMedia, Qt::LeftButton);
    ASSERT_EQ(chosen.size(), 2);
    ASSERT_TRUE(apptest::waitUntil([&] { return !me->isLoading(); }, 20000)) << "the chosen projects are read";
    QStringList listed;
    for (int row = 0; row < me->listWidget()->count(); ++row)
        listed << static_cast<MovieItem*>(me->listWidget()->item(row))->mediaPath();
    EXPECT_EQ(listed, chosen);
    EXPECT_EQ(me->listWidget()->currentRow(), 0);
    const QJsonArray saved = manager.jsonObject().value("MEDIA").toObject().value("M/E 1").toArray();
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved.at(1).toObject().keys(), QStringList{chosen.at(1)});

    // Add: a new project in the Titles folder, made for editing, listed and playing.
    answerName("Opener", nullptr);
    QTest::mouseClick(me->form()->addContents, Qt::LeftButton);
    const QString made = QFileInfo(manager.contentsSettings()->titlesPath + "/Opener.ksprj").filePath();
    ASSERT_TRUE(QFileInfo::exists(made));
    EXPECT_EQ(files->saved[made].internalMode, 1);
    EXPECT_EQ(me->listWidget()->count(), 3);
    EXPECT_EQ(static_cast<MovieItem*>(me->listWidget()->currentItem())->mediaPath(), made);
    ASSERT_NE(playing(), nullptr);
    EXPECT_EQ(sceneList()->count(), 1);
    EXPECT_TRUE(me->isEnableEdit(media->itemOfType(LayoutType::Me, 0))) << "projects made here open in the studio";
    EXPECT_FALSE(me->listWidget()->isEnabled()) << "the contents wait for the studio to save";
    ASSERT_NE(manager.studio(), nullptr);
    EXPECT_EQ(manager.studio()->sceneManager(), playing()->sceneManager()) << "the studio works on the slot's document";
    EXPECT_EQ(contextMenu(sceneList(), 0), (QStringList{"Add", "Edit", "Duplicate", "Rename"}))
        << "the last scene offers no removal";
    EXPECT_EQ(contextMenu(me->listWidget(), 2), (QStringList{"Add", "Duration", "Remove"}));
    me->removeContents();
    EXPECT_EQ(me->listWidget()->count(), 3) << "nothing is removed while the studio is open";
    me->gfxKinetSave(QString());
    EXPECT_TRUE(me->listWidget()->isEnabled());
    EXPECT_EQ(manager.jsonObject().value("MEDIA").toObject().value("M/E 1").toArray().size(), 3);

    // The same name again: asked twice (listed, and on disk), Yes twice lists the path twice.
    QStringList questions;
    answerName("Opener", nullptr);
    answerNext<QMessageBox>([&questions](QMessageBox* box) {
        questions << box->text();
        answerNext<QMessageBox>([&questions](QMessageBox* second) {
            questions << second->text();
            QTest::mouseClick(second->button(QMessageBox::Yes), Qt::LeftButton);
        });
        QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
    });
    QTest::mouseClick(me->form()->addContents, Qt::LeftButton);
    EXPECT_EQ(questions, (QStringList{"Do you want to overwrite?", "Do you want to overwrite?"}));
    QStringList paths;
    for (int row = 0; row < me->listWidget()->count(); ++row)
        paths << static_cast<MovieItem*>(me->listWidget()->item(row))->mediaPath();
    EXPECT_EQ(paths.count(made), 2);
    me->gfxKinetSave(QString());
    // "No" to the first question makes nothing.
    answerName("Opener", nullptr);
    answerBox(QMessageBox::No, nullptr);
    QTest::mouseClick(me->form()->addContents, Qt::LeftButton);
    EXPECT_EQ(me->listWidget()->count(), 4);
}

namespace {
const bool kPulseFirst = tqtest::PulseServer::startFirstFor({"MeDictationTest"});

// The tone's frequency in 16 kHz mono samples: from the median distance between rising zero
// crossings of loud samples (gaps between the player's blocks do not bend it).
double toneFrequency16k(const QByteArray& pcm)
{
    const auto* s = reinterpret_cast<const qint16*>(pcm.constData());
    const int count = pcm.size() / 2;
    QList<int> periods;
    int last = -1;
    for (int i = 1; i < count; ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            bool loud = false;
            for (int j = i; j < std::min(count, i + 12) && !loud; ++j)
                loud = std::abs(int(s[j])) > 8000;
            if (loud && last >= 0 && i - last < 100)
                periods << i - last;
            last = loud ? i : -1;
        }
    }
    if (periods.size() < 100)
        return 0;
    std::sort(periods.begin(), periods.end());
    // Crossings fall between samples: the mean of the middle half is exact enough.
    double sum = 0;
    const int from = periods.size() / 4, to = periods.size() * 3 / 4;
    for (int i = from; i < to; ++i)
        sum += periods.at(i);
    return 16000.0 / (sum / (to - from));
}
} // namespace

// Dictation from a camera slot that hears a real sound input (a PulseAudio null sink's monitor).
class MeDictationTest : public MePanelTest {};

TEST_F(MeDictationTest, TheHeldButtonRecordsTheChosenCameraAndTheTextGoesToTheTicker)
{
    ASSERT_TRUE(kPulseFirst);
    tqtest::PulseServer& server = tqtest::PulseServer::shared();
    ASSERT_TRUE(server.running());
    tqtest::MockHttpService service;
    service.route("POST", SpeechClient::TokenPath, MockResponse{200, "token", "text/plain", {}, 0});
    service.route("POST", SpeechClient::RecognitionPath,
                  MockResponse::json(R"({"RecognitionStatus":"Success","DisplayText":"Live from the studio"})"));
    SpeechClient::storeSubscriptionKey("00112233445566778899aabbccddeeff");
    QSettings().setValue("speechTokenHost", service.base());
    QSettings().setValue("speechRecognitionHost", service.base());
    QUdpSocket osc;
    ASSERT_TRUE(osc.bind(QHostAddress(QHostAddress::LocalHost), 0));
    const quint16 port = osc.localPort();
    const QString show = project("ticker.ksprj", [port](SceneManager* d) {
        SceneEditor* scene = d->createScene(false, false, QSizeF(320, 180));
        d->rootEditor()->setLastScene(scene->name());
        auto* ticker = dynamic_cast<ScrollTextEditor*>(layer(d, scene, "ScrollText", "Ticker", false));
        RollTextPreset preset;
        preset.oscMode = 2;
        preset.oscPort = port;
        preset.oscAddress = "/text";
        ticker->setRollTextPreset(preset);
    });
    document.insert("CAMERA", QJsonObject{{"CAM 1", QJsonObject{{"TYPE", "AUDIO"}, {"AUDIO_DEVICE", "null"},
                                                                {"AUDIO_DEVICE_ID", "null"}, {"AUDIO_API", 3}}}});
    start({show});
    clickRow(me->listWidget(), 0);
    ASSERT_NE(media->itemOfType(LayoutType::Cam, 0)->media(), nullptr) << "CAM 1 hears the sound input";
    QList<QWidget*> rows = me->form()->propertyWidget->rows();
    ASSERT_EQ(rows.size(), 1);
    auto* row = qobject_cast<RollTextItem*>(rows.first());
    ASSERT_NE(row, nullptr);
    QComboBox* source = row->form()->comboBox;
    EXPECT_EQ(source->itemText(1), "CAM 1");
    QTest::mouseClick(source, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return source->view()->isVisible(); }));
    QTest::keyClick(source->view(), Qt::Key_Down);
    QTest::keyClick(source->view(), Qt::Key_Return);
    ASSERT_EQ(source->currentText(), "CAM 1");

    // Speak (a 660 Hz tone) while the button is held.
    const QByteArray tone = tqtest::PulseServer::tone(660.0, 1000, 0.8);
    std::atomic<bool> stop{false};
    std::thread player([&] {
        while (!stop.load())
            server.play("null", tone);
    });
    // The camera's strip shows the tone before the button goes down.
    AudioMixerWidget* strip = window->audioMixerWidget(LayoutType::Cam, 0);
    ASSERT_NE(strip, nullptr);
    int highest = 0;
    EXPECT_TRUE(waitUntil([&] {
        strip->renderVolumeMeter();
        highest = std::max(highest, strip->audioLevelMeter(0)->value());
        return highest >= strip->iec_level(4);
    }, 15000)) << "the tone reaches CAM 1";
    // Held until 1.25 s were recorded (as 1.5 s of holding records on a quiet machine): a loaded
    // machine delivers the sound late.
    QTest::mousePress(row->form()->speech, Qt::LeftButton);
    EXPECT_TRUE(waitUntil([&] { return row->recordedBytes() >= 40000; }, 20000))
        << row->recordedBytes() << " bytes recorded while the button was held";
    QSignalSpy done(row, &RollTextItem::recognitionFinished);
    QTest::mouseRelease(row->form()->speech, Qt::LeftButton);
    stop.store(true);
    player.join();
    ASSERT_TRUE(done.wait(10000));
    EXPECT_EQ(done.first().at(0).toString(), "Live from the studio");
    const QByteArray wav = service.requestsTo(SpeechClient::RecognitionPath).value(0).body;
    ASSERT_GT(wav.size(), 44 + 16000) << "over half a second was heard";
    int peak = 0;
    for (int i = 44; i + 1 < wav.size(); i += 2)
        peak = std::max(peak, std::abs(int(qint16(quint8(wav[i]) | (quint8(wav[i + 1]) << 8)))));
    EXPECT_NEAR(toneFrequency16k(wav.mid(44)), 660.0, 20.0) << "the camera's sound, at 16 kHz; bytes " << wav.size() << " peak " << peak;
    ASSERT_TRUE(waitUntil([&] { return osc.hasPendingDatagrams(); }, 3000));
    QByteArray datagram(int(osc.pendingDatagramSize()), 0);
    osc.readDatagram(datagram.data(), datagram.size());
    EXPECT_TRUE(datagram.contains("Live from the studio"));

    // Rebuilding the panel deletes the row; the source keeps delivering to nobody.
    me->form()->propertyWidget->clearItems();
    QTest::qWait(200);
}

TEST_F(MePanelTest, AProjectAddedHereIsAStudioPackageThatPlaysAndKeepsItsScenes)
{
    SceneFiles::setInstance(nullptr); // the studio library's own packages
    files = nullptr;
    start({});
    answerName("Package", nullptr);
    QTest::mouseClick(me->form()->addContents, Qt::LeftButton);
    const QString made = QFileInfo(manager.contentsSettings()->titlesPath + "/Package.ksprj").filePath();
    ASSERT_TRUE(QFileInfo(made).isFile()) << "a package is written";
    ASSERT_EQ(me->listWidget()->count(), 1);
    ASSERT_NE(playing(), nullptr) << "the new package plays in M/E 1";
    EXPECT_EQ(sceneList()->count(), 1);
    EXPECT_TRUE(me->isEnableEdit(media->itemOfType(LayoutType::Me, 0))) << "its Root says internal mode 1";
    me->gfxKinetSave(QString());

    answerName("Second", nullptr);
    QTest::mouseClick(me->form()->addScene, Qt::LeftButton);
    EXPECT_EQ(texts(sceneList()).last(), "Second");
    EXPECT_EQ(playingAlias(), "Second");

    // Read back from disk: both scenes, the chosen one current.
    std::unique_ptr<SceneManager, void (*)(SceneManager*)> again(SceneFiles::instance()->load(made),
                                                                 SceneManager::destorySceneManager);
    ASSERT_TRUE(again);
    QStringList aliases;
    for (SceneEditor* scene : again->sceneList())
        aliases << scene->aliasName();
    EXPECT_EQ(aliases.size(), 2);
    EXPECT_EQ(aliases.last(), "Second");
    ASSERT_NE(again->scene(again->rootEditor()->lastScene()), nullptr);
    EXPECT_EQ(again->scene(again->rootEditor()->lastScene())->aliasName(), "Second");
}

TEST_F(MePanelTest, ATitleChangedOnDiskIsReadAgainButNotAfterTheProgramsOwnSaves)
{
    SceneFiles::setInstance(nullptr); // the studio library's own packages
    files = nullptr;
    start({});
    QTabWidget* tabs = nullptr;
    for (QWidget* w = me->parentWidget(); w && !tabs; w = w->parentWidget())
        tabs = qobject_cast<QTabWidget*>(w);
    ASSERT_NE(tabs, nullptr);
    ASSERT_GE(tabs->count(), 2);
    const int meTab = tabs->currentIndex();
    auto showAgain = [&] {
        tabs->setCurrentIndex(meTab == 0 ? 1 : 0);
        ASSERT_TRUE(waitUntil([&] { return !me->isVisible(); }));
        tabs->setCurrentIndex(meTab);
        ASSERT_TRUE(waitUntil([&] { return me->isVisible(); }));
    };

    answerName("Changed", nullptr);
    QTest::mouseClick(me->form()->addContents, Qt::LeftButton);
    const QString path = QFileInfo(manager.contentsSettings()->titlesPath + "/Changed.ksprj").filePath();
    ASSERT_TRUE(QFileInfo(path).isFile());
    KinetStudio* studio = manager.studio();
    ASSERT_NE(studio, nullptr);
    ASSERT_TRUE(waitUntil([&] { return studio->isVisible(); }));
    Kinet* first = playing();
    ASSERT_NE(first, nullptr);

    // The program's own saves: the studio window closing, a scene added with the button.
    studio->hide();
    ASSERT_TRUE(waitUntil([&] { return me->listWidget()->isEnabled(); }));
    showAgain();
    clickRow(me->listWidget(), 0);
    EXPECT_EQ(playing(), first) << "the studio's save is not read back";
    answerName("Second", nullptr);
    QTest::mouseClick(me->form()->addScene, Qt::LeftButton);
    ASSERT_EQ(sceneList()->count(), 2);
    clickRow(me->listWidget(), 0);
    showAgain();
    EXPECT_EQ(playing(), first) << "the slot's save is not read back";
    EXPECT_EQ(sceneList()->count(), 2);

    // The standalone studio adds a kinet to the playing scene and a scene: a click on the title
    // reads it again, and the panel lists the kinet.
    auto changeOnDisk = [&](const QString& script) {
        const studiotest::ToolResult run =
            studiotest::runTool(QStringLiteral("load %1\n%2save %1\n").arg(path, script));
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    };
    changeOnDisk("set @Second cameraPresets [{\"name\":\"Kinet 1\",\"scale\":2}]\n"
                 "duplicate @Second\nset @Second aliasName \"Extra\"\n");
    clickRow(me->listWidget(), 0);
    ASSERT_TRUE(waitUntil([&] { return texts(sceneList()).contains("Extra"); }))
        << texts(sceneList()).join(',').toStdString();
    EXPECT_EQ(sceneList()->count(), 3);
    Kinet* second = playing();
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(texts(me->form()->propertyWidget->form()->cameraList), QStringList{"Kinet 1"});
    clickRow(me->listWidget(), 0);
    EXPECT_EQ(playing(), second) << "read once per change";

    // Changed while another tab is shown: read again when the browser is shown.
    tabs->setCurrentIndex(meTab == 0 ? 1 : 0);
    ASSERT_TRUE(waitUntil([&] { return !me->isVisible(); }));
    changeOnDisk("duplicate @Scene\nset @Scene aliasName \"Fourth\"\n");
    tabs->setCurrentIndex(meTab);
    ASSERT_TRUE(waitUntil([&] { return texts(sceneList()).contains("Fourth"); }))
        << texts(sceneList()).join(',').toStdString();
    EXPECT_EQ(sceneList()->count(), 4);

    // A double click on the title opens the studio on the slot's document.
    QListWidget* contents = me->listWidget();
    QTest::mouseDClick(contents->viewport(), Qt::LeftButton, Qt::NoModifier,
                       contents->visualItemRect(contents->item(0)).center());
    ASSERT_TRUE(waitUntil([&] { return studio->isVisible(); }));
    ASSERT_NE(playing(), nullptr);
    EXPECT_EQ(studio->sceneManager(), playing()->sceneManager());
    studio->hide();
    ASSERT_TRUE(waitUntil([&] { return me->listWidget()->isEnabled(); }));
}

// A title on air that another program changed on disk plays on as it was read (the audience
// sees no swap), while the browser lists its scenes and kinets as the file has them, marked
// so and not editable; the moment it leaves air it is read again, and a scene of the file
// chosen while on air is the operator asking: the title is read again and plays that scene.
TEST_F(MePanelTest, ATitleOnAirChangedOnDiskPlaysOnAsReadIsListedAsOnDiskAndIsReadAgainOffAir)
{
    SceneFiles::setInstance(nullptr); // the studio library's own packages
    files = nullptr;
    start({});
    answerName("OnAir", nullptr);
    QTest::mouseClick(me->form()->addContents, Qt::LeftButton);
    const QString path = QFileInfo(manager.contentsSettings()->titlesPath + "/OnAir.ksprj").filePath();
    ASSERT_TRUE(QFileInfo(path).isFile());
    KinetStudio* studio = manager.studio();
    ASSERT_NE(studio, nullptr);
    ASSERT_TRUE(waitUntil([&] { return studio->isVisible(); }));
    studio->hide();
    ASSERT_TRUE(waitUntil([&] { return me->listWidget()->isEnabled(); }));
    Kinet* first = playing();
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(sceneList()->count(), 1);
    KinetEngine* engine = KinetEngine::instance();
    MediaGroup* slot = media->itemOfType(LayoutType::Me, 0);
    ASSERT_TRUE(engine && slot);
    engine->setProgram(0, slot);
    auto offAir = qScopeGuard([&] { engine->setProgram(0, nullptr); });
    auto changeOnDisk = [&](const QString& script) {
        const studiotest::ToolResult run =
            studiotest::runTool(QStringLiteral("load %1\n%2save %1\n").arg(path, script));
        EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    };
    QLabel* sceneLabel = me->form()->label_3;
    const QString plainLabel = sceneLabel->text();
    changeOnDisk("set @Scene cameraPresets [{\"name\":\"Kinet 1\",\"scale\":2}]\n"
                 "duplicate @Scene\nset @Scene aliasName \"Extra\"\n");

    // On air: the same source plays the document as read; the browser lists the file.
    clickRow(me->listWidget(), 0);
    ASSERT_TRUE(waitUntil([&] { return texts(sceneList()).contains("Extra"); }))
        << texts(sceneList()).join(',').toStdString();
    EXPECT_EQ(sceneList()->count(), 2);
    EXPECT_EQ(playing(), first) << "the title on air was swapped";
    EXPECT_EQ(first->sceneManager()->sceneList().size(), 1) << "the playing document was changed";
    EXPECT_EQ(engine->transition(0)->programMedia(), static_cast<Media*>(slot));
    EXPECT_EQ(texts(me->form()->propertyWidget->form()->cameraList), QStringList{"Kinet 1"}) << "the kinet on disk";
    EXPECT_NE(sceneLabel->text(), plainLabel) << "marked as the file on disk";
    EXPECT_FALSE(me->form()->propertyWidget->isEnabled());
    EXPECT_FALSE(me->form()->addScene->isEnabled());
    clickRow(me->listWidget(), 0);
    EXPECT_EQ(playing(), first) << "a click leaves the title on air as it plays";

    // Off air: read again as on disk, at once.
    engine->setProgram(0, nullptr);
    ASSERT_TRUE(waitUntil([&] { return playing() && playing() != first; }, 5000)) << "not read again off air";
    Kinet* second = playing();
    EXPECT_EQ(second->sceneManager()->sceneList().size(), 2);
    EXPECT_TRUE(texts(sceneList()).contains("Extra"));
    EXPECT_EQ(sceneLabel->text(), plainLabel);
    EXPECT_TRUE(me->form()->propertyWidget->isEnabled());
    EXPECT_TRUE(me->form()->addScene->isEnabled());

    // On air again and changed again: the operator chooses the new scene of the file.
    engine->setProgram(0, slot);
    changeOnDisk("duplicate @Extra\nset @Extra aliasName \"Third\"\n");
    clickRow(me->listWidget(), 0);
    ASSERT_TRUE(waitUntil([&] { return texts(sceneList()).contains("Third"); }))
        << texts(sceneList()).join(',').toStdString();
    EXPECT_EQ(playing(), second);
    clickRow(sceneList(), int(texts(sceneList()).indexOf("Third")));
    ASSERT_TRUE(waitUntil([&] { return playing() != second && playingAlias() == "Third"; }, 5000))
        << qPrintable(playingAlias());
    EXPECT_EQ(playing()->sceneManager()->sceneList().size(), 3);
    EXPECT_EQ(engine->transition(0)->programMedia(), static_cast<Media*>(slot)) << "still on air";
    EXPECT_EQ(sceneLabel->text(), plainLabel);
}

namespace {

// A title of the studio's own package format made by the studio tool: the script's scenes
// (the last one made is the file's last scene); false when the tool failed.
bool makeTitle(const QString& path, const QString& script)
{
    const studiotest::ToolResult run = studiotest::runTool("new\n" + script + "save " + path + "\n");
    EXPECT_EQ(run.exitCode, 0) << run.out.toStdString() << run.err.toStdString();
    return run.exitCode == 0 && QFileInfo(path).isFile();
}

// A scene whose box fades out over 20 frames: it plays to its end in under a second.
QString fadingScene(const QString& alias)
{
    return QString("set @Scene aliasName \"%1\"\nset @%1 duration 20\nset @%1 endSceneFrame 19\n"
                   "create RectangleShape @%1 Box {\"size\": [-20, -20, 40, 40], \"position\": [160, 90]}\n"
                   "frame 0\nkey @Box Opacity\nframe 19\nset @Box opacity 0\nkey @Box Opacity\nframe 0\n")
        .arg(alias);
}

// The title as another program changes it: its document read from the file, edited and saved
// over the file (the scene current in it becomes the file's last scene).
void changeElsewhere(const QString& path, const std::function<void(SceneManager*)>& edit)
{
    std::unique_ptr<SceneManager, void (*)(SceneManager*)> document(SceneFiles::instance()->load(path),
                                                                     SceneManager::destorySceneManager);
    ASSERT_TRUE(document);
    edit(document.get());
    ASSERT_TRUE(SceneFiles::instance()->save(document.get(), path));
}

// A scene added as the studio's "+" adds it, made current.
void addCurrentScene(SceneManager* document, const QString& alias)
{
    SceneEditor* scene = document->createScene(false, true, QSizeF(320, 180));
    scene->setAliasName(alias);
    document->setCurrentScene(scene);
}

SceneEditor* sceneByAlias(SceneManager* document, const QString& alias)
{
    for (SceneEditor* scene : document->sceneList())
        if (scene->aliasName() == alias)
            return scene;
    return nullptr;
}

} // namespace

// The M/E browser as the operator sees it: the window at the default size, real package files.
class MePanelWindowTest : public MePanelTest {
protected:
    void SetUp() override
    {
        MePanelTest::SetUp();
        SceneFiles::setInstance(nullptr); // the studio library's own packages
        files = nullptr;
    }
    void startShown(const QStringList& contents)
    {
        ASSERT_NO_FATAL_FAILURE(start(contents));
        window->resize(1650, 876);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
        ASSERT_TRUE(waitUntil([&] { return me->isVisible() && me->listWidget()->isVisible(); }));
    }
    // A click given to the window at a point of a list's entry, as the window system gives it.
    void clickAt(QListWidget* list, const QPoint& at) { apptest::clickThroughWindow(list->viewport(), at); }
    // The entry scrolled into sight first, as the operator does.
    void clickEntry(QListWidget* list, int row)
    {
        list->scrollToItem(list->item(row));
        QCoreApplication::processEvents();
        clickAt(list, list->visualItemRect(list->item(row)).center());
    }
    QString currentScene() const
    {
        QListWidgetItem* item = sceneList()->currentItem();
        return item ? item->text() : QString();
    }
};

// With Playlist off, M/E 1's title plays to its end on program and a TAKE then takes it off:
// the browser keeps that title, not the next one of its list.
TEST_F(MePanelWindowTest, WithPlaylistOffATitleThatPlayedToItsEndKeepsItsPlaceWhenItLeavesAir)
{
    const QString first = file("first.ksprj");
    const QString second = file("second.ksprj");
    ASSERT_TRUE(makeTitle(first, fadingScene("One")));
    ASSERT_TRUE(makeTitle(second, fadingScene("Two")));
    ASSERT_NO_FATAL_FAILURE(startShown({first, second}));
    ASSERT_EQ(value(CommandType::MediaPlaylist), "0") << "Playlist is off";
    ASSERT_EQ(value(CommandType::MediaAutoPlay), "1");
    clickEntry(me->listWidget(), 0);
    ASSERT_NE(playing(), nullptr);
    ASSERT_EQ(SourcePath::of(*playing()->mediaPreset()), first);
    MediaGroup* slot = media->itemOfType(LayoutType::Me, 0);

    // M/E 1 on preview, M/E 2 on program; TAKE puts M/E 1 on air, where Autoplay plays the title
    // to its end; the next TAKE takes it off again, back to preview.
    model->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(QString("M/E 2"));
    model->variant(CommandType::SwitcherSelectPvw, LayoutType::Switcher, 0)->setValue(QString("M/E 1"));
    GfxTransition* bus = KinetEngine::instance()->transition(0);
    auto* take = window->findChild<QPushButton*>("switcher_take_btn");
    ASSERT_NE(take, nullptr);
    const auto taken = [&](MediaGroup* preview) {
        return waitUntil([&] { return bus->previewMedia() == preview && bus->state() == GfxTransition::Idle; },
                         10000);
    };
    ASSERT_TRUE(taken(slot));
    apptest::clickThroughWindow(take, take->rect().center());
    ASSERT_TRUE(taken(media->itemOfType(LayoutType::Me, 1))) << "M/E 1 went on air";
    ASSERT_EQ(bus->programMedia(), static_cast<Media*>(slot));
    ASSERT_TRUE(waitUntil([&] { return slot->isEndPlaying(); }, 15000)) << "the title plays to its end on air";
    EXPECT_EQ(value(CommandType::MediaPlay), "0");
    apptest::clickThroughWindow(take, take->rect().center());
    ASSERT_TRUE(taken(slot)) << "M/E 1 left air";
    ASSERT_TRUE(waitUntil([&] {
        return model->variant(CommandType::SwitcherSelectPvw, LayoutType::Switcher, 0)->strValue == "M/E 1";
    }));
    QCoreApplication::processEvents();
    EXPECT_EQ(value(CommandType::MediaSelect), "0");
    EXPECT_EQ(me->listWidget()->currentRow(), 0);
    ASSERT_NE(playing(), nullptr);
    EXPECT_EQ(SourcePath::of(*playing()->mediaPreset()), first) << "M/E 1 keeps its title";
}

// The operator chose the second scene; another program saved the title with another scene as
// its last: read again (at a click, or when it leaves air), the chosen scene stays chosen and
// plays where the file still has it, else the file's own last scene.
TEST_F(MePanelWindowTest, ATitleReadAgainKeepsTheSceneTheOperatorChose)
{
    struct Case {
        const char* name;
        bool onAir;
        std::function<void(SceneManager*)> change; // the other program's edit
        const char* expected;
    };
    const Case cases[] = {
        {"read again at a click", false, [](SceneManager* d) { addCurrentScene(d, "Third"); }, "Second"},
        {"read again as it leaves air", true, [](SceneManager* d) { addCurrentScene(d, "Fourth"); }, "Second"},
        {"the chosen scene is gone", false,
         [](SceneManager* d) {
             d->destroyScene(sceneByAlias(d, "Second"));
             addCurrentScene(d, "Fifth");
         },
         "Fifth"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString title = file(QString(c.name).replace(' ', '_') + ".ksprj");
        ASSERT_TRUE(makeTitle(title, "set @Scene aliasName \"Opening\"\nduplicate @Opening\n"
                                     "set @Opening aliasName \"Second\"\n"));
        if (!me) {
            ASSERT_NO_FATAL_FAILURE(startShown({}));
        }
        auto* item = new MovieItem;
        ASSERT_TRUE(item->loadThumbnail(title, nullptr, QSize(140, 78), me->listWidget()->font()));
        me->listWidget()->addItem(item);
        clickEntry(me->listWidget(), me->listWidget()->count() - 1);
        ASSERT_NE(playing(), nullptr);
        ASSERT_EQ(texts(sceneList()), (QStringList{"Opening", "Second"}));
        ASSERT_EQ(currentScene(), "Opening") << "the file's last scene at the first reading";
        clickEntry(sceneList(), 1);
        ASSERT_EQ(playingAlias(), "Second");
        Kinet* before = playing();
        KinetEngine* engine = KinetEngine::instance();
        MediaGroup* slot = media->itemOfType(LayoutType::Me, 0);
        if (c.onAir)
            engine->setProgram(0, slot);
        ASSERT_NO_FATAL_FAILURE(changeElsewhere(title, c.change));
        clickEntry(me->listWidget(), me->listWidget()->count() - 1);
        if (c.onAir) {
            ASSERT_TRUE(waitUntil([&] { return sceneList()->count() == 3; })) << "listed as on disk";
            EXPECT_EQ(playing(), before) << "plays on as read";
            engine->setProgram(0, nullptr);
        }
        ASSERT_TRUE(waitUntil([&] { return playing() && playing() != before; }, 5000)) << "read again";
        EXPECT_EQ(currentScene(), c.expected);
        EXPECT_EQ(playingAlias(), c.expected) << "and plays";
        EXPECT_EQ(value(CommandType::MeSelectScene), QString::number(sceneList()->currentRow()));
    }
}

// The title on air changed on disk: the scene column's heading says so, and nothing of the
// browser's columns or the titles' entries moves under the pointer.
TEST_F(MePanelWindowTest, TheOnDiskHeadingMovesNoColumn)
{
    QStringList titles;
    for (int i = 0; i < 6; ++i) {
        titles << file(QString("title %1.ksprj").arg(i));
        ASSERT_TRUE(makeTitle(titles.last(), "set @Scene aliasName \"Scene\"\n"));
    }
    ASSERT_NO_FATAL_FAILURE(startShown(titles));
    Ui_GfxListWidget* ui = me->form();
    clickEntry(me->listWidget(), 0);
    ASSERT_NE(playing(), nullptr);
    auto geometry = [&] {
        QList<QRect> rects;
        for (const QWidget* part : std::initializer_list<const QWidget*>{ui->contentsGroup, ui->sceneGroup,
                                                                          ui->propertyWidget, ui->contentsList})
            rects << apptest::rectInWindow(part);
        for (int row = 0; row < me->listWidget()->count(); ++row)
            rects << me->listWidget()->visualItemRect(me->listWidget()->item(row));
        return rects;
    };
    auto settled = [&] {
        for (int i = 0; i < 3; ++i) {
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            QCoreApplication::processEvents();
        }
    };
    settled();
    const QList<QRect> before = geometry();
    const QString plain = ui->label_3->text();

    KinetEngine* engine = KinetEngine::instance();
    engine->setProgram(0, media->itemOfType(LayoutType::Me, 0));
    auto offAir = qScopeGuard([&] { engine->setProgram(0, nullptr); });
    const studiotest::ToolResult run =
        studiotest::runTool(QStringLiteral("load %1\ncreate Scene - Extra\nsave %1\n").arg(titles.first()));
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    clickEntry(me->listWidget(), 0);
    ASSERT_TRUE(waitUntil([&] { return ui->label_3->text() != plain; })) << "the heading tells of the file on disk";
    settled();
    EXPECT_EQ(geometry(), before);
    EXPECT_GE(ui->label_3->contentsRect().width(), ui->label_3->fontMetrics().horizontalAdvance(ui->label_3->text()))
        << "the heading shows whole or shortened, never cut";
    EXPECT_FALSE(ui->label_3->toolTip().isEmpty()) << "its tip tells the whole";

    engine->setProgram(0, nullptr);
    ASSERT_TRUE(waitUntil([&] { return ui->label_3->text() == plain; }, 5000));
    settled();
    EXPECT_EQ(geometry(), before);
}

// A title added with "+" takes a click anywhere on its entry, its picture and its name alike.
TEST_F(MePanelWindowTest, ANewTitlesEntryTakesAClickOverItsWholeHeight)
{
    const QString old = file("old.ksprj");
    ASSERT_TRUE(makeTitle(old, "set @Scene aliasName \"Scene\"\n"));
    ASSERT_NO_FATAL_FAILURE(startShown({old}));
    answerName("Fresh", nullptr);
    apptest::clickThroughWindow(me->form()->addContents, me->form()->addContents->rect().center());
    KinetStudio* studio = manager.studio();
    ASSERT_NE(studio, nullptr);
    ASSERT_TRUE(waitUntil([&] { return studio->isVisible(); }));
    studio->hide();
    ASSERT_TRUE(waitUntil([&] { return me->listWidget()->isEnabled(); }));
    QListWidget* list = me->listWidget();
    ASSERT_EQ(list->count(), 2);
    QCoreApplication::processEvents();
    const QRect entry = list->visualItemRect(list->item(1));
    ASSERT_GT(entry.height(), 20);
    QStringList missed;
    for (int y = entry.top() + 2; y <= entry.bottom() - 2; y += 4) {
        clickEntry(list, 0);
        ASSERT_EQ(list->currentRow(), 0);
        clickAt(list, QPoint(entry.center().x(), y));
        if (list->currentRow() != 1)
            missed << QString::number(y - entry.top());
    }
    EXPECT_TRUE(missed.isEmpty()) << "no entry taken at " << qPrintable(missed.join(", ")) << " px of "
                                  << entry.height();
}
