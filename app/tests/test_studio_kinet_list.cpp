// The studio's camera-kinet panel in the standalone studio: "+" keeps the present view with a
// thumbnail, 20 at most, a chosen kinet moves the camera over the scene's camera duration and
// ends exactly on it, a reorder is stored and reported, the last one removed puts the camera at
// rest.

#include "app/studio/library/KinetListView.h"

#include "app/studio/KinetStudioForm.h"
#include "app/tests/StudioCanvasSupport.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/model/PropertyBase.h"
#include "libkinetstudio/values/FillStyle.h"

#include <QListWidget>
#include <QMutexLocker>
#include <QPushButton>
#include <QSignalSpy>

namespace {

using canvastest::StudioCanvas;

// The uuid is the name in braces, so kinet("Close", ...) can be looked up as "{Close}" without
// keeping the preset. Names within one list must therefore differ, or two presets would share a
// uuid.
KStudio::CameraPreset kinet(const QString& name, const QPointF& position, double scale)
{
    KStudio::CameraPreset preset;
    preset.name = name;
    preset.uuid = "{" + name + "}";
    preset.position = position;
    preset.scale = scale;
    return preset;
}

class StudioKinetList : public StudioCanvas {
protected:
    // Opens an empty scene on disk first and then puts the presets into the live scene, so the
    // panel's list is stale until the initialize() at the end. The waits before that call make
    // sure a thumbnail taken by a test already has the box in it.
    void openWith(const QList<KStudio::CameraPreset>& presets, const QString& current = QString())
    {
        // Declared outside the locked block because it is filled under the mutex but compared
        // after the mutex is released.
        quint64 drawnBefore = 0;
        const QString path = canvastest::writeScene(home.path() + "/vs.ksprj", "", QSize(320, 180));
        open(path, QSize(320, 180));
        {
            QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
            scene()->setCameraPresets(presets);
            scene()->setCameraUUID(current);
            scene()->setCameraDuration(10);
            // A red box over the canvas's top-left quarter.
            KStudio::BaseEditor* box =
                studiotest::addRectangle(studio->sceneManager(), scene(), QRectF(0, 0, 160, 90), QPointF(80, 45));
            box->getProperty("fill")->setVariantValue(QVariant::fromValue(KStudio::FillStyle(1, QColor(Qt::red))));
            // On the 320x180 canvas a quarter is 160x90 with its centre at (80, 45), which is the
            // position given here.
            box->getProperty("position")->setVariantValue(QPointF(80, 45));
            // Read after the box is set up and while the mutex is still held. Only a serial
            // strictly above this count passes the wait below; an equal one may belong to a
            // picture without the box.
            drawnBefore = studio->sceneManager()->sceneFramesDrawn.load();
        }
        // The thumbnails are drawn from the copy of the scene picture made for the window: one
        // of a picture drawn with the box, and a paint of the view after it.
        KStudio::PictureExchange& copies = studio->sceneManager()->scenePicture;
        ASSERT_TRUE(apptest::waitUntil([&] { return copies.publishedSerial() > drawnBefore; }, 20000));
        // Counted only once the new picture is published, so the repaint awaited next comes after
        // it. A count taken earlier could be passed by a paint of the old picture.
        const int before = view()->frameRepaints();
        ASSERT_TRUE(apptest::waitUntil([&] { return view()->frameRepaints() > before; }, 10000));
        panel()->initialize();
    }
    KinetListView* panel() const { return studio->form()->kinetListView; }
    QListWidget* list() const { return panel()->list(); }
    KStudio::SceneEditor* scene() const { return studio->sceneManager()->currentScene(); }
    // Reads the scene's stored presets, not the list's rows, so an order check also proves that
    // the change reached the scene.
    QStringList names() const
    {
        QStringList out;
        for (const KStudio::CameraPreset& preset : scene()->cameraPresets())
            out << preset.name;
        return out;
    }
    // The point is in viewport coordinates, as visualItemRect() gives it, and the row must exist.
    void clickRow(int row)
    {
        QTest::mouseClick(list()->viewport(), Qt::LeftButton, {}, list()->visualItemRect(list()->item(row)).center());
    }
};

} // namespace

