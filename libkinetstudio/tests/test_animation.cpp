// Objects at any frame: the section around the frame (before, on and past keyframes), the
// easing, the blend of every channel with its reading rules, the movement path with curves that
// overshoot, and the effect parameters.

#include "libkinetstudio/animation/AnimationObject.h"
#include "libkinetstudio/animation/Section.h"
#include "libkinetstudio/editors/EffectEditor.h"
#include "libkinetstudio/editors/ParametricShapeEditors.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/media/LiveLayers.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tests/AnimationTestDoc.h"

#include <QEasingCurve>
#include <QPainterPath>
#include <gtest/gtest.h>

using namespace KStudio;
using StudioTest::AnimationDoc;

namespace {

// The property set from which a Shape layer is created: a single entry holding the path, wrapped
// in a QVariant under the painter path type.
QMap<QString, PropertyValue> pathMap(const QPainterPath& path)
{
    QMap<QString, PropertyValue> map;
    map.insert("painterPath", PropertyValue{PT_PAINTER_PATH, QVariant::fromValue(path), QString()});
    return map;
}

// The property set for the parametric shapes. The name is "Rectangle" whichever kind is created,
// so the ellipse and polygon tests differ from the rectangle's in the type name and the rect they
// pass.
QMap<QString, PropertyValue> sizeMap(const QRectF& rect)
{
    QMap<QString, PropertyValue> map;
    map.insert("name", PropertyValue{PT_STRING, QString("Rectangle"), QString()});
    map.insert("size", PropertyValue{PT_RECT, rect, QString()});
    return map;
}

// GoogleTest constructs a new fixture for every test, so each test starts with its own
// AnimationDoc and no layer, keyframe or scene frame carries over from one test to the next.
class Animation : public ::testing::Test {
protected:
    AnimationDoc a;
};

} // namespace

// The section rule and the integer reading: before the first keyframe its values, on a later
// keyframe that keyframe's values through the previous one's curve, past the last its values.
TEST_F(Animation, OpacityBeforeOnAndPastKeyframesTruncatesTheBlend)
{
    NodeEditor* g = a.layer("Group");
    // The arguments after the layer are the channel number and the frame. The value goes to the
    // keyframe that is returned, not to the layer, whose own opacity changes when a frame is
    // shown.
    a.key<OpacityEditor>(g, 314, 0)->setOpacity(0);
    // The easing given with a keyframe shapes the section that starts there. Out-back therefore
    // governs frames 10 to 20, while 0 to 10 stays linear.
    a.key<OpacityEditor>(g, 314, 10, QEasingCurve::OutBack)->setOpacity(99);
    a.key<OpacityEditor>(g, 314, 20)->setOpacity(40);
    // Linear section: frame 3 gives 99 * 0.3 = 29.7, read as 29, and frame 5 gives 49.5, read as
    // 49. At frame 15 out-back stands at about 1.088, so 99 - 59 * 1.088 is about 34.8, read as
    // 34, already below the end value 40.
    const struct {
        int frame;
        int opacity;
    } rows[] = {{-3, 0},
                {0, 0},
                {3, 29},
                {5, 49},
                {10, 99},
                {15, int(99 + (40 - 99) * easedProgress(QEasingCurve::OutBack, 0.5))},
                {20, 40},
                {25, 40}};
    for (const auto& r : rows) {
        AnimationDoc::show(g, r.frame);
        EXPECT_EQ(g->opacity(), r.opacity) << "frame " << r.frame;
    }
    // 0 to 100 at progress 0.505: 50.5 truncated.
    NodeEditor* h = a.layer("Group");
    a.key<OpacityEditor>(h, 314, 0)->setOpacity(0);
    a.key<OpacityEditor>(h, 314, 200)->setOpacity(100);
    // The odd frame count gives a blend that ends in exactly one half, which tells truncation (50)
    // from rounding (51).
    AnimationDoc::show(h, 101);
    EXPECT_EQ(h->opacity(), 50);
}

TEST_F(Animation, SectionsHoldTheKeyframesAndTheProgressInSinglePrecision)
{
    NodeEditor* g = a.layer("Group");
    BaseKeyframeEditor* first = a.key(g, 314, 0);
    BaseKeyframeEditor* middle = a.key(g, 314, 30);
    BaseKeyframeEditor* last = a.key(g, 314, 90);
    // sectionData takes the keyframes as a map from frame to keyframe, so the rule can be checked
    // directly, without rendering a layer.
    QMap<int, BaseKeyframeEditor*> map{{0, first}, {30, middle}, {90, last}};
    AnimationObject object;
    // A frame on a later keyframe belongs to the section that ends there: 30 is progress 1 of
    // section 0, not progress 0 of section 1. On or before the first keyframe, start and end are
    // the same keyframe. Frame 50 gives (50 - 30) / (90 - 30) = 1/3 in section 1.
    const struct {
        int frame;
        BaseKeyframeEditor* start;
        BaseKeyframeEditor* end;
        int index;
        double linear;
    } rows[] = {{-5, first, first, 0, 0}, {0, first, first, 0, 0},   {10, first, middle, 0, 1.0 / 3},
                {30, first, middle, 0, 1}, {50, middle, last, 1, 1.0 / 3}, {90, middle, last, 1, 1}};
    for (const auto& r : rows) {
        const AnimationObject::SectionData s = object.sectionData(r.frame, map);
        EXPECT_EQ(s.startKeyframe, r.start) << r.frame;
        EXPECT_EQ(s.endKeyframe, r.end) << r.frame;
        EXPECT_EQ(s.index, r.index) << r.frame;
        EXPECT_DOUBLE_EQ(s.linearProgress, r.linear) << r.frame;
        // The linear progress keeps double precision, but the eased progress passes through a
        // float. These keyframes are linear, so the two differ by that rounding alone. Code that
        // blends in pure double would give slightly different values.
        EXPECT_EQ(s.progress, double(float(r.linear))) << r.frame;
    }
    // One third after the trip through float, written out so that a change of precision shows up
    // even if the conversion in the loop above were altered with it.
    EXPECT_EQ(object.sectionData(10, map).progress, 0.3333333432674408);
}

