// The timeline's editing commands in the standalone studio window, each one undo step: grouping
// from the Layer menu (an empty root group at the canvas centre, a group inside the group its
// objects sit in), ungrouping a selected group only, select all, reverse leaving selected
// keyframes alone, and layer moves beside or into rows that never make an object its own
// descendant. Group and undo run over and over while the engine's thread draws the scene; the
// frame buffer the engine made for a group is freed by the engine's context when the group goes.
#include "app/tests/StudioTimelineFixture.h"

#include "libkinetengine/gpu/FboRetirement.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/keyframe/BaseKeyframeEditor.h"
#include "libkinetstudio/undo/UndoManager.h"

#include <QAction>
#include <QGraphicsItem>
#include <QMutexLocker>
#include <QOpenGLContext>
#include <functional>
#include <iostream>

using namespace timelinetest;
using namespace KStudio;

namespace {

// Box keyed on Position at 0 and 60 and on Opacity at 10; Pair holds Left, Right, a Generator
// effect and the group Inner, which holds Deep.
QString makeNestedScene(const QString& path, const QString& canvas = kCanvas)
{
    const studiotest::ToolResult run = studiotest::runTool(
        "new\n"
        "create RectangleShape - Box {\"displayType\": true, \"size\": [0, 0, 200, 100], \"position\": [100, 100]}\n"
        "frame 0\nkey @Box Position\n"
        "frame 60\nset @Box position [700, 100]\nkey @Box Position\n"
        "frame 10\nset @Box opacity 50\nkey @Box Opacity\n"
        "create Group - Pair {\"displayType\": true}\n"
        "create RectangleShape @Pair Left {\"displayType\": true, \"size\": [0, 0, 50, 50], \"position\": [300, 400]}\n"
        "create RectangleShape @Pair Right {\"displayType\": true, \"size\": [0, 0, 50, 50], \"position\": [500, 400]}\n"
        "create Effect @Pair Noise {\"effect\": {\"categoryName\": \"Generator\", \"effectName\": \"Noise\", \"values\": []}}\n"
        "create Group @Pair Inner {\"displayType\": true}\n"
        "create RectangleShape @Inner Deep {\"displayType\": true, \"size\": [0, 0, 20, 20]}\n"
        "frame 0\n"
        "save " + path + "\n",
        canvas);
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    return path;
}

class StudioTimelineCommands : public StudioTimeline {
protected:
    void startNested() { start(makeNestedScene(home.path() + "/nested.ksprj")); }
    // A small canvas, so that the engine draws many frames.
    void startNestedSmall()
    {
        ProjectPreset preset;
        preset.videoOutput()->width = 320;
        preset.videoOutput()->height = 180;
        start(makeNestedScene(home.path() + "/small.ksprj", "320x180"), preset);
    }
    UndoManager* undo() const { return UndoManager::instance(); }
    QString parentOf(const QString& alias) const
    {
        BaseEditor* o = object(alias);
        BaseLayer* p = o ? o->parent() : nullptr;
        return !p ? QString("?") : (p == scene() ? QString("scene") : p->aliasName());
    }
    // The display children of an object (or of the scene) by alias, in order.
    std::string childrenOf(BaseLayer* parent) const
    {
        QStringList names;
        for (BaseLayer* child : parent->children(AnimationAll))
            if (child->isDisplayType())
                names << child->aliasName();
        return names.join(QLatin1Char(',')).toStdString();
    }
    QList<BaseLayer*> selected() const
    {
        QList<BaseLayer*> list;
        scene()->selectedChildren(list);
        return list;
    }
    void click(const QString& alias, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        repaint();
        QTest::mouseClick(layers, Qt::LeftButton, modifiers, nameOf(alias));
    }
    void clickEmpty()
    {
        repaint();
        const QRect last = layers->drawLayers().last().rowRect;
        QTest::mouseClick(layers, Qt::LeftButton, Qt::NoModifier, QPoint(last.center().x(), last.bottom() + 30));
    }
    // Undo, and the paint that follows it.
    void undoStep()
    {
        studio->actionUndo->trigger();
        QCoreApplication::processEvents();
    }
    QPointF canvasPosition(const QString& alias) const
    {
        QGraphicsItem* item = object(alias);
        return item->mapToScene(QPointF(0, 0));
    }
};

} // namespace

