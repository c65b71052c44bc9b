// The camera, transition and safe-area pages of the studio's property panel, with nothing
// selected, worked with the mouse and keys in the standalone studio: the camera's hidden axes
// written back with the shown one, zoom rounding, a scene whose camera kinet is missing taking no
// edit, the easing list, the transition's position and resets, and the safe area kept in the
// settings across a restart.
#include "app/studio/canvas/ViewManager.h"
#include "app/studio/propertypages/EasingList.h"
#include "app/studio/propertypages/KinetUi.h"
#include "app/studio/propertypages/SafeAreaUi.h"
#include "app/studio/propertypages/TransitionUi.h"
#include "app/studio/properties/taskpanel/ActionGroup.h"
#include "app/tests/PropertyPanelFixture.h"
#include "app/tests/StudioCanvasSupport.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/canvas/DrawUtils.h"
#include "libkinetstudio/model/PropertyBase.h"
#include "libkinetstudio/values/FillStyle.h"
#include "libwidgets/widgets/containers/CheckBox.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QMutexLocker>
#include <QPushButton>
#include <QStackedWidget>
#include <QSettings>
#include <QToolButton>

using namespace KStudio;

namespace {

class ScenePages : public PanelStudio {
protected:
    QString documentScript() const override
    {
        return "new\n"
               "create RectangleShape - Box {\"displayType\":true,\"size\":[-20,-10,40,20],\"position\":[60,60]}\n";
    }
    void showScene()
    {
        select({});
        studio->presentPropertiesView(nullptr);
        ASSERT_EQ(panel->stackedWidget()->currentIndex(), 1);
    }
    // A camera kinet named by the scene's "cameraUUID" (or not).
    void kinets(bool current)
    {
        CameraPreset first;
        first.uuid = "first";
        CameraPreset second;
        second.uuid = "second";
        second.position = QPointF(7, 8);
        scene->setCameraPresets({first, second});
        scene->setCameraUUID(current ? "second" : "elsewhere");
    }
    SpinBox* camera(const char* name) { return panel->cameraPage()->findChild<SpinBox*>(name); }
    static double radians(double degrees) { return DrawUtils::degreeToRadian(degrees); }
};

} // namespace

TEST_F(ScenePages, TheHiddenCameraAxesAreWrittenBackWithTheShownOne)
{
    kinets(true);
    scene->setCameraRotate(QVector3D(0.1f, 0, 0));
    scene->setCameraScale(1.256);
    showScene();
    EXPECT_TRUE(camera("cameraRotateX")->isHidden());
    EXPECT_EQ(camera("cameraRotateX")->value(), 6) << "5.73 degrees rounded";
    EXPECT_EQ(camera("cameraScale")->value(), 126);
    type(camera("cameraRotateZ"), 15);
    const QVector3D turn = scene->cameraRotate();
    EXPECT_FLOAT_EQ(turn.x(), float(radians(6)));
    EXPECT_FLOAT_EQ(turn.z(), float(radians(15)));
    // Changing the duration leaves the zoom as stored.
    type(camera("duration"), 30);
    EXPECT_EQ(scene->cameraDuration(), 30);
    EXPECT_DOUBLE_EQ(scene->cameraScale(), 1.256);
    // The easing's item data is the curve stored.
    auto* easing = panel->cameraPage()->findChild<ComboBox*>("easing");
    ASSERT_EQ(easing->count(), EasingList::CurveCount);
    EXPECT_EQ(easing->itemText(0).toStdString(), "Linear");
    EXPECT_EQ(easing->itemText(3).toStdString(), "InOutQuad");
    EXPECT_EQ(easing->iconSize(), QSize(24, 20));
    easing->setCurrentIndex(3);
    EXPECT_EQ(scene->cameraEasing(), 3);
    // The kinet's record follows a placement once the scene has a rendered frame to take its
    // thumbnail from; wait for a copy of one to have reached the window, so the edit does not
    // race it.
    ASSERT_TRUE(apptest::waitUntil([this] { return studio->sceneManager()->scenePicture.publishedSerial() > 0; }, 10000));
    type(camera("cameraPosX"), 40);
    EXPECT_EQ(scene->cameraPosition().x(), 40);
    EXPECT_EQ(scene->cameraPresets().at(0).position, QPointF()) << "only the current kinet follows";
    EXPECT_EQ(scene->cameraPresets().at(1).position, QPointF(40, 0)) << "the current kinet takes both boxes";
    EXPECT_FALSE(scene->cameraPresets().at(1).thumbnail.isNull());
}

// A placement typed on the page refreshes the current kinet's thumbnail from the picture the
// canvas shows, the right way up: a red box over the canvas's top-left quarter is at the
// thumbnail's top left.
TEST_F(ScenePages, APlacementTypedRefreshesTheKinetsThumbnailTheRightWayUp)
{
    kinets(true);
    unsigned drawnBefore = 0;
    {
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        BaseEditor* box =
            studiotest::addRectangle(studio->sceneManager(), scene, QRectF(0, 0, 960, 540), QPointF(480, 270));
        ASSERT_NE(box, nullptr);
        box->getProperty("fill")->setVariantValue(QVariant::fromValue(FillStyle(1, QColor(Qt::red))));
        box->getProperty("position")->setVariantValue(QPointF(480, 270));
        drawnBefore = studio->sceneManager()->sceneFramesDrawn.load();
    }
    showScene();
    ASSERT_TRUE(apptest::waitUntil(
        [&] { return studio->sceneManager()->scenePicture.publishedSerial() > drawnBefore; }, 20000))
        << "a picture drawn with the box reaches the window";
    type(camera("cameraPosX"), 1);
    const QPixmap thumbnail = scene->cameraPresets().at(1).thumbnail;
    ASSERT_FALSE(thumbnail.isNull());
    const QImage picture = ImageOps::converted(thumbnail.toImage(), QImage::Format_RGB32);
    EXPECT_TRUE(canvastest::isRed(picture.pixelColor(20, 15))) << "the right way up";
    EXPECT_FALSE(canvastest::isRed(picture.pixelColor(picture.width() - 20, picture.height() - 13)));
}