TEST_F(StudioKinetList, PlusKeepsThePresentViewWithItsPictureUpToTwenty)
{
    openWith({});
    // Created after openWith(), so signals from loading the panel are not counted.
    QSignalSpy changed(panel(), &KinetListView::kinetChanged);
    QTest::mouseClick(panel()->addButton(), Qt::LeftButton);
    ASSERT_EQ(list()->count(), 1);
    EXPECT_EQ(list()->item(0)->text(), "Kinet 1");
    ASSERT_EQ(scene()->cameraPresets().size(), 1);
    const KStudio::CameraPreset first = scene()->cameraPresets().first();
    EXPECT_EQ(first.name, "Kinet 1");
    EXPECT_EQ(scene()->cameraUUID(), first.uuid) << "the new kinet is the scene's current one";
    EXPECT_EQ(list()->currentItem()->data(Qt::UserRole).toString(), first.uuid);
    EXPECT_FALSE(panel()->isCameraAction()) << "adding moves nothing";
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.at(0).at(1).toInt(), 0);
    EXPECT_TRUE(changed.at(0).at(2).toBool());
    // Its thumbnail shows the red box in the canvas's top-left quarter.
    ASSERT_EQ(first.thumbnail.size(), QSize(140, 78));
    const QImage picture = ImageOps::converted(first.thumbnail.toImage(), QImage::Format_RGB32);
    // Scaled from 140x78 back to 320x180, (20, 15) lies near (46, 35), inside the box, and (120,
    // 65) near (274, 150), outside it. In a picture turned upside down the red would start at
    // about row 39, and this check would fail.
    EXPECT_TRUE(canvastest::isRed(picture.pixelColor(20, 15))) << "the right way up";
    EXPECT_FALSE(canvastest::isRed(picture.pixelColor(120, 65)));
    EXPECT_TRUE(canvastest::isRed(list()->item(0)->icon().pixmap(140, 78).toImage().pixelColor(20, 15)));

    // The present camera is what a kinet keeps.
    {
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        // Both values differ from those of the first kinet, so a preset filled from defaults or
        // copied from its predecessor would fail the checks below.
        scene()->setCameraPosition(QPointF(40, 20));
        scene()->setCameraScale(1.5);
    }
    QTest::mouseClick(panel()->addButton(), Qt::LeftButton);
    ASSERT_EQ(scene()->cameraPresets().size(), 2);
    const KStudio::CameraPreset second = scene()->cameraPresets().last();
    EXPECT_EQ(second.name, "Kinet 2");
    EXPECT_EQ(second.position, QPointF(40, 20));
    EXPECT_DOUBLE_EQ(second.scale, 1.5);
    EXPECT_NE(second.uuid, first.uuid);

    // Twenty: "+" says so and adds nothing.
    QList<KStudio::CameraPreset> full;
    for (int i = 0; i < 20; ++i)
        full << kinet(QString("V%1").arg(i), QPointF(i, i), 1);
    {
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        scene()->setCameraPresets(full);
    }
    // The presets were replaced directly in the scene, so the panel has to rebuild its rows before
    // the count of 20 is tested.
    panel()->initialize();
    QString message;
    // The answer is arranged before the click, because a modal box would hold the click until
    // something closes it.
    studiotest::answerBox(&message);
    QTest::mouseClick(panel()->addButton(), Qt::LeftButton);
    EXPECT_EQ(message, "Kinet|The maximum number of kinet is 20.");
    EXPECT_EQ(scene()->cameraPresets().size(), 20);
    EXPECT_EQ(list()->count(), 20);
}

