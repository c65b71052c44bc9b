// The tracker's point commands on a path object with Geometry keyframes: deleting points (whole
// subpaths leave every keyframe too; a delete that removes nothing says so), inserting a point
// into every keyframe, point drags on the GL view as one "Move Points" step, conversion to a path,
// and the point menu (its entries, and an object deleted while the menu is open).

#include "TrackerTestView.h"

#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/keyframe/ChannelEditors.h"
#include "libkinetstudio/shapes/PathPoint.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/tools/gradient/ColorStyle.h"
#include "libkinetstudio/tools/gradient/GradientTool.h"
#include "libkinetstudio/tools/path/PathTool.h"
#include "libkinetstudio/tools/path/PathToolSelection.h"

#include <QGraphicsSceneContextMenuEvent>
#include <QGraphicsSceneMouseEvent>
#include <QMenu>
#include <QTimer>

using namespace KStudio;

namespace {

GeometryData node(double x, double y, int properties = 0)
{
    GeometryData d;
    d.point = d.controlPoint1 = d.controlPoint2 = QPointF(x, y);
    d.properties = properties;
    return d;
}

// Two open subpaths: a three-point line and a two-point line.
QList<GeometryList> twoLines()
{
    return {{node(0, 0, GeometryData::StartPoint), node(100, 0), node(100, 80, GeometryData::StopPoint)},
            {node(0, 120, GeometryData::StartPoint), node(100, 120, GeometryData::StopPoint)}};
}

class TrackerCommands : public trackertest::Studio {
protected:
    void SetUp() override
    {
        Studio::SetUp();
        if (HasFatalFailure())
            return;
        shape = dynamic_cast<ShapeEditor*>(d.create("Shape", d.scene, "path"));
        ASSERT_TRUE(shape);
        shape->createPathShape(twoLines());
        shape->setGeometry(twoLines());
        shape->setPosition({100, 100});
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        ASSERT_TRUE(d.doc->createEditorObject(shape, "KeyframeManager", map, false, true, true));
        for (int frame : {0, 10, 20}) {
            d.scene->setCurrentSceneFrame(frame);
            shape->addKeyframe(GeometryEditor::KindType, true);
        }
        d.scene->setCurrentSceneFrame(0);
        ASSERT_EQ(keyframes().size(), 3);
        // A shape on the edited canvas brings its own point and gradient tools.
        ASSERT_NE(shape->pathTool, nullptr);
        ASSERT_NE(shape->gradientTool, nullptr);
        ASSERT_EQ(selection()->selectedShapes(), QList<PathShape*>({shape->pathShape()}));
        select(shape);
        UndoManager()->clear();
    }
    PathToolSelection* selection() { return static_cast<PathToolSelection*>(shape->pathTool->selection()); }
    PathPoint* point(int subpath, int index) { return shape->pathShape()->pointByIndex(PathPointIndex(subpath, index)); }
    QList<GeometryEditor*> keyframes()
    {
        QList<GeometryEditor*> list;
        for (BaseLayer* layer : shape->keyframes(GeometryEditor::KindType, false))
            if (auto* g = dynamic_cast<GeometryEditor*>(layer))
                list.append(g);
        return list;
    }

    ShapeEditor* shape = nullptr;
};

} // namespace

TEST_F(TrackerCommands, DeletingAWholeSubpathLeavesEveryKeyframeAndADeleteOfNothingSaysSo)
{
    EXPECT_FALSE(shape->deletePoints(true)) << "nothing selected";

    selection()->add(point(1, 0), false);
    selection()->add(point(1, 1), false);
    ASSERT_TRUE(shape->deletePoints(true));
    EXPECT_EQ(shape->pathShape()->subpathCount(), 1);
    EXPECT_EQ(shape->geometry().size(), 1) << "the object stores what is left";
    for (GeometryEditor* keyframe : keyframes())
        EXPECT_EQ(keyframe->geometry().size(), 1) << "frame " << keyframe->keyframe();

    // One point of the three-point line: the keyframes lose the same point.
    selection()->add(point(0, 1), true);
    ASSERT_TRUE(shape->deletePoints(true));
    EXPECT_EQ(shape->pathShape()->pointCount(), 2);
    for (GeometryEditor* keyframe : keyframes()) {
        ASSERT_EQ(keyframe->geometry().size(), 1);
        EXPECT_EQ(keyframe->geometry()[0].size(), 2);
        EXPECT_EQ(keyframe->geometry()[0][1].point, QPointF(100, 80));
    }

    // Every point of every subpath: the path tool leaves a shape that would vanish whole alone.
    selection()->add(point(0, 0), true);
    selection()->add(point(0, 1), false);
    const QList<GeometryList> before = shape->geometry();
    EXPECT_FALSE(shape->deletePoints(true)) << "a delete that removes nothing";
    EXPECT_EQ(shape->geometry(), before);
}

