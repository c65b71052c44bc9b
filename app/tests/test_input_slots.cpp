// The input slots in the running program: camera entries of the project come back as the
// sources they describe (and unusable ones leave their slots empty), live inputs are shared
// between slots while files are not, a clip's end decides play-list, repeat and automatic
// transition and is acted on once however many threads tell it at once (and also when it comes
// before the play has returned), effect settings come
// back with their clip, stream credentials never reach the project file, and a project whose
// camera is an RTMP stream opens with the stream upright on program. Sources are real: clips
// and stills made by ffmpeg with four coloured quadrants, an nginx-rtmp stream fed by ffmpeg
// -re; other live kinds are generated pictures made through the engine's registry, a camera
// comes from an injected system camera list, and a clip that ends before its play has returned
// is a generated source that tells its end from within its play.
#include "app/control/Model.h"
#include "app/control/ModelData.h"
#include "app/control/ModelManager.h"
#include "app/control/Variant.h"
#include "app/inputs/CameraSetting.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/MediaManager.h"
#include "app/inputs/SourcePath.h"
#include "app/project/ProjectManager.h"
#include "app/render/NormalRenderer.h"
#include "app/switcher/AudioMixerWidget.h"
#include "app/switcher/PTZWidget.h"
#include "app/render/RenderViewGL.h"
#include "app/system/CredentialStore.h"
#include "app/tests/AppTestSupport.h"
#include "app/tests/ProgramPicture.h"
#include "app/window/WindowManager.h"
#include "libcommon/constants/SharedConstants.h"
#include "libcommon/threads/ListenerList.h"
#include "libingest/decklink/DecklinkApi.h"
#include "libkinetengine/sources/decklink/DecklinkCapture.h"
#include "libkinetengine/sources/live/DeviceCapture.h"
#include "libingest/devices/DeviceManager.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/tests/EngineTestSupport.h"
#include "libkinetengine/tests/GeneratedSource.h"
#include "libkinetengine/tests/RtmpReceiver.h"
#include "libwidgets/widgets/values/RangeSlider.h"
#include "testsupport/LiveServers.h"
#include "testsupport/MediaFixtures.h"

#include <QElapsedTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <QScopeGuard>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>

using apptest::TempHome;

namespace {

constexpr int kW = 320;
constexpr int kH = 180;

bool waitUntil(const std::function<bool()>& done, int timeoutMs = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    return done();
}

// Four coloured quadrants (red, green / blue, white), 25 fps, B-frames, 44.1 kHz tone.
QStringList quadrantInputs(double seconds)
{
    QStringList args;
    for (const char* colour : {"0xFF0000", "0x00FF00", "0x0000FF", "0xFFFFFF"})
        args << "-f" << "lavfi" << "-i"
             << QString("color=c=%1:s=%2x%3:r=25:d=%4").arg(colour).arg(kW / 2).arg(kH / 2).arg(seconds);
    return args << "-filter_complex" << "[0][1]hstack[t];[2][3]hstack[b];[t][b]vstack,format=yuv420p[v]";
}

bool makeQuadrantClip(const QString& path, double seconds, bool withSound = true)
{
    QStringList args = quadrantInputs(seconds);
    if (withSound)
        args << "-f" << "lavfi" << "-i" << QString("sine=f=1000:r=44100:d=%1").arg(seconds) << "-map" << "4:a"
             << "-c:a" << "aac";
    args << "-map" << "[v]" << "-c:v" << "libx264" << "-bf" << "2" << "-g" << "25" << path;
    return tqtest::ffmpeg(args);
}

bool makeQuadrantStill(const QString& path)
{
    QStringList args = quadrantInputs(1);
    args << "-map" << "[v]" << "-frames:v" << "1" << path;
    return tqtest::ffmpeg(args);
}

QJsonObject section(const char* key)
{
    return ProjectManager::instance()->jsonObject().value(QLatin1String(key)).toObject();
}

void writeSection(const char* key, const QJsonObject& object)
{
    ProjectManager::instance()->write(QLatin1String(key), object);
}

} // namespace

class InputSlotsTest : public ::testing::Test {
protected:
    // SDL's audio driver for the engine's sound output.
    virtual const char* audioDriver() const { return "dummy"; }
    void SetUp() override
    {
        setenv("SDL_AUDIODRIVER", audioDriver(), 1);
        CredentialStore::setBackend(CredentialStore::memoryBackend());
        DeviceManager::setCameraLister([] {
            return QList<DeviceManager::CameraEntry>{{QByteArray("/dev/video-test"), QStringLiteral("Test Camera")}};
        });
        ModelData defaults(nullptr);
        document = defaults.defaultJson();
        document.insert("APPLICATION",
                        QJsonObject{{"APPNAME", "TornquilTest"}, {"RESOLUTION", "320x180"}, {"FRAMERATE", "25"}});
        preset.videoOutput()->width = kW;
        preset.videoOutput()->height = kH;
        preset.videoOutput()->frameRate = 25;
        manager.setJsonObject(document);
        ASSERT_TRUE(manager.initializeEngine(preset));
        engine = KinetEngine::instance();
        ASSERT_NE(engine, nullptr);
        media = MediaManager::instance();
        model = ModelManager::instance();
        ASSERT_NE(media, nullptr);
        // Live kinds without a device here: generated pictures that keep their settings.
        for (int kind : {EnumType::MediaCapture, EnumType::MediaAudioInput, EnumType::MediaNdi, EnumType::MediaBrowser,
                         EnumType::MediaWebrtc, EnumType::MediaDisplayCapture, EnumType::MediaWindowCapture,
                         EnumType::MediaGameCapture, EnumType::MediaDelayMonitor})
            engine->registry()->setCreator(kind, [this](MediaPreset& p) -> Media* {
                ++made;
                auto* source = new tqtest::GeneratedSource(p);
                source->setSize(kW, kH);
                return source;
            });
        ASSERT_TRUE(folder.isValid());
    }

    void TearDown() override
    {
        if (engine)
            for (int bus = 0; bus < engine->transitions().size(); ++bus) {
                engine->setPreview(bus, nullptr, false);
                engine->setProgram(bus, nullptr);
            }
        if (media)
            media->clearItems();
        DeviceManager::setCameraLister(nullptr);
        CredentialStore::setBackend(nullptr);
    }

