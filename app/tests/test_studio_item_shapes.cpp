// The shape pages of the Property group worked with keys and the mouse on shapes of a saved
// document: rotations shown in whole degrees and written back in radians, the polygon page
// keeping the star's inner values, the ellipse's closing type, the rectangle's one radius for
// both axes, a drag as one undo step, radii and rotations beyond the old box ranges kept through
// edits of other boxes, the path's "Closed" switch keyed only where keys are due, and the
// transform page's size boxes following a new outline without writing it. Saves are read back
// with kstudio-tool.
#include "app/studio/itempages/ShapePages.h"
#include "app/studio/properties/KeyframeKinds.h"
#include "app/tests/ItemPageFixture.h"
#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/editors/ParametricShapeEditors.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QJsonObject>
#include <QToolButton>
#include <QtMath>

using namespace KStudio;

namespace {

// The numbers here are asserted by the tests below, so change them together. Star's rotation of
// 0.5 rad is no whole degree, which makes the rounding visible. Wide is turned by -30 degrees and
// has radii of 120 and 150. Hexagon is no star yet carries a baseRadius of 17 and a baseRoundness
// of 7, so a page that dropped them would be noticed. Path is an ellipse with parametricShape off
// and starts closed.
const char* const kShapes =
    "new\n"
    "create PolygonShape - Star {\"displayType\":true,\"size\":[-50,-50,100,100],\"position\":[200,200],"
    "\"starShape\":true,\"polygonPreset\":{\"cornerCount\":5,\"rotation\":0.5,\"baseRadius\":25,\"tipRadius\":50,"
    "\"baseRoundness\":3,\"tipRoundness\":4}}\n"
    "create PolygonShape - Wide {\"displayType\":true,\"size\":[-150,-150,300,300],\"position\":[600,300],"
    "\"starShape\":true,\"polygonPreset\":{\"cornerCount\":6,\"rotation\":-0.5235987755982988,\"baseRadius\":120,"
    "\"tipRadius\":150,\"baseRoundness\":0,\"tipRoundness\":0}}\n"
    "create PolygonShape - Hexagon {\"displayType\":true,\"size\":[-50,-50,100,100],\"position\":[400,200],"
    "\"polygonPreset\":{\"cornerCount\":6,\"rotation\":0,\"baseRadius\":17,\"tipRadius\":50,"
    "\"baseRoundness\":7,\"tipRoundness\":0}}\n"
    "create EllipseShape - Slice {\"displayType\":true,\"size\":[-50,-30,100,60],\"position\":[200,400],"
    "\"ellipsePreset\":{\"type\":2,\"startAngle\":30,\"endAngle\":300}}\n"
    "create RectangleShape - Card {\"displayType\":true,\"size\":[-100,-100,200,200],\"position\":[400,400]}\n"
    "create EllipseShape - Path {\"displayType\":true,\"size\":[-50,-30,100,60],\"position\":[600,400],"
    "\"parametricShape\":false,\"closedCurve\":true}\n";

// Inside this template the base depends on Page, so inherited names such as page or choose would
// need this-> here. The tests derive from the finished aliases below and can use them bare.
template <class Page>
class ShapePage : public ItemPageStudio<Page> {
protected:
    QString documentScript() const override { return kShapes; }
};

using StarPage = ShapePage<StarProperty>;
using PolygonPage = ShapePage<PolygonProperty>;
using EllipsePage = ShapePage<EllipseProperty>;
using RectanglePage = ShapePage<RectangleProperty>;
using PathPage = ShapePage<GeometryProperty>;

// The cast is unchecked: pass only shapes created as PolygonShape, since any other editor would be
// undefined behaviour. The preset comes back by value, so a copy taken before a later edit keeps
// the old numbers.
PolygonPreset presetOf(ShapeEditor* shape)
{
    return static_cast<PolygonShapeEditor*>(shape)->preset();
}

} // namespace

