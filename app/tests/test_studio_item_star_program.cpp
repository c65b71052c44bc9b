// The operator's road from the Property group to air: a star's corner count typed in the
// standalone studio's star page and saved with Ctrl+S, the saved package played in M/E 1 and
// taken to program: the program and its recording, decoded by ffmpeg, show a seven-pointed star.
#include "app/studio/KinetStudio.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/itempages/ShapePages.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/propertypages/PropertyUi.h"
#include "app/tests/SceneProgramFixture.h"
#include "app/tests/StudioTestSupport.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/values/SpinBox.h"

#include <QJsonObject>
#include <QLineEdit>
#include <QtMath>

using namespace scenetest;

namespace {

// Radii in scene units. pointsOf measures on the circle halfway between them, and the test builds
// the star from the same constants, so the two cannot drift apart.
constexpr int kTip = 70;
constexpr int kBase = 30;

// The red runs met going once round the circle between the star's inner and outer radius.
int pointsOf(const QImage& picture)
{
    const QPointF centre(picture.width() / 2.0, picture.height() / 2.0);
    // The circle lies at (70 + 30) / 2 = 50 scene units, where each point of the star is cut
    // separately. Scaling by the height lets pictures of other sizes be measured too: at half of
    // kH the radius is 25 pixels.
    const double radius = (kTip + kBase) / 2.0 * picture.height() / kH;
    int runs = 0;
    bool inside = false;
    bool first = false;
    // Half a degree per sample. At a radius of 50 pixels that is a step of about 0.44 pixels, so
    // no point or gap is jumped over.
    const int samples = 720;
    for (int i = 0; i < samples; ++i) {
        const double angle = 2 * M_PI * i / samples;
        const QPoint at = (centre + radius * QPointF(std::cos(angle), std::sin(angle))).toPoint();
        const bool red = near(picture.pixelColor(at), 255, 0, 0, 90);
        if (i == 0)
            first = red;
        if (red && !inside)
            ++runs;
        inside = red;
    }
    // If angle 0 lies inside a point, that point is counted at the start and again at the end:
    // seven points give 8 runs, less 1. The test for more than one run keeps a circle that is red
    // all round at 1 instead of 0.
    if (first && inside && runs > 1)
        --runs; // the run across the starting angle
    return runs;
}

class StarOnAir : public SceneProgramTest {};

} // namespace

TEST_F(StarOnAir, SevenPointsTypedInTheStudioAreASevenPointedStarOnProgram)
{
    // The box is 140 units wide and high around the middle of the scene. pointsOf takes the
    // picture's middle as the star's centre, so moving the star would spoil the count.
    const QString path =
        package("star", QString("create PolygonShape - Star {\"displayType\":true,%1,\"starShape\":true,"
                                "\"polygonPreset\":{\"cornerCount\":5,\"rotation\":0,\"baseRadius\":%2,"
                                "\"tipRadius\":%3,\"baseRoundness\":0,\"tipRoundness\":0},%4}")
                            .arg(placed(kW / 2 - kTip, kH / 2 - kTip, 2 * kTip, 2 * kTip))
                            .arg(kBase)
                            .arg(kTip)
                            .arg(flat("#ffff0000")));
    {
        // The block destroys the studio before the package is opened for air, so what is played
        // can only come from the file that Ctrl+S wrote.
        auto studio = std::make_unique<KinetStudio>(nullptr);
        ASSERT_TRUE(studio->initializeGui());
        ASSERT_TRUE(studio->initializeEngine(ProjectPreset(), nullptr));
        ASSERT_TRUE(studio->initializeProject(path));
        studio->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
        PropertyView* panel = studio->propertyView();
        // The points box becomes visible only with its tab in front and a star selected, and the
        // clicks and keys below need it visible. Hence the tab first, then the selection, then the
        // wait.
        studio->form()->propertyTab->setCurrentWidget(panel);
        KStudio::SceneEditor* scene = studio->sceneManager()->currentScene();
        ASSERT_NE(scene, nullptr);
        auto* star = dynamic_cast<KStudio::BaseEditor*>(scene->findChildAlias("Star"));
        ASSERT_NE(star, nullptr);
        scene->getSelection()->setSelection({star});
        SpinBox* points = panel->propertyPage()->starGroup->starPoints;
        ASSERT_TRUE(apptest::waitUntil([points] { return points->isVisible(); }));
        QTest::mouseClick(points, Qt::LeftButton);
        auto* edit = points->findChild<QLineEdit*>();
        // Without selecting the old text, the 7 would be added to the 5 instead of replacing it.
        // Return then commits the value before the save.
        edit->selectAll();
        QTest::keyClicks(edit, "7");
        QTest::keyClick(edit, Qt::Key_Return);
        // Qt delivers a window shortcut only in the active window, so the studio is activated
        // before Ctrl+S is sent.
        QApplication::setActiveWindow(studio.get());
        QTest::keyClick(points, Qt::Key_S, Qt::ControlModifier);
        studio->hide();
    }
    // Checked before going on air, so that a failed edit or save is not mistaken for a fault in
    // playing the star.
    const QJsonObject saved =
        studiotest::savedValue(path, "@Star", "polygonPreset", QString("%1x%2").arg(kW).arg(kH)).toObject();
    ASSERT_EQ(saved.value("cornerCount").toInt(), 7);

    open(25.0);
    ASSERT_NE(sceneInSlot(0, path), nullptr);
    toProgram("M/E 1");
    EXPECT_TRUE(programShows([](const QImage& p) { return pointsOf(p) == 7; }))
        << "program shows " << pointsOf(program()) << " points";
    // Recording lasts while the callback waits, here 1.5 seconds, which leaves material on both
    // sides of the frame taken below.
    const QString recorded = record([] { QTest::qWait(1500); });
    ASSERT_FALSE(recorded.isEmpty());
    const QImage frame = recordedFrame(recorded, 0.5);
    ASSERT_FALSE(frame.isNull());
    EXPECT_EQ(pointsOf(frame), 7);
}