TEST_F(StudioKinetList, AChosenKinetMovesTheCameraOverItsDurationAndEndsOnIt)
{
    openWith({kinet("Wide", QPointF(0, 0), 1.0), kinet("Close", QPointF(100, 50), 2.0)}, "{gone}");
    EXPECT_EQ(list()->currentRow(), 0) << "an unknown current kinet shows the first";
    EXPECT_FALSE(panel()->isCameraAction()) << "and moves nothing";

    clickRow(1);
    EXPECT_TRUE(panel()->isCameraAction());
    EXPECT_EQ(scene()->cameraUUID(), "{Close}");
    // Half way through the engine's frames drive it somewhere between.
    ASSERT_TRUE(apptest::waitUntil([&] { return scene()->cameraPosition().x() > 0; }, 10000));
    // The end values are compared only after the move has finished; until then the camera may be
    // anywhere between (0, 0) at scale 1 and (100, 50) at scale 2.
    ASSERT_TRUE(apptest::waitUntil([&] { return !panel()->isCameraAction(); }, 20000));
    EXPECT_EQ(scene()->cameraPosition(), QPointF(100, 50));
    EXPECT_DOUBLE_EQ(scene()->cameraScale(), 2.0);

    // Clicking the current one again starts nothing.
    clickRow(1);
    EXPECT_FALSE(panel()->isCameraAction());

}

TEST_F(StudioKinetList, AReorderIsStoredAndReportedAndTheLastOneRemovedRestsTheCamera)
{
    openWith({kinet("A", QPointF(0, 0), 1.0), kinet("B", QPointF(10, 0), 1.0), kinet("C", QPointF(20, 0), 1.0)}, "{A}");
    // The M/E panel's choice: another scene's selects nothing, this scene's selects and moves
    // nothing.
    panel()->kinetChange("another scene", 1);
    EXPECT_EQ(list()->currentRow(), 0);
    panel()->kinetChange(scene()->name(), 1);
    EXPECT_EQ(list()->currentRow(), 1);
    EXPECT_FALSE(panel()->isCameraAction());
    // The selected row and the scene's current kinet now differ: row 1 is B while the scene still
    // holds A.
    EXPECT_EQ(scene()->cameraUUID(), "{A}");

    QSignalSpy changed(panel(), &KinetListView::kinetChanged);
    // Emits the list's signal directly in place of a mouse drag. Item 2 (C) is the moved one and
    // item 0 (A) the target, so C lands in front of A.
    QMetaObject::invokeMethod(list(), "itemMoved", Q_ARG(QListWidgetItem*, list()->item(2)),
                              Q_ARG(QListWidgetItem*, list()->item(0)));
    EXPECT_EQ(names(), (QStringList{"C", "A", "B"}));
    EXPECT_EQ(list()->currentItem()->text(), "C");
    ASSERT_EQ(changed.count(), 1);
    EXPECT_TRUE(changed.at(0).at(2).toBool()) << "the M/E panel reloads its list";

    // "-" takes the current one without asking.
    QTest::mouseClick(panel()->removeButton(), Qt::LeftButton);
    EXPECT_EQ(names(), (QStringList{"A", "B"}));
    EXPECT_EQ(list()->count(), 2);
    // Removing the current kinet can set the camera moving to another one, so each wait lets that
    // end before the next click.
    ASSERT_TRUE(apptest::waitUntil([&] { return !panel()->isCameraAction(); }, 20000));
    QTest::mouseClick(panel()->removeButton(), Qt::LeftButton);
    ASSERT_TRUE(apptest::waitUntil([&] { return !panel()->isCameraAction(); }, 20000));
    {
        QMutexLocker lock(KinetEngine::instance()->canvasChangeMutex());
        // The camera is put well away from rest first. Kinet A itself lies at (0, 0) with scale 1,
        // so without this the final checks could pass with no reset at all. The wait above keeps a
        // running move from overwriting these values.
        scene()->setCameraPosition(QPointF(33, 44));
        scene()->setCameraScale(3.0);
    }
    QTest::mouseClick(panel()->removeButton(), Qt::LeftButton);
    EXPECT_TRUE(names().isEmpty());
    EXPECT_EQ(list()->count(), 0);
    EXPECT_EQ(scene()->cameraPosition(), QPointF(0, 0)) << "the camera at rest";
    EXPECT_DOUBLE_EQ(scene()->cameraScale(), 1.0);
    // One signal for the reorder and one for each of the three removals.
    EXPECT_EQ(changed.count(), 4) << "each change reported";
}
