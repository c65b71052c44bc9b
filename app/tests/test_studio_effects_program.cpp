// The effect library as the operator uses it in the running program: the studio opened on the
// scene of M/E 1, an effect dragged from the "Effect" page onto a shape on the canvas with the
// real pointer (xdotool, so Qt's own drag runs), the studio closed, and the scene then on
// program and in the recording with the effect applied.
#include "app/media/GfxListWidget.h"
#include "app/studio/KinetStudio.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/library/EffectView.h"
#include "app/studio/properties/CollapsibleWidget.h"
#include "app/tests/SceneProgramFixture.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/undo/UndoManager.h"
#include "libwidgets/widgets/small/TreeWidget.h"

#include <QProcess>
#include <QTabWidget>
#include <QTreeWidgetItem>

using namespace scenetest;

namespace {

// Presses at from, moves the pointer in steps to to and releases there, in a process of its own:
// the drag's own event loop runs while it moves.
void dragWithPointer(const QPoint& from, const QPoint& to)
{
    QStringList script;
    script << QString("xdotool mousemove %1 %2").arg(from.x()).arg(from.y()) << "sleep 0.3"
           << "xdotool mousedown 1" << "sleep 0.3";
    for (int i = 1; i <= 12; ++i) {
        const QPoint p = from + (to - from) * i / 12;
        script << QString("xdotool mousemove %1 %2").arg(p.x()).arg(p.y()) << "sleep 0.1";
    }
    script << "sleep 0.4" << QString("xdotool mousemove %1 %2").arg(to.x() + 1).arg(to.y()) << "sleep 0.4"
           << "xdotool mouseup 1";
    QProcess::startDetached("sh", {"-c", script.join("; ")});
}

class EffectOnProgram : public SceneProgramTest {};

} // namespace

TEST_F(EffectOnProgram, InvertDraggedOntoARectangleInTheProgramsStudioIsOnProgramAndRecorded)
{
    if (QProcess::execute("sh", {"-c", "command -v xdotool >/dev/null"}) != 0)
        GTEST_SKIP() << "xdotool is not installed";
    open(25.0);
    // Red in the left half (inverted: cyan), blue in the right half (left alone).
    const QString path = package("invert", "create RectangleShape - Left {" + placed(0, 0, kW / 2, kH) + ", " +
                                               flat("#ffff0000") + "}\ncreate RectangleShape - Right {" +
                                               placed(kW / 2, 0, kW / 2, kH) + ", " + flat("#ff0000ff") + "}");
    ASSERT_NE(sceneInSlot(0, path), nullptr);
    KinetStudio* studio = nullptr;
    editInStudio(studio);
    if (HasFatalFailure())
        return;
    GfxListWidget* me = window->gfxListWidget(0);
    studio->activateWindow();
    studio->raise();
    ASSERT_TRUE(QTest::qWaitForWindowActive(studio, 10000));

    // The "Effect" page lists the seven categories of the live program.
    EffectView* panel = studio->effectView();
    ASSERT_NE(panel, nullptr);
    for (QWidget* w = panel; w; w = w->parentWidget())
        if (auto* tabs = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                if (tabs->widget(i)->isAncestorOf(panel)) {
                    EXPECT_EQ(tabs->tabText(i), "Effect");
                    tabs->setCurrentIndex(i);
                }
    QStringList categories;
    for (int i = 0; i < panel->treeWidget->topLevelItemCount(); ++i)
        categories << panel->treeWidget->topLevelItem(i)->text(0);
    EXPECT_EQ(categories,
              (QStringList{"Blur", "ColorCorrection", "Keying", "Noise", "Sharpen", "Stylize", "VR"}));

    QTreeWidgetItem* colour = panel->findTopLevelItem("ColorCorrection");
    ASSERT_NE(colour, nullptr);
    colour->setExpanded(true);
    QTreeWidgetItem* invert = nullptr;
    for (int i = 0; i < colour->childCount(); ++i)
        if (colour->child(i)->text(0) == "Invert")
            invert = colour->child(i);
    ASSERT_NE(invert, nullptr);
    panel->treeWidget->scrollToItem(invert);
    ASSERT_TRUE(apptest::waitUntil([&] { return panel->treeWidget->isVisible(); }));
    QTest::qWait(200);
    const QPoint from =
        panel->treeWidget->viewport()->mapToGlobal(panel->treeWidget->visualItemRect(invert).center());

    KStudio::SceneManager* document = studio->sceneManager();
    KStudio::SceneEditor* scene = document->currentScene();
    auto* left = dynamic_cast<KStudio::BaseEditor*>(scene->findChildAlias("Left"));
    ASSERT_NE(left, nullptr);
    GraphicsView* canvas = studio->graphicsView();
    const QPoint to = canvas->viewport()->mapToGlobal(canvas->mapFromScene(left->sceneBoundingRect().center()));
    KStudio::UndoManager* undo = KStudio::UndoManager::instance();
    const int steps = undo->size();

    dragWithPointer(from, to);
    EXPECT_TRUE(apptest::waitUntil([&] { return !left->effectEditors().isEmpty(); }, 20000))
        << "the drop puts the effect in the rectangle";
    QTest::qWait(300);
    EXPECT_EQ(left->effectEditors().size(), 1);
    EXPECT_EQ(undo->size(), steps + 1);
    EXPECT_EQ(undo->getUndoString(), "Invert effect add");
    EXPECT_EQ(panel->effectStackView()->collapsibleWidgets().size(), 1) << "and its editor in the stack";

    studio->hide();
    ASSERT_TRUE(apptest::waitUntil([&] { return me->listWidget()->isEnabled(); }));
    toProgram("M/E 1");
    auto inverted = [](const QImage& p) {
        const QColor l = average(p, QRect(p.width() / 16, p.height() / 8, p.width() * 3 / 8, p.height() * 3 / 4));
        const QColor r = average(p, QRect(p.width() * 9 / 16, p.height() / 8, p.width() * 3 / 8, p.height() * 3 / 4));
        return near(l, 0, 255, 255) && near(r, 0, 0, 255);
    };
    EXPECT_TRUE(programShows(inverted, 20000));
    const QString recorded = record([] { QTest::qWait(1500); });
    ASSERT_FALSE(recorded.isEmpty());
    const QImage frame = recordedFrame(recorded, 0.5);
    ASSERT_FALSE(frame.isNull());
    const QColor l = average(frame, QRect(kW / 16, kH / 8, kW * 3 / 8, kH * 3 / 4));
    const QColor r = average(frame, QRect(kW * 9 / 16, kH / 8, kW * 3 / 8, kH * 3 / 4));
    EXPECT_TRUE(inverted(frame)) << "recorded left " << qPrintable(text(l)) << " right " << qPrintable(text(r));
}