TEST_F(StarPage, RotationLoadsInWholeDegreesAndEveryChangeWritesThem)
{
    ShapeEditor* star = object("Star");
    choose(star);
    EXPECT_EQ(page->starRotation->value(), 29) << "0.5 rad is 28.65 degrees";
    type(page->starPoints, 7);
    const PolygonPreset written = presetOf(star);
    EXPECT_EQ(written.cornerCount, 7);
    EXPECT_DOUBLE_EQ(written.rotation, DrawUtils::degreeToRadian(29));
    EXPECT_EQ(written.baseRoundness, 3);
    EXPECT_EQ(written.tipRoundness, 4);

    // The way back: 45 degrees are stored as radians, updateObject loads the page from the object
    // again, and the box must still read 45. The next points edit then writes the same angle, so
    // repeated loading and writing does not drift.
    type(page->starRotation, 45);
    page->updateObject(star);
    EXPECT_EQ(page->starRotation->value(), 45);
    type(page->starPoints, 8);
    EXPECT_DOUBLE_EQ(presetOf(star).rotation, DrawUtils::degreeToRadian(45));
    // Read from the saved document instead of the editor, which shows that the typed count also
    // reaches the file.
    EXPECT_EQ(saved("Star", "polygonPreset").toObject().value("cornerCount").toInt(), 8);
}

// Four moves of 5 add up to 20, yet the undo position may grow by one only. The single undo must
// therefore land on 50, not on the 65 before the last move.
TEST_F(StarPage, ADragIsOneStepAndUndoBringsTheRadiusBack)
{
    ShapeEditor* star = object("Star");
    choose(star);
    ASSERT_EQ(page->starOuterRadius->value(), 50);
    const int steps = undo()->position();
    drag(page->starOuterRadius, {5, 5, 5, 5}); // 50 -> 70
    EXPECT_EQ(presetOf(star).tipRadius, 70);
    EXPECT_EQ(undo()->position(), steps + 1);
    EXPECT_EQ(undo()->getUndoString(), star->name() + "'s shape change");
    undo()->undo();
    EXPECT_EQ(presetOf(star).tipRadius, 50);
}

// Typing the points writes every box back, so a box that had clamped its value on loading would
// now damage the shape. The three values are checked first as shown and then as written; -30
// degrees return as -pi/6, compared with a tolerance because the value went through degrees.
TEST_F(StarPage, RadiiAndTurnsBeyondTheFormerRangesSurviveAnEditOfAnotherBox)
{
    ShapeEditor* wide = object("Wide");
    choose(wide);
    EXPECT_EQ(page->starOuterRadius->value(), 150);
    EXPECT_EQ(page->starInnerRadius->value(), 120);
    EXPECT_EQ(page->starRotation->value(), -30);
    type(page->starPoints, 9);
    const PolygonPreset written = presetOf(wide);
    EXPECT_EQ(written.cornerCount, 9);
    EXPECT_EQ(written.tipRadius, 150);
    EXPECT_EQ(written.baseRadius, 120);
    EXPECT_NEAR(written.rotation, -M_PI / 6, 1e-9);
}

// The star starts with 5 corners. The test leaves open whether a typed 2 is raised to 3 or refused
// and asks only that neither the object nor the box ends below 3.
TEST_F(StarPage, PointsBelowThreeAreNotTaken)
{
    ShapeEditor* star = object("Star");
    choose(star);
    type(page->starPoints, 2);
    EXPECT_GE(presetOf(star).cornerCount, 3);
    EXPECT_GE(page->starPoints->value(), 3);
}

TEST_F(StarPage, TheTransformPageShowsTheNewOutlineWithoutWritingIt)
{
    ShapeEditor* star = object("Star");
    choose(star);
    // The transform page's size boxes, as the panel holds them.
    auto* width = new SpinBox(panel);
    // The page is handed no pointer to these boxes. Their object names and their parent, the
    // panel, are all that ties them to it, so both must stay as they are.
    width->setObjectName("transformWidth");
    width->setRange(0, 100000);
    auto* height = new SpinBox(panel);
    height->setObjectName("transformHeight");
    height->setRange(0, 100000);
    int written = 0;
    // Connected after the ranges are set, so that nothing from the setup is counted. The counter
    // must stay at 0: the boxes may take new values, but without emitting valueChanged, the signal
    // that a user's edit would send on to the shape.
    for (SpinBox* box : {width, height})
        QObject::connect(box, QOverload<double, bool>::of(&SpinBox::valueChanged), [&written] { ++written; });
    const QRectF before = star->nativeRect();
    type(page->starOuterRadius, 90);
    const QRectF after = star->nativeRect();
    // Stops the test if the radius did not change the outline, because the size boxes would then
    // have nothing to follow.
    ASSERT_NE(after.size(), before.size());
    EXPECT_EQ(width->value(), qRound(after.width()));
    EXPECT_EQ(height->value(), qRound(after.height()));
    EXPECT_EQ(written, 0);
}