TEST_F(TrackerCommands, AnInsertedPointGoesIntoEveryKeyframeAndTheLiveValueStays)
{
    const QList<GeometryList> live = shape->geometry();
    const PathPointIndex at(0, 0);
    ASSERT_TRUE(PathTool::insertPoints(shape->pathShape(), at, 0.5));
    canvas.insertedPoint(at, 0.5);
    shape->addPoint();
    EXPECT_EQ(lastCaption(), "Add Point");
    for (GeometryEditor* keyframe : keyframes()) {
        ASSERT_EQ(keyframe->geometry().size(), 2);
        ASSERT_EQ(keyframe->geometry()[0].size(), 4) << "frame " << keyframe->keyframe();
        EXPECT_EQ(keyframe->geometry()[0][1].point, QPointF(50, 0));
    }
    EXPECT_EQ(shape->geometry(), live) << "with keyframes the live geometry property is left alone";
    EXPECT_TRUE(canvas.insertedPoint().isEmpty());
}

TEST_F(TrackerCommands, DraggingAPointOnTheViewIsOneMovePointsStep)
{
    view->tool = ToolEditPoint;
    const QPointF corner = shape->mapToScene(point(0, 1)->point());
    // Hover first, as the pointer comes to the point, then drag it.
    move(corner + QPointF(0, -1));
    press(corner);
    for (int i = 1; i <= 5; ++i)
        move(corner + QPointF(4 * i, 6 * i));
    release(corner + QPointF(20, 30));
    EXPECT_EQ(lastCaption(), "Move Points");
    EXPECT_EQ(UndoManager()->size(), 1);
    EXPECT_EQ(shape->geometry()[0][1].point, QPointF(120, 30));
    EXPECT_EQ(point(0, 1)->point(), QPointF(120, 30));
}

TEST_F(TrackerCommands, ConvertingToAPathMakesEveryPointSmoothAndDropsParameterKeyframes)
{
    // As the parametric kinds are: a shape channel that conversion changes.
    shape->setAnimationTypes(shape->animationTypes() | AnimationTypes(0x10000));
    shape->setParametricShape(true);
    // A curved point (both controls in use) can be smooth; straight corners stay corners.
    point(0, 1)->setControlPoint1(QPointF(80, -10));
    point(0, 1)->setControlPoint2(QPointF(120, 10));
    shape->convertToPath();
    EXPECT_EQ(lastCaption(), "Convert To Path");
    EXPECT_FALSE(shape->parametricShape());
    EXPECT_TRUE(point(0, 1)->properties() & PathPoint::Smooth);
    EXPECT_TRUE(shape->geometry()[0][1].properties & GeometryData::Smooth) << "stored with the geometry";
}

TEST_F(TrackerCommands, ThePointMenuOffersCloseCurveAndSurvivesItsObjectBeingDeleted)
{
    view->tool = ToolEditPoint;
    auto rightClick = [&](const QPointF& itemPoint) {
        QGraphicsSceneMouseEvent press(QEvent::GraphicsSceneMousePress);
        press.setButton(Qt::RightButton);
        press.setButtons(Qt::RightButton);
        press.setPos(itemPoint);
        press.setScenePos(shape->mapToScene(itemPoint));
        d.scene->graphicsScene()->sendEvent(shape, &press);
        QGraphicsSceneContextMenuEvent menu(QEvent::GraphicsSceneContextMenu);
        menu.setPos(itemPoint);
        menu.setScenePos(shape->mapToScene(itemPoint));
        d.scene->graphicsScene()->sendEvent(shape, &menu);
    };

    // One end point of the open curve selected: no Smooth, no Symmetric, "Close Curve" offered.
    QStringList enabled, disabled;
    QTimer::singleShot(100, [&] {
        if (auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())) {
            for (QAction* a : menu->actions())
                if (!a->isSeparator())
                    (a->isEnabled() ? enabled : disabled).append(a->text());
            menu->close();
        }
    });
    rightClick(QPointF(0, 0));
    EXPECT_TRUE(enabled.contains("Close Curve")) << enabled.join(",").toStdString();
    EXPECT_TRUE(disabled.contains("Smooth"));
    EXPECT_TRUE(disabled.contains("Symmetric"));
    EXPECT_TRUE(view->menus.isEmpty()) << "the point menu, not the host's";

    // An empty spot: the host's context menu instead.
    rightClick(QPointF(50, 60));
    EXPECT_EQ(view->menus.size(), 1);

    // The object goes while its menu is open (an undo or a reload would do this): nothing of it
    // is touched afterwards.
    ShapeEditor* doomed = shape;
    QTimer::singleShot(100, [&] {
        selection()->clear();
        doomed->destroy(true);
        shape = nullptr;
        if (QWidget* menu = QApplication::activePopupWidget())
            menu->close();
    });
    rightClick(QPointF(100, 0));
    EXPECT_EQ(shape, nullptr);
}

