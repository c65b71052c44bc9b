// The timeline's layer list as the operator works it in the live program: the studio opened
// from the M/E 1 browser, two overlapping rectangles, the one behind dragged by its row above the
// other; the window closed and M/E 1 on program, the recording shows it in front. The row drag
// holds the display's pointer, so this is a desktop test, on an X server of its own.
#include "app/studio/KinetStudioForm.h"
#include "app/studio/strips/PlayWidget.h"
#include "app/studio/timeline/TimeLine.h"
#include "app/studio/timeline/TimeLineLayer.h"
#include "app/tests/LayerRowDrag.h"
#include "app/tests/SceneProgramFixture.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/values/FillStyle.h"


using namespace scenetest;
using namespace KStudio;

namespace {

class LayerOrderOnProgram : public SceneProgramTest {
protected:
    // A rectangle of the fill colour over the canvas's units given, its alias the colour's name.
    ShapeEditor* rectangle(KinetStudio* studio, const QRect& area, const QColor& colour, const QString& alias)
    {
        QMutexLocker lock(engine->canvasChangeMutex());
        auto* shape = dynamic_cast<ShapeEditor*>(studiotest::addRectangle(
            studio->sceneManager(), studio->sceneManager()->currentScene(),
            QRectF(-area.width() / 2.0, -area.height() / 2.0, area.width(), area.height()), QRectF(area).center()));
        if (!shape)
            return nullptr;
        FillStyle fill = shape->fill();
        fill.color = colour;
        shape->setFill(fill);
        shape->setAliasName(alias);
        studio->sceneManager()->currentScene()->zIndexing();
        return shape;
    }
};

int rowOf(TimeLineLayer* layers, const QString& alias)
{
    const QList<TimeLineLayer::DrawLayer>& rows = layers->drawLayers();
    for (int i = 0; i < rows.size(); ++i)
        if (rows.at(i).kind == 0 && rows.at(i).layer->aliasName() == alias)
            return i;
    return -1;
}

} // namespace

TEST_F(LayerOrderOnProgram, ARowDraggedAboveAnotherPutsItsObjectInFrontOnProgramAndInTheRecording)
{
    open(25.0, {});
    GfxListWidget* browser = nullptr;
    KinetStudio* studio = nullptr;
    ASSERT_NO_FATAL_FAILURE(openNewProject("Layers", browser, studio));
    // Red made first lies behind blue; they overlap over the middle fifth of the width.
    const QRect redArea(kW / 5, kH / 4, kW * 2 / 5, kH / 2);
    const QRect blueArea(kW * 2 / 5, kH / 4, kW * 2 / 5, kH / 2);
    ShapeEditor* red = rectangle(studio, redArea, Qt::red, "Red");
    ShapeEditor* blue = rectangle(studio, blueArea, Qt::blue, "Blue");
    ASSERT_TRUE(red && blue);
    ASSERT_LT(red->zIndex(), blue->zIndex());

    QTest::mouseClick(studio->playWidget()->ui.collapsible, Qt::LeftButton);
    TimeLine* timeline = studio->form()->timeline;
    auto* layers = timeline->findChild<TimeLineLayer*>("m_layerList");
    ASSERT_NE(layers, nullptr);
    ASSERT_TRUE(apptest::waitUntil([&] { return layers->isVisible() && layers->height() > 40; }));
    layers->repaint();
    ASSERT_EQ(rowOf(layers, "Blue"), 0) << "the front object's row first";
    ASSERT_EQ(rowOf(layers, "Red"), 1);
    const QRect blueRow = layers->drawLayers().at(0).rowRect;
    const QPoint from = layers->drawLayers().at(1).textRect.center();
    const QPoint onto(blueRow.center().x(), blueRow.top() + 2);

    // Red's row dragged by its name over the top of Blue's row and let go there.
    ASSERT_TRUE(layerdrag::dragRow(layers, from, onto, layerdrag::Start::Up)) << "the row's drag never started";
    EXPECT_GT(red->zIndex(), blue->zIndex()) << "Red now in front";
    layers->repaint();
    EXPECT_EQ(rowOf(layers, "Red"), 0);

    studio->hide();
    ASSERT_TRUE(apptest::waitUntil([&] { return browser->listWidget()->isEnabled(); }));
    toProgram("M/E 1");
    auto in = [](const QImage& p, const QRect& r) {
        const double s = double(p.width()) / kW;
        return QRect(qRound(r.x() * s), qRound(r.y() * s), qRound(r.width() * s), qRound(r.height() * s));
    };
    const QRect overlap(kW * 2 / 5 + 6, kH / 4 + 6, kW / 5 - 12, kH / 2 - 12);
    const QRect redOnly(kW / 5 + 6, kH / 4 + 6, kW / 5 - 12, kH / 2 - 12);
    const QRect blueOnly(kW * 3 / 5 + 6, kH / 4 + 6, kW / 5 - 12, kH / 2 - 12);
    auto redInFront = [&](const QImage& p) {
        return near(average(p, in(p, overlap)), 255, 0, 0) && near(average(p, in(p, redOnly)), 255, 0, 0) &&
               near(average(p, in(p, blueOnly)), 0, 0, 255);
    };
    EXPECT_TRUE(programShows(redInFront)) << qPrintable(text(average(program(), in(program(), overlap))) + " " +
                                                        text(average(program(), in(program(), redOnly))) + " " +
                                                        text(average(program(), in(program(), blueOnly))));
    const QString recorded = record([] { QTest::qWait(1500); });
    ASSERT_FALSE(recorded.isEmpty());
    const QImage frame = recordedFrame(recorded, 0.5);
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(redInFront(frame)) << "recorded overlap " << qPrintable(text(average(frame, in(frame, overlap))));
}
