// The time stretch dialog as the operator fills it in (factor and new length recomputing each
// other, the factor kept within 1..999 and at 100 % for a track without length), and Layer ▸
// Time ▸ Time Stretch in the standalone studio: the selected objects' tracks and keys stretched
// as one undo step, saved and read back by kstudio-tool.
#include "app/inputs/SceneFiles.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/KinetStudioForm.h"
#include "app/common/TimecodeDisplay.h"
#include "app/studio/timeline/TimeStretch.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/StudioTestSupport.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMutexLocker>
#include <QPushButton>
#include <gtest/gtest.h>

#include <memory>

using apptest::TempHome;
using apptest::waitUntil;
using namespace KStudio;

namespace {

// Types text over the whole of a field and ends the edit with Return, as the operator does.
void typeInto(QWidget* field, const QString& text)
{
    // The click gives the field the focus, Ctrl+A selects the old text so that the new one
    // replaces it, and Return ends the edit, after which the tests expect the other field to be
    // recomputed.
    QTest::mouseClick(field, Qt::LeftButton, Qt::NoModifier, QPoint(field->width() / 2, field->height() / 2));
    // The keys go to the line edit inside the field, as in a spin box. A field without such a
    // child gets them itself.
    QWidget* edit = field->findChild<QLineEdit*>();
    if (!edit)
        edit = field;
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Return);
}

// A timecode text of the new-length field for a frame count at 30 fps (minutes, seconds, frames).
QString typedLength(int frames)
{
    // 1800 is 30 frames times 60 seconds. 1200 frames give 0 minutes, 40 seconds and 0 frames, so
    // "004000"; 45 frames give "000115". Each part is padded to two digits, because the position
    // of a digit decides its meaning.
    return QStringLiteral("%1%2%3")
        .arg(frames / 1800, 2, 10, QLatin1Char('0'))
        .arg(frames / 30 % 60, 2, 10, QLatin1Char('0'))
        .arg(frames % 30, 2, 10, QLatin1Char('0'));
}

// Tests the dialog on a bare document without a studio window. The box belongs to the document,
// and a fresh pair is made for each test.
class TimeStretchDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        document.reset(studiotest::editDocument());
        box = studiotest::addRectangle(document.get(), document->currentScene(), QRectF(0, 0, 40, 30), QPointF(50, 50));
        ASSERT_NE(box, nullptr);
    }
    // The deleter is part of the type, so the document is given back through destorySceneManager
    // and not by a plain delete.
    std::unique_ptr<SceneManager, void (*)(SceneManager*)> document{nullptr, SceneManager::destorySceneManager};
    BaseEditor* box = nullptr;
};

// One row types into one field. A null factor selects the length, so a length of 0 there is a real
// entry, while in rows with a factor it is ignored.
struct StretchEntry {
    const char* what;
    int endFrame;       // the object's end frame (its length is one more)
    const char* factor; // typed into the factor field, or null
    int length;         // typed into the new-length field when no factor is typed
    int shownFactor;
    int shownLength;
};

} // namespace

TEST_F(TimeStretchDialog, ShowsTheLengthAsTimecodeAndNeedsNoTitleBarButtons)
{
    // Frames 0 to 59 are 60 frames, two seconds at 30 fps, hence "00:02:00".
    box->setEndFrame(59);
    TimeStretch dialog(nullptr, box);
    dialog.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
    EXPECT_EQ(dialog.windowTitle(), "Time Stretch");
    EXPECT_EQ(dialog.originalDuration()->text(), "00:02:00");
    EXPECT_EQ(dialog.newDuration()->getValue(), 60);
    EXPECT_EQ(dialog.stretchFactor()->value(), 100);
    EXPECT_DOUBLE_EQ(dialog.factor(), 1.0);
    // CustomizeWindowHint switches off the default title bar hints, so the buttons are there only
    // if they are asked for one by one.
    const Qt::WindowFlags flags = dialog.windowFlags();
    EXPECT_TRUE(flags & Qt::CustomizeWindowHint);
    EXPECT_FALSE(flags & (Qt::WindowCloseButtonHint | Qt::WindowMinMaxButtonsHint));
    EXPECT_EQ(dialog.buttonBox()->button(QDialogButtonBox::Ok)->text(), "OK");
    EXPECT_EQ(dialog.buttonBox()->button(QDialogButtonBox::Cancel)->text(), "Cancel");
}

