// The Scene kind: its canvas and frame size, the camera shown by transforming the canvas, the
// background drawn from its fill or picture, the queries the players ask, the selection object,
// the guides reaching the host, and its values saved and read back.
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"
#include "SceneFileSupport.h"
#include "StudioTestCanvas.h"
#include "ToolTestCanvas.h"

#include "testsupport/MediaFixtures.h"

#include <QImage>
#include <QPainter>
#include <QtMath>
#include <gtest/gtest.h>

using namespace KStudio;
using StudioTest::Doc;

namespace {

// Counts the host's notifications, so a test can tell a guide list that was passed on from one
// that was only stored.
struct GuideHost : tooltest::Canvas {
    int guideChanges = 0;
    void changedGuides() override { ++guideChanges; }
};

// Allows a millionth of a unit on each axis separately, enough for rounding in the matrix but not
// for a centre that is off by half a pixel.
bool near(const QPointF& a, const QPointF& b)
{
    return std::abs(a.x() - b.x()) < 1e-6 && std::abs(a.y() - b.y()) < 1e-6;
}

// Google Test builds a new fixture for each test. Documents are locals of the test bodies, so they
// are gone before the canvas is destroyed, and the canvas goes before the library.
class SceneKind : public ::testing::Test {
protected:
    LibKinetStudio library;
    StudioTest::Canvas canvas{1920, 1080};
};

} // namespace

TEST_F(SceneKind, CreationNamesTheSceneAndLoadsItAtRest)
{
    Doc d(library);
    d.newScene();
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    map.insert("canvasSize", PropertyValue{PT_SIZE, QSizeF(640, 360), QString()});
    // Position, scale and UUID are given values that must not survive: the scene has to come up
    // with its camera at rest. Rotation and duration, set below, must be kept.
    map.insert("cameraPosition", PropertyValue{PT_POINT, QPointF(5, 6), QString()});
    map.insert("cameraScale", PropertyValue{PT_REAL, 3.0, QString()});
    map.insert("cameraUUID", PropertyValue{PT_STRING, QString("{old}"), QString()});
    map.insert("cameraRotate", PropertyValue{PT_VECTOR3, QVector3D(0.1f, 0.2f, 0.3f), QString()});
    map.insert("cameraDuration", PropertyValue{PT_INT, 90, QString()});
    auto* scene = dynamic_cast<SceneEditor*>(
        d.doc->createEditorObject(d.doc->rootEditor(), "Scene", map, false, false, true));
    ASSERT_TRUE(scene);
    // The map had no "name" before the call, so this holds only if creation writes the generated
    // name back into the caller's map.
    EXPECT_EQ(map.value("name").value.toString(), scene->name());
    EXPECT_TRUE(scene->name().startsWith('{'));
    EXPECT_EQ(scene->aliasName(), "Scene");
    EXPECT_TRUE(scene->isLoaded());
    EXPECT_EQ(scene->cameraPosition(), QPointF(0, 0));
    EXPECT_EQ(scene->cameraScale(), 1.0);
    EXPECT_EQ(scene->cameraUUID(), QString());
    EXPECT_EQ(scene->cameraRotate(), QVector3D(0.1f, 0.2f, 0.3f));
    EXPECT_EQ(scene->cameraDuration(), 90);
    EXPECT_EQ(scene->graphicsScene()->frameSize(), QSize(640, 360));
    // The scene rectangle leaves one whole frame free on every side: for 640x360 it starts at
    // (-640, -360) and is three frames wide and high, 1920x1080.
    EXPECT_EQ(scene->graphicsScene()->sceneRect(), QRectF(-640, -360, 1920, 1080));
    // The canvas size is used up in sizing the frame and does not stay behind as a property of the
    // scene.
    EXPECT_FALSE(scene->hasProperty("canvasSize"));
    EXPECT_EQ(scene->duration(), 150);
    // Frames count from 0, so a duration of 150 ends at frame 149.
    EXPECT_EQ(scene->endSceneFrame(), 149);
    EXPECT_EQ(scene->virtualPreset().layoutType, -1);
    EXPECT_EQ(scene->fill().type, int(FillStyle::None));
    // The scene editor is itself a graphics item, and the only one on a new canvas.
    EXPECT_EQ(scene->graphicsScene()->items(), QList<QGraphicsItem*>{scene});

    // A size of (0, 0) leaves the frame at the shared canvas size; a map without "init" keeps
    // its name.
    QMap<QString, PropertyValue> kept;
    kept.insert("name", PropertyValue{PT_STRING, QString("{kept}"), QString()});
    kept.insert("canvasSize", PropertyValue{PT_SIZE, QSizeF(0, 0), QString()});
    auto* second = dynamic_cast<SceneEditor*>(
        d.doc->createEditorObject(d.doc->rootEditor(), "Scene", kept, false, false, true));
    ASSERT_TRUE(second);
    EXPECT_EQ(second->name(), "{kept}");
    EXPECT_EQ(second->graphicsScene()->frameSize(), QSize(1920, 1080));
}