// Every code names a curve that starts at 0; all end at 1 except the sine and cosine curves;
// codes beyond the curves count as linear.
TEST_F(Animation, EasingCodesFromZeroToFortySix)
{
    // The sine and cosine curves are compared exactly because they return to a fixed value at the
    // end. The others get a small tolerance, since some reach 1 through floating point arithmetic.
    for (int code = 0; code <= 46; ++code) {
        const double end = easedProgress(code, 1.0);
        if (code == QEasingCurve::SineCurve)
            EXPECT_EQ(end, 0.0) << code;
        else if (code == QEasingCurve::CosineCurve)
            EXPECT_EQ(end, 0.5) << code;
        else
            EXPECT_NEAR(end, 1.0, 1e-6) << code;
    }
    // The codes just outside the range on either side hand the progress back unchanged, so an
    // unknown code in a keyframe still animates.
    EXPECT_EQ(easedProgress(47, 0.25), 0.25);
    EXPECT_EQ(easedProgress(-1, 0.25), 0.25);
    // A sine section never reaches its end keyframe's value.
    NodeEditor* g = a.layer("Group");
    // The sine curve rises to 1 at half way and falls back to 0. Frame 5 therefore shows the full
    // 100, and frame 10 shows 0 although the keyframe there holds 100.
    a.key<OpacityEditor>(g, 314, 0, QEasingCurve::SineCurve)->setOpacity(0);
    a.key<OpacityEditor>(g, 314, 10)->setOpacity(100);
    AnimationDoc::show(g, 10);
    EXPECT_EQ(g->opacity(), 0);
    AnimationDoc::show(g, 5);
    EXPECT_EQ(g->opacity(), 100);
}

TEST_F(Animation, TransformChannelsBlendAndOvershootOnlyBetweenKeyframes)
{
    QPainterPath square;
    square.addRect(0, 0, 100, 50);
    ShapeEditor* g = a.layer<ShapeEditor>("Shape", pathMap(square));
    ASSERT_TRUE(g);
    // Out-back is given to the scale alone. The other channels stay linear, so at frame 5 they
    // stand at exactly half way while the scale has already passed its end.
    a.key<ScaleEditor>(g, 307, 0, QEasingCurve::OutBack)->setScale(QVector2D(1, 1));
    a.key<ScaleEditor>(g, 307, 10)->setScale(QVector2D(2, 2));
    a.key<RotateEditor>(g, 306, 0)->setRotate(QVector3D(0, 0, 0));
    a.key<RotateEditor>(g, 306, 10)->setRotate(QVector3D(0, 0, 1));
    a.key<SizeEditor>(g, 303, 0)->setNativeRect(QRectF(0, 0, 100, 50));
    a.key<SizeEditor>(g, 303, 10)->setNativeRect(QRectF(0, 0, 300, 150));
    a.key<AnchorEditor>(g, 309, 0)->setAnchor(QPointF(0, 0));
    a.key<AnchorEditor>(g, 309, 10)->setAnchor(QPointF(10, 20));
    a.key<ShearEditor>(g, 308, 0)->setShear(QVector2D(0, 0));
    a.key<ShearEditor>(g, 308, 10)->setShear(QVector2D(0.5, 1));
    // The inner frames are searched for any value beyond 2 instead of naming the frame of the
    // peak. Frame 5, for instance, gives 1 + 1.088, about 2.09.
    bool overshoot = false;
    for (int f = 1; f < 10; ++f) {
        AnimationDoc::show(g, f);
        overshoot = overshoot || g->scale().x() > 2.0f;
    }
    EXPECT_TRUE(overshoot) << "an out-back curve passes the end value";
    // On the keyframe itself the eased progress is 1 again, so the overshoot must have gone and
    // the scale must equal the keyframe's value.
    AnimationDoc::show(g, 10);
    EXPECT_EQ(g->scale(), QVector2D(2, 2));
    AnimationDoc::show(g, 5);
    EXPECT_FLOAT_EQ(g->rotate().z(), 0.5f);
    // Position and size of the rectangle blend separately: the width is (100 + 300) / 2 = 200 and
    // the height (50 + 150) / 2 = 100.
    EXPECT_EQ(g->nativeRect(), QRectF(0, 0, 200, 100));
    EXPECT_EQ(g->anchor(), QPointF(5, 10));
    EXPECT_EQ(g->shear(), QVector2D(0.25f, 0.5f));
}

