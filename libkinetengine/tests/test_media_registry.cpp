// The source registry and factory: what each kind makes, sharing rules per kind, reference
// counts, look-ups, deletion that waits for the audio block and for the UI thread, and the sources
// a change under the canvas lock opens before it and closes after it.

#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/SourceSwap.h"
#include "libkinetengine/tests/GeneratedSource.h"

#include "libcommon/constants/SharedConstants.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QThread>

#include <atomic>
#include <thread>

using tqtest::GeneratedSource;
using tqtest::SourceCounters;

namespace {

struct Owner : InitializeCallback {
    Owner(int type = -1, int index = -1)
        : type(type)
        , index(index)
    {
    }
    void initializeCallback() override {}
    void textureCreated(Media*) override {}
    void formatChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    void connectionChanged(const MediaModel::VideoDevice&, const MediaModel::AudioDevice&) override {}
    int layoutType() override { return type; }
    int layoutIndex() override { return index; }
    int type, index;
};

const int kLiveKinds[] = {
    EnumType::MediaCapture, EnumType::MediaAudioInput, EnumType::MediaDeckLink, EnumType::MediaDisplayCapture,
    EnumType::MediaStream,  EnumType::MediaImage,      EnumType::MediaAudioFile, EnumType::MediaRemote,
    EnumType::MediaNdi,     EnumType::MediaBrowser,    EnumType::MediaChat,     EnumType::MediaTicker,
    EnumType::MediaAja,     EnumType::MediaWebrtc,
};

MediaPreset preset(int kind)
{
    MediaPreset p;
    p.mediaInfo()->kind = kind;
    return p;
}

class Registry : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (int kind : kLiveKinds)
            useGenerated(kind);
    }
    void useGenerated(int kind, bool loadOk = true)
    {
        registry.setCreator(kind, [this, loadOk](MediaPreset& p) -> Media* {
            return new GeneratedSource(p, &counters, loadOk);
        });
    }
    MediaRegistry registry;
    SourceCounters counters;
};

} // namespace

TEST(RegistryFactory, MakesNothingForKindsWithoutAClass)
{
    MediaRegistry registry;
    Owner owner;
    const int others[] = {EnumType::MediaWindowCapture, EnumType::MediaGameCapture, EnumType::MediaScene,
                          EnumType::MediaSceneTemplate, EnumType::MediaDelayMonitor, 0, -1, 3, 1 << 22};
    // Network and generated sources, and the page source, load without anything to open first
    // (a page even without an address, test_browser_source.cpp); they are made.
    const QList<int> alwaysLoading = {EnumType::MediaRemote, EnumType::MediaChat, EnumType::MediaTicker,
                                      EnumType::MediaBrowser};
    for (int kind : kLiveKinds) {
        if (alwaysLoading.contains(kind))
            continue;
        MediaPreset p = preset(kind);
        EXPECT_EQ(registry.createMedia(&owner, p, false), nullptr) << "no class yet for kind " << kind;
    }
    for (int kind : others) {
        MediaPreset p = preset(kind);
        EXPECT_EQ(registry.createMedia(&owner, p, true), nullptr) << kind;
    }
    EXPECT_TRUE(registry.mediaList().isEmpty());
}