    void projectLoad() { manager.projectLoad(home.path() + "/slots.tqprj", preset, true); }
    MediaGroup* slot(int type, int index) const { return media->itemOfType(type, index); }
    void set(int command, int type, int index, const QString& value)
    {
        if (Variant* v = model->variant(command, type, index))
            v->setValue(value, false);
    }
    QString value(int command, int type = LayoutType::Switcher, int index = 0) const
    {
        Variant* v = model->variant(command, type, index);
        return v ? v->strValue : QString();
    }
    // A file source in a CLIP or STILL slot, once the slot has taken it.
    bool fileInSlot(int type, int index, int kind, const QString& path)
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = kind;
        SourcePath::set(p, path);
        if (!media->setMedia(type, index, &p))
            return false;
        return waitUntil([&] { return slot(type, index)->media() != nullptr; });
    }

    TempHome home;
    ProjectManager manager;
    ProjectPreset preset;
    QJsonObject document;
    KinetEngine* engine = nullptr;
    MediaManager* media = nullptr;
    ModelManager* model = nullptr;
    QTemporaryDir folder;
    int made = 0;
};

TEST_F(InputSlotsTest, CameraEntriesComeBackAsTheirSourcesPerType)
{
    projectLoad();
    struct Case {
        int kind;
        const char* type;
        std::function<void(MediaPreset&)> fill;
        std::function<void(const MediaPreset&)> check;
    };
    const std::vector<Case> cases = {
        {EnumType::MediaCapture, "CAPTURE",
         [](MediaPreset& p) {
             p.videoDevice()->name = "/dev/video-test";
             p.videoDevice()->connection = 2;
             p.videoDevice()->format = 3;
         },
         [](const MediaPreset& p) {
             EXPECT_EQ(p.videoDevice()->name, "/dev/video-test");
             EXPECT_EQ(p.videoDevice()->connection, 2);
             EXPECT_EQ(p.videoDevice()->format, 3);
         }},
        {EnumType::MediaAudioInput, "AUDIO",
         [](MediaPreset& p) {
             p.audioDevice()->name = "Null Output Monitor";
             p.audioDevice()->id = "null.monitor";
             p.audioDevice()->api = 0;
             p.audioDevice()->format = 1;
         },
         [](const MediaPreset& p) {
             EXPECT_EQ(p.audioDevice()->name, "Null Output Monitor");
             EXPECT_EQ(p.audioDevice()->id, "null.monitor");
             EXPECT_EQ(p.audioDevice()->format, 1);
             EXPECT_EQ(SourcePath::of(p), "Null Output Monitor");
         }},
        {EnumType::MediaNdi, "NDI",
         [](MediaPreset& p) {
             p.mediaInfo()->display = "HOST (Cam)";
             p.mediaInfo()->source = "HOST (Cam)";
             p.mediaInfo()->ndiUrl = "127.0.0.1:5961";
             p.mediaInfo()->lowBandwidth = true;
             p.mediaInfo()->premultipliedAlpha = true;
         },
         [](const MediaPreset& p) {
             EXPECT_EQ(p.mediaInfo()->source, "HOST (Cam)");
             EXPECT_EQ(p.mediaInfo()->ndiUrl, "127.0.0.1:5961");
             EXPECT_TRUE(p.mediaInfo()->lowBandwidth);
             EXPECT_TRUE(p.mediaInfo()->premultipliedAlpha);
         }},
        {EnumType::MediaBrowser, "BROWSER",
         [](MediaPreset& p) {
             SourcePath::set(p, "http://127.0.0.1:9/page.html");
             p.mediaInfo()->width = 640;
             p.mediaInfo()->height = 360;
             p.screenCaptureInfo()->lowLatency = true;
         },
         [](const MediaPreset& p) {
             EXPECT_EQ(SourcePath::of(p), "http://127.0.0.1:9/page.html");
             EXPECT_EQ(p.mediaInfo()->width, 640);
             EXPECT_TRUE(p.screenCaptureInfo()->lowLatency);
         }},
        {EnumType::MediaWebrtc, "WEBRTC",
         [](MediaPreset& p) {
             p.mediaInfo()->id = "room-7";
             p.mediaInfo()->display = "Guest";
             p.mediaInfo()->transport = "1";
         },
         [](const MediaPreset& p) {
             EXPECT_EQ(p.mediaInfo()->id, "room-7");
             EXPECT_EQ(p.mediaInfo()->display, "Guest");
             EXPECT_EQ(p.mediaInfo()->transport, "1");
         }},
        {EnumType::MediaDisplayCapture, "DISPLAY_CAPTURE",
         [](MediaPreset& p) {
             p.screenCaptureInfo()->screenId = "1";
             p.mediaInfo()->width = 800;
         },
         [](const MediaPreset& p) {
             EXPECT_EQ(p.screenCaptureInfo()->screenId, "1");
             EXPECT_EQ(p.mediaInfo()->width, 800);
             EXPECT_TRUE(p.screenCaptureInfo()->cursor);
         }},
        {EnumType::MediaWindowCapture, "WINDOW_CAPTURE",
         [](MediaPreset& p) { p.screenCaptureInfo()->windowName = "Editor"; },
         [](const MediaPreset& p) { EXPECT_EQ(p.screenCaptureInfo()->windowName, "Editor"); }},
        {EnumType::MediaGameCapture, "GAME_CAPTURE",
         [](MediaPreset& p) {
             p.screenCaptureInfo()->exeName = "game";
             p.audioDevice()->format = 4;
         },
         [](const MediaPreset& p) {
             EXPECT_EQ(p.screenCaptureInfo()->exeName, "game");
             EXPECT_EQ(p.audioDevice()->format, 0) << "game capture keeps no audio format";
         }},
        {EnumType::MediaDelayMonitor, "DELAY_MONITOR", [](MediaPreset&) {}, [](const MediaPreset&) {}},
    };
    QStringList ids;
    for (size_t i = 0; i < cases.size(); ++i) {
        MediaPreset p(preset);
        p.mediaInfo()->kind = cases[i].kind;
        cases[i].fill(p);
        slot(LayoutType::Cam, int(i))->saveCameraSetting(&p);
        const QJsonObject entry = section("CAMERA").value(QString("CAM %1").arg(i + 1)).toObject();
        EXPECT_EQ(entry.value("TYPE").toString(), cases[i].type);
        ids << entry.value("ID").toString();
        EXPECT_TRUE(QRegularExpression("^\\{[0-9a-f-]{36}\\}$").match(ids.last()).hasMatch()) << qPrintable(ids.last());
    }
    EXPECT_EQ(ids.removeDuplicates(), 0);
    media->clearItems();
    media->loadItems();
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].type);
        MediaGroup* s = slot(LayoutType::Cam, int(i));
        ASSERT_NE(s->mediaPreset(), nullptr);
        EXPECT_EQ(s->mediaPreset()->mediaInfo()->kind, cases[i].kind);
        EXPECT_EQ(s->keptPreset.mediaInfo()->kind, cases[i].kind);
        cases[i].check(*s->mediaPreset());
    }
    // A new "ID" at every store.
    MediaPreset again(*slot(LayoutType::Cam, 0)->mediaPreset());
    slot(LayoutType::Cam, 0)->saveCameraSetting(&again);
    EXPECT_NE(section("CAMERA").value("CAM 1").toObject().value("ID").toString(), ids.first());
}