TEST_F(Animation, ChannelFlagsDecideWhatIsWrittenAndOnlyKeyedChannelsChange)
{
    // A group animates no Crop: its crop stays though Crop keyframes exist.
    NodeEditor* g = a.layer("Group");
    // The crop is set to a value that neither keyframe holds and no blend of them gives, so any
    // write to it would show.
    g->setCrop(QRectF(1, 2, 3, 4));
    a.key<CropEditor>(g, 310, 0)->setCrop(QRectF(0, 0, 0, 0));
    a.key<CropEditor>(g, 310, 10)->setCrop(QRectF(10, 10, 10, 10));
    // Opacity and position get no keyframes here. They must come out of the render with the values
    // set now, not with defaults.
    g->setOpacity(70);
    g->setPosition(QPointF(3, 4));
    // A single keyframe is enough for this channel: frame 5 lies past it, so its value is held.
    a.key<RotateEditor>(g, 306, 0)->setRotate(QVector3D(0, 0, 2));
    AnimationDoc::show(g, 5);
    EXPECT_EQ(g->crop(), QRectF(1, 2, 3, 4));
    EXPECT_EQ(g->rotate(), QVector3D(0, 0, 2));
    EXPECT_EQ(g->opacity(), 70);
    EXPECT_EQ(g->position(), QPointF(3, 4));
    // A shape does: crop and feather blend.
    ShapeEditor* s = a.layer<ShapeEditor>("Shape", pathMap([] {
        QPainterPath p;
        p.addRect(0, 0, 100, 100);
        return p;
    }()));
    ASSERT_TRUE(s);
    a.key<CropEditor>(s, 310, 0)->setCrop(QRectF(0, 0, 0, 0));
    a.key<CropEditor>(s, 310, 10)->setCrop(QRectF(10, 20, 30, 40));
    // The feather is animated through the mask channel 315, apart from the crop on 310. Half way
    // between 0 and 3 it stays a real, 1.5.
    a.key<MaskEditor>(s, 315, 0)->setFeather(0.0);
    a.key<MaskEditor>(s, 315, 10)->setFeather(3.0);
    AnimationDoc::show(s, 5);
    EXPECT_EQ(s->crop(), QRectF(5, 10, 15, 20));
    EXPECT_DOUBLE_EQ(s->feather(), 1.5);
}

// The object follows its movement path at the eased progress and leaves the segment's end along
// the arriving direction when the curve overshoots; the marker stays at the linear progress.
TEST_F(Animation, PositionFollowsThePathAndOvershootsAlongItsDirection)
{
    NodeEditor* g = a.layer("Group");
    // A Position keyframe takes the place where the object stands when it is keyed. The position
    // has to be set before each key call; the other way round, the keyframe would hold the
    // previous place.
    g->setPosition(QPointF(0, 0));
    a.key(g, 305, 0, QEasingCurve::OutBack);
    g->setPosition(QPointF(100, 0));
    a.key(g, 305, 10);
    auto* manager = dynamic_cast<KeyframeManagerEditor*>(g->keyframeManagerEditor());
    // The path has one segment for each pair of neighbouring keyframes, so two keyframes give one.
    ASSERT_EQ(manager->kinetPaths().size(), 1);
    const QPainterPath segment = manager->kinetPaths().first();
    for (int f = 0; f <= 10; ++f) {
        AnimationDoc::show(g, f);
        // Up to 1 the eased progress can be looked up on the segment. Beyond 1 pointAtPercent has
        // no valid answer, so the expected point goes on from the end by the excess times the
        // length. At frame 5 that is 100 + 0.088 * 100, about 108.8. Extending x alone suffices
        // because the segment is horizontal.
        const double v = easedProgress(QEasingCurve::OutBack, f / 10.0);
        const QPointF end = segment.pointAtPercent(1);
        const QPointF expected =
            v <= 1 ? segment.pointAtPercent(v)
                   : QPointF(end.x() + (v - 1) * QLineF(segment.pointAtPercent(0), end).length(), end.y());
        EXPECT_NEAR(g->position().x(), expected.x(), 1e-6) << f;
        EXPECT_NEAR(g->position().y(), expected.y(), 1e-6) << f;
        // The marker ignores the easing: at frame 5 it stands at x = 50 while the object is
        // already past 100.
        EXPECT_NEAR(manager->kinetPos().x(), segment.pointAtPercent(f / 10.0).x(), 1e-6) << f;
    }
    AnimationDoc::show(g, 5);
    EXPECT_GT(g->position().x(), 100.0) << "mid-section the curve has passed the end";
    // A single Position keyframe has no segment: nothing is written.
    NodeEditor* one = a.layer("Group");
    // The object is moved away after keying. Had the lone keyframe been applied, the position
    // would read (7, 7) again. This differs from the rotation channel, where one keyframe is
    // written.
    one->setPosition(QPointF(7, 7));
    a.key(one, 305, 0);
    one->setPosition(QPointF(9, 9));
    AnimationDoc::show(one, 3);
    EXPECT_EQ(one->position(), QPointF(9, 9));
}

