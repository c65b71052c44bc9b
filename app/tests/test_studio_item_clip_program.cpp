// The operator's road from the clip page to air: a clip picked in the standalone studio's clip
// page and saved with Ctrl+S, the saved package played in M/E 1 and taken to program: the
// program and its recording, decoded by ffmpeg, show the picked clip's four quadrants upright.
#include "app/studio/KinetStudio.h"
#include "app/studio/KinetStudioForm.h"
#include "app/studio/itempages/ClipProperty.h"
#include "app/studio/properties/PropertyView.h"
#include "app/studio/propertypages/PropertyUi.h"
#include "app/tests/QuadrantClip.h"
#include "app/tests/SceneProgramFixture.h"
#include "app/tests/StudioTestSupport.h"
#include "libkinetengine/tests/EngineTestSupport.h"
#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/MultiSelEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libwidgets/widgets/containers/TabWidget.h"
#include "libwidgets/widgets/lists/ComboFileChooser.h"

using namespace scenetest;

namespace {

class ClipOnAir : public SceneProgramTest {};

} // namespace

TEST_F(ClipOnAir, AClipPickedInTheStudioPlaysOnProgram)
{
    const QString quadrants = home.path() + "/quadrants.mp4";
    ASSERT_TRUE(apptest::makeQuadrantClip(quadrants, 6.0, 320, 180));
    const QString path = package("clip", QString("create Clip - Feed {\"displayType\":true,%1,\"mediaPreset\":"
                                                 "{\"mediaInfo\":{\"kind\":64,\"id\":\"clip-1\"}}}")
                                             .arg(placed(0, 0, kW, kH)));
    {
        auto studio = std::make_unique<KinetStudio>(nullptr);
        ASSERT_TRUE(studio->initializeGui());
        ASSERT_TRUE(studio->initializeEngine(ProjectPreset(), nullptr));
        ASSERT_TRUE(studio->initializeProject(path));
        studio->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(studio.get()));
        PropertyView* panel = studio->propertyView();
        studio->form()->propertyTab->setCurrentWidget(panel);
        KStudio::SceneEditor* scene = studio->sceneManager()->currentScene();
        ASSERT_NE(scene, nullptr);
        auto* clip = dynamic_cast<KStudio::BaseEditor*>(scene->findChildAlias("Feed"));
        ASSERT_NE(clip, nullptr);
        scene->getSelection()->setSelection({clip});
        ComboFileChooser* chooser = panel->propertyPage()->clipGroup->clipUrl;
        ASSERT_TRUE(apptest::waitUntil([chooser] { return chooser->isVisible(); }));
        // As the chooser's open button leaves it: the picked file current.
        chooser->addItems({quadrants});
        chooser->setFileName(quadrants);
        QApplication::setActiveWindow(studio.get());
        QTest::keyClick(chooser, Qt::Key_S, Qt::ControlModifier);
        studio->hide();
    }

    open(25.0);
    ASSERT_NE(sceneInSlot(0, path), nullptr);
    toProgram("M/E 1");
    QString why;
    EXPECT_TRUE(programShows([&](const QImage& p) { return enginetest::quadrantsUpright(p, &why, 60); }, 20000))
        << why.toStdString();
    const QString recorded = record([] { QTest::qWait(1500); });
    ASSERT_FALSE(recorded.isEmpty());
    const QImage frame = recordedFrame(recorded, 0.5);
    ASSERT_FALSE(frame.isNull());
    EXPECT_TRUE(enginetest::quadrantsUpright(frame, &why, 60)) << why.toStdString();
}
