// The template entry that plays its template: the objects built in a scene of the item's own
// (parents found by their names in the template, the later of two equal names winning), the icon
// painted from that scene on the light checkerboard, and the loop of frames 0 to 90 that play
// runs and stop takes back to the first frame.

#include "app/studio/library/AnimationItem.h"

#include "app/tests/AppTestSupport.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/document/BaseEditor.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/values/FillStyle.h"

#include <QCoreApplication>
#include <QIcon>
#include <QTest>

#include <functional>

#include <gtest/gtest.h>

namespace {

using KStudio::PropertyValue;

// Loads AnimationItem objects from hand-made template data and checks the scene they build, the
// icon painted from it and the frame counter of the loop. object() turns a few arguments into one
// template entry, and at() finds the made object again by type and position. The fixture sets the
// canvas size and keeps a LibKinetStudio alive before an item is loaded. The loop test first steps
// the frames by hand and then lets play drive them, so counting and timing are checked apart.
KStudio::ObjectTemplateData object(const QString& type, const QString& name, const QString& parent,
                                   const QRectF& size = QRectF(), const QPointF& position = QPointF(),
                                   const QColor& fill = QColor())
{
    KStudio::ObjectTemplateData data;
    data.typeName = type;
    data.properties.insert("name", PropertyValue{KStudio::PT_STRING, name, QString()});
    data.properties.insert("displayType", PropertyValue{KStudio::PT_BOOL, true, QString()});
    // An empty parent leaves the property out, so "no parent given" and "a parent nobody has"
    // reach load as two different cases.
    if (!parent.isEmpty())
        data.properties.insert("parentnode", PropertyValue{KStudio::PT_STRING, parent, QString()});
    // A QRectF is null when width and height are both zero, so the groups made with the default
    // rectangle carry no size property.
    if (!size.isNull())
        data.properties.insert("size", PropertyValue{KStudio::PT_RECT, size, QString()});
    data.properties.insert("position", PropertyValue{KStudio::PT_POINT, position, QString()});
    // A default QColor is invalid: objects made without a colour get no fill property rather than
    // a black one.
    if (fill.isValid()) {
        KStudio::FillStyle style(1);
        style.color = fill;
        data.properties.insert("fill", PropertyValue{KStudio::PT_FILL, QVariant::fromValue(style), QString()});
    }
    return data;
}

class StudioAnimationItem : public ::testing::Test {
protected:
    // canvasSize() hands out a reference to shared state, so this assignment sets the size for the
    // scenes made later. At 320 by 180 an icon of 160 by 90 is exactly half scale.
    void SetUp() override { KStudio::GraphicsScene::canvasSize() = QSize(320, 180); }

    // Members are built in this order and destroyed in reverse, so the temporary home is there for
    // the whole life of the library.
    apptest::TempHome home;
    LibKinetStudio library;
};

// The object of the private scene at a position (the template's objects are told apart by it).
KStudio::BaseEditor* at(KStudio::SceneManager* document, const QString& type, const QPointF& position)
{
    KStudio::BaseEditor* found = nullptr;
    // A std::function, because the lambda has to call itself by name.
    std::function<void(KStudio::BaseLayer*)> walk = [&](KStudio::BaseLayer* layer) {
        for (KStudio::BaseLayer* child : layer->children(KStudio::AnimationTypes(1))) {
            auto* editor = dynamic_cast<KStudio::BaseEditor*>(child);
            // The search goes on after a match, so of two equal positions the last one walked
            // would be returned; test objects therefore need positions of their own. Null means
            // nothing matched.
            if (editor && editor->typeName() == type && editor->pos() == position)
                found = editor;
            // Goes down into each child, matched or not, which is how Inner is found below its
            // group.
            walk(child);
        }
    };
    walk(document->currentScene());
    return found;
}

} // namespace