TEST_F(Animation, LayerEffectBlendsItsNumbersAndKeepsTheStartKeyframesOtherFields)
{
    NodeEditor* g = a.layer("Group");
    LayerEffect e0;
    e0.type = LayerEffect::DropShadow;
    e0.dropShadow.color = QColor(0, 0, 0);
    e0.dropShadow.opacity = 0;
    e0.dropShadow.distance = 0;
    e0.dropShadow.flag = true;
    e0.reflection.opacity = 0;
    // The second effect differs from the first in type, flag, colour and numbers, so the result
    // tells which fields are blended and which are taken over whole.
    LayerEffect e1 = e0;
    e1.type = LayerEffect::OuterGlow;
    e1.dropShadow.color = QColor(255, 255, 255);
    e1.dropShadow.opacity = 99;
    e1.dropShadow.distance = 3;
    e1.dropShadow.flag = false;
    e1.reflection.opacity = 3;
    // The third effect differs from the second in its type alone. At the end of the track the type
    // then shows which keyframe supplied the fields that do not blend.
    LayerEffect e2 = e1;
    e2.type = LayerEffect::Mirror;
    a.key<LayerEffectEditor>(g, 317, 0)->setLayerEffect(e0);
    a.key<LayerEffectEditor>(g, 317, 10)->setLayerEffect(e1);
    a.key<LayerEffectEditor>(g, 317, 20)->setLayerEffect(e2);
    AnimationDoc::show(g, 5);
    const LayerEffect mid = g->layerEffect();
    EXPECT_EQ(mid.type, LayerEffect::DropShadow);
    EXPECT_TRUE(mid.dropShadow.flag);
    // Three readings of a half: the colour's 127.5 and the opacity's 49.5 are truncated to 127 and
    // 49, while the distance's 1.5 is rounded up to 2.
    EXPECT_EQ(mid.dropShadow.color, QColor(127, 127, 127));
    EXPECT_EQ(mid.dropShadow.opacity, 49);
    EXPECT_EQ(mid.dropShadow.distance, 2.0) << "1.5 rounded to a whole number";
    EXPECT_EQ(mid.reflection.opacity, 1.5) << "a real stays a real";
    // At and past the last keyframe the section still starts at the keyframe before it.
    AnimationDoc::show(g, 25);
    EXPECT_EQ(g->layerEffect().type, LayerEffect::OuterGlow);
    EXPECT_FALSE(g->layerEffect().dropShadow.flag);
    EXPECT_EQ(g->layerEffect().dropShadow.opacity, 99);
}

TEST_F(Animation, FillAndStrokeBlendColoursPointsAndWidthsAndStopsOnlyWhenTheyMatch)
{
    QPainterPath square;
    square.addRect(0, 0, 100, 100);
    ShapeEditor* s = a.layer<ShapeEditor>("Shape", pathMap(square));
    ASSERT_TRUE(s);
    FillStyle red(FillStyle::Linear, Qt::red);
    red.stops = {{0.0, Qt::black}, {1.0, Qt::white}};
    red.alpha = 200;
    red.linearEnd = QPointF(0, 0);
    FillStyle blue = red;
    blue.type = FillStyle::Radial;
    blue.color = Qt::blue;
    blue.stops = {{0.5, Qt::white}, {1.0, Qt::black}};
    blue.alpha = 255;
    blue.linearEnd = QPointF(1, 1);
    blue.textureScale = 200;
    // The layer's own fill matters as well as the keyframes, because the fill type is kept from
    // it: the end keyframe's Radial must not appear.
    s->setFill(red);
    a.key<FillEditor>(s, 311, 0, QEasingCurve::OutBack)->setFill(red);
    a.key<FillEditor>(s, 311, 10)->setFill(blue);
    AnimationDoc::show(s, 5);
    FillStyle f = s->fill();
    EXPECT_EQ(f.type, FillStyle::Linear) << "the type stays the object's";
    // Out-back passes the end: alpha clamps at 255, colours at 0 and 255.
    EXPECT_EQ(f.alpha, 255);
    // With the progress at about 1.088, red would be 255 - 277 = -22 and blue 277, hence the
    // clamping to 0 and 255. Alpha would be 200 + 55 * 1.088, about 260. Stop positions and
    // texture scale have no such limit and pass their end values.
    EXPECT_EQ(f.color.red(), 0);
    EXPECT_EQ(f.color.blue(), 255);
    EXPECT_GT(f.stops[0].first, 0.5);
    EXPECT_GT(f.textureScale, 200.0);
    // Showing a frame writes the blend into the layer, so the fill is put back before the next
    // case; otherwise it would start from the overshot values.
    s->setFill(red);
    // Frame 0 is keyed again with a linear curve, which makes frame 5 exactly half way: alpha (200
    // + 255) / 2 = 227.5 is read as 227, and the first stop moves to 0.25.
    a.key(s, 311, 0, QEasingCurve::Linear);
    a.key<FillEditor>(s, 311, 0)->setFill(red);
    AnimationDoc::show(s, 5);
    f = s->fill();
    EXPECT_EQ(f.color, QColor(127, 0, 127));
    EXPECT_EQ(f.alpha, 227);
    EXPECT_EQ(f.stops[0].first, 0.25);
    EXPECT_EQ(f.linearEnd, QPointF(0.5, 0.5));
    EXPECT_EQ(f.textureScale, 150.0);
    // Two stops against three: the stops stay, the rest blends.
    FillStyle three = blue;
    three.stops = {{0.0, Qt::red}, {0.5, Qt::green}, {1.0, Qt::blue}};
    a.key<FillEditor>(s, 311, 10)->setFill(three);
    // The fill is reset again because the previous show left blended stops in it. The comparison
    // with the red stops below depends on this.
    s->setFill(red);
    AnimationDoc::show(s, 5);
    EXPECT_EQ(s->fill().stops, red.stops);
    EXPECT_EQ(s->fill().color, QColor(127, 0, 127));

    StrokeStyle thin(FillStyle::Solid);
    thin.width = 2;
    StrokeStyle thick = thin;
    thick.width = 5;
    a.key<StrokeEditor>(s, 312, 0)->setStroke(thin);
    a.key<StrokeEditor>(s, 312, 10)->setStroke(thick);
    AnimationDoc::show(s, 5);
    // The width of a shape's stroke stays a real number. The stroke of a text character, blended
    // from the same kind of value, is rounded.
    EXPECT_EQ(s->stroke().width, 3.5);
}

