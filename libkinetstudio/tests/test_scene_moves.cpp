// Camera and transition moves between two presets over the scene's duration with its easing,
// and the parametric kinds driven by their presets.

#include "libkinetstudio/animation/AnimationCamera.h"
#include "libkinetstudio/animation/AnimationTransition.h"
#include "libkinetstudio/animation/Section.h"
#include "libkinetstudio/editors/ParametricShapeEditors.h"
#include "libkinetstudio/editors/ParticleEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/TransitionEditor.h"
#include "libkinetstudio/shapes/RectangleShape.h"
#include "libkinetstudio/shapes/StarShape.h"
#include "libkinetstudio/tests/AnimationTestDoc.h"

#include <QEasingCurve>
#include <gtest/gtest.h>

using namespace KStudio;
using StudioTest::AnimationDoc;

namespace {

// Renders moves at chosen frame numbers and reads the result back from the scene or layer, with no
// playback or clock involved. Later tests make shapes, particles and transitions from property
// maps, change their presets and check the geometry and animation channels that follow. The small
// builders at the top derive several fields from one number, so a single progress value predicts
// them together. Each test gets a new document through the fixture.
CameraPreset camera(double x, double rz, double scale)
{
    // The y is twice the x, so swapped or copied axes show up: camera(90, 3, 4) stands at (90,
    // 180).
    CameraPreset p;
    p.position = QPointF(x, 2 * x);
    p.rotate = QVector3D(0, 0, float(rz));
    p.scale = scale;
    return p;
}

TransitionPreset placement(double x, float s)
{
    // One number sets position and rotation: placement(100, 3) is at (100, -100), turned by 1
    // about x and scaled by 3 on both axes.
    TransitionPreset p;
    p.position = QPointF(x, -x);
    p.rotate = QVector3D(float(x) / 100, 0, 0);
    p.scale = QVector2D(s, s);
    return p;
}

QMap<QString, PropertyValue> named(const QString& name, const QRectF& size)
{
    // The size is a rectangle with its own origin, not just a width and height; the last test
    // relies on this.
    QMap<QString, PropertyValue> map;
    map.insert("name", PropertyValue{PT_STRING, name, QString()});
    map.insert("size", PropertyValue{PT_RECT, size, QString()});
    return map;
}

// The fixture holds the document by value, so durations, easing and layers set in one test do not
// carry over to the next.
class SceneMoves : public ::testing::Test {
protected:
    SceneEditor* scene() { return a.d.scene; }
    AnimationDoc a;
};

} // namespace

TEST_F(SceneMoves, CameraMovesFromOriginToTargetOverItsDuration)
{
    const CameraPreset origin = camera(0, 0, 1);
    const CameraPreset target = camera(90, 3, 4);
    // Frames outside the move are held at its nearer end. With duration -10 the move runs from the
    // target at frame -10 to the origin at frame 0, so frame -5 is halfway, at x = 45.
    const struct {
        int duration;
        int frame;
        double x; // the written position's x; the rest follows the same progress
    } rows[] = {
        {30, 0, 0},   {30, -7, 0},  {30, 15, 45},  {30, 30, 90}, {30, 99, 90},
        {0, 0, 90},   {0, 12, 90},  {0, -3, 90},   // duration 0: the target at every frame
        {-10, -20, 90}, {-10, -10, 90}, {-10, -5, 45}, {-10, 0, 0}, {-10, 8, 0}, // target keyed before 0
    };
    for (const auto& r : rows) {
        scene()->setCameraDuration(r.duration);
        scene()->setCameraEasing(QEasingCurve::Linear);
        AnimationCamera().render(scene(), target, origin, r.frame);
        // Progress is recovered from the expected x: 45 gives t = 0.5, hence y = 90, rotation 1.5
        // and scale 1 + 3 * 0.5 = 2.5.
        const double t = r.x / 90;
        EXPECT_DOUBLE_EQ(scene()->cameraPosition().x(), r.x) << r.duration << " " << r.frame;
        EXPECT_DOUBLE_EQ(scene()->cameraPosition().y(), 2 * r.x) << r.duration << " " << r.frame;
        EXPECT_FLOAT_EQ(scene()->cameraRotate().z(), float(3 * t)) << r.duration << " " << r.frame;
        EXPECT_DOUBLE_EQ(scene()->cameraScale(), 1 + 3 * t) << r.duration << " " << r.frame;
    }
    // A third of the way the progress is held in single precision.
    scene()->setCameraDuration(30);
    AnimationCamera().render(scene(), target, origin, 10);
    // The factor is the float nearest to 1/3, widened to double. The comparison is exact, so
    // progress computed in double, giving 30, would fail here.
    EXPECT_EQ(scene()->cameraPosition().x(), 90 * 0.3333333432674408);
    // A curve that overshoots passes the target before it settles on it.
    scene()->setCameraEasing(QEasingCurve::OutBack);
    double furthest = 0;
    // The loop ends on frame 30, the end of the move, so the scene is left in the state that the
    // last two checks compare exactly.
    for (int f = 0; f <= 30; ++f) {
        AnimationCamera().render(scene(), target, origin, f);
        furthest = std::max(furthest, scene()->cameraPosition().x());
    }
    EXPECT_GT(furthest, 90.0);
    EXPECT_EQ(scene()->cameraPosition(), target.position);
    EXPECT_EQ(scene()->cameraScale(), target.scale);
}

