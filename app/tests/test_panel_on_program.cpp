// The property panel as the operator works it in the live program: the studio opened from the
// M/E 1 browser, an object added from the canvas menu and styled in the panel's pages, then the
// scene on program and in the recording. The canvas menu's popup takes the display's pointer, so
// this is a desktop test, on an X server of its own.
#include "app/studio/KinetStudioForm.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/properties/pages/BlendingUi.h"
#include "app/studio/properties/pages/FillUi.h"
#include "app/studio/properties/pages/LayerEffectUi.h"
#include "app/tests/CanvasMenuDriver.h"
#include "app/tests/SceneProgramFixture.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/values/FillStyle.h"
#include "libkinetstudio/values/LayerEffect.h"
#include "libwidgets/widgets/colour/ColorButton.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QColorDialog>
#include <QComboBox>

using namespace scenetest;
using namespace KStudio;

namespace {

class PanelOnProgram : public SceneProgramTest {};

} // namespace

// "+" in the M/E 1 browser opens the studio; a rectangle added from the canvas menu turns red
// from the colour dialog (undone and redone), half transparent and with a drop shadow; the
// window closed and M/E 1 on program, the recording shows it so.
TEST_F(PanelOnProgram, ARectangleColouredAndShadowedInThePanelIsInTheRecording)
{
    open(25.0, {});
    GfxListWidget* browser = nullptr;
    KinetStudio* studio = nullptr;
    ASSERT_NO_FATAL_FAILURE(openNewProject("Styled", browser, studio));
    SceneEditor* scene = studio->sceneManager()->currentScene();
    ASSERT_NE(scene, nullptr);
    // A white sheet under the box, so that the shadow shows.
    {
        QMutexLocker lock(engine->canvasChangeMutex());
        auto* sheet = dynamic_cast<ShapeEditor*>(
            studiotest::addRectangle(studio->sceneManager(), scene, QRectF(-160, -90, 320, 180), QPointF(160, 90)));
        ASSERT_NE(sheet, nullptr);
        FillStyle white = sheet->fill();
        white.color = Qt::white;
        sheet->setFill(white);
    }
    const QList<BaseLayer*> before = scene->displayChildren();
    menutest::onMenu([&] { studio->graphicsView()->contextMenu({}); }, {"Add", "Shape", "Rectangle"});
    BaseEditor* box = nullptr;
    for (BaseLayer* layer : scene->displayChildren())
        if (!before.contains(layer))
            box = dynamic_cast<BaseEditor*>(layer);
    ASSERT_NE(box, nullptr) << "the menu's rectangle";
    auto* shape = dynamic_cast<ShapeEditor*>(box);
    ASSERT_NE(shape, nullptr);
    const QColor first = shape->fill().color;
    scene->getSelection()->clearSelection();
    scene->getSelection()->setSelection({box});
    PropertyView* panel = studio->propertyView();
    studio->form()->propertyTab->setCurrentWidget(panel);

    auto* colour = panel->fillPage()->findChild<ColorButton*>("solidColor");
    ASSERT_NE(colour, nullptr);
    ASSERT_TRUE(apptest::waitUntil([&] { return colour->isVisible(); }));
    apptest::answerNext<QColorDialog>([](QColorDialog* dialog) {
        dialog->setCurrentColor(QColor(255, 0, 0));
        dialog->accept();
    });
    QTest::mouseClick(colour, Qt::LeftButton);
    ASSERT_TRUE(apptest::waitUntil([&] { return shape->fill().color == QColor(255, 0, 0); }));
    UndoManager::instance()->undo();
    EXPECT_EQ(shape->fill().color, first);
    UndoManager::instance()->redo();
    EXPECT_EQ(shape->fill().color, QColor(255, 0, 0));

    SpinBox* opacity = panel->blendingPage()->findChild<SpinBox*>("opacity");
    ASSERT_NE(opacity, nullptr);
    studiotest::typeValue(opacity, 50);
    EXPECT_NEAR(shape->opacity(), 50, 1);

    LayerEffectUi* effects = panel->layerEffectPage();
    auto* kind = effects->findChild<QComboBox*>("effectType");
    ASSERT_NE(kind, nullptr);
    ASSERT_TRUE(apptest::waitUntil([&] { return kind->isVisible(); }));
    kind->setFocus();
    QTest::keyClick(kind, Qt::Key_Down); // None -> Drop Shadow
    ASSERT_EQ(kind->currentIndex(), LayerEffect::DropShadow);
    studiotest::typeValue(effects->findChild<SpinBox*>("dropShadowDistance"), 20);
    studiotest::typeValue(effects->findChild<SpinBox*>("dropShadowBlur"), 1);
    EXPECT_EQ(shape->layerEffect().type, LayerEffect::DropShadow);

    studio->hide();
    ASSERT_TRUE(apptest::waitUntil([&] { return browser->listWidget()->isEnabled(); }));
    toProgram("M/E 1");
    // The menu's rectangle is half the canvas, centred. Half red over white in its top left corner
    // (the shadow falls down and to the right, under the box's other end); the grey shadow below
    // it; white beside it.
    // (Regions in the canvas's units, scaled to the picture looked at.)
    auto in = [](const QImage& p, const QRect& r) {
        const double s = double(p.width()) / kW;
        return QRect(qRound(r.x() * s), qRound(r.y() * s), qRound(r.width() * s), qRound(r.height() * s));
    };
    const QRect inside(kW / 4 + 4, kH / 4 + 4, 20, 12);
    const QRect shadow(kW / 2 - 40, kH * 3 / 4 + 3, 100, 6);
    auto styled = [&](const QImage& p) {
        const QColor grey = average(p, in(p, shadow));
        const QColor corner = average(p, in(p, QRect(16, 60, 40, 30)));
        return near(average(p, in(p, inside)), 255, 128, 128, 30) && grey.red() < 200 &&
               std::abs(grey.red() - grey.blue()) < 20 && near(corner, 255, 255, 255, 30);
    };
    EXPECT_TRUE(programShows(styled)) << qPrintable(text(average(program(), in(program(), inside))) + " " +
                                                    text(average(program(), in(program(), shadow))) + " " +
                                                    text(average(program(), in(program(), QRect(16, 60, 40, 30)))) +
                                                    QString(" %1x%2").arg(program().width()).arg(program().height()));
    const QString recorded = record([] { QTest::qWait(1500); });
    ASSERT_FALSE(recorded.isEmpty());
    const QImage frame = recordedFrame(recorded, 0.5);
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(styled(frame)) << "recorded " << qPrintable(text(average(frame, inside)) + " " +
                                                            text(average(frame, shadow)));
}