TEST_F(TimeStretchDialog, EachEntryRecomputesTheOtherWithinItsLimits)
{
    // 45 of 60 frames is 75 %. 1200 of 60 would be 2000 %, so the factor stops at 999 while the
    // typed length stays 1200. Half of 61 is 30.5, which becomes 31. An end frame of -1 means a
    // length of 0, which no new length can be divided by, so the factor stays at 100.
    const StretchEntry cases[] = {
        {"150 % of 60 frames", 59, "150", 0, 150, 90},
        {"45 of 60 frames", 59, nullptr, 45, 75, 45},
        {"a length past 999 %", 59, nullptr, 1200, 999, 1200},
        {"a length below 1 %", 59, nullptr, 0, 1, 0},
        {"50 % of 61 frames rounds half away", 60, "50", 0, 50, 31},
        {"a track without length keeps 100 %", -1, nullptr, 45, 100, 45},
    };
    for (const StretchEntry& c : cases) {
        SCOPED_TRACE(c.what);
        // Set before the dialog is made, since the dialog takes the length from the box. The check
        // after it makes sure that even -1 is kept as given.
        box->setEndFrame(c.endFrame);
        ASSERT_EQ(box->endFrame(), c.endFrame);
        TimeStretch dialog(nullptr, box);
        dialog.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&dialog));
        // Key and mouse events go to the widgets themselves: the window need not be active.
        dialog.activateWindow();
        if (c.factor)
            typeInto(dialog.stretchFactor(), QString::fromLatin1(c.factor));
        else
            typeInto(dialog.newDuration(), typedLength(c.length));
        EXPECT_EQ(dialog.stretchFactor()->value(), c.shownFactor);
        EXPECT_EQ(dialog.newDuration()->getValue(), c.shownLength);
        // The factor follows the percentage shown, not the typed length: for 1200 frames it is
        // 9.99 and not 20.
        EXPECT_DOUBLE_EQ(dialog.factor(), c.shownFactor * 0.01);
        dialog.close();
    }
}

namespace {

// Runs the whole studio on a scene file that kstudio-tool has written, so the same tool can read
// back what the studio saves.
class StudioTimeStretch : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Lets the engine start on a machine without a sound device. It must be set before start()
        // initializes the engine.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        SceneFiles::setInstance(nullptr);
    }
    // Closes the studio while the temporary home with its scene file still exists.
    void TearDown() override { studio.reset(); }

    // A scene file of 150 frames with Box (keys at 30 and 60) and Tag (no keys), both of its length.
    QString makeScene()
    {
        const QString path = home.path() + "/stretch.ksprj";
        // A key is set at the current frame, so each "frame" line has to come before its "key"
        // line. Tag gets none and shows that a track is stretched without keys too.
        const studiotest::ToolResult made = studiotest::runTool(QStringLiteral(
            "new\n"
            "create RectangleShape - Box {\"displayType\": true, \"size\": [0, 0, 40, 30], \"position\": [60, 40]}\n"
            "create RectangleShape - Tag {\"displayType\": true, \"size\": [0, 0, 20, 20], \"position\": [10, 10]}\n"
            "frame 30\nkey @Box Position\nframe 60\nkey @Box Position\n"
            "save %1\n").arg(path));
        EXPECT_EQ(made.exitCode, 0) << made.err.toStdString();
        return path;
    }
    void start(const QString& path)
    {
        // The order matters: window, engine, then the project that both of them show. A failed
        // step ends start() before the next one runs.
        studio = std::make_unique<KinetStudio>(nullptr);
        ASSERT_TRUE(studio->initializeGui());
        ASSERT_TRUE(studio->initializeEngine(ProjectPreset(), nullptr));
        ASSERT_TRUE(studio->initializeProject(path));
        studio->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
    }
    // Searches the whole tree below the current scene, not just its direct children. Returns null
    // when no layer has the alias, or when the first that has it is no BaseEditor.
    BaseEditor* object(const QString& alias)
    {
        SceneEditor* scene = studio->sceneManager()->currentScene();
        QList<BaseLayer*> all;
        scene->recursiveChildren(all);
        for (BaseLayer* layer : all)
            if (layer->aliasName() == alias)
                return dynamic_cast<BaseEditor*>(layer);
        return nullptr;
    }
    // Layer ▸ Time ▸ Time Stretch clicked in the menu bar.
    void chooseTimeStretch()
    {
        studio->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(studio.get(), 5000));
        QMenuBar* bar = studio->menuBar();
        QAction* layerEntry = nullptr;
        // A menu text may hold an "&" for its shortcut key. text() returns a copy, so taking the
        // "&" out does not change the menu.
        for (QAction* action : bar->actions())
            if (action->text().remove('&') == "Layer")
                layerEntry = action;
        ASSERT_NE(layerEntry, nullptr);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, bar->actionGeometry(layerEntry).center());
        QMenu* layer = layerEntry->menu();
        // The menu has to be open before an entry in it can be clicked, so each level is waited
        // for before the next click.
        ASSERT_TRUE(waitUntil([&] { return layer->isVisible(); }));
        QAction* timeEntry = nullptr;
        for (QAction* action : layer->actions())
            if (action->text().remove('&') == "Time")
                timeEntry = action;
        ASSERT_NE(timeEntry, nullptr);
        QTest::mouseClick(layer, Qt::LeftButton, Qt::NoModifier, layer->actionGeometry(timeEntry).center());
        QMenu* time = timeEntry->menu();
        ASSERT_TRUE(waitUntil([&] { return time->isVisible(); }));
        ASSERT_TRUE(time->actions().contains(studio->actionTimeStretch));
        QTest::mouseClick(time, Qt::LeftButton, Qt::NoModifier, time->actionGeometry(studio->actionTimeStretch).center());
    }

    TempHome home;
    std::unique_ptr<KinetStudio> studio;
};