// Typing the rotation writes the preset back, and the inner values have to survive that although
// the shape is no star. 90 degrees times pi / 180 gives the expected pi / 2.
TEST_F(PolygonPage, NinetyDegreesAreWrittenAsAQuarterTurnAndTheInnerValuesStay)
{
    ShapeEditor* hexagon = object("Hexagon");
    choose(hexagon);
    EXPECT_EQ(page->polygonRotation->value(), 0);
    type(page->polygonRotation, 90);
    const PolygonPreset written = presetOf(hexagon);
    EXPECT_DOUBLE_EQ(written.rotation, M_PI / 2);
    EXPECT_EQ(written.baseRadius, 17);
    EXPECT_EQ(written.baseRoundness, 7);
    EXPECT_EQ(written.cornerCount, 6);
}

// The document holds type 2, which the page shows as a checked pie. The first edit, here of the
// end angle, writes the checked state as 1, so the loaded 2 is not kept. Clicking the pie off then
// writes 0, in the object and in the saved file.
TEST_F(EllipsePage, ATypeTwoShowsPieAndIsWrittenAsOne)
{
    auto* slice = object<EllipseShapeEditor>("Slice");
    choose(slice);
    EXPECT_TRUE(page->ellipsePie->isChecked());
    EXPECT_EQ(page->startAngle->value(), 30);
    EXPECT_EQ(page->endAngle->value(), 300);
    type(page->endAngle, 270);
    EXPECT_EQ(slice->preset().type, 1);
    EXPECT_EQ(slice->preset().endAngle, 270);
    QTest::mouseClick(page->ellipsePie, Qt::LeftButton);
    EXPECT_EQ(slice->preset().type, 0);
    EXPECT_EQ(saved("Slice", "ellipsePreset").toObject().value("type").toInt(), 0);
}

// One box feeds both radii. The click on the corner writes the preset again, so the test checks
// that only topLeft is cleared while the other three corners and the 40 on both axes remain.
TEST_F(RectanglePage, RoundnessSetsBothRadiiAndACornerKeepsIt)
{
    auto* card = object<RectangleShapeEditor>("Card");
    choose(card);
    type(page->rectRoundness, 40);
    EXPECT_EQ(card->preset().cornerRadiusX, 40);
    EXPECT_EQ(card->preset().cornerRadiusY, 40);
    QTest::mouseClick(page->topLeft, Qt::LeftButton);
    const RectanglePreset written = card->preset();
    EXPECT_FALSE(written.topLeft);
    EXPECT_TRUE(written.topRight && written.bottomRight && written.bottomLeft);
    EXPECT_EQ(written.cornerRadiusX, 40);
    EXPECT_EQ(written.cornerRadiusY, 40);
}

TEST_F(PathPage, ClosedIsOneStepKeyedOnlyWhereKeysAreDue)
{
    ShapeEditor* path = object("Path");
    choose(path);
    EXPECT_TRUE(page->curveState->isChecked());
    // The order of the rows matters. keysAfter is the total after the click, not the increase, and
    // both passes work on the same path: the first click opens it without a key, the second closes
    // it and adds the one key. With the rows swapped, the key would already be there in the pass
    // that expects none.
    struct Case {
        bool autoKeys;
        int keysAfter;
    } cases[] = {{false, 0}, {true, 1}};
    for (const Case& c : cases) {
        scene->setAutoKeyframe(c.autoKeys);
        const int steps = undo()->position();
        QTest::mouseClick(page->curveState, Qt::LeftButton);
        EXPECT_EQ(undo()->position(), steps + 1);
        EXPECT_EQ(undo()->getUndoString(), path->name() + "'s shape change");
        EXPECT_EQ(path->keyframes(KeyframeGeometry, false).size(), c.keysAfter) << "auto keys " << c.autoKeys;
    }
    scene->setAutoKeyframe(false);
    EXPECT_TRUE(path->closedCurve()) << "clicked twice";
}
