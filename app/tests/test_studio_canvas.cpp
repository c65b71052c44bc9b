// The studio's canvas as the operator sees it: the engine's picture of the open scene, upright
// where the view maps it, over the checkerboard of the frame in the margin colour; fitting and
// zooming; the tools; safe areas and their magnetic guides.
#include "app/studio/strips/PlayWidget.h"
#include "app/tests/StudioCanvasSupport.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libwidgets/widgets/WidgetPalette.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QAction>
#include <QSettings>

using namespace canvastest;

namespace {

bool sameColour(const QColor& a, const QColor& b, int slack = 2)
{
    return std::abs(a.red() - b.red()) <= slack && std::abs(a.green() - b.green()) <= slack &&
           std::abs(a.blue() - b.blue()) <= slack;
}

std::string text(const QColor& c)
{
    return QStringLiteral("(%1, %2, %3)").arg(c.red()).arg(c.green()).arg(c.blue()).toStdString();
}

} // namespace

TEST_F(StudioCanvas, TheEnginesPictureOfTheSceneLandsUprightWhereTheViewMapsIt)
{
    open(writeScene(home.path() + "/red.ksprj", redRectangle()));
    const QImage image = shot();
    // Where the engine drew it, in scene units: its size and place, upright (upside down it would lie
    // over (200, 830)-(400, 930)).
    QRect red;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (isRed(image.pixelColor(x, y)))
                red |= QRect(x, y, 1, 1);
    const QRectF drawn = view()->mapToScene(red).boundingRect();
    const double pixel = 1.5 / view()->transform().m11();
    EXPECT_NEAR(drawn.left(), 200, pixel);
    EXPECT_NEAR(drawn.top(), 150, pixel);
    EXPECT_NEAR(drawn.right(), 400, pixel);
    EXPECT_NEAR(drawn.bottom(), 250, pixel);

    // Outside the frame: the margin, the style's window colour less 10.
    const QColor margin = image.pixelColor(image.width() - 3, image.height() - 3);
    EXPECT_TRUE(sameColour(margin, WidgetPalette::window(-10), 1)) << text(margin);
}

TEST_F(StudioCanvas, TheCheckerboardKeepsEightPixelSquaresAtEveryZoomInTheChosenColours)
{
    QSettings().setValue("ks.background.color", 1);
    open(writeScene(home.path() + "/empty.ksprj", QString()));
    view()->invalidateBackgroundCache();
    for (float zoom : {25.0f, 100.0f, 300.0f}) {
        SCOPED_TRACE(zoom);
        view()->setZoom(zoom);
        view()->centerOn(QPointF(100, 60));
        const QImage image = shot();
        const QPoint origin = view()->mapFromScene(QPointF(0, 0));
        const QColor square(203, 203, 203), base(233, 233, 233);
        // Squares at (0, 0)-(7, 7) and (8, 8)-(15, 15) of each 16-pixel tile.
        struct Probe {
            int x, y;
            QColor colour;
        };
        for (const Probe& probe : {Probe{1, 1, square}, Probe{7, 7, square}, Probe{8, 1, base}, Probe{15, 7, base},
                                   Probe{9, 9, square}, Probe{16, 1, square}, Probe{1, 8, base}, Probe{24, 7, base}}) {
            const QColor seen = image.pixelColor(origin + QPoint(probe.x, probe.y));
            EXPECT_TRUE(sameColour(seen, probe.colour)) << probe.x << ", " << probe.y << ": " << text(seen);
        }
    }
}

TEST_F(StudioCanvas, FittingKeepsAMarginOfAThirtiethAndSixteenMoreWithRulers)
{
    open(writeScene(home.path() + "/empty.ksprj", QString()));
    struct Case {
        bool rulers;
        QRectF fitted;
    };
    for (const Case& c : {Case{false, QRectF(-36, -36, 1992, 1152)}, Case{true, QRectF(-52, -52, 2024, 1184)}}) {
        SCOPED_TRACE(c.rulers);
        viewManager()->showRulers(c.rulers);
        view()->fitInWindow(true);
        // Qt fits the rectangle into the viewport less a two-pixel border.
        const QSize port = view()->viewport()->size();
        const double scale = std::min((port.width() - 4) / c.fitted.width(), (port.height() - 4) / c.fitted.height());
        EXPECT_NEAR(view()->transform().m11(), scale, 1e-6);
        // Centred on the canvas, with rulers on the part right of and below them.
        const double shift = c.rulers ? 8 / scale : 0;
        const QPointF centre = view()->mapToScene(view()->viewport()->rect().center());
        EXPECT_NEAR(centre.x(), 960 - shift, 2 / scale);
        EXPECT_NEAR(centre.y(), 540 - shift, 2 / scale);
        EXPECT_DOUBLE_EQ(viewManager()->viewConverter()->zoom(), view()->transform().m11());
    }
    // A percentage: the view scales by it and reports it; 0 and below fit again.
    EXPECT_DOUBLE_EQ(view()->setZoom(50), 0.5);
    EXPECT_DOUBLE_EQ(view()->transform().m11(), 0.5);
    const double fitted = view()->setZoom(0);
    EXPECT_LT(fitted, 0.5);
    EXPECT_DOUBLE_EQ(view()->setZoom(-1), fitted);

    // The zoom box shows the factor to one decimal.
    emit view()->zoomLabelUpdate(0.4523);
    EXPECT_EQ(studio->playWidget()->ui.zoomComboBox->itemText(0), "45.2%");
}