// typedLength decides which field is used: -1 means the factor, anything from 0 up the length. The
// two flags are off unless a row sets them.
struct MenuStretch {
    const char* what;
    int typedLength;    // typed into the new-length field, or -1
    const char* factor; // typed into the factor field when no length is typed
    int savedEnd;
    const char* savedKeys;
    bool keySelected = false; // Box's key at 30 selected with the objects
    bool noLength = false;    // both objects' end frame set to -1 first: a track without length
};

} // namespace

TEST_F(StudioTimeStretch, TheLayerMenuStretchesTheSelectedTracksAndKeysAsOneStep)
{
    // The end frame itself is scaled, not the length: 149 * 2 = 298, where 300 frames would end at
    // 299. At 50 %, 149 gives 74.5 and so 75; at 30 %, 44.7 and so 45. The keys at 30 and 60
    // follow the same factor, to 9 and 18 at 30 %.
    const MenuStretch cases[] = {
        {"200 %", -1, "200", 298, "60 120"},
        {"50 %: halves away from zero", -1, "50", 75, "15 30"},
        {"a new length of 45 for 150 frames: 30 %", 45, nullptr, 45, "9 18"},
        {"a selected key moves once, with its object", -1, "200", 298, "60 120", true},
        {"tracks without length keep 100 % for any new length", 45, nullptr, -1, "30 60", false, true},
    };
    for (const MenuStretch& c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = makeScene();
        start(path);
        BaseEditor* box = object("Box");
        BaseEditor* tag = object("Tag");
        ASSERT_TRUE(box && tag);
        SceneEditor* scene = studio->sceneManager()->currentScene();
        const int end = c.noLength ? -1 : 149;
        // Done before the undo position is read, so that these changes cannot count as steps of
        // the stretch.
        box->setEndFrame(end);
        tag->setEndFrame(end);
        QList<BaseEditor*> selected{box, tag};
        // The key is selected along with the object it belongs to. Moved once at 200 % it goes
        // from 30 to 60; moved again by itself it would end at 120, and the saved keys would not
        // read "60 120".
        if (c.keySelected) {
            const QList<BaseLayer*> keys = box->keyframes(1, false);
            ASSERT_FALSE(keys.isEmpty());
            selected.append(dynamic_cast<BaseEditor*>(keys.first()));
        }
        scene->getSelection()->setSelection(selected);
        UndoManager* undo = UndoManager::instance();
        // Kept as a starting point, because the shared undo stack need not be empty here.
        const int steps = undo->position();
        ASSERT_EQ(box->endFrame(), end);

        QString seen;
        double factor = 0;
        // Arranged before the menu is clicked, because the dialog is modal and has to be answered
        // while it is open. The lambda writes to seen and factor by reference, so the test must
        // wait for it before leaving this round of the loop.
        apptest::answerNext<TimeStretch>(
            [&](TimeStretch* dialog) {
                seen = dialog->originalDuration()->text();
                if (c.typedLength >= 0)
                    typeInto(dialog->newDuration(), typedLength(c.typedLength));
                else
                    typeInto(dialog->stretchFactor(), QString::fromLatin1(c.factor));
                // Read before OK is clicked, while the dialog is sure to exist.
                factor = dialog->factor();
                QTest::mouseClick(dialog->buttonBox()->button(QDialogButtonBox::Ok), Qt::LeftButton);
            },
            20000);
        chooseTimeStretch();
        // A factor above 0 shows that the answer has run; no modal widget shows that the dialog
        // has closed. Both are needed before the result is checked.
        ASSERT_TRUE(waitUntil([&] { return factor > 0 && !QApplication::activeModalWidget(); }, 20000));
        EXPECT_EQ(box->endFrame(), c.savedEnd);
        EXPECT_EQ(seen, c.noLength ? "00:00:00" : "00:05:00");
        EXPECT_EQ(tag->endFrame(), c.savedEnd) << "every selected object";
        if (c.noLength) {
            EXPECT_DOUBLE_EQ(factor, 1.0);
            EXPECT_EQ(undo->position(), steps) << "an unchanged stretch leaves no step";
        } else {
            EXPECT_EQ(undo->position(), steps + 1);
            EXPECT_EQ(studio->actionUndo->toolTip(), "Undo Time Stretch");
        }

        // Saved before the undo below, so the file holds the stretched state.
        studio->saveScene();
        const studiotest::ToolResult read =
            studiotest::runTool(QStringLiteral("load %1\nget @Box endFrame\nget @Tag endFrame\nkeys @Box Position\n").arg(path));
        ASSERT_EQ(read.exitCode, 0) << read.err.toStdString();
        // The last three lines are the answers to the two "get" commands and to "keys"; taking
        // them from the end ignores whatever "load" may print before them.
        const QStringList lines = read.out.trimmed().split('\n');
        ASSERT_GE(lines.size(), 3);
        EXPECT_EQ(lines.mid(lines.size() - 3), (QStringList{QString::number(c.savedEnd), QString::number(c.savedEnd),
                                                            QString::fromLatin1(c.savedKeys)}));

        // One undo brings back the tracks and keys as they were; the studio's Undo holds the
        // canvas while it runs, as the engine draws the same scene.
        if (!c.noLength) {
            QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
            undo->undo();
        }
        EXPECT_EQ(box->endFrame(), end);
        EXPECT_EQ(tag->endFrame(), end);
        // The next case writes its scene to the same path and starts a new studio, so this one is
        // closed first.
        studio.reset();
    }
}

TEST_F(StudioTimeStretch, CancelChangesNothing)
{
    start(makeScene());
    BaseEditor* box = object("Box");
    ASSERT_NE(box, nullptr);
    studio->sceneManager()->currentScene()->getSelection()->setSelection({box});
    const int steps = UndoManager::instance()->position();
    bool answered = false;
    apptest::answerNext<TimeStretch>(
        [&](TimeStretch* dialog) {
            // A factor other than 100 is entered first, as a cancelled dialog that held no change
            // would prove nothing.
            typeInto(dialog->stretchFactor(), "300");
            QTest::mouseClick(dialog->buttonBox()->button(QDialogButtonBox::Cancel), Qt::LeftButton);
            answered = true;
        },
        20000);
    chooseTimeStretch();
    // Waits for the answer to have run; without it the checks below could pass before the dialog
    // had even opened.
    ASSERT_TRUE(waitUntil([&] { return answered; }, 20000));
    EXPECT_EQ(box->endFrame(), 149);
    EXPECT_EQ(UndoManager::instance()->position(), steps);
}