TEST_F(SceneMoves, TransitionMovesTheLayerWithTheScenesDurationAndEasing)
{
    NodeEditor* g = a.layer("Group");
    // Deliberately far from the transition's 20 frames: if the camera's duration were used, frame
    // 10 would give x = 1 instead of 50.
    scene()->setCameraDuration(1000);
    scene()->setTransitionDuration(20);
    scene()->setTransitionEasing(QEasingCurve::Linear);
    const TransitionPreset origin = placement(0, 1);
    const TransitionPreset target = placement(100, 3);
    const QPointF camera = scene()->cameraPosition();
    const struct {
        int frame;
        double x;
    } rows[] = {{-4, 0}, {0, 0}, {5, 25}, {10, 50}, {20, 100}, {40, 100}};
    // One object renders all the rows, so a frame's result must not depend on the frame rendered
    // before it.
    AnimationTransition move;
    for (const auto& r : rows) {
        move.render(g, target, origin, r.frame);
        EXPECT_DOUBLE_EQ(g->position().x(), r.x) << r.frame;
        EXPECT_DOUBLE_EQ(g->position().y(), -r.x) << r.frame;
        EXPECT_FLOAT_EQ(g->rotate().x(), float(r.x / 100)) << r.frame;
        EXPECT_FLOAT_EQ(g->scale().x(), float(1 + 2 * r.x / 100)) << r.frame;
    }
    EXPECT_EQ(scene()->cameraPosition(), camera) << "the scene's own camera stays";
    // A layer outside any scene is left alone.
    NodeEditor loose(g->factory());
    loose.setPosition(QPointF(1, 1));
    move.render(&loose, target, origin, 10);
    EXPECT_EQ(loose.position(), QPointF(1, 1));
}

// The preset radius is a percentage of half the longer side; the shape takes it per axis and
// never beyond half the shorter side.
TEST_F(SceneMoves, RectanglePresetsGiveCircularCornersOnAnyProportions)
{
    // On 400 x 200 a radius of 20 is 20% of 200, or 40 units: 20% of the half width 200 and 40% of
    // the half height 100. A radius of 80 would be 160 units, is cut to the half height of 100,
    // and so gives 50 on x; y stops at 99.
    const struct {
        QRectF size;
        double radius;
        double x;
        double y;
    } rows[] = {{QRectF(0, 0, 400, 200), 20, 20, 40},
                {QRectF(0, 0, 200, 400), 20, 40, 20},
                {QRectF(0, 0, 400, 200), 80, 50, 99},
                {QRectF(0, 0, 200, 200), 20, 20, 20}};
    for (const auto& r : rows) {
        auto* rect = a.layer<RectangleShapeEditor>("RectangleShape", named("Rectangle", r.size));
        ASSERT_TRUE(rect);
        EXPECT_EQ(rect->aliasName(), "Rectangle");
        EXPECT_EQ(rect->animationTypes(), AnimationTypes(0x105FFA));
        RectanglePreset p;
        p.cornerRadiusX = p.cornerRadiusY = r.radius;
        rect->setPreset(p);
        auto* shape = dynamic_cast<RectangleShape*>(rect->pathShape());
        ASSERT_TRUE(shape);
        EXPECT_DOUBLE_EQ(shape->cornerRadiusX(), r.x) << r.size.width() << "x" << r.size.height();
        EXPECT_DOUBLE_EQ(shape->cornerRadiusY(), r.y) << r.size.width() << "x" << r.size.height();
    }
    // A resize keeps the preset and recomputes the corners for the new proportions.
    auto* rect = a.layer<RectangleShapeEditor>("RectangleShape", named("Rectangle", QRectF(0, 0, 400, 200)));
    RectanglePreset p;
    p.cornerRadiusX = p.cornerRadiusY = 20;
    rect->setPreset(p);
    rect->setNativeRect(QRectF(0, 0, 200, 200));
    auto* shape = dynamic_cast<RectangleShape*>(rect->pathShape());
    EXPECT_EQ(rect->preset(), p);
    EXPECT_DOUBLE_EQ(shape->cornerRadiusX(), 20);
    EXPECT_DOUBLE_EQ(shape->cornerRadiusY(), 20);
    // Converted to a path, the object animates its geometry instead of its preset.
    rect->setParametricShape(false);
    // This mask differs from the parametric one in two bits: 0x4 is gained and 0x4000 is lost.
    // Switching back must restore the first mask exactly.
    EXPECT_EQ(rect->animationTypes(), AnimationTypes(0x101FFE));
    rect->setParametricShape(true);
    EXPECT_EQ(rect->animationTypes(), AnimationTypes(0x105FFA));
}

