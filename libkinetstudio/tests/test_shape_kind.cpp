// The Shape kind: its defaults, the brush and pen made from fill and stroke (colours, gradients,
// pictures with offset and scale), the path shape made from a painter path or a geometry and
// kept in step with size and "closedCurve", resets, pictures read from the loaded package first,
// and shapes keyed and saved.
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "SceneFileSupport.h"
#include "StudioTestCanvas.h"

#include <QImage>
#include <QResource>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace KStudio;
using StudioTest::Doc;

namespace {

// Each test runs against a new instance of this fixture, so every test starts with its own
// document holding one new scene. The helpers build shapes through the document's generic object
// creation, from a property map, rather than by constructing a ShapeEditor directly; the tests
// then change the shape through its setters and read back the derived brush, pen, path and
// geometry.
class ShapeKind : public ::testing::Test {
protected:
    void SetUp() override { d.newScene(); }
    // The map is taken by value, so adding "init" here does not alter the caller's map. The alias
    // is set on the property after creation. The result is null when no object was made or when it
    // is not a ShapeEditor, so callers assert on it before use.
    ShapeEditor* shape(QMap<QString, PropertyValue> map, const QString& alias = "S")
    {
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        auto* made = dynamic_cast<ShapeEditor*>(d.doc->createEditorObject(d.scene, "Shape", map, false, true, true));
        if (made)
            made->getProperty("aliasName")->initVariantValue(alias);
        return made;
    }
    // addRect gives five elements: a move to the top left corner, then lines clockwise round the
    // rectangle and back to the start. Tests that index the resulting nodes depend on that start
    // point and direction.
    ShapeEditor* rectangle(const QRectF& r)
    {
        QPainterPath path;
        path.addRect(r);
        QMap<QString, PropertyValue> map;
        map.insert("painterPath", PropertyValue{PT_PAINTER_PATH, QVariant::fromValue(path), QString()});
        map.insert("closedCurve", PropertyValue{PT_BOOL, true, QString()});
        return shape(map);
    }
    // A picture whose corners tell its orientation: red top left, blue bottom right.
    QString picture(const QString& name, QSize size)
    {
        QImage image(size, QImage::Format_ARGB32);
        image.fill(Qt::white);
        // Two different corner colours reveal a flip or a half turn as well as a wrong size. For a
        // 4 x 3 picture the blue pixel is at (3, 2).
        image.setPixelColor(0, 0, Qt::red);
        image.setPixelColor(size.width() - 1, size.height() - 1, Qt::blue);
        const QString file = dir.filePath(name);
        // PNG is lossless, so the exact pixel colours can be compared after the file is read back.
        image.save(file, "PNG");
        return file;
    }

    // Members are built from top to bottom and destroyed in reverse. The document is built from
    // the library, so it has to stay below it, and the directory outlives everything that may read
    // files from it.
    QTemporaryDir dir;
    LibKinetStudio library;
    StudioTest::Canvas canvas{1920, 1080};
    Doc d{library};
};

// Flattens the subpaths, in order, into one list of node positions without handles. The shape must
// already have a path shape: a shape made from an empty map has none.
QList<QPointF> nodes(const ShapeEditor* s)
{
    QList<QPointF> list;
    for (PathSubpath* subpath : s->pathShape()->subpaths())
        for (PathPoint* p : *subpath)
            list.append(p->point());
    return list;
}

} // namespace

TEST_F(ShapeKind, ANewShapeAndItsBrushAndPen)
{
    ShapeEditor* s = shape({});
    ASSERT_TRUE(s);
    EXPECT_EQ(s->editorType(), 103);
    // The mask has bits 1 to 12 and bit 20 set, with bit 0 clear.
    EXPECT_EQ(int(s->animationTypes()), 0x101FFE);
    EXPECT_EQ(s->fill(), FillStyle(FillStyle::Solid, QColor(85, 170, 255)));
    EXPECT_EQ(s->stroke(), StrokeStyle(FillStyle::None));
    // The width keeps its default even though the stroke type is None. The pen's style below is
    // therefore decided by the type, not by a zero width.
    EXPECT_EQ(s->stroke().width, 6.0);
    EXPECT_TRUE(s->closedCurve());
    EXPECT_FALSE(s->parametricShape());
    EXPECT_EQ(s->virtualPreset().layoutType, -1);
    // A shape given neither a painter path nor a geometry has no path shape, yet it counts as
    // loaded.
    EXPECT_EQ(s->pathShape(), nullptr);
    EXPECT_TRUE(s->isLoaded());
    EXPECT_EQ(s->brush().style(), Qt::SolidPattern);
    EXPECT_EQ(s->brush().color(), QColor(85, 170, 255));
    EXPECT_EQ(s->pen().style(), Qt::NoPen);
    EXPECT_EQ(d.doc->getEditorObjectFactory("Shape")->getPropertyDefinition("fill")->group, "Color::Fill");
}