TEST(RegistryFactory, SharingRulePerKind)
{
    struct Case {
        const char* what;
        int kind;
        std::function<void(MediaPreset&)> existing, requested;
        bool same;
    };
    auto name = [](const char* n, int index = -1) {
        return [=](MediaPreset& p) {
            p.videoDevice()->name = QString::fromLatin1(n);
            p.videoDevice()->deviceIndex = index;
        };
    };
    auto path = [](const char* t) { return [=](MediaPreset& p) { p.mediaInfo()->id = QString::fromLatin1(t); }; };
    auto url = [](const char* t) { return [=](MediaPreset& p) { p.mediaInfo()->url = QString::fromLatin1(t); }; };
    auto liveUrl = [](const char* t) {
        return [=](MediaPreset& p) {
            p.mediaInfo()->url = QString::fromLatin1(t);
            p.mediaInfo()->live = true;
        };
    };
    auto urlAndId = [](const char* u, const char* id) {
        return [=](MediaPreset& p) {
            p.mediaInfo()->url = QString::fromLatin1(u);
            p.mediaInfo()->id = QString::fromLatin1(id);
        };
    };
    auto screen = [](const char* t) {
        return [=](MediaPreset& p) { p.screenCaptureInfo()->screenId = QString::fromLatin1(t); };
    };
    auto window = [](const char* t) {
        return [=](MediaPreset& p) { p.screenCaptureInfo()->windowName = QString::fromLatin1(t); };
    };
    auto ndi = [](const char* source, const char* address, bool low = false, bool audioOnly = false) {
        return [=](MediaPreset& p) {
            p.mediaInfo()->source = QString::fromLatin1(source);
            p.mediaInfo()->ndiUrl = QString::fromLatin1(address);
            p.mediaInfo()->lowBandwidth = low;
            p.mediaInfo()->audioOnly = audioOnly;
        };
    };
    const Case cases[] = {
        {"camera by name", 1, name("Cam A"), name("Cam A"), true},
        {"camera, other name", 1, name("Cam A"), name("Cam B"), false},
        {"camera, name case", 1, name("Cam A"), name("cam a"), false},
        {"camera without name", 1, name(""), name(""), false},
        {"camera ignores index", 1, name("Cam A", 0), name("Cam A", 1), true},
        {"AJA by name", 65536, name("AJA 1"), name("AJA 1"), true},
        {"DeckLink same index", 4, name("DeckLink Duo", 1), name("DeckLink Duo", 1), true},
        {"DeckLink other index", 4, name("DeckLink Duo", 1), name("DeckLink Duo", 2), false},
        {"movie by path", 64, path("/clips/a.mp4"), path("/clips/a.mp4"), true},
        {"movie, other path", 64, path("/clips/a.mp4"), path("/clips/b.mp4"), false},
        {"image by path", 128, path("/img/logo.png"), path("/img/logo.png"), true},
        {"page by address", 8192, path("http://x/"), path("http://x/"), true},
        {"chat by address", 16384, path("chat:1"), path("chat:1"), true},
        {"movie without path", 64, path(""), path(""), false},
        {"stream by its URL only", 64, url("rtmp://cam/live"), url("rtmp://cam/live"), true},
        {"stream, other URL", 64, url("rtmp://cam/live"), url("rtmp://cam/other"), false},
        {"clip by URL against one by id", 64, url("/clips/a.mp4"), path("/clips/a.mp4"), true},
        {"URL wins over a stale id", 64, urlAndId("/clips/a.mp4", "/old.mp4"), path("/clips/a.mp4"), true},
        {"same URL, one live and one not", 64, url("/clips/a.mp4"), liveUrl("/clips/a.mp4"), false},
        {"display", 8, screen("1"), screen("1"), true},
        {"display, other", 8, screen("1"), screen("2"), false},
        {"window", 16, window("Editor"), window("Editor"), true},
        {"game", 32, window("Game"), window("Game"), true},
        {"NDI", 4096, ndi("CAM (1)", "10.0.0.2:5961"), ndi("CAM (1)", "10.0.0.2:5961"), true},
        {"NDI without address", 4096, ndi("CAM (1)", ""), ndi("CAM (1)", ""), false},
        {"NDI low bandwidth differs", 4096, ndi("CAM", "a", true), ndi("CAM", "a", false), false},
        {"NDI audio only differs", 4096, ndi("CAM", "a", false, true), ndi("CAM", "a"), false},
        {"remote stream never", 2048, path("rtmp://x"), path("rtmp://x"), false},
        {"audio capture never", 2, name("Mic"), name("Mic"), false},
        {"peer stream never", 524288, path("p"), path("p"), false},
    };
    for (const Case& c : cases) {
        MediaPreset have = preset(c.kind);
        c.existing(have);
        GeneratedSource existing(have);
        // The rule looks at the existing source's kind only.
        MediaPreset want = preset(EnumType::MediaNone);
        c.requested(want);
        EXPECT_EQ(MediaRegistry::sameInput(&existing, want), c.same) << c.what;
    }
}

TEST_F(Registry, SharedCameraLivesUntilItsLastOwner)
{
    Owner first(3, 0), second(3, 1);
    MediaPreset camera = preset(EnumType::MediaCapture);
    camera.videoDevice()->name = QStringLiteral("USB Camera");
    Media* a = registry.createMedia(&first, camera, true);
    Media* b = registry.createMedia(&second, camera, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a->refCount(), 2);
    EXPECT_EQ(counters.opened.load(), 1);
    EXPECT_EQ(a->layoutIndex(), 0) << "the first owner names the slot";
    registry.deleteMedia(&first, a);
    EXPECT_EQ(counters.alive.load(), 1);
    EXPECT_EQ(registry.mediaList().size(), 1);
    EXPECT_EQ(a->layoutIndex(), 1);
    registry.deleteMedia(&second, a);
    EXPECT_EQ(counters.alive.load(), 0);
    EXPECT_TRUE(registry.mediaList().isEmpty());
}