TEST_F(StudioTimelineCommands, GroupAndUnGroupAreOneStepEachAndKeepTheObjectsWhereTheyAre)
{
    startNested();
    const int start = undo()->position();

    // Nothing selected: New Group makes an empty root group at the canvas centre.
    clickEmpty();
    ASSERT_TRUE(selected().isEmpty());
    studio->actionNewGroup->trigger();
    EXPECT_EQ(undo()->position(), start + 1);
    EXPECT_EQ(undo()->getUndoString(), "Group");
    ASSERT_EQ(selected().size(), 1);
    auto* root = dynamic_cast<NodeEditor*>(selected().first());
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(root->parent(), scene());
    EXPECT_TRUE(root->rootGroup());
    const QSize canvas = GraphicsScene::canvasSize();
    EXPECT_EQ(root->position(), QPointF(canvas.width() / 2, canvas.height() / 2));
    EXPECT_EQ(childrenOf(root), "");
    EXPECT_EQ(root->endFrame(), scene()->duration() - 1);
    undoStep();
    EXPECT_EQ(undo()->position(), start);
    EXPECT_EQ(childrenOf(scene()), "Pair,Box");

    // Left sits in Pair: its new group goes into Pair, and Left stays where it is on the canvas.
    const QPointF leftAt = canvasPosition("Left");
    click("Left");
    studio->updateGroupCheck();
    ASSERT_TRUE(studio->actionGroup->isEnabled());
    studio->actionGroup->trigger();
    EXPECT_EQ(undo()->getUndoString(), "Group");
    ASSERT_EQ(selected().size(), 1);
    BaseLayer* nested = selected().first();
    EXPECT_EQ(nested->parent(), object("Pair"));
    EXPECT_EQ(parentOf("Left"), nested->aliasName());
    EXPECT_LT((canvasPosition("Left") - leftAt).manhattanLength(), 0.5);
    undoStep();
    EXPECT_EQ(parentOf("Left"), "Pair");
    EXPECT_EQ(undo()->position(), start);

    // Ungrouping Pair: its objects go to the scene, its effect and the group go, in one step.
    click("Pair");
    studio->updateGroupCheck();
    ASSERT_TRUE(studio->actionUnGroup->isEnabled());
    studio->actionUnGroup->trigger();
    EXPECT_EQ(undo()->position(), start + 1);
    EXPECT_EQ(undo()->getUndoString(), "UnGroup");
    EXPECT_EQ(object("Pair"), nullptr);
    EXPECT_EQ(object("Noise"), nullptr);
    for (const char* alias : {"Left", "Right", "Inner"})
        EXPECT_EQ(parentOf(alias), "scene") << alias;
    EXPECT_EQ(parentOf("Deep"), "Inner");
    EXPECT_LT((canvasPosition("Left") - leftAt).manhattanLength(), 0.5);
    undoStep();
    ASSERT_NE(object("Pair"), nullptr);
    EXPECT_NE(object("Noise"), nullptr);
    EXPECT_EQ(parentOf("Right"), "Pair");
    EXPECT_EQ(undo()->position(), start);

    // A selected object that is no group is not ungrouped.
    click("Box");
    timeline->unGroup();
    EXPECT_EQ(undo()->position(), start);
    EXPECT_EQ(parentOf("Box"), "scene");
}