TEST_F(ShapeKind, StrokesAndFillsBecomePensAndBrushes)
{
    ShapeEditor* s = shape({});
    StrokeStyle stroke(FillStyle::Solid);
    // For a solid stroke, zero width means no pen at all. The gradient stroke further down
    // differs: at zero width it keeps its line style.
    stroke.width = 0;
    s->setStroke(stroke);
    EXPECT_EQ(s->pen().style(), Qt::NoPen);
    stroke.width = 3;
    // These are the studio's own indexes, not Qt's enum values: line style 1 gives Qt::DashLine,
    // whose own value is 2.
    stroke.lineStyle = 1;
    stroke.capStyle = 0;
    stroke.joinStyle = 1;
    // The stroke's own alpha, from 0 to 255, ends up in the pen's colour.
    stroke.alpha = 128;
    s->setStroke(stroke);
    EXPECT_EQ(s->pen().style(), Qt::DashLine);
    EXPECT_EQ(s->pen().capStyle(), Qt::FlatCap);
    EXPECT_EQ(s->pen().joinStyle(), Qt::BevelJoin);
    EXPECT_EQ(s->pen().color().alpha(), 128);
    stroke.type = FillStyle::Linear;
    stroke.width = 0;
    stroke.stops = {{0, Qt::red}, {1, Qt::blue}};
    s->setStroke(stroke);
    EXPECT_EQ(s->pen().style(), Qt::DashLine);
    EXPECT_EQ(s->pen().widthF(), 0.0);
    ASSERT_TRUE(s->pen().brush().gradient());
    EXPECT_EQ(s->pen().brush().gradient()->type(), QGradient::LinearGradient);
    FillStyle fill(FillStyle::Radial);
    // Both points are fractions of the shape's bounding box. The radius is the distance between
    // them: from (0.5, 0.5) to (0.5, 1) it is 0.5.
    fill.radialCenter = QPointF(0.5, 0.5);
    fill.radialEdge = QPointF(0.5, 1);
    s->setFill(fill);
    ASSERT_TRUE(s->brush().gradient());
    EXPECT_EQ(s->brush().gradient()->coordinateMode(), QGradient::ObjectBoundingMode);
    // The downcast holds only because the fill was set to Radial just above, and the assertion
    // before it rules out a null gradient.
    EXPECT_DOUBLE_EQ(static_cast<const QRadialGradient*>(s->brush().gradient())->radius(), 0.5);
    // After type 9 the brush is still expected to carry a radial gradient, whereas None, set next,
    // clears the brush.
    fill.type = 9;
    s->setFill(fill);
    EXPECT_EQ(s->brush().gradient()->type(), QGradient::RadialGradient);
    fill.type = FillStyle::None;
    s->setFill(fill);
    EXPECT_EQ(s->brush().style(), Qt::NoBrush);
}

TEST_F(ShapeKind, PictureOffsetsAndScales)
{
    ShapeEditor* s = shape({});
    const QString file = picture("tile.png", QSize(4, 3));
    // The pictures are loaded before the styles are set, because the brush is made at the moment
    // the fill is applied.
    s->setFillMediaUrl(file);
    s->setStrokeMediaUrl(file);
    ASSERT_FALSE(s->fillPicture().isNull());
    FillStyle fill(FillStyle::Texture);
    // The scale is a percentage, so 200 doubles the picture. The fill's offset is scaled with it,
    // 10 * 200 / 100 = 20, while the stroke's offset stays at 10. Mapping the origin shows just
    // the translation part of each transform.
    fill.textureScale = 200;
    fill.textureOffset = QPointF(10, 0);
    s->setFill(fill);
    StrokeStyle stroke(FillStyle::Texture);
    stroke.textureScale = 200;
    stroke.textureOffset = QPointF(10, 0);
    s->setStroke(stroke);
    EXPECT_EQ(s->brush().style(), Qt::TexturePattern);
    EXPECT_EQ(s->brush().transform().map(QPointF(0, 0)), QPointF(20, 0));
    EXPECT_EQ(s->pen().brush().transform().map(QPointF(0, 0)), QPointF(10, 0));
    const QImage texture = s->brush().textureImage();
    // The texture keeps the file's own pixels and size; the doubling is held in the brush's
    // transform.
    EXPECT_EQ(texture.size(), QSize(4, 3));
    EXPECT_EQ(texture.pixelColor(0, 0), QColor(Qt::red));
    EXPECT_EQ(texture.pixelColor(3, 2), QColor(Qt::blue));
    // Clearing the picture path empties the picture but leaves the brush until the fill is next applied.
    s->setFillMediaUrl(QString());
    EXPECT_TRUE(s->fillPicture().isNull());
    EXPECT_EQ(s->brush().style(), Qt::TexturePattern);
}

