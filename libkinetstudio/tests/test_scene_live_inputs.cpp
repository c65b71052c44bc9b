// Live inputs of a played scene over real servers, end to end: a scene on program in the real
// engine takes a sound server's input (a PulseAudio null sink fed with a tone) and the
// recording, decoded by ffmpeg, carries the tone; and a local web page shown on program takes
// the operator's click at its top-left corner and a Delete key without any object going.

#include "EngineSourceFixture.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/media/AudioCaptureEditor.h"
#include "libkinetstudio/media/BaseKinet.h"
#include "libkinetstudio/media/SourceLayer.h"
#include "libkinetstudio/media/WebBrowserEditor.h"
#include "libkinetstudio/facade/HostInterfaces.h"

#include "libkinetengine/tests/MovieEngineFixture.h"
#include "libkinetengine/sources/browser/WebBrowser.h"
#include "libwebview/browser/CefManager.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/LiveServers.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFocusEvent>
#include <QGraphicsScene>
#include <QGraphicsSceneMouseEvent>
#include <QKeyEvent>
#include <QUrl>
#include <QVector2D>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

using namespace KStudio;

namespace {

// Each test walks the same path: newPlayer makes a scene, addObject puts an input in it, onProgram
// hands the player to the engine, and frame then drives picture, sound and Qt events by hand, one
// 40 ms step at a time. Nothing advances between calls to frame, so each wait for a result is a
// loop over it. The onAir pointer ties the steps together: frame reads the scene's sound through
// it, and TearDown uses it to take down a player whose test stopped early. This constant is set
// during static initialisation, before gtest runs a test.
const bool kPulseFirst = tqtest::PulseServer::startFirstFor({"SceneLiveInputs"});

class SceneLiveInputs : public StudioTest::EngineSourceTest {
protected:
    // A scene player of the canvas's size with a new scene.
    BaseKinet* newPlayer()
    {
        // The scene has the program's own size, so a scene coordinate is also a program pixel. The
        // caller gets a bare pointer, or null when no scene could be made.
        MediaPreset p;
        p.videoOutput()->width = kW;
        p.videoOutput()->height = kH;
        p.mediaInfo()->kind = EnumType::MediaScene;
        auto* player = new BaseKinet(p, true);
        if (!player->newScene()) {
            delete player;
            return nullptr;
        }
        return player;
    }

    BaseEditor* addObject(BaseKinet* player, const QString& kind, const MediaPreset& preset)
    {
        // The source travels inside the creation map, so the object already has its media when the
        // call returns. The tests cast the result to the concrete editor, which also catches a
        // null or an object of the wrong kind.
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        map.insert("mediaPreset", PropertyValue{PT_MEDIA_PRESET, QVariant::fromValue(preset), QString()});
        return player->sceneManager()->createEditorObject(player->scene(), kind, map, false, true, true);
    }

    void onProgram(BaseKinet* player)
    {
        // Set before the engine calls, so that TearDown cleans up even if the test stops right
        // after this. The fade of 0.04 s lasts one 40 ms frame.
        onAir = player;
        engine->addMedia(player);
        engine->setProgram(0, player);
        engine->fadeToBlack(false, 0.04);
    }

    bool record(const QString& folder)
    {
        // The folder must exist and the profile must be added before recording starts. True means
        // that the engine reports it is recording, not merely that the start was accepted.
        QDir().mkpath(folder);
        engine->addRecordingProfile(enginetest::soundRecordingPreset(folder, kW, kH));
        return engine->startRecording() && enginetest::waitFor([&] { return engine->isRecording(); });
    }

