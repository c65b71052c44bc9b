// The studio opened in the running program on the scene of M/E 1, the scene shown over the moving
// program mix on the canvas: what the operator changes on the scene shows over the mix at the
// canvas's next paint, and the mix goes on changing behind it.
#include "app/studio/canvas/GraphicsView.h"
#include "app/tests/MixStandIn.h"
#include "app/tests/SceneProgramFixture.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/shapes/CanvasLock.h"
#include "libkinetstudio/values/ScenePresets.h"

#include <QApplication>
#include <QLineF>
#include <QMouseEvent>

using namespace scenetest;

namespace {

class TitleOverLiveMix : public SceneProgramTest {
protected:
    // The canvas's own paint, read back from its window: its colour at a point of the scene.
    QColor shown(const QPointF& at) const
    {
        canvas->viewport()->repaint();
        const QImage shot = ImageOps::converted(canvas->viewportWidget()->grabFrameBuffer(), QImage::Format_RGB32);
        return shot.pixelColor(canvas->mapFromScene(at));
    }
    bool shows(const QPointF& at, QRgb colour) const { return shown(at) == QColor(colour); }
    void mouse(QEvent::Type type, const QPointF& at, Qt::MouseButton button, Qt::MouseButtons held) const
    {
        const QPoint pos = canvas->mapFromScene(at);
        QMouseEvent event(type, pos, canvas->viewport()->mapToGlobal(pos), button, held, Qt::NoModifier);
        QApplication::sendEvent(canvas->viewport(), &event);
    }
    // The program mix painted one colour all over.
    void mixIn(QRgb colour)
    {
        painter.colour = colour;
        painter.top = colour;
    }

    apptest::MixStandIn painter;
    GraphicsView* canvas = nullptr;
};

} // namespace

// A box dragged with the mouse over the moving program mix shows where it was dropped, and the
// mix where it stood, at the canvas's next paint; the mix goes on changing around the box.
TEST_F(TitleOverLiveMix, ADraggedBoxShowsWhereItWasDroppedOverTheMixAsTheMixGoesOnChanging)
{
    open(25.0);
    mixIn(qRgb(0, 0, 255));
    engine->addVideoRender(&painter);
    // A yellow box of 60 x 40 around (80, 40), in the scene's upper half.
    const QString path = package("box", "create RectangleShape - Box {" + placed(50, 20, 60, 40) + ", " +
                                            flat("#ffffff00") + "}");
    ASSERT_NE(sceneInSlot(0, path), nullptr);
    KinetStudio* studio = nullptr;
    editInStudio(studio);
    if (HasFatalFailure())
        return;
    KStudio::SceneEditor* scene = studio->sceneManager()->currentScene();
    ASSERT_NE(scene, nullptr);
    auto* box = dynamic_cast<KStudio::BaseEditor*>(scene->findChildAlias("Box"));
    ASSERT_NE(box, nullptr);
    {
        KStudio::CanvasLocker lock;
        KStudio::VirtualPreset onProgram = scene->virtualPreset();
        onProgram.layoutType = LayoutType::Program;
        onProgram.layoutIndex = 0;
        scene->setVirtualPreset(onProgram);
    }
    canvas = studio->graphicsView();
    ASSERT_NE(canvas, nullptr);

    // Points inside the box away from its centre (where the selected box's tracker marks it),
    // before and after the drag, and one the box never covers.
    const QRgb yellow = qRgb(255, 255, 0);
    const QPointF inside(-15, 10);
    const QPointF from = QPointF(80, 40) + inside;
    const QPointF aside(160, 160);
    ASSERT_TRUE(apptest::waitUntil([&] { return shows(aside, qRgb(0, 0, 255)) && shows(from, yellow); }, 20000))
        << "the mix shows " << qPrintable(text(shown(aside))) << ", the box " << qPrintable(text(shown(from)));
    const int builds = canvas->sceneLayerBuilds();

    // The mix changes as the box is dragged.
    mixIn(qRgb(0, 255, 0));
    const QPointF to = from + QPointF(160, 0);
    mouse(QEvent::MouseButtonPress, from, Qt::LeftButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, (from + to) / 2, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseMove, to, Qt::NoButton, Qt::LeftButton);
    mouse(QEvent::MouseButtonRelease, to, Qt::LeftButton, Qt::NoButton);
    const QPointF dropped = box->getProperty("position")->variantValue().toPointF() + inside;
    ASSERT_GT(QLineF(dropped, from).length(), 100.0) << "the drag moved the box";
    EXPECT_TRUE(apptest::waitUntil(
        [&] { return shows(from, qRgb(0, 255, 0)) && shows(aside, qRgb(0, 255, 0)) && shows(dropped, yellow); }, 20000))
        << "where the box was: " << qPrintable(text(shown(from))) << ", where it was dropped: " << qPrintable(text(shown(dropped)));
    EXPECT_GT(canvas->sceneLayerBuilds(), builds) << "the moved box was not drawn from a new copy of the scene";

    // The mix goes on changing behind the box, which stays where it was dropped.
    for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 0, 255)}) {
        SCOPED_TRACE(text(QColor(colour)).toStdString());
        mixIn(colour);
        EXPECT_TRUE(apptest::waitUntil(
            [&] { return shows(from, colour) && shows(aside, colour) && shows(dropped, yellow); }, 20000))
            << "where the box was: " << qPrintable(text(shown(from))) << ", the box: " << qPrintable(text(shown(dropped)));
    }
    studio->hide();
    engine->removeVideoRender(&painter);
}
