// A transition taken off its bus while the engine works with it: the call returns only once the
// frame being drawn (a preparation of the effect among them) has ended, so that the owner may
// delete it then; a take that plays ends as at its last frame, a start asked for or a T-bar part
// way is dropped, and neither the frame loop nor the audio mixer reaches the effect afterwards.

#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/tests/EngineRunFixture.h"

#include <QSignalSpy>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

using enginetest::EngineRunTest;
using enginetest::FakeTransition;
using enginetest::SolidSource;
using enginetest::waitFor;

namespace {

// What the test sees of a transition, kept apart from it so that it outlives the object.
struct Watch {
    std::atomic<bool> drawing{false};
    std::atomic<bool> release{false};
    std::atomic<bool> freedWhileDrawn{false};
    std::atomic<bool> freed{false};
};

// A transition whose drawing of its first picture (the bus's preparation) stands until the test
// lets it go, as a scene that is slow to draw does.
class HeldTransition : public FakeTransition {
public:
    explicit HeldTransition(Watch* watch) : FakeTransition(10), m_watch(watch) {}
    ~HeldTransition() override
    {
        if (m_watch->drawing.load())
            m_watch->freedWhileDrawn = true;
        m_watch->freed = true;
    }
    void render() override
    {
        Watch* watch = m_watch; // this may be gone when the wait ends
        watch->drawing = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!watch->release.load() && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        watch->drawing = false;
    }

private:
    Watch* m_watch;
};

class TransitionRelease : public EngineRunTest {
protected:
    // Frames and audio blocks go on all the time, as the pulse and the sound card drive them.
    void startWork()
    {
        m_run = true;
        m_pulse = std::thread([this] {
            while (m_run.load()) {
                engine->timerCallback();
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
        m_audio = std::thread([this] {
            std::vector<unsigned char> block(4096);
            while (m_run.load()) {
                KinetEngine::audioMixerCallback(engine.get(), block.data(), int(block.size()));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
    }
    void stopWork()
    {
        m_run = false;
        if (m_pulse.joinable())
            m_pulse.join();
        if (m_audio.joinable())
            m_audio.join();
    }
    void TearDown() override
    {
        stopWork();
        EngineRunTest::TearDown();
    }
    bool framesGoOn()
    {
        const qint64 frames = engine->framesRendered();
        return waitFor([&] { return engine->framesRendered() > frames + 2; });
    }

    std::atomic<bool> m_run{false};
    std::thread m_pulse;
    std::thread m_audio;
};

} // namespace

// Taking the effect off waits for the frame that prepares it; the effect is deleted only once the
// call has returned, never while it is drawn.
TEST_F(TransitionRelease, AnEffectIsNeverFreedWhileTheFramePreparesIt)
{
    const std::vector<std::pair<const char*, std::function<void(GfxTransition*, ITransition*)>>> ways = {
        {"set to none", [](GfxTransition* bus, ITransition*) { EXPECT_TRUE(bus->setTransition(nullptr)); }},
        {"released", [](GfxTransition* bus, ITransition* effect) { EXPECT_TRUE(bus->releaseTransition(effect)); }},
    };
    engine->setProgram(0, solidSource(Qt::red));
    engine->setPreview(0, solidSource(Qt::blue), true);
    GfxTransition* bus = engine->transition(0);
    ASSERT_NE(bus, nullptr);
    startWork();
    for (const auto& [way, takeOff] : ways) {
        SCOPED_TRACE(way);
        Watch watch;
        auto* effect = new HeldTransition(&watch);
        ASSERT_TRUE(bus->setTransition(effect));
        ASSERT_TRUE(waitFor([&] { return watch.drawing.load(); })) << "the frame prepares the effect";

        std::atomic<bool> deleted{false};
        std::thread owner([&] {
            takeOff(bus, effect);
            delete effect;
            deleted = true;
        });
        // Long enough for an owner that does not wait to have deleted it.
        waitFor([&] { return deleted.load(); }, 500);
        EXPECT_FALSE(deleted.load()) << "the owner deleted the effect while the frame drew it";
        watch.release = true;
        owner.join();
        EXPECT_FALSE(watch.freedWhileDrawn.load());
        EXPECT_TRUE(watch.freed.load());
        EXPECT_EQ(bus->transition(), nullptr);
        EXPECT_TRUE(framesGoOn());
    }
}

// Whatever the bus does with its effect, it lets go of it at once: a take that plays ends as its
// last frame would have left the bus; a start asked for and a T-bar part way leave the program
// as it was. The state is told, the frame loop and the audio mixer go on without the effect.
TEST_F(TransitionRelease, ATakeUnderWayEndsAndTheEffectIsLetGoOf)
{
    enum class Doing { Nothing, Playing, StartAsked, LeverPartWay };
    struct Case {
        const char* what;
        int bus;
        Doing doing;
        bool programIsIncoming; // after the release
        bool told;
    } cases[] = {
        {"at rest", 0, Doing::Nothing, false, false},
        {"a background take", 0, Doing::Playing, true, true},
        {"a key taken on air", 1, Doing::Playing, true, true},
        {"a start asked for", 0, Doing::StartAsked, false, true},
        {"the T-bar part way", 0, Doing::LeverPartWay, false, true},
    };
    ASSERT_GE(engine->transitions().size(), 2);
    startWork();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GfxTransition* bus = engine->transition(c.bus);
        SolidSource* outgoing = c.bus == 0 ? solidSource(Qt::red) : nullptr;
        SolidSource* incoming = solidSource(Qt::blue);
        engine->setProgram(c.bus, outgoing);
        engine->setPreview(c.bus, incoming, true);
        auto effect = std::make_unique<FakeTransition>(100000); // a take that lasts the test
        ASSERT_TRUE(bus->setTransition(effect.get()));
        ASSERT_TRUE(waitFor([&] { return !bus->isPreparePending(); }));

        // A start asked for is asked with the frame loop held, so that it is still to come when
        // the effect is let go of (the release takes the same lock again).
        std::unique_ptr<QMutexLocker> held;
        if (c.doing == Doing::Playing) {
            bus->startTransition(false);
            ASSERT_TRUE(waitFor([&] { return effect->playState() == ITransition::Playing && effect->currentFrame() > 2; }));
            EXPECT_FALSE(bus->setTransition(nullptr)) << "a take keeps its effect";
        } else if (c.doing == Doing::StartAsked) {
            held = std::make_unique<QMutexLocker>(engine->canvasChangeMutex());
            bus->startTransition(false);
            EXPECT_TRUE(bus->isStartPending());
        } else if (c.doing == Doing::LeverPartWay) {
            engine->seekingTransition(false, c.bus, 0.5, 40);
            ASSERT_TRUE(bus->isSeekingActive());
        }

        QSignalSpy told(bus, &GfxTransition::transitionState);
        EXPECT_TRUE(bus->releaseTransition(effect.get()));
        held.reset();
        EXPECT_FALSE(bus->releaseTransition(effect.get())) << "released once";
        EXPECT_EQ(bus->transition(), nullptr);
        EXPECT_EQ(bus->state(), GfxTransition::Idle);
        EXPECT_FALSE(bus->isSeekingActive());
        EXPECT_FALSE(bus->isStartPending());
        EXPECT_EQ(bus->programMedia(), c.programIsIncoming ? static_cast<Media*>(incoming) : outgoing);
        EXPECT_EQ(told.count() > 0, c.told);
        if (c.told) {
            EXPECT_EQ(told.last().at(1).toInt(), int(GfxTransition::Idle));
        }
        effect.reset();
        EXPECT_TRUE(framesGoOn()) << "frames go on without the effect";
        engine->setProgram(c.bus, nullptr);
        engine->setPreview(c.bus, nullptr, false);
    }
}