TEST_F(Animation, GeometryBlendsEveryPointAndTakesTheEndKeyframesOtherFields)
{
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(100, 0);
    path.lineTo(100, 100);
    ShapeEditor* s = a.layer<ShapeEditor>("Shape", pathMap(path));
    ASSERT_TRUE(s);
    // Builds two subpaths of four and three points. Their unequal lengths expose an index that is
    // carried from one subpath to the other. The control points lean by dx as well, so their y
    // values change between the keyframes while the points' y values do not.
    auto shaped = [](double dx, int bits) {
        QList<GeometryList> g;
        for (int sub = 0; sub < 2; ++sub) {
            GeometryList points;
            for (int i = 0; i < (sub == 0 ? 4 : 3); ++i) {
                GeometryData d;
                d.point = QPointF(10 * i + dx, 10 * sub);
                d.controlPoint1 = d.point + QPointF(1, dx);
                d.controlPoint2 = d.point - QPointF(1, dx);
                d.properties = bits;
                points << d;
            }
            g << points;
        }
        return g;
    };
    a.key<GeometryEditor>(s, 304, 0)->setGeometry(shaped(0, 0));
    a.key<GeometryEditor>(s, 304, 10)->setGeometry(shaped(20, GeometryData::Smooth));
    AnimationDoc::show(s, 5);
    // The shape was created with a single subpath of three points, so the two subpaths found here
    // come from the keyframes: the geometry is replaced, not adjusted.
    const QList<GeometryList> g = s->geometry();
    ASSERT_EQ(g.size(), 2);
    ASSERT_EQ(g[0].size(), 4);
    ASSERT_EQ(g[1].size(), 3);
    for (int sub = 0; sub < 2; ++sub)
        for (int i = 0; i < g[sub].size(); ++i) {
            EXPECT_EQ(g[sub][i].point, QPointF(10 * i + 10, 10 * sub));
            // The first control point goes from (10i + 1, 10sub) to (10i + 21, 10sub + 20), and
            // half way is (10i + 11, 10sub + 10). The property bits cannot be blended and are the
            // end keyframe's, where the layer effect takes the start's.
            EXPECT_EQ(g[sub][i].controlPoint1, QPointF(10 * i + 11, 10 * sub + 10));
            EXPECT_EQ(g[sub][i].properties, int(GeometryData::Smooth));
        }
}

TEST_F(Animation, TextSizesSpacingAndCharacterStylesBlendCharacterByCharacter)
{
    TextEditor* t = a.layer<TextEditor>("Text");
    ASSERT_TRUE(t);
    // One format per character, as the blend pairs characters by line and index. The width
    // argument also feeds the letter spacing and, times ten, the texture scale, so one number
    // drives three fields that follow different rules.
    auto text = [](int size, double width, double leading) {
        Text x;
        Text::Line line;
        line.leading = leading;
        line.alignment = 132;
        for (QChar c : QString("Hello")) {
            Text::CharFormat f;
            f.text = c;
            f.font.setPointSize(size);
            f.stroke = StrokeStyle(FillStyle::Solid);
            f.stroke.width = width;
            f.fill.textureScale = width * 10;
            f.letterSpacing = width;
            line.formats << f;
        }
        x.lines << line;
        return x;
    };
    // The layer's text has the same line and characters as both keyframes, so every character has
    // a partner to blend with.
    t->setText(text(10, 2, 0));
    a.key<TextPresetEditor>(t, 313, 0)->setText(text(10, 2, 0));
    a.key<TextPresetEditor>(t, 313, 100)->setText(text(20, 5, 10));
    // Progress 0.55 has no exact float form, hence the tolerances: leading 10 * 0.55 = 5.5 and
    // spacing 2 + 3 * 0.55 = 3.65. The point size is an integer, so 10 + 10 * 0.55 loses its
    // fraction.
    AnimationDoc::show(t, 55);
    const Text at = t->text();
    ASSERT_EQ(at.lines.size(), 1);
    EXPECT_NEAR(at.lines[0].leading, 5.5, 1e-6);
    for (const Text::CharFormat& f : at.lines[0].formats) {
        EXPECT_EQ(f.font.pointSize(), 15) << "15.5 truncated";
        EXPECT_NEAR(f.letterSpacing, 3.65, 1e-6);
        EXPECT_EQ(f.fill.textureScale, 20.0) << "a character's texture does not animate";
    }
    // At frame 50 the width is exactly 2 + 3 * 0.5 = 3.5, the half that separates rounding (4)
    // from truncation (3).
    AnimationDoc::show(t, 50);
    EXPECT_EQ(t->text().lines[0].formats[0].stroke.width, 4.0) << "3.5 rounded";
}