TEST_F(SceneKind, TheCameraTransformsTheCanvasAboutItsCentre)
{
    // The expected points follow centre + (point - centre + position) * scale, so the camera
    // position is scaled too. In the first case x is 960 + (0 + 10) * 2 = 980; the origin gives
    // 960 + (-960 + 10) * 2 = -940. The centre is a whole number: 1921 / 2 is taken as 960, not
    // 960.5, so 960 stays put and 961 goes to 962. The turn takes a point 100 right of the centre
    // to 100 below it, clockwise on screen because y grows downwards.
    const struct {
        const char* name;
        QSize canvas;
        double scale;
        QVector3D rotate;
        QPointF position;
        QPointF from, to;
    } cases[] = {
        {"scale 2 moved by 10", {1920, 1080}, 2, {}, {10, 0}, {960, 540}, {980, 540}},
        {"the origin with it", {1920, 1080}, 2, {}, {10, 0}, {0, 0}, {-940, -540}},
        {"odd width: centre at 960", {1921, 1080}, 2, {}, {0, 0}, {960, 540}, {960, 540}},
        {"odd width beside the centre", {1921, 1080}, 2, {}, {0, 0}, {961, 540}, {962, 540}},
        {"quarter turn", {1920, 1080}, 1, {0, 0, float(M_PI / 2)}, {0, 0}, {1060, 540}, {960, 640}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Never used by name: it acts through its constructor and destructor alone. Declared
        // before the document, it is in place when the scene is made and outlives it.
        StudioTest::Canvas size(c.canvas.width(), c.canvas.height());
        Doc d(library);
        d.newScene();
        d.scene->setCameraRotate(c.rotate);
        d.scene->setCameraPosition(c.position);
        d.scene->setCameraScale(c.scale);
        const QPointF shown = d.scene->sceneTransform().map(c.from);
        EXPECT_TRUE(near(shown, c.to)) << shown.x() << "," << shown.y();
    }

    // An edge-on turn about X gives a perspective view: points off the axis move toward it.
    Doc d(library);
    d.newScene();
    d.scene->setCameraRotate(QVector3D(float(M_PI / 4), 0, 0));
    // The top edge lies 540 above the centre. Shortening by cos 45° alone would put it at about y
    // = 158; the bounds ask only that it moves towards the axis without crossing it, whatever the
    // strength of the perspective.
    const QPointF top = d.scene->sceneTransform().map(QPointF(960, 0));
    EXPECT_GT(top.y(), 0);
    EXPECT_LT(top.y(), 540);
    const QPointF centre = d.scene->sceneTransform().map(QPointF(960, 540));
    EXPECT_NEAR(centre.x(), 960, 1e-3);
    EXPECT_NEAR(centre.y(), 540, 1e-3);

    // Outside edit mode the camera changes nothing on the canvas.
    SceneManager* player = SceneManager::createSceneManager(false);
    SceneEditor* played = player->createScene(false, false, QSizeF(1920, 1080));
    played->setCameraScale(2);
    // False reports that no transform was applied, although the scale was changed just before.
    EXPECT_FALSE(played->updateTransform());
    EXPECT_TRUE(played->transform().isIdentity());
    // The checks since the manager was created are all EXPECT, which carry on after a failure, so
    // this release is always reached.
    SceneManager::destorySceneManager(player);
}

TEST_F(SceneKind, TheBackgroundIsDrawnFromTheFillOrThePicture)
{
    auto dir = tqtest::scratchDir();
    // The odd 41x23 size differs from the frame and the canvas, so the texture size checked later
    // can only be the picture's own.
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "testsrc=size=41x23", "-frames:v", "1",
                                dir->filePath("back.png")}));
    Doc d(library);
    d.newScene();
    // No fill: nothing behind the canvas.
    QImage image(64, 36, QImage::Format_ARGB32);
    // A new QImage has undefined contents. Cleared to transparent, it shows that a scene without a
    // fill paints nothing.
    image.fill(Qt::transparent);
    {
        // The braces end the painter before the pixels are read and before another painter opens
        // on the same image.
        QPainter painter(&image);
        d.scene->graphicsScene()->render(&painter, QRectF(0, 0, 64, 36), QRectF(0, 0, 1920, 1080));
    }
    EXPECT_EQ(image.pixel(32, 18), qRgba(0, 0, 0, 0));

    FillStyle red(FillStyle::Solid, QColor(255, 0, 0));
    d.scene->setFill(red);
    EXPECT_EQ(d.scene->brush().color(), QColor(255, 0, 0));
    {
        QPainter painter(&image);
        d.scene->graphicsScene()->render(&painter, QRectF(0, 0, 64, 36), QRectF(0, 0, 1920, 1080));
    }
    // One pixel covers 30x30 canvas units, so these two lie near opposite corners, about (60, 60)
    // and (1800, 990). qRgb has full alpha, so the fill must be opaque as well.
    EXPECT_EQ(image.pixel(2, 2), qRgb(255, 0, 0));
    EXPECT_EQ(image.pixel(60, 33), qRgb(255, 0, 0));

    // A picture fill at scale 200 moved by (10, 0).
    FillStyle picture(FillStyle::Texture);
    // The scale is a percentage and the offset is added after it, unscaled: (5, 5) becomes (5 * 2
    // + 10, 5 * 2) = (20, 10).
    picture.textureScale = 200;
    picture.textureOffset = QPointF(10, 0);
    d.scene->setFill(picture);
    EXPECT_EQ(d.scene->brush().style(), Qt::SolidPattern) << "no picture yet: the brush stays";
    d.scene->setFillMediaUrl(dir->filePath("back.png"));
    ASSERT_EQ(d.scene->brush().style(), Qt::TexturePattern);
    EXPECT_EQ(d.scene->brush().texture().size(), QSize(41, 23));
    EXPECT_EQ(d.scene->brush().transform().map(QPointF(0, 0)), QPointF(10, 0));
    EXPECT_EQ(d.scene->brush().transform().map(QPointF(5, 5)), QPointF(20, 10));
    // A path that cannot be loaded is still remembered, and the brush stays a texture brush
    // instead of falling back to a plain colour.
    d.scene->setFillMediaUrl(dir->filePath("missing.png"));
    EXPECT_EQ(d.scene->fillMediaUrl(), dir->filePath("missing.png"));
    EXPECT_EQ(d.scene->brush().style(), Qt::TexturePattern);

    // Resetting the fill keeps its type: it stays Texture and does not return to the None of a new
    // scene.
    d.scene->reset(AnimationFill);
    EXPECT_EQ(d.scene->fill().type, int(FillStyle::Texture));
    EXPECT_EQ(d.scene->fill().color, QColor(0, 0, 0));
    EXPECT_EQ(d.scene->fill().radialEdge, QPointF(1.5, 1.5));
    EXPECT_EQ(d.scene->fill().linearEnd, QPointF(1.5, 0.5));
}