TEST_F(InputSlotsTest, UnusableCameraEntriesLeaveTheirSlotsEmpty)
{
    QJsonObject cameras;
    cameras.insert("CAM 1", QJsonValue());
    cameras.insert("CAM 2", QJsonObject());
    cameras.insert("CAM 3", QJsonObject{{"URL", "rtmp://127.0.0.1:9/live/x"}});
    cameras.insert("CAM 4", QJsonObject{{"TYPE", "decklink"}, {"VIDEO_DEVICE", "/dev/video-test"}});
    cameras.insert("CAM 5", QJsonObject{{"TYPE", "CAPTURE"}, {"VIDEO_DEVICE", "/dev/video-gone"}});
    cameras.insert("CAM 6", QJsonObject{{"TYPE", "WEBRTC"}, {"ROOM_ID", "r1"}, {"USER_NAME", "Ann"}, {"SDP_TYPE", "2"}, {"CONNECT", false}});
    // Absent members take their fallbacks, some unlike a new preset's.
    cameras.insert("CAM 7", QJsonObject{{"TYPE", "NDI"}, {"DISPLAY", "H (A)"}, {"SOURCE", "H (A)"}, {"URL", "127.0.0.1:1"}});
    cameras.insert("CAM 8", QJsonObject{{"TYPE", "CAPTURE"}, {"VIDEO_DEVICE", "/dev/video-test"}});
    document.insert("CAMERA", cameras);
    manager.setJsonObject(document);
    EXPECT_EQ(media->itemCount(), 20) << "two entries name the connected camera";
    int steps = 0;
    QObject::connect(media, &MediaManager::loaded, [&](int type, int n) {
        EXPECT_EQ(type, LayoutType::Cam);
        steps += n;
    });
    projectLoad();
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(slot(LayoutType::Cam, i)->media(), nullptr) << "CAM " << i + 1;
    EXPECT_EQ(steps, 20);
    const MediaModel::MediaInfo* kept = slot(LayoutType::Cam, 5)->keptPreset.mediaInfo();
    EXPECT_EQ(kept->kind, EnumType::MediaWebrtc);
    EXPECT_EQ(kept->id, "r1");
    EXPECT_EQ(kept->display, "Ann");
    EXPECT_EQ(kept->transport, "2");
    EXPECT_FALSE(kept->connect);
    ASSERT_NE(slot(LayoutType::Cam, 6)->mediaPreset(), nullptr);
    EXPECT_FALSE(slot(LayoutType::Cam, 6)->mediaPreset()->mediaInfo()->premultipliedAlpha);
    EXPECT_EQ(section("CAMERA").value("CAM 5").toObject().value("TYPE").toString(), "CAPTURE") << "an absent device keeps its entry";

    // Clearing a slot without an entry stores a null member; with one, the entry goes.
    slot(LayoutType::Cam, 9)->saveCameraSetting(nullptr);
    EXPECT_TRUE(section("CAMERA").value("CAM 10").isNull());
    slot(LayoutType::Cam, 7)->saveCameraSetting(nullptr);
    EXPECT_FALSE(section("CAMERA").contains("CAM 8"));

    // Without a "WEBRTC" object the guest calls get the defaults.
    const CodecPreset webrtc = media->loadWebrtcSetting();
    EXPECT_EQ(webrtc.videoCodec()->width, 1280);
    EXPECT_EQ(webrtc.videoCodec()->height, 720);
    EXPECT_EQ(webrtc.videoCodec()->bitRate, 1200);
    EXPECT_DOUBLE_EQ(webrtc.videoCodec()->frameRate, 30.0);
    EXPECT_EQ(webrtc.audioCodec()->bitRate, 128);
}

TEST_F(InputSlotsTest, LiveInputsAreSharedBetweenSlotsAndFilesAreNot)
{
    projectLoad();
    const QString clip = folder.path() + "/shared.mp4";
    ASSERT_TRUE(makeQuadrantClip(clip, 2.0));
    DeviceManager* devices = manager.deviceManager();
    ASSERT_NE(devices, nullptr);
    MediaPreset* camera = devices->itemOfName("Test Camera");
    ASSERT_NE(camera, nullptr);
    ASSERT_TRUE(media->setMedia(LayoutType::Cam, 0, camera));
    ASSERT_TRUE(media->setMedia(LayoutType::Cam, 1, camera));
    EXPECT_EQ(made, 1);
    ASSERT_NE(slot(LayoutType::Cam, 0)->media(), nullptr);
    EXPECT_EQ(slot(LayoutType::Cam, 0)->media(), slot(LayoutType::Cam, 1)->media());
    EXPECT_EQ(slot(LayoutType::Cam, 0)->media()->refCount(), 2);

    ASSERT_TRUE(fileInSlot(LayoutType::Clip, 0, EnumType::MediaStream, clip));
    ASSERT_TRUE(fileInSlot(LayoutType::Clip, 1, EnumType::MediaStream, clip));
    EXPECT_NE(slot(LayoutType::Clip, 0)->media(), slot(LayoutType::Clip, 1)->media());

    // One slot letting go keeps the shared source for the other.
    ASSERT_TRUE(media->setMedia(LayoutType::Cam, 0, nullptr));
    ASSERT_NE(slot(LayoutType::Cam, 1)->media(), nullptr);
    EXPECT_EQ(slot(LayoutType::Cam, 1)->media()->refCount(), 1);
    // A scene does not load yet: the slot stays empty.
    MediaPreset scene(preset);
    scene.mediaInfo()->kind = EnumType::MediaScene;
    EXPECT_FALSE(media->setMedia(LayoutType::Me, 0, &scene));
    EXPECT_EQ(slot(LayoutType::Me, 0)->media(), nullptr);
}