    // One frame at the project's pace: the picture and 40 ms of sound through the mixer; the
    // scene's mixed sound lands in heard.
    bool frame(QElapsedTimer& clock, int index, QByteArray* heard = nullptr)
    {
        if (!enginetest::tickEngine(*engine, view))
            return false;
        // 3840 bytes are 960 stereo samples of 16 bits, which is 20 ms at 48 kHz; the two halves
        // make up the frame's 40 ms.
        std::vector<unsigned char> block(3840);
        for (int half = 0; half < 2; ++half) {
            // The block is reused, so it is zeroed to keep the last half's sound out of the next
            // callback.
            std::fill(block.begin(), block.end(), 0);
            KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
            // Read straight after the callback, because the next half brings new sound. This is
            // the player's own buffer and not the mixer's output in block.
            if (heard && onAir && onAir->audioBuffer())
                heard->append(reinterpret_cast<const char*>(onAir->audioBuffer()), int(block.size()));
        }
        // While an encoder exists, the frame waits up to 5 s for its video queue to empty, so that
        // a slow machine does not pile up pictures.
        if (engine->libEncoder())
            enginetest::waitFor([&] { return engine->libEncoder()->queuedVideoFrames(0) == 0; }, 5000);
        QCoreApplication::processEvents();
        // The deadline counts from the start of the clock and not from the last frame: index 0
        // ends at 40 ms, index 9 at 400 ms. A late frame skips the sleep and the next ones catch
        // up, so delays do not add up. Callers must therefore keep raising the index for as long
        // as they use one clock.
        const qint64 due = qint64(index + 1) * 40;
        if (clock.elapsed() < due)
            QThread::msleep(unsigned(due - clock.elapsed()));
        return true;
    }

    void endProgram(BaseKinet* player)
    {
        // The order matters: recording ends first, then the program is emptied, and one more tick
        // lets the engine draw without the player before it is deleted. Clearing onAir keeps
        // TearDown from deleting it a second time.
        engine->stopRecording();
        engine->setProgram(0, nullptr);
        enginetest::tickEngine(*engine, view);
        engine->deleteMedia(&owner, player);
        onAir = nullptr;
    }

    void TearDown() override
    {
        // Reached with a player still set when a failed ASSERT left the test body early. It must
        // come before the base TearDown, since endProgram needs the engine.
        if (onAir)
            endProgram(onAir);
        StudioTest::EngineSourceTest::TearDown();
    }