TEST_F(SceneMoves, PolygonsAndEllipsesFollowTheirPresets)
{
    QMap<QString, PropertyValue> star = named("Star", QRectF(0, 0, 100, 100));
    // Without this key the same kind makes a convex polygon, as the next layer shows.
    star.insert("starShape", PropertyValue{PT_BOOL, true, QString()});
    auto* s = a.layer<PolygonShapeEditor>("PolygonShape", star);
    auto* polygon = a.layer<PolygonShapeEditor>("PolygonShape", named("Polygon", QRectF(0, 0, 100, 100)));
    ASSERT_TRUE(s && polygon);
    EXPECT_FALSE(dynamic_cast<StarShape*>(s->pathShape())->convex());
    EXPECT_TRUE(dynamic_cast<StarShape*>(polygon->pathShape())->convex());
    const QRectF before = polygon->nativeRect();
    PolygonPreset bigger = polygon->preset();
    // Raising both radii makes the polygon itself larger, and its native rectangle must follow the
    // new outline exactly instead of keeping the size it was made with.
    bigger.tipRadius = 90;
    bigger.baseRadius = 90;
    polygon->setPreset(bigger);
    EXPECT_GT(polygon->nativeRect().width(), before.width());
    EXPECT_EQ(polygon->nativeRect(), polygon->pathShape()->outline().boundingRect());
    polygon->reset(AnimationPolygonParameter);
    EXPECT_EQ(polygon->preset(), PolygonPreset());

    auto* e = a.layer<EllipseShapeEditor>("EllipseShape", named("Ellipse", QRectF(0, 0, 100, 50)));
    ASSERT_TRUE(e);
    EXPECT_EQ(e->aliasName(), "Ellipse");
    // Without a name the caller's map names nothing: no display name is given.
    QMap<QString, PropertyValue> unnamed;
    unnamed.insert("size", PropertyValue{PT_RECT, QRectF(0, 0, 10, 10), QString()});
    EXPECT_TRUE(a.layer<EllipseShapeEditor>("EllipseShape", unnamed)->aliasName().isEmpty());
    EXPECT_EQ(e->preset(), EllipsePreset());
    // Measured while the preset is still the default, as the reference for the half ellipse.
    const QRectF full = e->pathShape()->outline().boundingRect();
    EllipsePreset half;
    half.type = 1;
    half.startAngle = 0;
    half.endAngle = 180;
    e->setPreset(half);
    // Half of a 100 x 50 ellipse is about 25 high, well under the limit of 37.5, while an
    // unchanged outline would stay at 50.
    EXPECT_LT(e->pathShape()->outline().boundingRect().height(), full.height() * 0.75);
}