TEST_F(StudioAnimationItem, TheTemplatesObjectsFindTheirParentsByNameAndTheIconShowsThem)
{
    // The two groups differ only in position, (1, 1) and (2, 2), which shows later which of them
    // Inner was hung on.
    const std::vector<KStudio::ObjectTemplateData> objects = {
        object("RectangleShape", "Box", "", QRectF(-100, -50, 200, 100), QPointF(160, 90), Qt::red),
        object("Group", "Holder", "", QRectF(), QPointF(1, 1)),
        object("Group", "Holder", "", QRectF(), QPointF(2, 2)),
        object("EllipseShape", "Inner", "Holder", QRectF(-10, -10, 20, 20), QPointF(3, 3), Qt::blue),
        object("EllipseShape", "Lost", "Nobody", QRectF(-10, -10, 20, 20), QPointF(20, 20), Qt::blue),
    };
    AnimationItem item;
    ASSERT_TRUE(item.load("Lower Third", objects, QSize(160, 90)));
    EXPECT_EQ(item.text(), "Lower Third");
    EXPECT_EQ(item.originRect(), QRectF(-100, -50, 200, 100)) << "the first object's own rectangle";
    KStudio::SceneManager* document = item.sceneManager();
    ASSERT_NE(document, nullptr);
    KStudio::SceneEditor* scene = document->currentScene();
    ASSERT_NE(scene, nullptr);

    KStudio::BaseEditor* second = at(document, "Group", QPointF(2, 2));
    KStudio::BaseEditor* inner = at(document, "EllipseShape", QPointF(3, 3));
    KStudio::BaseEditor* lost = at(document, "EllipseShape", QPointF(20, 20));
    ASSERT_TRUE(second && inner && lost);
    EXPECT_EQ(inner->parentEditor(), second) << "the later of two equal names wins";
    EXPECT_EQ(lost->parentEditor(), scene) << "an unknown parent: the scene itself";
    for (KStudio::BaseEditor* made : {second, inner, lost}) {
        EXPECT_TRUE(made->isPreviewType());
        EXPECT_NE(made->name(), "Holder");
    }

    // The icon: the red box scaled into the middle, the checkerboard around it.
    ASSERT_NE(item.pixmap(), nullptr);
    const QImage icon = item.pixmap()->toImage();
    ASSERT_EQ(icon.size(), QSize(160, 90));
    // The box covers (60, 40) to (260, 140) on the canvas, so (30, 20) to (130, 70) in the icon,
    // with (80, 45) at its middle.
    const QColor middle = icon.pixelColor(80, 45);
    EXPECT_GT(middle.red(), 200);
    EXPECT_LT(middle.green(), 60);
    // Column 152 is right of the red box; rows 82 and 74 are eight apart and fall in squares of
    // different colour.
    EXPECT_EQ(icon.pixelColor(152, 82), QColor(223, 223, 223)) << "a grey square of the tile";
    EXPECT_EQ(icon.pixelColor(152, 74), QColor(Qt::white));
    // Lost covers (10, 10) to (30, 30) on the canvas and so has its centre at (10, 10) in the
    // icon, clear of both Inner and the box.
    const QColor dot = icon.pixelColor(10, 10);
    EXPECT_GT(dot.blue(), 200) << "the object without a known parent, in the scene";
    EXPECT_FALSE(item.icon().isNull());
}

TEST_F(StudioAnimationItem, TheLoopRunsFromZeroToNinetyAndStopStartsItAgainAtZero)
{
    AnimationItem item;
    ASSERT_TRUE(item.load("Box", {object("RectangleShape", "Box", "", QRectF(-20, -20, 40, 40), QPointF(160, 90),
                                         Qt::red)},
                          QSize(160, 90)));
    // Stopping what does not play changes nothing.
    item.stop();
    EXPECT_FALSE(item.isPlaying());
    EXPECT_EQ(item.currentFrame(), 0);

    // Calling render by name steps the loop without a timer. The 91st call, made at frame 90, is
    // the one that wraps to 0.
    for (int frame = 0; frame <= 90; ++frame) {
        ASSERT_EQ(item.currentFrame(), frame);
        ASSERT_TRUE(QMetaObject::invokeMethod(&item, "render"));
    }
    EXPECT_EQ(item.currentFrame(), 0) << "after frame 90 the loop starts again";

    // Played twice, one timer: after stop nothing moves any more.
    item.play();
    item.play();
    EXPECT_TRUE(item.isPlaying());
    // At least 3 rather than exactly 3, since several ticks may pass between two looks at the
    // counter.
    ASSERT_TRUE(apptest::waitUntil([&] { return item.currentFrame() >= 3; }, 5000));
    item.stop();
    EXPECT_FALSE(item.isPlaying());
    EXPECT_EQ(item.currentFrame(), -1) << "the objects' state before the loop shows next";
    // stop leaves the counter at -1; the step to 0 comes once events are processed.
    QCoreApplication::processEvents();
    EXPECT_EQ(item.currentFrame(), 0);
    // Six tick lengths give a second timer from the doubled play enough time to move the counter
    // off 0.
    QTest::qWait(6 * AnimationItem::TickMs);
    EXPECT_EQ(item.currentFrame(), 0) << "no timer is left running";
}