TEST_F(Animation, EffectNumbersAndColoursBlendWhileSwitchesStay)
{
    NodeEditor* g = a.layer("Group");
    QMap<QString, PropertyValue> map;
    map.insert("name", PropertyValue{PT_STRING, QString("Blur"), QString()});
    // The effect is created as a child of the group, and its alias comes from the name property in
    // the map.
    EffectEditor* effect = a.layer<EffectEditor>("Effect", map, g);
    ASSERT_TRUE(effect);
    EXPECT_EQ(effect->aliasName(), "Blur");
    // One parameter of each kind: a number, a colour, a switch and a choice. The checks below read
    // them back by index, so their order here must stay.
    auto model = [](double v, const QColor& c, bool on, const QString& text) {
        EffectModel m("Blur", "Gaussian");
        m.setValues({EffectValue("radius", "", 0, 1000, v), EffectValue("tint", "", c),
                     EffectValue("on", "", on), EffectValue("mode", "", QStringList{"a", "b"}, text)});
        return m;
    };
    // The layer's switch and choice differ from those in both keyframes. If a keyframe's value
    // were copied over, the result would be off and "b".
    effect->setEffect(model(7, Qt::green, true, "a"));
    a.key<EffectKeyframeEditor>(effect, 302, 0)->setEffect(model(0, QColor(0, 0, 0), false, "b"));
    a.key<EffectKeyframeEditor>(effect, 302, 10)->setEffect(model(100, QColor(255, 255, 255), false, "b"));
    const struct {
        int frame;
        double value;
        int grey;
    } rows[] = {{-5, 0, 0}, {5, 50, 127}, {10, 100, 255}, {20, 100, 255}};
    for (const auto& r : rows) {
        effect->render(r.frame, 1, false, false);
        const QList<EffectValue> v = effect->effect().values();
        ASSERT_EQ(v.size(), 4);
        EXPECT_EQ(v[0].value, r.value) << r.frame;
        EXPECT_EQ(v[1].color, QColor(r.grey, r.grey, r.grey)) << r.frame;
        EXPECT_TRUE(v[2].checked) << "switches keep the object's value";
        EXPECT_EQ(v[3].text, "a");
    }
}

// The parameter set animates by the object's kind; the rectangle's one blended radius goes to
// both radii.
TEST_F(Animation, ShapeParametersOfRectangleEllipseAndPolygon)
{
    auto* r = a.layer<RectangleShapeEditor>("RectangleShape", sizeMap(QRectF(0, 0, 400, 200)));
    ASSERT_TRUE(r);
    // The start's Y radius of 7 is there to be ignored: X blends to (0 + 20) / 2 = 10 and Y
    // receives the same 10.
    RectanglePreset p0;
    p0.cornerRadiusX = 0;
    p0.cornerRadiusY = 7;
    RectanglePreset p1;
    p1.cornerRadiusX = 20;
    a.key<ShapeParameterEditor>(r, 316, 0)->setRectanglePreset(p0);
    a.key<ShapeParameterEditor>(r, 316, 10)->setRectanglePreset(p1);
    AnimationDoc::show(r, 5);
    EXPECT_EQ(r->preset().cornerRadiusX, 10.0);
    EXPECT_EQ(r->preset().cornerRadiusY, 10.0);

    auto* e = a.layer<EllipseShapeEditor>("EllipseShape", sizeMap(QRectF(0, 0, 100, 100)));
    ASSERT_TRUE(e);
    EllipsePreset e0;
    EllipsePreset e1;
    e1.type = 2;
    e1.startAngle = 90;
    e1.endAngle = 45;
    a.key<ShapeParameterEditor>(e, 316, 0)->setEllipsePreset(e0);
    a.key<ShapeParameterEditor>(e, 316, 10)->setEllipsePreset(e1);
    // Frame 3 gives 90 * 0.3 = 27 and 45 * 0.3 = 13.5, read as 13. The float nearest to 0.3 lies
    // slightly above it, so the first product does not truncate to 26. The type is a choice and
    // stays 0.
    AnimationDoc::show(e, 3);
    EXPECT_EQ(e->preset().type, 0);
    EXPECT_EQ(e->preset().startAngle, 27);
    EXPECT_EQ(e->preset().endAngle, 13);

    auto* g = a.layer<PolygonShapeEditor>("PolygonShape", sizeMap(QRectF(0, 0, 100, 100)));
    ASSERT_TRUE(g);
    PolygonPreset g0;
    PolygonPreset g1;
    g1.cornerCount = 9;
    g1.rotation = 1.0;
    g1.tipRadius = 80;
    a.key<ShapeParameterEditor>(g, 316, 0)->setPolygonPreset(g0);
    a.key<ShapeParameterEditor>(g, 316, 10)->setPolygonPreset(g1);
    // The corner count is a whole number on the way as well, truncated like the other integers,
    // while rotation and tip radius stay reals.
    AnimationDoc::show(g, 5);
    EXPECT_EQ(g->preset().cornerCount, 7);
    EXPECT_EQ(g->preset().rotation, 0.5);
    EXPECT_EQ(g->preset().tipRadius, 65.0);
    EXPECT_EQ(g->nativeRect(), g->pathShape()->outline().boundingRect()) << "the size follows the outline";
    // Converted to a path the preset no longer animates.
    g->setParametricShape(false);
    AnimationDoc::show(g, 0);
    EXPECT_EQ(g->preset().cornerCount, 7);
}