TEST_F(SceneMoves, ParticleAndTransitionKindsAreMadeFromTheirMaps)
{
    QMap<QString, PropertyValue> map;
    // The value 3 differs from the default of 1, which the layer made without a map shows below,
    // so a type that was ignored would be noticed.
    map.insert("type", PropertyValue{PT_INT, 3, QString()});
    auto* particle = a.layer<ParticleEditor>("Particle", map);
    ASSERT_TRUE(particle);
    EXPECT_EQ(particle->particleType(), 3);
    EXPECT_EQ(particle->aliasName(), "Particle");
    // The name is separate from the display name checked above: it begins with a brace even though
    // the map gave none.
    EXPECT_TRUE(particle->name().startsWith('{'));
    auto* plain = a.layer<ParticleEditor>("Particle");
    EXPECT_EQ(plain->particleType(), 1);

    auto* wipe = a.layer<TransitionEditor>("Transition", named("Wipe", QRectF(0, 0, 320, 180)));
    ASSERT_TRUE(wipe);
    EXPECT_EQ(wipe->aliasName(), "Wipe");
    EXPECT_EQ(wipe->nativeRect(), QRectF(0, 0, 320, 180));
    EXPECT_EQ(wipe->animationTypes(), AnimationTypes(0x101FFA)) << "every Shape channel but Geometry";
}

// A rectangle, an ellipse or a star made with a rectangle away from (0, 0) draws inside that
// rectangle, where its selection frame is: the shape keeps the rectangle's origin.
TEST_F(SceneMoves, ParametricShapesKeepTheOriginOfTheirRectangle)
{
    // Neither the origin nor the proportions are trivial, so a shape drawn from (0, 0) or with
    // swapped sides would miss the frame.
    const QRectF rect(100, 50, 200, 120);
    struct Kind {
        const char* type;
        bool star;
        QPointF position; // given with the rectangle; none at (0, 0)
    } kinds[] = {{"RectangleShape", false, {}},
                 {"EllipseShape", false, {}},
                 {"PolygonShape", true, {}},
                 {"PolygonShape", false, {}},
                 {"RectangleShape", false, {40, -30}}};
    for (const Kind& k : kinds) {
        SCOPED_TRACE(std::string(k.type) + (k.star ? " star" : ""));
        QMap<QString, PropertyValue> values = named("Shape", rect);
        if (k.star)
            values.insert("starShape", PropertyValue{PT_BOOL, true, QString()});
        // A null point means that no position key is given at all, which tests the default
        // placement rather than an explicit (0, 0).
        if (!k.position.isNull())
            values.insert("position", PropertyValue{PT_POINT, k.position, QString()});
        auto* shape = a.layer<ShapeEditor>(k.type, values);
        ASSERT_TRUE(shape);
        // The position adds to the rectangle's own origin: with (40, -30) the shape is expected at
        // (140, 20), still 200 x 120.
        const QRectF wanted = rect.translated(k.position);
        // In the canvas: the frame is the rectangle, and the outline lies in it and fills it
        // (a star's outline lies inside).
        QPainterPath framePath;
        // Frame and outline go through the same scene transform, so they can be compared in canvas
        // coordinates wherever the shape keeps its offset.
        framePath.addRect(shape->nativeRect());
        const QRectF frame = shape->sceneTransform().map(framePath).boundingRect();
        const QRectF drawn = shape->sceneTransform().map(shape->path()).boundingRect();
        EXPECT_NEAR(frame.left(), wanted.left(), 1e-6);
        EXPECT_NEAR(frame.top(), wanted.top(), 1e-6);
        EXPECT_NEAR(frame.width(), wanted.width(), 1e-6);
        EXPECT_NEAR(frame.height(), wanted.height(), 1e-6);
        // Half a unit of slack on each side allows for curve and rounding error, yet an outline
        // shifted by the origin of (100, 50) would fail clearly.
        EXPECT_GE(drawn.left(), frame.left() - 0.5) << drawn.left();
        EXPECT_GE(drawn.top(), frame.top() - 0.5) << drawn.top();
        EXPECT_LE(drawn.right(), frame.right() + 0.5) << drawn.right();
        EXPECT_LE(drawn.bottom(), frame.bottom() + 0.5) << drawn.bottom();
        EXPECT_NEAR(drawn.center().x(), frame.center().x(), 1.0);
        // The star is left out because its outline need not reach the sides of the frame; it is
        // still checked for lying inside and for being centred horizontally.
        if (!k.star) {
            EXPECT_NEAR(drawn.width(), frame.width(), 1.0) << "the outline fills the frame";
        }
    }
}