TEST_F(Registry, ReuseFalseOpensEveryTime)
{
    Owner owner;
    struct Case {
        int kind;
        bool reuse;
        int sources;
    } cases[] = {
        {EnumType::MediaCapture, false, 2}, {EnumType::MediaCapture, true, 1}, {EnumType::MediaDeckLink, true, 1},
        {EnumType::MediaRemote, true, 2},   {EnumType::MediaStream, true, 1},
    };
    for (const Case& c : cases) {
        MediaPreset p = preset(c.kind);
        p.videoDevice()->name = QStringLiteral("Dev");
        p.mediaInfo()->id = QStringLiteral("/a.mov");
        Media* one = registry.createMedia(&owner, p, c.reuse);
        Media* two = registry.createMedia(&owner, p, c.reuse);
        ASSERT_NE(one, nullptr);
        ASSERT_NE(two, nullptr);
        EXPECT_EQ(registry.mediaList().size(), c.sources) << c.kind << " reuse " << c.reuse;
        registry.deleteMedia(&owner, one);
        registry.deleteMedia(&owner, two);
        EXPECT_EQ(counters.alive.load(), 0);
        EXPECT_TRUE(registry.mediaList().isEmpty());
    }
}

// A change under the canvas lock inside a SourceSwap: the clip it makes was opened before, and is
// handed over rather than opened again; the clip it lets go leaves the lists at once and is
// closed when the swap ends, with what nobody took. Devices are neither opened ahead nor closed
// late (a device opens only once). An inner swap finds what the outer one opened and leaves its
// closing to it.
TEST_F(Registry, ASwapOpensFilesBeforeTheChangeAndClosesThemAfterIt)
{
    Owner owner;
    MediaPreset clip = preset(EnumType::MediaStream);
    clip.mediaInfo()->url = QStringLiteral("/clips/a.mov");
    MediaPreset other = clip;
    other.mediaInfo()->url = QStringLiteral("/clips/b.mov");
    MediaPreset camera = preset(EnumType::MediaCapture);
    camera.videoDevice()->name = QStringLiteral("Cam");
    Media* device = registry.createMedia(&owner, camera, true);
    Media* old = registry.createMedia(&owner, other, false);
    ASSERT_TRUE(device && old);
    const int opened = counters.opened.load();
    {
        SourceSwap swap(&registry);
        swap.open(clip);
        swap.open(clip);
        swap.open(camera);
        EXPECT_EQ(counters.opened.load(), opened + 1) << "the clip once, the camera not";
        EXPECT_EQ(swap.opened(), 1);
        EXPECT_EQ(registry.mediaList().size(), 2) << "an opened source is listed once it is taken";

        Media* made = registry.createMedia(&owner, clip, false);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(counters.opened.load(), opened + 1) << "the change takes the source opened before";
        EXPECT_EQ(swap.opened(), 0);
        EXPECT_TRUE(registry.mediaList().contains(made));
        registry.deleteMedia(&owner, old);
        EXPECT_FALSE(registry.mediaList().contains(old));
        EXPECT_EQ(counters.destroyed.load(), 0) << "the clip let go is closed after the change";
        registry.deleteMedia(&owner, device);
        EXPECT_EQ(counters.destroyed.load(), 1) << "a device is closed at once";

        swap.open(other);
        {
            SourceSwap inner(&registry);
            inner.open(other);
            EXPECT_EQ(inner.opened(), 0) << "the outer swap holds it already";
            registry.deleteMedia(&owner, made);
        }
        EXPECT_EQ(counters.destroyed.load(), 1) << "the inner swap leaves its closing to the outer one";
    }
    EXPECT_EQ(counters.destroyed.load(), 4) << "the clips let go and the one nobody took";
    EXPECT_EQ(counters.alive.load(), 0);
    EXPECT_TRUE(registry.mediaList().isEmpty());
}

TEST_F(Registry, StreamWhosePresetHasOnlyAUrlIsSharedByItsAddress)
{
    Owner first(1, 0), second(1, 1);
    MediaPreset stream = preset(EnumType::MediaStream);
    stream.mediaInfo()->url = QStringLiteral("srt://127.0.0.1:9000");
    stream.mediaInfo()->live = true;
    Media* a = registry.createMedia(&first, stream, true);
    Media* b = registry.createMedia(&second, stream, true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a, b);
    EXPECT_EQ(counters.opened.load(), 1) << "one connection to the sender";
    EXPECT_EQ(a->refCount(), 2);
    registry.deleteMedia(&first, a);
    registry.deleteMedia(&second, b);
    EXPECT_EQ(counters.alive.load(), 0);
}