    // The player on program, from onProgram to endProgram; null otherwise.
    BaseKinet* onAir = nullptr;
};

TEST_F(SceneLiveInputs, AnAudioInputInAPlayedSceneIsHeardInTheRecording)
{
    ASSERT_TRUE(kPulseFirst);
    tqtest::PulseServer& server = tqtest::PulseServer::shared();
    ASSERT_TRUE(server.running());
    BaseKinet* player = newPlayer();
    ASSERT_NE(player, nullptr);
    MediaPreset input(project);
    input.mediaInfo()->kind = EnumType::MediaAudioInput;
    input.audioDevice()->id = input.audioDevice()->name = "null"; // the null sink's monitor
    input.audioDevice()->api = 3;
    auto* audio = dynamic_cast<AudioCaptureEditor*>(addObject(player, "AudioCapture", input));
    ASSERT_NE(audio, nullptr);
    ASSERT_NE(audio->media(), nullptr) << "the input is open";
    EXPECT_TRUE(listed(audio->media()));

    auto dir = tqtest::scratchDir();
    const QString folder = dir->filePath("rec");
    onProgram(player);
    player->play(false);
    // Atomic because the feeder thread reads it while the test thread writes it.
    std::atomic<bool> stop{false};
    const QByteArray tone = tqtest::PulseServer::tone(1000.0, 2000);
    // From here to the join no ASSERT may leave the test: destroying a std::thread that is still
    // joinable ends the whole process. Results are kept in ticked and heard and are checked after
    // the join.
    std::thread feeder([&] {
        while (!stop.load())
            server.play("null", tone);
    });
    // The sound server takes a moment to deliver the first block; recording starts once the
    // program is heard.
    QElapsedTimer clock;
    clock.start();
    bool ticked = true;
    int at = 0;
    // Only the latest frame's sound is measured, as heard is emptied each time round. The limit of
    // 250 frames is 10 s at 40 ms each.
    for (QByteArray heard; ticked && at < 250 && tqtest::PulseServer::rms(heard) < 0.1; ++at) {
        heard.clear();
        ticked = frame(clock, at, &heard);
    }
    const bool heard = ticked && at < 250;
    if (!heard) {
        stop.store(true);
        feeder.join();
        FAIL() << "the input is never heard in the scene";
    }
    ticked = record(folder);
    // 40 frames of 40 ms give the 1.6 s of recording. Numbering goes on from at, because the clock
    // was not restarted.
    for (int i = 0; i < 40 && ticked; ++i)
        ticked = frame(clock, at + i);
    stop.store(true);
    feeder.join();
    ASSERT_TRUE(ticked);
    // Ends the recording before its file is read; the player is gone after this.
    endProgram(player);

    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString pcm = dir->filePath("sound.raw");
    ASSERT_TRUE(tqtest::ffmpeg({"-i", folder + "/" + files[0], "-map", "0:a:0", "-ac", "2", "-ar", "48000", "-f",
                                "s16le", pcm}));
    QFile raw(pcm);
    ASSERT_TRUE(raw.open(QIODevice::ReadOnly));
    const QByteArray bytes = raw.readAll();
    int loud = 0;
    const double frequency = tqtest::PulseServer::toneFrequency(bytes, 0.1, &loud);
    EXPECT_GE(loud, 60) << "most of the 1.6 s of the input's sound reached the recording";
    // The band is 980 to 1020 Hz, narrow enough to catch a wrong sample rate: 44.1 kHz sound
    // labelled as 48 kHz would come out near 1088 Hz.
    EXPECT_NEAR(frequency, 1000.0, 20.0) << "the 1 kHz tone";
}

#ifdef TQ_WITH_BROWSER

// The program's Delete action: on while the canvas has the keys, off while a page has them.
class DeleteAction : public ISystemManager {
public:
    void presentPropertiesView(BaseEditor*) override {}
    void setEnableAction(int action, bool on) override
    {
        // Only action 0 is recorded; changes to other actions are ignored.
        if (action == 0)
            enabled = on;
    }
    QFont defaultFont() override { return QFont(); }
    bool isAltModifier() override { return false; }
    bool enabled = true;
};

TEST_F(SceneLiveInputs, ALocalPageOnProgramTakesAClickAtItsCornerAndTheDeleteKey)
{
    auto dir = tqtest::scratchDir();
    CefManager::setStorageFolder(dir->filePath("profile"));
    const QString path = dir->filePath("page.html");
    {
        // The inner block closes the file, so the whole page is on disk before the browser loads
        // it.
        QFile page(path);
        ASSERT_TRUE(page.open(QIODevice::WriteOnly));
        // Red over blue until a click: green for one at the page's corner, yellow elsewhere; white
        // once Delete comes.
        page.write(R"PAGE(<!doctype html><html><body style="margin:0;overflow:hidden">
            <div id="top" style="position:absolute;left:0;top:0;width:100%;height:50%;background:rgb(220,30,30)"></div>
            <div id="low" style="position:absolute;left:0;top:50%;width:100%;height:50%;background:rgb(30,30,220)"></div>
            <script>
            function paint(c) { upper.style.background = c; lower.style.background = c; }
            var upper = document.getElementById("top"), lower = document.getElementById("low");
            document.addEventListener("mousedown", function (e) {
                paint(e.clientX == 0 && e.clientY == 0 ? "rgb(30,200,30)" : "rgb(230,230,30)");
            });
            document.addEventListener("keydown", function (e) {
                if (e.key == "Delete") paint("rgb(250,250,250)");
            });
            </script></body></html>)PAGE");
    }
    DeleteAction host;
    library.setSystemManager(&host);
    BaseKinet* player = newPlayer();
    ASSERT_NE(player, nullptr);
    MediaPreset p(project);
    p.mediaInfo()->kind = EnumType::MediaBrowser;
    SourceLayer::setPath(p, QUrl::fromLocalFile(path).toString());
    p.mediaInfo()->width = 1280;
    p.mediaInfo()->height = 720;
    // Permission is needed only while the object is being made, and it is withdrawn at once so
    // that this process-wide setting does not reach later tests.
    WebBrowserEditor::setLocalPagesAllowed(true); // the user's choice
    auto* browser = dynamic_cast<WebBrowserEditor*>(addObject(player, "WebBrowser", p));
    WebBrowserEditor::setLocalPagesAllowed(false);
    ASSERT_NE(browser, nullptr);
    auto* page = dynamic_cast<WebBrowser*>(browser->media());
    ASSERT_NE(page, nullptr);
    // Both conditions are needed: the geometry below relies on the native rectangle, which may
    // still be empty at first.
    ASSERT_TRUE(enginetest::waitFor([&] { return page->isStarted() && !browser->nativeRect().isEmpty(); }, 30000));
    ASSERT_EQ(browser->nativeRect(), QRectF(-640, -360, 1280, 720));
    // The object's origin is its centre. Placed at the canvas centre and scaled by kW/1280, its
    // left edge falls at kW/2 - 640 * kW/1280 = 0, so the page covers the program exactly.
    browser->setPosition(QPointF(kW / 2, kH / 2));
    browser->setScale(QVector2D(float(kW) / 1280, float(kH) / 720));
    onProgram(player);
    player->play(false);

    QElapsedTimer clock;
    clock.start();
    int at = 0;
    QString why;
    // The page paints on the user-interface thread, whose events run between the frames.
    auto shows = [&](const QColor& upper, const QColor& lower) {
        // The timer is invalid on the first pass, which starts it; after that the condition holds
        // each time and the loop ends only through a return. One pixel in the upper half and one
        // in the lower are compared, within 14 per channel, for up to 20 s.
        for (QElapsedTimer wait; wait.isValid() || (wait.start(), true);) {
            if (!frame(clock, at++))
                return false;
            const QImage program = view.image(0);
            if (program.size() == QSize(kW, kH) &&
                tqtest::pixelClose(program, kW / 2, kH / 4, upper.red(), upper.green(), upper.blue(), 255, 14, &why) &&
                tqtest::pixelClose(program, kW / 2, kH * 3 / 4, lower.red(), lower.green(), lower.blue(), 255, 14, &why))
                return true;
            if (wait.elapsed() > 20000)
                return false;
        }
        return false;
    };
    ASSERT_TRUE(shows(QColor(220, 30, 30), QColor(30, 30, 220))) << "the page upright on program: " << why.toStdString();

    browser->interact = true;
    auto mouse = [&](QEvent::Type type, const QPointF& item) {
        QGraphicsSceneMouseEvent event(type);
        event.setPos(item);
        // The item and scene positions must describe the same point, so the scene one is derived
        // through the object's transform.
        event.setScenePos(browser->mapToScene(item));
        event.setButton(Qt::LeftButton);
        // Qt reports the buttons still held after the event, so a release carries none.
        event.setButtons(type == QEvent::GraphicsSceneMouseRelease ? Qt::NoButton : Qt::LeftButton);
        browser->scene()->sendEvent(browser, &event);
    };
    // Item point (-640, -360) is the page's top-left corner. An error of a single page pixel, such
    // as (1, 0), would turn the page yellow instead of green.
    mouse(QEvent::GraphicsSceneMousePress, QPointF(-640, -360));
    mouse(QEvent::GraphicsSceneMouseRelease, QPointF(-640, -360));
    EXPECT_TRUE(shows(QColor(30, 200, 30), QColor(30, 200, 30))) << "the click came at the page's (0, 0): "
                                                                 << why.toStdString();

    // Counted before the key is sent, so that a removed object would show as a difference.
    const int objects = player->scene()->displayChildren().size();
    QFocusEvent in(QEvent::FocusIn), out(QEvent::FocusOut);
    browser->scene()->sendEvent(browser, &in);
    EXPECT_FALSE(host.enabled) << "the canvas's Delete is off while the page has the keys";
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    browser->scene()->sendEvent(browser, &del);
    EXPECT_TRUE(shows(QColor(250, 250, 250), QColor(250, 250, 250))) << "the page took Delete: " << why.toStdString();
    EXPECT_EQ(player->scene()->displayChildren().size(), objects) << "no object went";
    EXPECT_EQ(browser->media(), page);
    browser->scene()->sendEvent(browser, &out);
    EXPECT_TRUE(host.enabled);
    endProgram(player);
    // The host is a local of this test, so the library must drop its pointer before the test
    // returns.
    library.setSystemManager(nullptr);
}

#endif

} // namespace