TEST_F(SceneKind, QueriesLookThroughGroupsAndKeyframeContainers)
{
    Doc d(library);
    d.newScene();
    BaseEditor* group = d.create("Group", d.scene, "Holder");
    BaseEditor* shape = d.create("Shape", group, "Shape");
    EXPECT_FALSE(d.scene->isLive());
    EXPECT_FALSE(d.scene->isVirtualTexture());
    // The capture sits inside the group, not directly under the scene, so the query has to descend
    // to find it.
    d.create("VideoCapture", group, "Camera");
    EXPECT_TRUE(d.scene->isLive());

    BaseEditor* keyframes = d.create("KeyframeManager", shape, "Keys");
    ASSERT_TRUE(keyframes);
    EXPECT_FALSE(d.scene->isAnimation()) << "an empty keyframe container animates nothing";
    ASSERT_TRUE(d.create("Position", keyframes, "At 0"));
    EXPECT_TRUE(d.scene->isAnimation());

    MultiSelEditor* selection = d.scene->getSelection();
    ASSERT_TRUE(selection);
    EXPECT_EQ(d.scene->getSelection(), selection);
    // The selection object is reached through getSelection() alone; code that walks the children
    // does not meet it.
    EXPECT_FALSE(d.scene->childList().contains(selection));
}