// A computer with no usable sound output: the engine mixes on the silent output.
class InputSlotsNoSoundTest : public InputSlotsTest {
protected:
    const char* audioDriver() const override { return "no-such-driver"; }
};

TEST_F(InputSlotsNoSoundTest, TheEndOfAClipFollowsThePlayListRepeatAndAutoTransition)
{
    projectLoad();
    const QString clip = folder.path() + "/end.mp4";
    ASSERT_TRUE(makeQuadrantClip(clip, 2.0));
    ASSERT_TRUE(fileInSlot(LayoutType::Clip, 0, EnumType::MediaStream, clip));
    MediaGroup* s = slot(LayoutType::Clip, 0);
    GfxTransition* bus = engine->transition(0);
    const QString other = folder.path() + "/end2.mp4";
    ASSERT_TRUE(makeQuadrantClip(other, 2.0));
    ASSERT_TRUE(fileInSlot(LayoutType::Clip, 1, EnumType::MediaStream, other));
    set(CommandType::MediaAutoTransition, LayoutType::Clip, 1, "1");
    // For real: a clip plays to its end on program and the automatic transition takes it off.
    ASSERT_TRUE(media->setMedia(LayoutType::Cam, 0, manager.deviceManager()->itemOfName("Test Camera")));
    set(CommandType::MediaPlaylist, LayoutType::Clip, 1, "0");
    set(CommandType::MediaRepeat, LayoutType::Clip, 1, "0");
    set(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0, "CLIP 2");
    set(CommandType::SwitcherSelectPvw, LayoutType::Switcher, 0, "CAM 1");
    MediaGroup* second = slot(LayoutType::Clip, 1);
    ASSERT_EQ(bus->programMedia(), second);
    std::vector<int> frames;
    QObject::connect(second, &MediaGroup::positionChanged, [&](int frame) { frames.push_back(frame); });
    set(CommandType::MediaPlay, LayoutType::Clip, 1, "1");
    ASSERT_TRUE(waitUntil([&] { return !frames.empty() && frames.back() >= 40; }, 15000)) << "the clip plays";
    EXPECT_TRUE(std::is_sorted(frames.begin(), frames.end()));
    // Its end, as the decoder reports it (the mixer pulls its sound even with no sound device).
    EXPECT_TRUE(waitUntil([&] { return bus->programMedia() == slot(LayoutType::Cam, 0); }, 15000))
        << "the automatic transition takes the clip off program";
    EXPECT_EQ(frames.back(), 50) << "the slider shows the end";
    // The end reaches the slot's PLAY on the window's thread, which the transition's start need
    // not wait for (with the gaps widened it comes after it).
    EXPECT_TRUE(waitUntil([&] { return value(CommandType::MediaPlay, LayoutType::Clip, 1) == "0"; }, 15000))
        << "PLAY is off at the clip's end";

    struct Row {
        const char* playlist;
        const char* repeat;
        bool onPreview;
        const char* play;   // "[MEDIA] PLAY" afterwards
        const char* select; // "[MEDIA] SELECT" afterwards
        bool autoTake;
    };
    const Row rows[] = {
        {"0", "1", false, "1", "3", false}, // the same item again
        {"0", "0", true, "0", "3", true},   // stop; on program (even on preview too): AUTO
        {"1", "1", false, "1", "0", false}, // last item: back to the first
        {"1", "0", false, "0", "3", true},  // last item: stop, AUTO from program alone
        {"1", "0", true, "0", "3", false},  // ... but not while also on preview
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.playlist) + row.repeat + (row.onPreview ? " preview" : ""));
        // The decision alone: without the background panel's transition the AUTO it starts
        // does not end (and clear the flag) before it is read.
        bus->setTransition(nullptr);
        set(CommandType::MediaPlaylist, LayoutType::Clip, 0, row.playlist);
        set(CommandType::MediaRepeat, LayoutType::Clip, 0, row.repeat);
        set(CommandType::MediaAutoTransition, LayoutType::Clip, 0, "1");
        set(CommandType::MediaSelect, LayoutType::Clip, 0, "3");
        set(CommandType::MediaPlay, LayoutType::Clip, 0, "1");
        engine->setProgram(0, s);
        engine->setPreview(0, row.onPreview ? s : slot(LayoutType::Cam, 0), false);
        Variant* autoValue = model->variant(CommandType::SwitcherAuto, LayoutType::Switcher, 0);
        int autos = 0;
        QMetaObject::Connection counting = QObject::connect(autoValue, QOverload<Model>::of(&Variant::valueChanged),
                                                            [&](Model m) { autos += m.strValue == "1"; });
        s->setEndPlaying(false);
        s->endPlayCallback();
        QCoreApplication::processEvents();
        QObject::disconnect(counting);
        EXPECT_TRUE(s->isEndPlaying());
        EXPECT_EQ(value(CommandType::MediaPlay, LayoutType::Clip, 0), row.play);
        EXPECT_EQ(value(CommandType::MediaSelect, LayoutType::Clip, 0), row.select);
        EXPECT_EQ(autos > 0, row.autoTake);
        set(CommandType::SwitcherAuto, LayoutType::Switcher, 0, "0");
        bus->setTransition(nullptr);
        waitUntil([&] { return bus->state() == GfxTransition::Idle; }, 5000);
    }

}

namespace {

// Holds each end-of-play call of a slot for a while on the thread that makes it, so that the
// threads which tell one end (the audio thread, the decoding thread, the demuxer's repeats)
// are inside the slot's call at once.
struct EndPlayHold {
    static std::atomic<int> holdUs;
    static std::atomic<int> calls;
    static void hold()
    {
        ++calls;
        std::this_thread::sleep_for(std::chrono::microseconds(holdUs.load()));
    }
};
std::atomic<int> EndPlayHold::holdUs{0};
std::atomic<int> EndPlayHold::calls{0};

} // namespace