TEST_F(ShapeKind, AClosedPainterPathIsReversedMergedAndSmooth)
{
    ShapeEditor* s = rectangle(QRectF(0, 0, 100, 50));
    ASSERT_TRUE(s && s->pathShape());
    EXPECT_EQ(s->pathShape()->subpathCount(), 1);
    // The rectangle's fifth element falls on its first, and the two are merged, which leaves four
    // nodes.
    EXPECT_EQ(s->pathShape()->subpathPointCount(0), 4);
    EXPECT_TRUE(s->pathShape()->isClosedSubpath(0));
    // Reversed: from the start point the path runs down the left edge first.
    EXPECT_EQ(nodes(s), (QList<QPointF>{{0, 0}, {0, 50}, {100, 50}, {100, 0}}));
    EXPECT_EQ(s->nativeRect(), QRectF(0, 0, 100, 50));
    // Geometry holds one list per subpath and one entry per node.
    ASSERT_EQ(s->geometry().size(), 1);
    EXPECT_EQ(s->geometry().first().size(), 4);
    EXPECT_EQ(s->path().boundingRect(), QRectF(0, 0, 100, 50));
    // Every node of a curved outline is smooth (a corner without handles cannot be).
    QPainterPath round;
    round.addEllipse(QRectF(0, 0, 80, 40));
    QMap<QString, PropertyValue> map;
    map.insert("painterPath", PropertyValue{PT_PAINTER_PATH, QVariant::fromValue(round), QString()});
    map.insert("closedCurve", PropertyValue{PT_BOOL, true, QString()});
    ShapeEditor* e = shape(map);
    ASSERT_TRUE(e && e->pathShape());
    EXPECT_TRUE(e->pathShape()->isClosedSubpath(0));
    for (PathSubpath* subpath : e->pathShape()->subpaths())
        for (PathPoint* p : *subpath)
            EXPECT_TRUE(p->properties() & PathPoint::Smooth);
    // The width of a curved outline comes out of floating-point arithmetic, hence the tolerance.
    EXPECT_NEAR(e->nativeRect().width(), 80, 1e-9);
}

TEST_F(ShapeKind, ResizingScalesThePathAboutTheOrigin)
{
    struct Case {
        QRectF size;
        double x, y; // where the node (100, 50) ends up
    };
    // In the first row the factors are 200 / 100 = 2 and 25 / 50 = 0.5, which takes (100, 50) to
    // (200, 25). A zero width is replaced by a factor of 0.00001 so that the path does not
    // collapse, giving x = 0.001. A negative width leaves x unscaled.
    const Case cases[] = {
        {QRectF(0, 0, 200, 25), 200, 25},
        {QRectF(0, 0, 0, 50), 100 * 0.00001, 50},
        {QRectF(0, 0, -10, 50), 100, 50},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size.width());
        // A new rectangle for each row keeps one row's scaling from carrying over into the next.
        ShapeEditor* s = rectangle(QRectF(0, 0, 100, 50));
        ASSERT_EQ(s->baseRect(), QRectF(0, 0, 100, 50));
        s->setNativeRect(c.size);
        const QList<QPointF> points = nodes(s);
        ASSERT_EQ(points.size(), 4);
        // Index 2 is the corner (100, 50), because the reversed path runs (0, 0), (0, 50), (100,
        // 50), (100, 0).
        EXPECT_NEAR(points[2].x(), c.x, 1e-9);
        EXPECT_NEAR(points[2].y(), c.y, 1e-9);
        // The stored geometry has to follow the path exactly, hence the comparison without a
        // tolerance.
        EXPECT_EQ(s->geometry().first()[2].point, points[2]);
    }
}

TEST_F(ShapeKind, OpeningAndClosingTheCurve)
{
    ShapeEditor* s = rectangle(QRectF(0, 0, 100, 50));
    s->setClosedCurve(false);
    EXPECT_FALSE(s->pathShape()->isClosedSubpath(0));
    // In the geometry the closed state is a flag on a node, checked here on the subpath's first
    // one.
    EXPECT_FALSE(s->geometry().first().first().properties & GeometryData::ClosePoint);
    s->setClosedCurve(true);
    EXPECT_TRUE(s->pathShape()->isClosedSubpath(0));
    EXPECT_TRUE(s->geometry().first().first().properties & GeometryData::ClosePoint);
    EXPECT_EQ(s->baseRect(), QRectF(0, 0, 100, 50));
}