TEST_F(ScenePages, ASceneWhoseKinetIsMissingTakesNoCameraEdit)
{
    kinets(false);
    showScene();
    type(camera("cameraRotateZ"), 30);
    type(camera("cameraPosX"), 12);
    type(camera("duration"), 10);
    EXPECT_EQ(scene->cameraRotate(), QVector3D());
    EXPECT_EQ(scene->cameraPosition(), QPointF());
    EXPECT_EQ(scene->cameraDuration(), 60);
}

TEST_F(ScenePages, TheTransitionPageWritesTheSceneAndShowsAfterTheCamera)
{
    showScene();
    TransitionUi* page = panel->transitionPage();
    ASSERT_NE(panel->group("Transition"), nullptr);
    EXPECT_FALSE(panel->group("Transition")->isHidden());
    auto* end = page->findChild<QPushButton*>("endPosition");
    ASSERT_TRUE(apptest::waitUntil([&] { return end->isVisible(); }));
    QTest::mouseClick(end, Qt::LeftButton);
    EXPECT_EQ(scene->transitionPosition(), 1);
    QTest::mouseClick(end, Qt::LeftButton);
    EXPECT_EQ(scene->transitionPosition(), 1) << "clicked again, still the end";
    QTest::mouseClick(page->findChild<QPushButton*>("startPosition"), Qt::LeftButton);
    EXPECT_EQ(scene->transitionPosition(), 0);

    auto* duration = page->findChild<SpinBox*>("duration");
    type(duration, 45);
    EXPECT_EQ(scene->transitionDuration(), 45);
    QTest::mouseClick(page->findChild<QToolButton*>("durationReset"), Qt::LeftButton);
    EXPECT_EQ(scene->transitionDuration(), 60);

    // A stored end position and an easing without an item load without writing.
    auto* easing = page->findChild<ComboBox*>("easing");
    easing->setCurrentIndex(5);
    EXPECT_EQ(scene->transitionEasing(), 5);
    scene->setTransitionPosition(1);
    scene->setTransitionEasing(50);
    page->updateTransition(scene);
    EXPECT_TRUE(end->isChecked());
    EXPECT_EQ(easing->currentIndex(), 5);
    EXPECT_EQ(scene->transitionEasing(), 50);
}

TEST_F(ScenePages, TheSafeAreaStartsAtNoneAndKeepsACustomScaleAcrossARestart)
{
    showScene();
    SafeAreaUi* page = panel->safeAreaPage();
    auto* kind = page->findChild<ComboBox*>("safeAreaType");
    EXPECT_EQ(kind->currentIndex(), 0);
    EXPECT_EQ(kind->minimumWidth(), 180);
    EXPECT_TRUE(page->findChild<CheckBox*>("magnet")->isHidden());
    EXPECT_TRUE(page->findChild<CheckBox*>("with43")->isHidden());
    ViewManager* view = ViewManager::instance();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->safeArea().type, 0);
    EXPECT_EQ(view->safeArea().titleColor, QColor(Qt::lightGray));

    kind->setCurrentIndex(1);
    auto* title = page->findChild<SpinBox*>("titleScale");
    auto* action = page->findChild<SpinBox*>("actionScale");
    EXPECT_EQ(title->value(), 90);
    EXPECT_EQ(action->value(), 93);
    EXPECT_FALSE(title->isEnabled());
    EXPECT_EQ(QSettings().value("ks.safearea.type").toInt(), 1);
    EXPECT_FALSE(QSettings().contains("ks.safearea.titlescale"));

    kind->setCurrentIndex(3);
    EXPECT_EQ(title->value(), 100);
    EXPECT_TRUE(title->isEnabled());
    type(title, 85);
    EXPECT_DOUBLE_EQ(QSettings().value("ks.safearea.titlescale").toDouble(), 0.85);
    EXPECT_DOUBLE_EQ(view->safeArea().titleScale, 0.85);

    // A stored 0.856 shows 86 and is written back as 0.86.
    QSettings().setValue("ks.safearea.titlescale", 0.856);
    QSettings().sync();
    studio.reset();
    start();
    page = studio->propertyView()->safeAreaPage();
    EXPECT_EQ(page->findChild<ComboBox*>("safeAreaType")->currentIndex(), 3);
    EXPECT_EQ(page->findChild<SpinBox*>("titleScale")->value(), 86);
    EXPECT_DOUBLE_EQ(QSettings().value("ks.safearea.titlescale").toDouble(), 0.86);
    EXPECT_EQ(ViewManager::instance()->safeArea().type, 3);
    EXPECT_DOUBLE_EQ(ViewManager::instance()->safeArea().titleScale, 0.86);

    // Reset with "Custom": full scales, no magnet, grey, the type kept.
    QTest::mouseClick(page->findChild<QToolButton*>("safeAreaReset"), Qt::LeftButton);
    EXPECT_EQ(page->findChild<SpinBox*>("titleScale")->value(), 100);
    EXPECT_DOUBLE_EQ(QSettings().value("ks.safearea.actionscale").toDouble(), 1.0);
    EXPECT_EQ(page->findChild<ComboBox*>("safeAreaType")->currentIndex(), 3);
}