// A short clip played to its end again and again on program, each end-of-play call of the slot
// held a few milliseconds: the threads that tell an end meet inside the slot's call, none waits
// for another for ever, and the slot acts on each end once (the play stops once per play).
// TQ_CLIP_END_ROUNDS and TQ_CLIP_END_HOLD_US (microseconds) set the rounds and the hold for a
// longer soak.
TEST_F(InputSlotsNoSoundTest, AClipEndToldByThreadsMeetingInTheSlotsCallIsActedOnOnce)
{
    bool given = false;
    const int rounds = qEnvironmentVariableIntValue("TQ_CLIP_END_ROUNDS", &given);
    const int kRounds = given ? std::max(1, rounds) : 12;
    projectLoad();
    const QString clip = folder.path() + "/short.mp4";
    ASSERT_TRUE(makeQuadrantClip(clip, 0.4));
    ASSERT_TRUE(fileInSlot(LayoutType::Clip, 0, EnumType::MediaStream, clip));
    MediaGroup* s = slot(LayoutType::Clip, 0);
    set(CommandType::MediaPlaylist, LayoutType::Clip, 0, "0");
    set(CommandType::MediaRepeat, LayoutType::Clip, 0, "0");
    set(CommandType::MediaAutoTransition, LayoutType::Clip, 0, "0");
    set(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0, "CLIP 1");
    ASSERT_EQ(engine->transition(0)->programMedia(), s);

    const int hold = qEnvironmentVariableIntValue("TQ_CLIP_END_HOLD_US", &given);
    EndPlayHold::holdUs.store(given ? std::max(0, hold) : 5000);
    EndPlayHold::calls.store(0);
    MediaGroup::setEndPlayHook(&EndPlayHold::hold);
    auto unhook = qScopeGuard([] { MediaGroup::setEndPlayHook(nullptr); });
    const int endsBefore = s->playEnds();
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        set(CommandType::MediaPlay, LayoutType::Clip, 0, "1");
        ASSERT_TRUE(waitUntil([&] {
            return s->playEnds() > endsBefore + round && value(CommandType::MediaPlay, LayoutType::Clip, 0) == "0";
        }, 15000)) << "the clip's end was not acted on: " << EndPlayHold::calls.load() << " end-of-play calls so far";
    }
    // Once no call is under way (a pause's removal waits for them) and what they queued has
    // been delivered, every end has been acted on once.
    s->pause();
    bool delivered = false;
    QMetaObject::invokeMethod(s, [&] { delivered = true; }, Qt::QueuedConnection);
    ASSERT_TRUE(waitUntil([&] { return delivered; }, 5000));
    EXPECT_EQ(s->playEnds() - endsBefore, kRounds);
    EXPECT_GE(EndPlayHold::calls.load(), kRounds);
    std::printf("%d clip ends, %d end-of-play calls of the slot, each held %d us\n", kRounds,
                EndPlayHold::calls.load(), EndPlayHold::holdUs.load());
}

namespace {

// A clip that ends the moment it plays: its end is told on a thread of its own before its play
// returns, as the end of a clip of a picture or two can come before the slot that asked for the
// play has gone on to anything else.
class EndsAsItPlays : public tqtest::GeneratedSource {
public:
    using tqtest::GeneratedSource::GeneratedSource;
    void play(bool) override
    {
        std::thread([this] { m_playStatus.forEach([](IPlayStatusCallback* l) { l->endPlayCallback(); }); }).join();
    }
    void addPlayStatusCallback(IPlayStatusCallback* callback) override { m_playStatus.add(callback); }
    void removePlayStatusCallback(IPlayStatusCallback* callback) override { m_playStatus.remove(callback); }

private:
    ListenerList<IPlayStatusCallback> m_playStatus;
};

} // namespace

// PLAY on a clip whose end comes before its play has returned, play after play: the slot acts on
// each end (PLAY goes off at the end of a single clip).
TEST_F(InputSlotsNoSoundTest, AnEndToldBeforeThePlayHasReturnedIsActedOn)
{
    projectLoad();
    MediaGroup* s = slot(LayoutType::Clip, 0);
    set(CommandType::MediaPlaylist, LayoutType::Clip, 0, "0");
    set(CommandType::MediaRepeat, LayoutType::Clip, 0, "0");
    set(CommandType::MediaAutoTransition, LayoutType::Clip, 0, "0");
    MediaPreset p(preset);
    p.mediaInfo()->kind = EnumType::MediaStream;
    EndsAsItPlays clip(p);
    clip.setSize(kW, kH);
    s->setMedia(&clip);
    auto leave = qScopeGuard([s] { s->setMedia(nullptr); });
    const int endsBefore = s->playEnds();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        set(CommandType::MediaPlay, LayoutType::Clip, 0, "1");
        ASSERT_TRUE(waitUntil([&] {
            return s->playEnds() > endsBefore + round && value(CommandType::MediaPlay, LayoutType::Clip, 0) == "0";
        }, 15000)) << "the clip's end was not acted on: PLAY is " << qPrintable(value(CommandType::MediaPlay, LayoutType::Clip, 0));
    }
    EXPECT_EQ(s->playEnds() - endsBefore, 5);
}