TEST_F(StudioTimelineCommands, SelectAllAndReverseLeaveSelectedKeyframesAlone)
{
    startNested();
    studio->actionSelectAll->trigger();
    EXPECT_TRUE(object("Box")->isSelected() && object("Pair")->isSelected());
    EXPECT_FALSE(object("Left")->isSelected()) << "the scene's own objects only";

    // Box and its Opacity keyframe at 10 selected: the track is reversed once, the keyframe
    // with it (150 - 10) and the path's keys too (150 - 60, 150 - 0).
    click("Box");
    BaseLayer* opacity = object("Box")->keyframes(314, false).value(0);
    ASSERT_NE(opacity, nullptr);
    opacity->setSelected(true);
    const int start = undo()->position();
    studio->actionTimeReverse->trigger();
    EXPECT_EQ(undo()->position(), start + 1);
    EXPECT_EQ(undo()->getUndoString(), "Reverse Track");
    EXPECT_EQ(static_cast<BaseKeyframeEditor*>(opacity)->keyframe(), 140);
    QList<int> positions;
    for (BaseLayer* key : object("Box")->keyframes(305, false))
        positions << static_cast<BaseKeyframeEditor*>(key)->keyframe();
    EXPECT_EQ(positions, (QList<int>{90, 150}));
    undoStep();
    EXPECT_EQ(static_cast<BaseKeyframeEditor*>(opacity)->keyframe(), 10);
}