TEST_F(Registry, OutputDelayIsSharedNeverMade)
{
    Owner owner;
    MediaPreset delay = preset(EnumType::MediaDelayMonitor);
    EXPECT_EQ(registry.createMedia(&owner, delay, true), nullptr) << "no output-delay source yet";
    MediaPreset own = preset(EnumType::MediaDelayMonitor);
    GeneratedSource outputDelay(own);
    outputDelay.addRef(nullptr);
    registry.setOutputDelay(&outputDelay);
    EXPECT_EQ(registry.createMedia(&owner, delay, false), nullptr);
    EXPECT_EQ(registry.createMedia(&owner, delay, true), &outputDelay);
    EXPECT_EQ(outputDelay.refCount(), 2);
    registry.deleteMedia(&owner, &outputDelay);
    EXPECT_EQ(outputDelay.refCount(), 1);
    EXPECT_TRUE(registry.mediaList().isEmpty());
}

TEST_F(Registry, FailedLoadDeletesAndLogsWithoutSecrets)
{
    useGenerated(EnumType::MediaRemote, false);
    tqtest::LogCapture log;
    Owner owner;
    MediaPreset p = preset(EnumType::MediaRemote);
    p.mediaInfo()->id = QStringLiteral("rtmp://user:secret@live.example/app/stream?key=abc");
    EXPECT_EQ(registry.createMedia(&owner, p, true), nullptr);
    const QStringList messages = log.lines();
    EXPECT_EQ(counters.opened.load(), 1);
    EXPECT_EQ(counters.alive.load(), 0);
    EXPECT_TRUE(registry.mediaList().isEmpty());
    ASSERT_EQ(messages.size(), 1);
    EXPECT_TRUE(messages.first().startsWith(QStringLiteral("loadMedia Failed :"))) << messages.first().toStdString();
    EXPECT_TRUE(messages.first().contains(QStringLiteral("live.example/app/stream")));
    EXPECT_FALSE(messages.first().contains(QStringLiteral("secret")));
    EXPECT_FALSE(messages.first().contains(QStringLiteral("abc")));
}

// A file source made in two steps: made and loaded on another thread (a file slow to open keeps
// no other thread waiting), unlisted and unowned until adopted on this one; one not adopted is
// discarded. Only the file and stream kinds are made so.
TEST_F(Registry, AFileSourceOpenedOnAnotherThreadIsListedOnlyOnceAdopted)
{
    for (int kind : {EnumType::MediaCapture, EnumType::MediaImage, EnumType::MediaBrowser, EnumType::MediaScene})
        EXPECT_FALSE(registry.opener(preset(kind))) << kind;
    const auto openElsewhere = [&](int kind) {
        MediaPreset p = preset(kind);
        p.mediaInfo()->url = QStringLiteral("/clips/a.mov");
        const MediaRegistry::Opener open = registry.opener(p);
        EXPECT_TRUE(open);
        Media* made = nullptr;
        std::thread reader([&] { made = open ? open() : nullptr; });
        reader.join();
        return made;
    };
    Owner owner;
    for (int kind : {EnumType::MediaStream, EnumType::MediaAudioFile}) {
        SCOPED_TRACE(kind);
        Media* opened = openElsewhere(kind);
        ASSERT_NE(opened, nullptr);
        EXPECT_EQ(counters.opened.load(), 1);
        EXPECT_TRUE(registry.mediaList().isEmpty()) << "not listed before it is adopted";
        EXPECT_EQ(registry.adopt(&owner, opened), opened);
        EXPECT_EQ(registry.mediaList(), QList<Media*>{opened});
        EXPECT_EQ(opened->refCount(), 1);
        registry.deleteMedia(&owner, opened);
        EXPECT_EQ(counters.alive.load(), 0);

        Media* unwanted = openElsewhere(kind);
        ASSERT_NE(unwanted, nullptr);
        registry.closeMedia(unwanted);
        EXPECT_EQ(counters.alive.load(), 0);
        EXPECT_TRUE(registry.mediaList().isEmpty());
        counters.opened = 0;
    }
    useGenerated(EnumType::MediaStream, false);
    tqtest::LogCapture log;
    EXPECT_EQ(openElsewhere(EnumType::MediaStream), nullptr) << "a file that does not open";
    EXPECT_EQ(counters.alive.load(), 0);
    EXPECT_TRUE(log.lines().value(0).startsWith(QStringLiteral("loadMedia Failed :")));
}