TEST_F(TrackerCommands, KeyframeAndLayerSortOrdersAreStrict)
{
    for (const auto& [frame, at] : {std::pair<int, QPointF>{0, QPointF(3, -4)}, {10, QPointF(-7, 0)}}) {
        d.scene->setCurrentSceneFrame(frame);
        shape->setPosition(at);
        shape->addKeyframe(PositionEditor::KindType, true);
    }
    QList<BaseKeyframeEditor*> positions;
    for (BaseLayer* layer : shape->keyframes(PositionEditor::KindType, false))
        positions.append(dynamic_cast<BaseKeyframeEditor*>(layer));
    ASSERT_EQ(positions.size(), 2);
    EXPECT_FALSE(DrawUtils::sortFromPosition(positions[0], positions[1])) << "|3| + |-4| = |-7| + |0|";
    EXPECT_FALSE(DrawUtils::sortFromPosition(positions[1], positions[0]));
    BaseKeyframeEditor* first = positions[0]->keyframe() < positions[1]->keyframe() ? positions[0] : positions[1];
    BaseKeyframeEditor* second = first == positions[0] ? positions[1] : positions[0];
    EXPECT_TRUE(DrawUtils::sortFromKeyframe(first, second));
    EXPECT_FALSE(DrawUtils::sortFromKeyframe(second, first));
    EXPECT_FALSE(DrawUtils::sortFromKeyframe(first, first));

    BaseEditor* other = d.create("TrackerLayer", d.scene, "other");
    ASSERT_TRUE(other);
    const bool shapeFirst = shape->zIndex() < other->zIndex();
    EXPECT_EQ(DrawUtils::sortFromZIndex(shape, other), shapeFirst);
    EXPECT_EQ(DrawUtils::sortFromZIndex(other, shape), !shapeFirst);
}

TEST_F(TrackerCommands, AGradientDragIsOneChangeGradientStep)
{
    FillStyle fill(FillStyle::Linear);
    fill.stops = {{0, Qt::black}, {1, Qt::white}};
    shape->setFill(fill);
    shape->setAnimationTypes(shape->animationTypes() | AnimationTypes(0x200));
    UndoManager()->clear();
    // The shape's own gradient tool shows the fill's handles; its strategy gets other stops, as
    // a drag of a stop would give it.
    GradientTool* gradients = shape->gradientTool;
    ASSERT_TRUE(gradients->fillStrategy()) << "the gradient fill shows its handles";
    ColorStyle edited = ColorStyle::of(fill);
    edited.stops = {{0, Qt::red}, {1, Qt::white}};
    gradients->setFillGradient(&edited);
    ASSERT_TRUE(gradients->fillStrategy());
    view->tool = ToolEditGradient;
    // Dragged by its end handle, at the bottom middle of the two lines (a drag elsewhere on the
    // body moves the object).
    drag(shape->mapToScene(QPointF(50, 120)), shape->mapToScene(QPointF(52, 122)), 4);
    EXPECT_EQ(lastCaption(), "Change Gradient");
    EXPECT_EQ(UndoManager()->size(), 1) << "one step for the whole drag";
    EXPECT_EQ(shape->fill().stops.first().second, QColor(Qt::red));
    UndoManager()->undo();
    EXPECT_EQ(shape->fill().stops.first().second, QColor(Qt::black));
}