// Two keyframes of one channel on one frame (as a file may hold them): the later listed counts.
TEST_F(Animation, OfTwoKeyframesOnOneFrameTheLastListedCounts)
{
    NodeEditor* g = a.layer("Group");
    BaseEditor* container = g->keyframeManagerEditor();
    // The keyframes are created straight in the layer's keyframe container, with the frame and the
    // value as properties. This puts two of them on frame 5.
    for (int opacity : {10, 90}) {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("keyframe", PropertyValue{PT_INT, 5, QString()});
        map.insert("opacity", PropertyValue{PT_INT, opacity, QString()});
        ASSERT_TRUE(a.d.doc->createEditorObject(container, "Opacity", map, false, true, true));
    }
    ASSERT_EQ(g->keyframes(314).size(), 2);
    AnimationDoc::show(g, 5);
    EXPECT_EQ(g->opacity(), 90);
    // Frame 7 lies past both keyframes, where the last value is held. The same one of the two must
    // win there as on the frame itself.
    g->render(7, 314, false, false);
    EXPECT_EQ(g->opacity(), 90);
}

// Keyframes and objects whose structures differ (fewer points, lines, characters or stops than
// the start keyframe) blend what they share and never read or write past a list's end.
TEST_F(Animation, MismatchedStructuresBlendWhatTheyShare)
{
    TextEditor* t = a.layer<TextEditor>("Text");
    // Arguments are lines, characters per line and point size. The layer has 1 line of 2, the
    // start keyframe 3 lines of 4 and the end keyframe 2 lines of 1, so each count disagrees with
    // the others.
    auto text = [](int lines, int chars, int size) {
        Text x;
        for (int l = 0; l < lines; ++l) {
            Text::Line line;
            for (int c = 0; c < chars; ++c) {
                Text::CharFormat f;
                f.text = "x";
                f.font.setPointSize(size);
                f.fill.stops = {{0.0, Qt::red}, {1.0, Qt::blue}};
                line.formats << f;
            }
            x.lines << line;
        }
        return x;
    };
    t->setText(text(1, 2, 10));
    a.key<TextPresetEditor>(t, 313, 0)->setText(text(3, 4, 10));
    a.key<TextPresetEditor>(t, 313, 10)->setText(text(2, 1, 20));
    AnimationDoc::show(t, 5);
    const Text shown = t->text();
    // The layer's own text decides the structure: extra lines and characters in the keyframes are
    // dropped, not added. The first character blends 10 and 20 to 15, and the second has a start
    // but no end.
    ASSERT_EQ(shown.lines.size(), 1);
    ASSERT_EQ(shown.lines[0].formats.size(), 2);
    EXPECT_EQ(shown.lines[0].formats[0].font.pointSize(), 15);
    EXPECT_EQ(shown.lines[0].formats[1].font.pointSize(), 10) << "no end value for the second character";

    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(10, 0);
    ShapeEditor* s = a.layer<ShapeEditor>("Shape", pathMap(path));
    auto points = [](int n, double x) {
        GeometryList list;
        for (int i = 0; i < n; ++i) {
            GeometryData d;
            d.point = QPointF(x + i, 0);
            list << d;
        }
        return QList<GeometryList>{list};
    };
    a.key<GeometryEditor>(s, 304, 0)->setGeometry(points(3, 0));
    a.key<GeometryEditor>(s, 304, 10)->setGeometry(points(1, 10));
    AnimationDoc::show(s, 5);
    ASSERT_EQ(s->geometry().size(), 1);
    // Unlike text, geometry takes its structure from the start keyframe, three points here, though
    // the layer was created with two. Only the first point has an end partner: (0 + 10) / 2 = 5.
    ASSERT_EQ(s->geometry()[0].size(), 3) << "the start keyframe's shape";
    EXPECT_EQ(s->geometry()[0][0].point, QPointF(5, 0));
}