TEST_F(InputSlotsTest, EffectSettingsComeBackWithTheirClip)
{
    projectLoad();
    const QString clip = folder.path() + "/marks.mp4";
    ASSERT_TRUE(makeQuadrantClip(clip, 4.0));
    const QString still = folder.path() + "/still.png";
    ASSERT_TRUE(makeQuadrantStill(still));
    QJsonObject entry{{"Crop", QJsonObject{{"Left", -5}, {"Top", 4}, {"Right", 6}, {"Bottom", -1}}},
                      {"Mark", QJsonObject{{"MarkIn", 2.5}, {"MarkOut", -1}}},
                      {"Flip", QJsonValue()},
                      {"Rotate", 2},
                      {"VideoDelay", 40}};
    writeSection("MEDIA_EFFECT", QJsonObject{{"CLIP 1", QJsonObject{{clip, entry}}}});
    EXPECT_EQ(media->markInEffectSetting(LayoutType::Clip, 0, clip), qMakePair(2.5, -1.0));
    EXPECT_EQ(media->markInEffectSetting(LayoutType::Clip, 1, clip), qMakePair(-1.0, -1.0));

    ASSERT_TRUE(fileInSlot(LayoutType::Clip, 0, EnumType::MediaStream, clip));
    MediaGroup* s = slot(LayoutType::Clip, 0);
    EXPECT_EQ(s->crop(), QRect(QPoint(0, 4), QPoint(6, 0)));
    EXPECT_FALSE(s->flip()) << "a null flip changes nothing";
    EXPECT_EQ(s->rotate(), 2);
    EXPECT_EQ(s->mediaPreset()->mediaInfo()->videoDelay, 40);
    EXPECT_DOUBLE_EQ(s->mediaPreset()->positionMark()[0], 2.5);
    EXPECT_DOUBLE_EQ(s->mediaPreset()->positionMark()[1], -1.0);
    RangeSlider* slider = WindowManager::instance()->mediaPositionSlider(LayoutType::Clip, 0);
    ASSERT_NE(slider, nullptr);
    EXPECT_EQ(slider->maximum(), 100) << "4 s at 25 fps";
    EXPECT_EQ(slider->minimumValue(), 63) << "2.5 s x 25 rounded half away from zero";
    EXPECT_EQ(slider->maximumValue(), 100) << "the mark-out is unset: the slider's maximum stays";
    EXPECT_EQ(slider->mainValue(), 63);

    // Saved: an effect's numbers and switches travel, a colour keeps its own value; the still
    // slot never writes marks.
    QList<EffectModel>& effects = s->effectModels();
    EffectModel tint("Color", "Tint");
    tint.setValues({EffectValue("Amount", "", 0.0, 100.0, 42.0), EffectValue("Invert", "", true),
                    EffectValue("Colour", "", QColor(10, 20, 30))});
    tint.setEnabled(true);
    effects.append(tint);
    s->saveEffectSetting();
    const QJsonObject saved = section("MEDIA_EFFECT").value("CLIP 1").toObject().value(clip).toObject();
    EXPECT_EQ(saved.value("Tint").toObject(), (QJsonObject{{"Enable", true}, {"Amount", 42.0}, {"Invert", true}}));
    EXPECT_EQ(saved.value("Mark").toObject().value("MarkIn").toDouble(), 2.5);
    EXPECT_EQ(saved.value("Crop").toObject().value("Left").toInt(), 0);
    QList<EffectValue> changed = effects.last().values();
    changed[0].value = 7.0;
    changed[2].color = QColor(200, 0, 0);
    effects.last().setValues(changed);
    s->loadEffectSetting();
    EXPECT_DOUBLE_EQ(effects.last().values().at(0).value, 42.0);
    EXPECT_EQ(effects.last().values().at(2).color, QColor(200, 0, 0));

    ASSERT_TRUE(fileInSlot(LayoutType::Still, 0, EnumType::MediaImage, still));
    slot(LayoutType::Still, 0)->mediaPreset()->positionMark()[0] = 1.0;
    slot(LayoutType::Still, 0)->saveEffectSetting();
    EXPECT_FALSE(section("MEDIA_EFFECT").value("STILL 1").toObject().value(still).toObject().contains("Mark"));

    // Removing: one clip's entry of a clip slot, a camera slot's whole object.
    media->removeEffectSetting(LayoutType::Clip, 0, clip);
    EXPECT_TRUE(section("MEDIA_EFFECT").contains("CLIP 1"));
    EXPECT_FALSE(section("MEDIA_EFFECT").value("CLIP 1").toObject().contains(clip));
    writeSection("MEDIA_EFFECT", QJsonObject{{"CAM 1", QJsonObject{{"a", QJsonObject{{"Flip", true}}}}}});
    media->removeEffectSetting(LayoutType::Cam, 0, "b");
    EXPECT_FALSE(section("MEDIA_EFFECT").contains("CAM 1"));
}

TEST_F(InputSlotsTest, StreamCredentialsStayOutOfTheProjectAndPlayAgain)
{
    enginetest::RtmpReceiver server;
    ASSERT_TRUE(server.start(folder.path() + "/rtmp"));
    const QString clip = folder.path() + "/feed.mp4";
    ASSERT_TRUE(makeQuadrantClip(clip, 2.0));
    QProcess feed;
    feed.start("ffmpeg", {"-hide_banner", "-loglevel", "error", "-re", "-stream_loop", "-1", "-i", clip, "-c", "copy",
                          "-f", "flv", QString("rtmp://127.0.0.1:%1/live/cam").arg(server.port)});
    ASSERT_TRUE(feed.waitForStarted(5000));
    ASSERT_TRUE(server.waitForPublisher("cam")) << "the feed is published";

    const QString address = QString("rtmp://user:pass@127.0.0.1:%1/live/cam?token=abc&quality=hd").arg(server.port);
    QJsonObject cameras;
    {
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaStream;
        SourcePath::set(p, address);
        manager.setJsonObject(document);
        projectLoad();
        ASSERT_TRUE(media->setMedia(LayoutType::Cam, 0, &p));
        slot(LayoutType::Cam, 0)->saveCameraSetting(&p);
    }
    const QString stored = section("CAMERA").value("CAM 1").toObject().value("URL").toString();
    EXPECT_EQ(stored, QString("rtmp://127.0.0.1:%1/live/cam?quality=hd").arg(server.port));
    set(CommandType::SwitcherSelectPgm, LayoutType::Switcher, 0, "CAM 1");
    const QString path = home.path() + "/stream.tqprj";
    ASSERT_TRUE(WindowManager::instance()->saveProject(path));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray text = file.readAll();
    EXPECT_FALSE(text.contains("pass")) << "no password in the file";
    EXPECT_FALSE(text.contains("token")) << "no token in the file";

    // Reopened: the stream plays again from the stored entry and its secrets, upright on program.
    media->clearItems();
    manager.setJsonObject(QJsonDocument::fromJson(text).object());
    manager.projectLoad(path, preset, true);
    ASSERT_NE(slot(LayoutType::Cam, 0)->mediaPreset(), nullptr) << "the stream opened again";
    EXPECT_EQ(SourcePath::of(*slot(LayoutType::Cam, 0)->mediaPreset()), address);
    EXPECT_EQ(engine->transition(0)->programMedia(), slot(LayoutType::Cam, 0));
    ASSERT_TRUE(waitUntil([&] { return engine->programOpacity() >= 1.0; })) << "the fade from black ends";
    ASSERT_TRUE(waitUntil([&] {
        GLTexture* texture = slot(LayoutType::Cam, 0)->texture();
        return texture && texture->textureFbo();
    })) << "the stream delivers pictures";
    RenderViewGL* view = WindowManager::instance()->renderer();
    auto* renderer = dynamic_cast<NormalRenderer*>(view->currentRenderer());
    ASSERT_NE(renderer, nullptr);
    QString why;
    EXPECT_TRUE(apptest::programShowsQuadrants(view, renderer, &why)) << qPrintable(why);
    feed.kill();
    feed.waitForFinished(3000);

    // A stream that cannot open at load loses its entry and its effect settings (a network
    // stream reconnects by itself: a file that is gone cannot open).
    media->clearItems();
    const QString gone = folder.path() + "/gone.mp4";
    QJsonObject broken = document;
    broken.insert("CAMERA", QJsonObject{{"CAM 2", QJsonObject{{"TYPE", "STREAM"}, {"URL", gone}}}});
    broken.insert("MEDIA_EFFECT", QJsonObject{{"CAM 2", QJsonObject{{gone, QJsonObject{{"Flip", true}}}}}});
    manager.setJsonObject(broken);
    manager.projectLoad(path, preset, true);
    EXPECT_EQ(slot(LayoutType::Cam, 1)->media(), nullptr);
    EXPECT_FALSE(section("CAMERA").contains("CAM 2"));
    EXPECT_FALSE(section("MEDIA_EFFECT").contains("CAM 2"));
}