TEST_F(Registry, FindBySlotAndByDeviceName)
{
    Owner slot(3, 2), other(4, 2);
    EXPECT_EQ(registry.findMedia(-1, 0), nullptr);
    MediaPreset cam = preset(EnumType::MediaCapture);
    cam.videoDevice()->name = QStringLiteral("Cam");
    MediaPreset movie = preset(EnumType::MediaStream);
    movie.mediaInfo()->id = QStringLiteral("/m.mp4");
    Media* a = registry.createMedia(&slot, cam, false);
    Media* b = registry.createMedia(&other, movie, false);
    Media* c = registry.createMedia(nullptr, movie, false); // counted, no owner
    ASSERT_TRUE(a && b && c);
    a->addRef(&other); // a second owner does not name the slot
    struct Case {
        int type, index;
        Media* found;
    } cases[] = {{3, 2, a}, {4, 2, b}, {3, 1, nullptr}, {-1, -1, nullptr}, {4, -1, nullptr}};
    for (const Case& k : cases)
        EXPECT_EQ(registry.findMedia(k.type, k.index), k.found) << k.type << "," << k.index;
    EXPECT_EQ(registry.findMedia(QStringLiteral("Cam")), a);
    EXPECT_EQ(registry.findMedia(QStringLiteral("cam")), nullptr);
    registry.deleteMedia(&other, nullptr); // nothing
    registry.deleteMedia(&other, a);
    registry.deleteMedia(&slot, a);
    registry.deleteMedia(&other, b);
    registry.deleteMedia(nullptr, c);
    EXPECT_EQ(counters.alive.load(), 0);
}

TEST_F(Registry, DeletionWaitsForTheAudioBlockInProgress)
{
    Owner owner;
    MediaPreset p = preset(EnumType::MediaStream);
    Media* media = registry.createMedia(&owner, p, false);
    ASSERT_NE(media, nullptr);
    registry.setInputMediaList({media});
    std::atomic<bool> locked{false}, deleting{false}, destroyedDuringBlock{false};
    std::thread audio([&] {
        QMutexLocker block(registry.audioMutex());
        const QList<Media*> sources = registry.mediaList();
        locked = true;
        while (!deleting)
            QThread::yieldCurrentThread();
        for (int i = 0; i < 50; ++i) {
            for (Media* source : sources) {
                source->decodeAudio(4096);
                if (counters.destroyed.load() != 0)
                    destroyedDuringBlock = true;
            }
            QThread::msleep(1);
        }
    });
    while (!locked)
        QThread::yieldCurrentThread();
    deleting = true;
    registry.deleteMedia(&owner, media);
    audio.join();
    EXPECT_FALSE(destroyedDuringBlock.load());
    EXPECT_EQ(counters.destroyed.load(), 1);
    EXPECT_TRUE(registry.inputMediaList().isEmpty()) << "a deleted source leaves the input list too";
}

TEST_F(Registry, DeletionOffTheUiThreadHappensOnIt)
{
    Owner owner;
    MediaPreset p = preset(EnumType::MediaImage);
    Media* media = registry.createMedia(&owner, p, false);
    ASSERT_NE(media, nullptr);
    std::thread worker([&] { registry.deleteMedia(&owner, media); });
    worker.join();
    EXPECT_TRUE(registry.mediaList().isEmpty());
    EXPECT_EQ(counters.destroyed.load(), 0);
    EXPECT_EQ(registry.pendingDeletions(), 1);
    QCoreApplication::processEvents();
    EXPECT_EQ(counters.destroyed.load(), 1);
    EXPECT_EQ(counters.destroyedOn.load(), QCoreApplication::instance()->thread());
    EXPECT_EQ(registry.pendingDeletions(), 0);
}

TEST_F(Registry, RenderLists)
{
    // Borrowed pointers, never called by the registry.
    int a = 0, b = 0;
    auto* view = reinterpret_cast<IVideoRender*>(&a);
    auto* one = reinterpret_cast<IAudioRender*>(&a);
    auto* two = reinterpret_cast<IAudioRender*>(&b);
    registry.addVideoRender(view);
    registry.addVideoRender(view);
    registry.addAudioRender(one);
    registry.addAudioRender(two);
    registry.addAudioRender(one);
    registry.removeAudioRender(one);
    EXPECT_EQ(registry.audioRenders(), (QList<IAudioRender*>{two, one}));
    EXPECT_EQ(registry.videoRenders().size(), 2);
    registry.removeVideoRender(view);
    EXPECT_TRUE(registry.videoRenders().isEmpty()) << "every occurrence goes";
    registry.removeAllRender();
    EXPECT_TRUE(registry.audioRenders().isEmpty());
}