// Layer moves as the layer list and the track area drop them: each lands beside or in its
// target in the order dragged, a child dragged with its parent stays in it, and no layer that is
// the target or holds it moves, whichever place it has in the list.
TEST_F(StudioTimelineCommands, LayerMovesNeverPutALayerIntoItsOwnDescendants)
{
    startNested();
    struct Case {
        const char* what;
        QStringList dragged;
        QString target;
        int position;
        QString step;
        const char* sceneAfter; // the display children of the scene, Pair and Inner afterwards
        const char* pairAfter;
        const char* innerAfter;
    };
    const char* scene0 = "Pair,Box";
    const char* pair0 = "Inner,Right,Left";
    const char* inner0 = "Deep";
    const Case cases[] = {
        {"above a row in a group", {"Box"}, "Right", DropAbove, "Multiple Drag&Drop", "Pair", "Inner,Box,Right,Left", inner0},
        {"below, two in their order", {"Left", "Right"}, "Box", DropBelow, "Multiple Drag&Drop", "Pair,Box,Left,Right", "Inner", inner0},
        {"a layer with its child: the child follows", {"Pair", "Right"}, "Box", DropBelow, "Multiple Drag&Drop", "Box,Pair", pair0, inner0},
        {"the target's parent stays", {"Pair"}, "Left", DropAbove, QString(), scene0, pair0, inner0},
        {"the target itself stays", {"Left"}, "Left", DropBelow, QString(), scene0, pair0, inner0},
        {"a second layer holding the target stays", {"Box", "Pair"}, "Deep", DropAbove, "Multiple Drag&Drop", "Pair", pair0, "Box,Deep"},
        {"into: a holder second in the list stays", {"Box", "Pair"}, "Inner", DropInto, "Mask Drag&Drop", "Pair", pair0, "Box,Deep"},
        {"into: one layer", {"Left"}, "Inner", DropInto, "Mask Drag&Drop", scene0, "Inner,Right", "Left,Deep"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QList<BaseLayer*> dragged;
        for (const QString& alias : c.dragged)
            dragged << object(alias);
        const int before = undo()->position();
        timeline->moveToLayer(dragged, object(c.target)->name(), c.position, true);
        EXPECT_EQ(childrenOf(scene()), c.sceneAfter);
        EXPECT_EQ(childrenOf(object("Pair")), c.pairAfter);
        EXPECT_EQ(childrenOf(object("Inner")), c.innerAfter);
        for (const char* alias : {"Pair", "Inner"})
            EXPECT_EQ(object(alias)->findChild(object(alias)->name()), nullptr) << alias << " inside itself";
        if (c.step.isEmpty())
            continue;
        EXPECT_EQ(undo()->position(), before + 1);
        EXPECT_EQ(undo()->getUndoString(), c.step);
        undoStep();
        EXPECT_EQ(childrenOf(scene()), scene0);
        EXPECT_EQ(childrenOf(object("Pair")), pair0);
        EXPECT_EQ(childrenOf(object("Inner")), inner0);
    }
}

// The engine's thread draws the scene every frame while the Layer menu groups and ungroups and
// undo takes it back: the sanitizer build sees no object used after it went.
TEST_F(StudioTimelineCommands, GroupingAndUndoRoundsWhileTheEngineDraws)
{
    startNestedSmall();
    KinetEngine* engine = KinetEngine::instance();
    ASSERT_NE(engine, nullptr);
    const qint64 framesBefore = engine->framesRendered();
    const int start = undo()->position();
    QElapsedTimer clock;
    clock.start();
    // 200 rounds: a group and its undo, then an ungroup and its undo, a hundred times.
    for (int round = 0; round < 100; ++round) {
        click(round % 2 ? "Box" : "Right");
        studio->updateGroupCheck();
        studio->actionGroup->trigger();
        undoStep();
        click("Pair");
        studio->updateGroupCheck();
        studio->actionUnGroup->trigger();
        undoStep();
        ASSERT_EQ(undo()->position(), start) << round;
    }
    std::cout << "100 group, ungroup and undo rounds: " << clock.elapsed() << " ms\n";
    EXPECT_GT(engine->framesRendered(), framesBefore + 10) << "the engine drew meanwhile";
    EXPECT_EQ(childrenOf(scene()), "Pair,Box");
    EXPECT_EQ(childrenOf(object("Pair")), "Inner,Right,Left");
}

// Every command changes the scene only while it holds the engine's canvas-change mutex: held by
// another thread for a while, each one waits for it, then does its work.
TEST_F(StudioTimelineCommands, EveryCommandWaitsForTheEnginesCanvas)
{
    startNestedSmall();
    QMutex* canvas = KinetEngine::instance()->canvasChangeMutex();
    ASSERT_NE(canvas, nullptr);
    const auto named = [this](const char* alias) { return object(alias)->name(); };
    // Box's last Position key alone selected.
    const auto lastKey = [this] {
        int last = -1;
        for (BaseLayer* key : object("Box")->keyframes(305, false))
            last = qMax(last, static_cast<BaseKeyframeEditor*>(key)->keyframe());
        for (BaseLayer* key : object("Box")->keyframes(305, false))
            key->setSelected(static_cast<BaseKeyframeEditor*>(key)->keyframe() == last);
    };
    struct Case {
        const char* what;
        std::function<void()> prepare;
        std::function<void()> run;
        std::function<bool()> done;
    };
    const Case cases[] = {
        {"group", [&] { click("Box"); }, [&] { timeline->group(); }, [&] { return parentOf("Box") != "scene"; }},
        {"ungroup", [&] { click("Inner"); }, [&] { timeline->unGroup(); }, [&] { return !object("Inner"); }},
        {"select all", [] {}, [&] { timeline->selectAll(); }, [&] { return object("Pair")->isSelected(); }},
        {"layer move", [] {}, [&] { timeline->moveToLayer({object("Left")}, named("Right"), DropAbove, true); },
         [&] { return true; }},
        {"drop into", [] {}, [&] { timeline->moveToParent({object("Left")}, named("Pair"), true); },
         [&] { return parentOf("Left") == "Pair"; }},
        {"key move", lastKey, [&] { timeline->moveKeyframes({object("Box")}, 5); },
         [&] { return object("Box")->containsKeyframe(65, 305); }},
        {"key copy", lastKey, [&] { timeline->copyKeyframes({object("Box")}, 5); },
         [&] { return object("Box")->containsKeyframe(70, 305); }},
        {"key delete", lastKey, [&] { timeline->deleteKeyframes({object("Box")}); },
         [&] { return !object("Box")->containsKeyframe(70, 305); }},
        {"track move", [] {}, [&] { timeline->moveTracks({object("Right")}, 5, true); },
         [&] { return object("Right")->startFrame() == 5; }},
        {"track resize", [] {}, [&] { timeline->resizeTracks({object("Right")}, 0, -5, true); }, [&] { return true; }},
        {"play zone", [] {}, [&] { timeline->resizeArea(10, 20, true); },
         [&] { return scene()->startSceneFrame() == 10; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.prepare();
        CanvasHolder holder(canvas, 300);
        holder.start();
        ASSERT_TRUE(untilHolding(holder));
        QElapsedTimer clock;
        clock.start();
        c.run();
        const qint64 waited = clock.elapsed();
        holder.wait();
        EXPECT_GE(waited, 200) << "done without the canvas";
        EXPECT_TRUE(c.done());
    }
}

// What a command leaves the canvas to do later (polishing the group it made and its items,
// bringing them up to date, telling the views what changed) runs on the user-interface thread
// from the event loop, and the engine's drawing of the same scene polishes and reads them: that
// work waits for the engine's canvas too. With the canvas held by another thread right after a
// group and its undo, the scene tells of its change only once the canvas is free.
TEST_F(StudioTimelineCommands, TheCanvasesLaterWorkWaitsForTheEnginesCanvas)
{
    startNestedSmall();
    QMutex* canvas = KinetEngine::instance()->canvasChangeMutex();
    ASSERT_NE(canvas, nullptr);
    GraphicsScene* items = scene()->graphicsScene();
    ASSERT_NE(items, nullptr);
    for (const char* what : {"group", "undo"}) {
        SCOPED_TRACE(what);
        CanvasHolder holder(canvas, 300);
        int told = 0, toldWhileHeld = 0;
        QObject guard;
        QObject::connect(items, &QGraphicsScene::changed, &guard, [&] {
            ++told;
            if (holder.holdsNow)
                ++toldWhileHeld;
        });
        if (QString(what) == "group") {
            click("Right");
            QCoreApplication::processEvents();
            told = toldWhileHeld = 0;
            timeline->group();
        } else {
            studio->actionUndo->trigger();
        }
        // Nothing of the event loop has run since the command: what it left is still to do.
        holder.start();
        ASSERT_TRUE(untilHolding(holder));
        ASSERT_TRUE(apptest::waitUntil([&] { return told > 0; }, 10000)) << "the scene tells of its change";
        holder.wait();
        EXPECT_EQ(toldWhileHeld, 0) << "told while another thread had the canvas";
    }
    EXPECT_EQ(childrenOf(scene()), "Pair,Box");
    EXPECT_EQ(childrenOf(object("Pair")), "Inner,Right,Left");
}

// A group the engine's frames have drawn (its frame buffer made by the engine's context, on the
// engine's thread) and then undone on the window's thread: the frame buffer goes back to the
// engine's context, which frees it at its next frame; the window's context frees none of the
// engine's frame buffers (frame-buffer objects are not shared between contexts).
TEST_F(StudioTimelineCommands, AnUndoneGroupsFrameBufferIsFreedByTheEnginesContext)
{
    startNestedSmall();
    KinetEngine* engine = KinetEngine::instance();
    ASSERT_NE(engine, nullptr);
    click("Right");
    studio->updateGroupCheck();
    studio->actionGroup->trigger();
    const QString group = parentOf("Right");
    ASSERT_NE(group, "Pair");
    // Frames that draw the group.
    const qint64 grouped = engine->framesRendered();
    ASSERT_TRUE(waitUntil([&] { return engine->framesRendered() > grouped + 3; }));
    const int before = FboRetirement::pending();
    {
        // No frame meanwhile: what the undo gives up is still waiting when it is counted.
        QMutexLocker frame(engine->canvasChangeMutex());
        undoStep();
        ASSERT_EQ(parentOf("Right"), "Pair");
        EXPECT_GT(FboRetirement::pending(), before) << "the group's frame buffer was freed by the window's context";
        EXPECT_EQ(FboRetirement::pending(QOpenGLContext::currentContext()), 0);
    }
    EXPECT_TRUE(waitUntil([&] { return FboRetirement::pending() <= before; }, 10000))
        << "the engine's context frees it";
}
