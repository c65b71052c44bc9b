// A clip alone on program behind a scene on the studio's canvas: the canvas copies it from the
// engine's own memory (the clip's picture sampled to the canvas's size as it uploads), shows it
// upright and in its colours, follows it as it changes, and shows the mix again as soon as the
// program is something else.
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/studio/canvas/GraphicsView.h"
#include "app/tests/ClipSlotSupport.h"
#include "app/tests/QuadrantClip.h"
#include "app/tests/StudioEmbeddedSupport.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/canvas/GraphicsScene.h"
#include "testsupport/MediaFixtures.h"

#include <QImage>

#include <cstdlib>

using apptest::waitUntil;
using embeddedtest::StudioEmbedded;
using KStudio::SceneManager;
using KStudio::GraphicsScene;
using KStudio::SceneEditor;

namespace {

// The canvas's picture at points of the scene.
QImage canvasShot(GraphicsView* canvas)
{
    canvas->viewport()->repaint();
    return ImageOps::converted(canvas->viewportWidget()->grabFrameBuffer(), QImage::Format_RGB32);
}

// Each channel on the side of the colour's: the clips' pure colours come back through the
// encoding and the HD matrix a little off.
bool near(const QColor& a, QRgb b)
{
    const auto side = [](int got, int wanted) { return wanted >= 128 ? got >= 160 : got <= 96; };
    return side(a.red(), qRed(b)) && side(a.green(), qGreen(b)) && side(a.blue(), qBlue(b));
}

void fillWithProgram(SceneEditor* scene)
{
    KStudio::VirtualPreset onProgram = scene->virtualPreset();
    onProgram.layoutType = LayoutType::Program;
    onProgram.layoutIndex = 0;
    scene->setVirtualPreset(onProgram);
}

void selectProgram(const QString& slot)
{
    ModelManager::instance()->variant(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0)->setValue(slot);
}

} // namespace

TEST_F(StudioEmbedded, ALoneClipOnProgramShowsBehindTheSceneFromTheEnginesMemoryUprightAndTheMixOnceItGoes)
{
    KinetEngine* engine = KinetEngine::instance();
    ASSERT_NE(engine, nullptr);
    // Pictures of 640x360, sampled to the canvas's frame: one that shows its top, and one that
    // changes its colour every second.
    const QString quadrants = home.path() + "/quadrants.mp4";
    const QString changing = home.path() + "/changing.mp4";
    ASSERT_TRUE(apptest::makeQuadrantClip(quadrants, 30.0, 640, 360));
    ASSERT_TRUE(tqtest::ffmpeg({"-f", "lavfi", "-i", "color=c=0xFF0000:s=640x360:r=25:d=1", "-f", "lavfi", "-i",
                                "color=c=0x00FF00:s=640x360:r=25:d=1", "-filter_complex",
                                "[0][1]concat=n=2:v=1,loop=loop=30:size=50,format=yuv420p", "-c:v", "libx264", "-g",
                                "25", changing}));
    MediaManager* media = MediaManager::instance();
    ASSERT_TRUE(apptest::clipInSlot(media, preset, 0, quadrants));
    ASSERT_TRUE(apptest::clipInSlot(media, preset, 1, changing));
    selectProgram("CLIP 1");
    ASSERT_TRUE(waitUntil([&] {
        return engine->transition(0)->programMedia() == media->itemOfType(LayoutType::Clip, 0);
    }));

    SceneManager* document = openEditDocument();
    SceneEditor* scene = document->currentScene();
    ASSERT_NE(scene, nullptr);
    fillWithProgram(scene);
    GraphicsView* canvas = studio->graphicsView();
    const QSizeF frame = QSizeF(GraphicsScene::canvasSize());
    const auto at = [&](const QImage& shot, double x, double y) {
        return shot.pixelColor(canvas->mapFromScene(QPointF(frame.width() * x, frame.height() * y)));
    };
    // Red, green / blue, white, as the clip stands: its top at the frame's top.
    QImage shot;
    const auto upright = [&] {
        shot = canvasShot(canvas);
        return near(at(shot, 0.25, 0.25), qRgb(255, 0, 0)) && near(at(shot, 0.75, 0.25), qRgb(0, 255, 0)) &&
               near(at(shot, 0.25, 0.75), qRgb(0, 0, 255)) && near(at(shot, 0.75, 0.75), qRgb(255, 255, 255));
    };
    EXPECT_TRUE(waitUntil(upright, 10000)) << "the canvas shows " << at(shot, 0.25, 0.25).name().toStdString() << " "
                                           << at(shot, 0.75, 0.25).name().toStdString() << " / "
                                           << at(shot, 0.25, 0.75).name().toStdString() << " "
                                           << at(shot, 0.75, 0.75).name().toStdString();
    // The canvas names its frame's size at its first paint: from then on the clip's pictures
    // come from the engine's memory.
    EXPECT_TRUE(waitUntil([&] { return canvas->liveMixCopiesFromMemory() > 0 && upright(); }, 10000))
        << "the lone clip was read back from the mix: " << canvas->liveMixCopies() << " copies";

    // A clip that changes: each of its colours reaches the canvas from the engine's memory.
    selectProgram("CLIP 2");
    const int before = canvas->liveMixCopiesFromMemory();
    for (const QRgb colour : {qRgb(255, 0, 0), qRgb(0, 255, 0), qRgb(255, 0, 0)}) {
        SCOPED_TRACE(QColor(colour).name().toStdString());
        EXPECT_TRUE(waitUntil([&] { return near(at(canvasShot(canvas), 0.5, 0.5), colour); }, 10000))
            << "the canvas shows " << at(canvasShot(canvas), 0.5, 0.5).name().toStdString();
    }
    EXPECT_GT(canvas->liveMixCopiesFromMemory(), before + 1);

    // An empty slot on program: no source stands for the mix, and the canvas shows the empty mix
    // (the frame's own ground through it), not the last clip picture it took.
    selectProgram("CLIP 3");
    const auto clipShown = [&] {
        const QColor centre = at(canvasShot(canvas), 0.5, 0.5);
        return near(centre, qRgb(255, 0, 0)) || near(centre, qRgb(0, 255, 0));
    };
    EXPECT_TRUE(waitUntil([&] { return !clipShown(); }, 10000))
        << "the canvas shows " << at(canvasShot(canvas), 0.5, 0.5).name().toStdString();
    studio->hide();
}