TEST_F(ShapeKind, ResettingFillAndStrokeResetsTheFillOnly)
{
    ShapeEditor* s = shape({});
    FillStyle fill(FillStyle::Linear, Qt::red);
    s->setFill(fill);
    StrokeStyle stroke(FillStyle::Solid);
    stroke.width = 20;
    s->setStroke(stroke);
    // Both flags in one call restore the fill's colour but keep its Linear type, and the stroke's
    // width of 20 is left alone. Only the call with the stroke flag by itself brings the width
    // back to 6, and that keeps the Solid type too.
    s->reset(AnimationType(int(AnimationFill | AnimationStroke)));
    EXPECT_EQ(s->fill().type, int(FillStyle::Linear));
    EXPECT_EQ(s->fill().color, QColor(85, 170, 255));
    EXPECT_EQ(s->stroke().width, 20.0);
    s->reset(AnimationStroke);
    EXPECT_EQ(s->stroke().width, 6.0);
    EXPECT_EQ(s->stroke().type, int(FillStyle::Solid));
}

TEST_F(ShapeKind, AFillPictureIsFoundInTheLoadedPackageFirst)
{
    // The packaged picture is 8 x 8 and its namesake on disk 2 x 2, so the size read back tells
    // which of them was used.
    const QString packaged = picture("logo.png", QSize(8, 8));
    ASSERT_TRUE(d.doc->addMediaPath(packaged));
    const QString package = dir.filePath("show.ksprj");
    ASSERT_TRUE(d.doc->saveScene(package)) << qPrintable(d.doc->lastError());
    // QImage::save does not create folders, so this one must exist before the second picture is
    // written.
    QDir(dir.path()).mkdir("elsewhere");
    const QString other = picture("elsewhere/logo.png", QSize(2, 2));
    // With the package registered, a path to a different folder still yields the packaged picture
    // of the same file name. Registration applies to the whole process, so removing it below also
    // keeps it from reaching later tests.
    ASSERT_TRUE(QResource::registerResource(package));
    EXPECT_EQ(ShapeEditor::readPicture(other).size(), QSize(8, 8));
    ASSERT_TRUE(QResource::unregisterResource(package));
    EXPECT_EQ(ShapeEditor::readPicture(other).size(), QSize(2, 2));
    EXPECT_TRUE(ShapeEditor::readPicture(dir.filePath("missing.png")).isNull());
}

TEST_F(ShapeKind, ShapesAreKeyedAndComeBackFromTheSceneFile)
{
    ShapeEditor* s = rectangle(QRectF(0, 0, 100, 50));
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    auto* container = d.doc->createEditorObject(s, "KeyframeManager", map, false, true, true);
    ASSERT_TRUE(container);
    // Fill, stroke and open curve are set before the keys are added, because the keys are expected
    // to hold the values current at that moment.
    s->setFill(FillStyle(FillStyle::Solid, Qt::red));
    StrokeStyle stroke(FillStyle::Solid);
    stroke.width = 4;
    s->setStroke(stroke);
    s->setClosedCurve(false);
    // 304 gives a geometry key, 311 a fill key and 312 a stroke key; the static casts below rely
    // on this pairing.
    for (int type : {304, 311, 312})
        s->addKeyframe(type, true);
    auto* geometry = static_cast<GeometryEditor*>(s->keyframes(304).first());
    EXPECT_FALSE(geometry->closedCurve());
    EXPECT_EQ(geometry->geometry(), s->geometry());
    EXPECT_EQ(static_cast<FillEditor*>(s->keyframes(311).first())->fill().color, QColor(Qt::red));
    EXPECT_EQ(static_cast<StrokeEditor*>(s->keyframes(312).first())->stroke().width, 4.0);

    const QString file = dir.filePath("shape.scene");
    ASSERT_TRUE(d.doc->saveScene(file));
    // Loading into a second document ensures that the values checked come from the file and not
    // from the objects still alive in the first.
    Doc back(library);
    ASSERT_EQ(back.doc->loadScene(file), SFR_SUCCESS);
    ShapeEditor* loaded = nullptr;
    for (SceneEditor* scene : back.doc->sceneList())
        for (BaseLayer* child : scene->childList())
            if ((loaded = dynamic_cast<ShapeEditor*>(child)))
                break;
    ASSERT_TRUE(loaded && loaded->pathShape());
    EXPECT_EQ(loaded->pathShape()->subpathPointCount(0), 4);
    // Geometry is stored relative to the canvas: the points come back to the last bit or so.
    const QList<QPointF> points = nodes(loaded);
    ASSERT_EQ(points.size(), 4);
    EXPECT_NEAR(points[2].x(), 100, 1e-9);
    EXPECT_NEAR(points[2].y(), 50, 1e-9);
    EXPECT_FALSE(loaded->closedCurve());
    EXPECT_EQ(loaded->pen().width(), 4);
    EXPECT_EQ(loaded->brush().color(), QColor(Qt::red));
    // The query with type 1 returns three keys, as many as were added above.
    EXPECT_EQ(loaded->keyframes(1).size(), 3);
}