TEST_F(SceneKind, GuidesReachTheHostsView)
{
    Doc d(library);
    d.newScene();
    Guide guide;
    guide.orientation = 1;
    guide.position = QPointF(0, 100);
    d.scene->setGuides({guide});
    EXPECT_EQ(d.scene->guides().size(), 1) << "without a view the guides are only stored";
    GuideHost host;
    library.setViewManager(&host);
    // The position has to differ from the stored guide, since an equal list is not reported to the
    // host.
    guide.position = QPointF(0, 200);
    d.scene->setGuides({guide});
    EXPECT_EQ(host.guideChanges, 1);
    d.scene->setGuides({guide});
    EXPECT_EQ(host.guideChanges, 1) << "an equal list changes nothing";
    // The library belongs to the fixture and outlives the local host, so the pointer must be
    // cleared before the host goes out of scope.
    library.setViewManager(nullptr);
}

TEST_F(SceneKind, SceneValuesSurviveSaveAndLoad)
{
    auto dir = tqtest::scratchDir();
    for (const QSize size : {QSize(1920, 1080), QSize(1280, 720)}) {
        SCOPED_TRACE(size.width());
        // Hides the fixture's canvas of the same name, so saving and loading both run at this
        // size.
        StudioTest::Canvas canvas(size.width(), size.height());
        QByteArray saved;
        QString name;
        {
            // The first document is closed at the end of this block, so what is loaded later comes
            // from the file and not from a scene still open.
            Doc d(library);
            d.newScene();
            name = d.scene->name();
            d.scene->setDuration(250);
            d.scene->setEndSceneFrame(249);
            d.scene->setCurrentSceneFrame(17);
            d.scene->setFill(FillStyle(FillStyle::Solid, QColor(10, 20, 30)));
            d.scene->setCameraDuration(45);
            d.scene->setCameraEasing(3);
            d.scene->setCameraRotate(QVector3D(0, 0, 0.5f));
            d.scene->setTransitionPosition(1);
            d.scene->setTransitionDuration(30);
            d.scene->setThumbnailClip("clip");
            // The position divides without rounding at both sizes: 120/1920 = 1/16 and 135/1080 =
            // 1/8, 120/1280 = 3/32 and 135/720 = 3/16.
            CameraPreset preset;
            // Exact in both canvas-relative forms, so the bytes can be compared.
            preset.position = QPointF(120, 135);
            preset.scale = 1.5;
            preset.name = "Close";
            preset.uuid = "{close}";
            d.scene->setCameraPresets({preset});
            ASSERT_TRUE(d.doc->saveScene(dir->filePath("scene.ksprj")));
            saved = d.text();
        }
        Doc back(library);
        ASSERT_EQ(back.doc->loadScene(dir->filePath("scene.ksprj")), SFR_SUCCESS);
        auto* scene = dynamic_cast<SceneEditor*>(back.doc->findObjectName(name, 0));
        ASSERT_TRUE(scene);
        EXPECT_EQ(scene->duration(), 250);
        EXPECT_EQ(scene->currentSceneFrame(), 17);
        EXPECT_EQ(scene->brush().color(), QColor(10, 20, 30));
        EXPECT_EQ(scene->cameraPresets().value(0).name, "Close");
        EXPECT_EQ(scene->cameraPresets().value(0).position, QPointF(120, 135));
        EXPECT_EQ(scene->transitionPosition(), 1);
        // Comparing line by line makes a failure name the lines that differ. The loop stops at the
        // shorter text to stay in range, and the size check after it catches missing or extra
        // lines.
        const QList<QByteArray> a = back.text().split('\n'), b = saved.split('\n');
        for (int i = 0; i < std::min(a.size(), b.size()); ++i)
            EXPECT_EQ(a[i].toStdString(), b[i].toStdString());
        EXPECT_EQ(a.size(), b.size());
    }
}