TEST_F(InputSlotsTest, PlayReportsFromTheSourceThreadReachTheSlotInOrderOnItsOwnThread)
{
    projectLoad();
    const QString clip = folder.path() + "/reports.mp4";
    ASSERT_TRUE(makeQuadrantClip(clip, 2.0));
    ASSERT_TRUE(fileInSlot(LayoutType::Clip, 0, EnumType::MediaStream, clip));
    MediaGroup* s = slot(LayoutType::Clip, 0);
    set(CommandType::MediaPlaylist, LayoutType::Clip, 0, "0");
    set(CommandType::MediaRepeat, LayoutType::Clip, 0, "0");
    std::vector<int> seen;
    bool offThread = false;
    QObject::connect(s, &MediaGroup::positionChanged, [&](int frame) {
        seen.push_back(frame);
        offThread |= QThread::currentThread() != qApp->thread();
    });
    // A slot that goes before its reports arrive.
    MediaGroup* spare = media->createMediaGroup(LayoutType::Clip, 0);
    spare->setMedia(s->media());
    std::thread source([&] {
        s->positionCallback(0.4, false);
        s->positionCallback(0.41, false); // the same frame: reported once
        spare->positionCallback(0.5, false);
        spare->endPlayCallback();
        s->positionCallback(0.8, false);
        s->endPlayCallback();
    });
    source.join();
    EXPECT_TRUE(seen.empty()) << "nothing happens on the source's thread";
    EXPECT_FALSE(s->isEndPlaying());
    delete spare;
    QCoreApplication::processEvents();
    EXPECT_EQ(seen, (std::vector<int>{10, 20, 50})) << "in order; the end shows the slider's maximum";
    EXPECT_FALSE(offThread);
    EXPECT_TRUE(s->isEndPlaying());
    EXPECT_EQ(value(CommandType::MediaPlay, LayoutType::Clip, 0), "0");
}

TEST_F(InputSlotsTest, PtzEntriesGiveTheSlotsTheirPresetsAndGoBackWhole)
{
    QPixmap picture(16, 9);
    picture.fill(Qt::green);
    const QString png = MediaManager::jsonValFromPixmap(picture).toString();
    QJsonObject ptz;
    ptz.insert("CAM 1", QJsonObject{{"PTZ_TYPE", 3}, {"PORTNAME", "NDI"}, {"PROTOCOL", "0"}, {"ADDRESS", "2"},
                                    {"PRESET", QJsonObject{{"0", "Wide"}, {"1", "Wide"}}},
                                    {"SNAPSHOT", QJsonObject{{"0", png}, {"1", png}}}});
    ptz.insert("CAM 2", QJsonObject{{"PTZ_TYPE", 4}, {"PORTNAME", "x"}});
    ptz.insert("CAM 3", QJsonObject{{"PTZ_TYPE", 1}, {"PORTNAME", "127.0.0.1"}, {"PORT", "5678"}, {"PROTOCOL", "1"}});
    document.insert("PTZ", ptz);
    manager.setJsonObject(document);
    projectLoad();
    const PtzSettings& ndi = slot(LayoutType::Cam, 0)->ptzSetting();
    EXPECT_EQ(ndi.type, PtzSettings::LINK_NDI);
    EXPECT_EQ(ndi.address, 2);
    EXPECT_EQ(ndi.presets.value(0), "Wide");
    EXPECT_EQ(ndi.presets.value(1), "Wide") << "equal names keep their own numbers";
    ASSERT_EQ(ndi.snapshots.size(), 2);
    EXPECT_EQ(ndi.snapshots.value(1).toImage().pixelColor(3, 3), QColor(Qt::green));
    EXPECT_EQ(slot(LayoutType::Cam, 1)->ptzSetting().type, PtzSettings::LINK_NONE) << "type 4 is ignored";
    const PtzSettings& tcp = slot(LayoutType::Cam, 2)->ptzSetting();
    EXPECT_EQ(tcp.port, 5678) << "a link that does not open leaves the settings";
    EXPECT_EQ(WindowManager::instance()->ptzWidget()->initializations(), 1);

    slot(LayoutType::Cam, 0)->ptzWrite();
    const QJsonObject written = section("PTZ").value("CAM 1").toObject();
    EXPECT_EQ(written.value("PTZ_TYPE").toInt(), 3);
    EXPECT_EQ(written.value("ADDRESS").toString(), "2");
    EXPECT_FALSE(written.contains("PORT"));
    EXPECT_EQ(written.value("PRESET").toObject().value("1").toString(), "Wide");
    EXPECT_FALSE(MediaManager::pixmapFrom(written.value("SNAPSHOT").toObject().value("0")).isNull());
    EXPECT_TRUE(MediaManager::pixmapFrom(QString()).isNull());
    EXPECT_EQ(MediaManager::jsonValFromPixmap(QPixmap()).toString(), "");
}

namespace {
const bool kPulseFirst = tqtest::PulseServer::startFirstFor({"InputAudioTest"});
}

// The slot and its strip with a real sound input: a PulseAudio null sink's monitor.
class InputAudioTest : public InputSlotsTest {};