// Moved into a group and out again, an animated object keeps its movement on the canvas: its
// Position keyframes and their path's points and control points move by the offset its position
// took, and the object shown at each keyframe stands where it stood before.
TEST_F(Animation, RegroupingMovesThePositionKeyframesAndTheirPath)
{
    NodeEditor* group = a.layer("Group");
    // The group stands away from the origin, so taking the object in must change its position by
    // (-300, -200) for it to stay put on the canvas.
    group->setPosition(QPointF(300, 200));
    NodeEditor* moving = a.layer("Group");
    moving->setPosition(QPointF(0, 0));
    a.key(moving, 305, 0);
    moving->setPosition(QPointF(100, 40));
    a.key(moving, 305, 10);
    moving->setPosition(QPointF(160, 120));
    a.key(moving, 305, 20);
    auto* manager = dynamic_cast<KeyframeManagerEditor*>(moving->keyframeManagerEditor());
    ASSERT_TRUE(manager);
    // A curved middle point: its control points move with it.
    auto* middle = dynamic_cast<PositionEditor*>(manager->channelKeyframes(305).at(1));
    GeometryData node = middle->geometryData();
    node.controlPoint1 = node.point + QPointF(-20, 10);
    node.controlPoint2 = node.point + QPointF(20, -10);
    node.activeControlPoint1 = node.activeControlPoint2 = true;
    middle->setGeometryData(node);
    // Samples the canvas position on the keyframes (0, 10, 20) and between them (5, 15), where an
    // error in the path or its control points would show. It leaves the object at frame 20.
    auto sceneStops = [&] {
        QList<QPointF> stops;
        for (int frame : {0, 5, 10, 15, 20}) {
            AnimationDoc::show(moving, frame);
            stops << moving->scenePos();
        }
        return stops;
    };
    const QList<QPointF> before = sceneStops();
    // The nodes are copied by value before any move, as the later checks need the original points
    // after the keyframes themselves have changed.
    const QList<GeometryData> nodesBefore = [&] {
        QList<GeometryData> nodes;
        for (BaseKeyframeEditor* k : manager->channelKeyframes(305))
            nodes << static_cast<PositionEditor*>(k)->geometryData();
        return nodes;
    }();
    // Both offsets count from the starting state, not from the previous step. After the way back
    // they must cancel to zero, so a shift applied twice or missed in one direction is caught.
    struct Step {
        const char* what;
        BaseEditor* parent;
        QPointF offset; // of the keyframes against where they started
    } steps[] = {{"into the group", group, QPointF(-300, -200)}, {"back to the scene", a.d.scene, QPointF(0, 0)}};
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        moving->setParent(step.parent);
        const QList<BaseKeyframeEditor*> keys = manager->channelKeyframes(305);
        ASSERT_EQ(keys.size(), nodesBefore.size());
        for (int i = 0; i < keys.size(); ++i) {
            // The point, both control points and the keyframe's position are checked apart, since
            // moving the point alone would bend the curve and leave position and geometry
            // disagreeing.
            const GeometryData n = static_cast<PositionEditor*>(keys[i])->geometryData();
            EXPECT_EQ(n.point, nodesBefore[i].point + step.offset) << i;
            EXPECT_EQ(n.controlPoint1, nodesBefore[i].controlPoint1 + step.offset) << i;
            EXPECT_EQ(n.controlPoint2, nodesBefore[i].controlPoint2 + step.offset) << i;
            EXPECT_EQ(static_cast<PositionEditor*>(keys[i])->position(), nodesBefore[i].point + step.offset) << i;
        }
        // The path drawn for the keyframes is theirs.
        ASSERT_EQ(manager->kinetPaths().size(), 2);
        EXPECT_LT(QLineF(manager->kinetPaths().first().pointAtPercent(0), nodesBefore[0].point + step.offset).length(),
                  1e-6);
        // Compared with the stops taken before the first step, so small errors cannot build up
        // unseen over the two moves.
        const QList<QPointF> after = sceneStops();
        for (int i = 0; i < before.size(); ++i)
            EXPECT_LT(QLineF(after[i], before[i]).length(), 1e-6) << "stop " << i;
    }
}

// The timeline works an object through the layer interface alone: keying, listing, selecting,
// moving keyframes and the track, and showing a frame.
TEST_F(Animation, TheLayerInterfaceCarriesTheKeyframeTrackAndRenderOperations)
{
    NodeEditor* node = a.layer("Group");
    BaseLayer* layer = node;
    node->setPosition(QPointF(0, 0));
    // addKeyframe takes no frame: it keys at the scene's current one. The frame and the position
    // must both be set before the call.
    a.d.scene->setCurrentSceneFrame(0);
    layer->addKeyframe(305, true);
    node->setPosition(QPointF(100, 0));
    a.d.scene->setCurrentSceneFrame(10);
    layer->addKeyframe(305, true);
    ASSERT_EQ(layer->keyframes(305).size(), 2);
    EXPECT_EQ(layer->firstKeyframe(305), 0);
    EXPECT_EQ(layer->lastKeyframe(305), 10);
    EXPECT_TRUE(layer->containsKeyframe(10, 305));
    layer->render(5, 1, false, false);
    EXPECT_NEAR(node->position().x(), 50, 1e-6);
    layer->selectedKeyframe(10, 305);
    EXPECT_TRUE(layer->isSelectedKeyframe(10, 305));
    // The argument is a distance, not a target frame, and the selected keyframe moves: 10 becomes
    // 14. The keyframe at 0 was not selected and stays.
    layer->moveKeyframes(4);
    EXPECT_EQ(layer->lastKeyframe(305), 14);
    layer->deSelectAllKeyframes();
    // The selection is asked for at 14, where the keyframe now is; its old frame 10 no longer
    // holds one.
    EXPECT_FALSE(layer->isSelectedKeyframe(14, 305));
    const int start = layer->startFrame();
    const int end = layer->endFrame();
    // The whole track shifts by 5, selected or not: the keyframes at 0 and 14 go to 5 and 19,
    // along with the start and end frames.
    layer->moveTrack(5, true);
    EXPECT_EQ(layer->startFrame(), start + 5);
    EXPECT_EQ(layer->endFrame(), end + 5);
    EXPECT_EQ(layer->firstKeyframe(305), 5) << "the keyframes went with the track";
    // Removal works at the scene's current frame, like adding. The first keyframe now sits at 5,
    // so the scene has to be moved there first; the one at 19 remains.
    a.d.scene->setCurrentSceneFrame(5);
    layer->removeKeyframe(305);
    EXPECT_EQ(layer->keyframes(305).size(), 1);
}
