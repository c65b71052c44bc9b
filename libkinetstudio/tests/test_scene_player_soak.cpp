// The scene player under churn: while the engine renders the player's scene at 60 frames per
// second and its audio callback mixes the scene's sound, the user-interface thread makes,
// moves and deletes 200 objects whose sources notify it from their own threads. A few
// seconds here; TQ_SOAK_SECONDS sets a longer run (60 for the full soak).

#include "EngineSourceFixture.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/media/BaseKinet.h"
#include "libkinetstudio/media/ImageEditor.h"
#include "libkinetstudio/media/VideoCaptureEditor.h"
#include "libkinetstudio/shapes/CanvasLock.h"

#include "libcommon/audio/AudioMonitor.h"
#include "libkinetengine/tests/ToneSource.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QImage>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace KStudio;

namespace {

// Runs three threads against one scene: one renders frames, one pulls mixed audio, and the test's
// own thread creates, moves and destroys objects in rounds. Every change to the scene's objects is
// made under a CanvasLocker, taken afresh for each object so that rendering can get in between. An
// atomic flag ends both helper threads, and they are joined before the player is taken off program
// and deleted.
class ScenePlayerSoak : public StudioTest::EngineSourceTest {};

TEST_F(ScenePlayerSoak, ObjectsComeMoveAndGoWhileTheSceneRendersAndSounds)
{
    // A value that is set but is not a number reads as 0; then no round runs and the check on
    // rounds fails.
    const int seconds = qEnvironmentVariableIsSet("TQ_SOAK_SECONDS") ? qEnvironmentVariableIntValue("TQ_SOAK_SECONDS") : 3;
    auto dir = tqtest::scratchDir();
    const QString picture = dir->filePath("dot.png");
    QImage dot(8, 8, QImage::Format_ARGB32);
    dot.fill(Qt::yellow);
    ASSERT_TRUE(dot.save(picture));
    // Stands in for camera sources: each one is a tone generator that takes over the requested
    // preset, so no capture hardware is needed.
    engine->registry()->setCreator(EnumType::MediaCapture, [](MediaPreset& p) -> Media* {
        auto* tone = new tqtest::ToneSource(500, 1000.0);
        *tone->mediaPreset() = p;
        return tone;
    });

    MediaPreset p;
    p.videoOutput()->width = kW;
    p.videoOutput()->height = kH;
    p.mediaInfo()->kind = EnumType::MediaScene;
    auto* player = new BaseKinet(p, false);
    ASSERT_TRUE(player->newScene());
    engine->addMedia(player);
    engine->setProgram(0, player);
    engine->fadeToBlack(false, 0.04);
    player->play(false);

    std::atomic<bool> stop{false};
    std::thread frames([&] {
        while (!stop.load()) {
            engine->timerCallback();
            // The pause comes on top of the time the callback takes, so the real rate lies
            // somewhat below 60 frames per second.
            std::this_thread::sleep_for(std::chrono::microseconds(16667));
        }
    });
    std::thread sound([&] {
        std::vector<unsigned char> block(4096);
        while (!stop.load()) {
            KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
            std::this_thread::sleep_for(std::chrono::milliseconds(21));
        }
    });

    SceneManager* doc = player->sceneManager();
    // Taken once both threads are running, so frames rendered before this point do not count
    // towards the final check.
    const qint64 framesBefore = engine->framesRendered();
    QElapsedTimer clock;
    clock.start();
    int rounds = 0;
    // The time is checked only between rounds, so a round that has begun always deletes what it
    // made.
    while (clock.elapsed() < seconds * 1000) {
        std::vector<BaseEditor*> made;
        for (int i = 0; i < 200; ++i) {
            MediaPreset source(project);
            if (i % 2) {
                // Odd numbers make captures and even ones images, 100 of each. The captures share
                // seven ids, cam0 to cam6, so many objects ask for the same source at once.
                source = StudioTest::cameraPreset(project, QString("cam%1").arg(i % 7));
            } else {
                source.mediaInfo()->kind = EnumType::MediaImage;
                source.mediaInfo()->url = picture;
            }
            QMap<QString, PropertyValue> map;
            map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
            map.insert("reference", PropertyValue{PT_BOOL, true, QString()});
            map.insert("mediaPreset", PropertyValue{PT_MEDIA_PRESET, QVariant::fromValue(source), QString()});
            CanvasLocker lock; // what a frame renders changes under the canvas-change mutex
            BaseEditor* object = doc->createEditorObject(player->scene(), i % 2 ? "VideoCapture" : "Image", map,
                                                         false, true, true);
            ASSERT_NE(object, nullptr);
            made.push_back(object);
        }
        for (int step = 0; step < 5; ++step) {
            for (size_t i = 0; i < made.size(); ++i) {
                CanvasLocker lock;
                static_cast<NodeEditor*>(made[i])->setPosition(QPointF((i * 7 + step * 3) % kW, (i * 3 + step) % kH));
            }
            // Notifications queued for this thread are delivered while the objects still exist;
            // the call after the deletions handles those left over.
            QCoreApplication::processEvents();
        }
        for (BaseEditor* object : made) {
            CanvasLocker lock;
            doc->destroyEditorObject(object, false);
        }
        QCoreApplication::processEvents();
        ++rounds;
    }
    stop = true;
    // Both threads must have ended before the engine is ticked by hand below, or two threads would
    // drive its frames at once.
    frames.join();
    sound.join();
    QCoreApplication::processEvents();
    EXPECT_GE(rounds, 1);
    // For 3 seconds this asks for more than 30 frames where about 180 are aimed at, which leaves
    // room for waits on the lock and slow machines.
    EXPECT_GT(engine->framesRendered(), framesBefore + 10 * seconds) << "frames went on during the churn";

    engine->setProgram(0, nullptr);
    ASSERT_TRUE(enginetest::tickEngine(*engine, view));
    engine->deleteMedia(&owner, player);
    // Neither the player nor a source made during the churn may remain registered.
    EXPECT_TRUE(engine->mediaList().isEmpty());
}

} // namespace