TEST_F(InputAudioTest, AnAudioEntryPlaysTheDeviceAndItsStripMeters)
{
    ASSERT_TRUE(kPulseFirst);
    tqtest::PulseServer& server = tqtest::PulseServer::shared();
    ASSERT_TRUE(server.running());
    engine->registry()->setCreator(EnumType::MediaAudioInput, {}); // the real audio capture
    document.insert("CAMERA", QJsonObject{{"CAM 1", QJsonObject{{"TYPE", "AUDIO"}, {"AUDIO_DEVICE", "null"},
                                                                {"AUDIO_DEVICE_ID", "null"}, {"AUDIO_API", 3}}}});
    manager.setJsonObject(document);
    projectLoad();
    MediaGroup* s = slot(LayoutType::Cam, 0);
    ASSERT_NE(s->mediaPreset(), nullptr) << "the audio input opened";
    EXPECT_EQ(s->mediaPreset()->mediaInfo()->kind, EnumType::MediaAudioInput);
    EXPECT_TRUE(s->mediaPreset()->audioDevice()->input) << "an absent AUDIO_INPUT reads true";
    AudioMixerWidget* strip = WindowManager::instance()->audioMixerWidget(LayoutType::Cam, 0);
    ASSERT_NE(strip, nullptr);
    ASSERT_NE(strip->audioMonitor(), nullptr);
    const QByteArray tone = tqtest::PulseServer::tone(440.0, 300, 0.8);
    std::atomic<bool> stop{false};
    std::thread player([&] {
        while (!stop.load())
            server.play("null", tone);
    });
    int highest = 0;
    waitUntil([&] {
        strip->renderVolumeMeter();
        highest = std::max(highest, strip->audioLevelMeter(0)->value());
        return highest >= strip->iec_level(4);
    }, 15000);
    stop.store(true);
    player.join();
    EXPECT_GE(highest, strip->iec_level(4)) << "a loud tone reaches the -10 dB mark";
}

// A camera slot on a board of our DeckLink runtime (its own board model: one loopback board).
class InputDeckLinkTest : public InputSlotsTest {
protected:
    void SetUp() override
    {
        // The test program lies in <build>/bin, the runtime in <build>/runtimes/decklink.
        const QString exe = QFileInfo("/proc/self/exe").canonicalFilePath();
        DecklinkApi::setLibraryFolder(QFileInfo(exe).dir().absoluteFilePath("../runtimes/decklink"));
        InputSlotsTest::SetUp();
    }
    void TearDown() override
    {
        InputSlotsTest::TearDown();
        DecklinkApi::setLibraryFolder(QString());
    }
};

TEST_F(InputDeckLinkTest, AnEntryTakesTheBoardsRecordAndKeepsItsAudioFormat)
{
    projectLoad();
    DeviceManager* devices = manager.deviceManager();
    MediaPreset* board = nullptr;
    for (int i = 0; devices && i < devices->count() && !board; ++i)
        if (devices->itemOfIndex(i)->mediaInfo()->kind == EnumType::MediaDeckLink)
            board = devices->itemOfIndex(i);
    ASSERT_NE(board, nullptr) << "the runtime offers its board";
    MediaPreset saved(*board);
    saved.mediaInfo()->useAlpha = true;
    saved.videoDevice()->connection = 1;
    saved.audioDevice()->format = 3;
    slot(LayoutType::Cam, 0)->saveCameraSetting(&saved);
    QJsonObject entry = section("CAMERA").value("CAM 1").toObject();
    EXPECT_EQ(entry.value("TYPE").toString(), "DECKLINK");
    EXPECT_EQ(entry.value("AUDIO_SELECE_FORMAT").toInt(), 3);
    EXPECT_TRUE(entry.value("USE_ALPHA").toBool());
    // Without "USE_ALPHA" the board's record keeps its own.
    entry.remove("USE_ALPHA");
    writeSection("CAMERA", QJsonObject{{"CAM 1", entry}});
    board->mediaInfo()->useAlpha = false;
    // The board's record and list are the runtime's; its picture is a generated one.
    engine->registry()->setCreator(EnumType::MediaDeckLink, [](MediaPreset& p) -> Media* {
        auto* source = new tqtest::GeneratedSource(p);
        source->setSize(kW, kH);
        return source;
    });
    media->clearItems();
    media->loadItems();
    MediaGroup* s = slot(LayoutType::Cam, 0);
    ASSERT_NE(s->mediaPreset(), nullptr) << "the board's input opened";
    EXPECT_EQ(s->mediaPreset()->mediaInfo()->kind, EnumType::MediaDeckLink);
    EXPECT_EQ(s->mediaPreset()->videoDevice()->name, board->videoDevice()->name);
    EXPECT_EQ(board->videoDevice()->connection, 1) << "the entry's values go into the board's record";
    EXPECT_FALSE(board->mediaInfo()->useAlpha);
    EXPECT_NE(board->audioDevice()->format, 3) << "the audio format comes from the device list";
}

// The board's own capture in a slot, torn down while its frames arrive, round after round: the
// input thread never calls into the slot once it is gone (a crash under the sanitizers before).
TEST_F(InputDeckLinkTest, ASlotWithTheBoardsCaptureIsTornDownWhileItsFramesArrive)
{
    projectLoad();
    DeviceManager* devices = manager.deviceManager();
    MediaPreset* board = nullptr;
    for (int i = 0; devices && i < devices->count() && !board; ++i)
        if (devices->itemOfIndex(i)->mediaInfo()->kind == EnumType::MediaDeckLink)
            board = devices->itemOfIndex(i);
    ASSERT_NE(board, nullptr) << "the runtime offers its board";
    MediaPreset saved(*board);
    slot(LayoutType::Cam, 0)->saveCameraSetting(&saved);
    for (int round = 0; round < 4; ++round) {
        SCOPED_TRACE(round);
        media->clearItems();
        media->loadItems();
        MediaGroup* s = slot(LayoutType::Cam, 0);
        auto* device = dynamic_cast<DeviceCapture*>(s->media());
        ASSERT_NE(device, nullptr) << "the slot holds a device capture";
        auto* capture = dynamic_cast<DecklinkCapture*>(device->delegate());
        ASSERT_NE(capture, nullptr) << "the device capture is the board's";
        ASSERT_TRUE(waitUntil([&] { return capture->framesTaken() > 2; }, 10000)) << "the board's frames arrive";
    }
    media->clearItems();
    QCoreApplication::processEvents();
}
