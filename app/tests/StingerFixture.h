#pragma once
// The take tests' fixture: the built-in "Stinger2" on the background bus with a clip of the
// test's own (yellow, then cyan, each frame numbered), and the program held to two busy cores.

#include "app/tests/AppTestSupport.h"
#include "app/tests/SceneTransitionFixture.h"
#include "testsupport/CoreClaim.h"

#include <QProcess>

#include <unistd.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <vector>

namespace scenetest {

// While it lives the program runs on two cores, beside two busy loops on the same cores: two
// that no other test process holds its work to.
class HeldToTwoCores {
public:
    HeldToTwoCores()
    {
        if (!m_cores.claimed()) {
            ADD_FAILURE() << "every two cores are held by other tests' programs";
            return;
        }
        const long cores = sysconf(_SC_NPROCESSORS_ONLN);
        m_all = QString("0-%1").arg(std::max(0L, cores - 1));
        for (int i = 0; i < 2; ++i) {
            auto* loop = new QProcess;
            loop->start("taskset", {"-c", m_cores.list(), "sh", "-c", "while :; do :; done"});
            loop->waitForStarted(5000);
            m_loops.push_back(loop);
        }
        held = tqtest::runTool("taskset", {"-a", "-p", "-c", m_cores.list(), QString::number(getpid())});
    }
    ~HeldToTwoCores()
    {
        for (QProcess* loop : m_loops) {
            loop->kill();
            loop->waitForFinished(5000);
            delete loop;
        }
        if (!m_all.isEmpty())
            tqtest::runTool("taskset", {"-a", "-p", "-c", m_all, QString::number(getpid())});
    }
    bool held = false;

private:
    tqtest::CoreClaim m_cores{2};
    QString m_all;
    std::vector<QProcess*> m_loops;
};

// The stinger clip's frames, and its first cyan one.
constexpr int kStingFrames = 38;
constexpr int kStingCyanFrame = 19;

// The built-in "Stinger2" on the background bus with the clip of stingClip(), its take as long
// as the clip.
class StingerTest : public SceneTransitionTest {
protected:
    // 1.5 s at 25 fps: yellow for 0.76 s (frames 0 to 18), then cyan; its bottom eighth is grey,
    // at six levels a frame: the frame's number. Its pictures are worked out per pixel at an
    // eighth of a large size at most and enlarged pixel for pixel, and encoded on two threads: a
    // few seconds of one core however large, where the full size took a minute and 750 MB on a
    // loaded machine.
    QString stingClip()
    {
        const QString sting = folder.filePath("sting.mp4");
        int shrink = 1;
        while (shrink < 8 && m_size.width() % (2 * shrink) == 0 && m_size.height() % (2 * shrink) == 0 &&
               m_size.width() / (2 * shrink) >= 240)
            shrink *= 2;
        const QString size = QString("%1x%2").arg(m_size.width() / shrink).arg(m_size.height() / shrink);
        const QString band = "gte(Y,H*7/8)";
        const QString cyan = QString("gte(N,%1)").arg(kStingCyanFrame);
        EXPECT_TRUE(tqtest::ffmpeg(
            {"-f", "lavfi", "-i", "color=c=black:s=" + size + ":r=25", "-vf",
             "format=rgb24,geq=r='if(" + band + ",N*6,if(" + cyan + ",0,255))':g='if(" + band + ",N*6,255)':b='if(" +
                 band + ",N*6,if(" + cyan + ",255,0))'," +
                 QString("scale=%1:%2:flags=neighbor").arg(m_size.width()).arg(m_size.height()) + ",format=yuv420p",
             "-frames:v", QString::number(kStingFrames), "-c:v", "libx264", "-threads", "2", sting}));
        return sting;
    }
    // The stinger chosen as the operator chooses it (or, when the panel does not list it, from
    // the browser), given the clip (stingClip()'s unless told); its take's length in seconds
    // lands in *seconds.
    KinetTransition* chooseStinger(double* seconds, const QString& clip = QString())
    {
        const QString sting = clip.isEmpty() ? stingClip() : clip;
        KinetTransition* effect = chooseRow("Stinger2");
        if (!effect) {
            owned.reset(TransitionItems::createTransition(":/resources/contents/stinger/Stinger2.ksprj"));
            effect = dynamic_cast<KinetTransition*>(owned.get());
            if (!effect || !engine->transition(0)->setTransition(effect))
                return nullptr;
        }
        if (!effect->isStinger())
            return nullptr;
        if (!effect->setStingerPath(sting))
            return nullptr;
        if (!apptest::waitUntil([&] { return effect->stingerDuration() > 0.0; }, 10000))
            return nullptr;
        // As the transition panel does for a stinger: the take's length is the clip's, in tenths.
        *seconds = int(effect->stingerDuration() * 10 + 0.5) / 10.0;
        value(CommandType::DskDuration)->setValue(qRound(*seconds * 10), true);
        engine->transition(0)->setTimeScale(*seconds);
        return effect;
    }
    // The stinger chosen on the background bus with its sources drawn, as AUTO takes it: the
    // effect, its take's length and the switcher's AUTO button.
    void readyStinger(KinetTransition** effect, double* seconds, QPushButton** autoButton)
    {
        GfxTransition* bus = engine->transition(0);
        *effect = chooseStinger(seconds);
        ASSERT_NE(*effect, nullptr);
        ASSERT_EQ(bus->transition(), *effect);
        ASSERT_TRUE(apptest::waitUntil([&] { return !bus->isPreparePending(); }, 5000));
        *autoButton = window->videoMixerWidget()->findChild<QPushButton*>("switcher_auto_btn");
        ASSERT_NE(*autoButton, nullptr);
    }
    // Waits, before a take of a run of them, for some frames of the program alone (frames
    // counts the program's frames so far) and for AUTO to take the stinger again: the button
    // enabled, the lever at rest (the bus may stand armed there, as BKGD's selection leaves it),
    // the stinger still and the bus neither starting nor readying its sources.
    void waitForNextTake(const std::function<size_t()>& frames, KinetTransition* effect, QPushButton* button, int take)
    {
        GfxTransition* bus = engine->transition(0);
        const size_t before = frames();
        ASSERT_TRUE(apptest::waitUntil([&] { return frames() >= before + 6; }, 20000));
        ASSERT_TRUE(apptest::waitUntil(
            [&] {
                return button->isEnabled() && value(CommandType::SwitcherAuto)->strValue == "0" &&
                       effect->playState() != ITransition::Playing && !bus->isStartPending() &&
                       !bus->isPreparePending();
            },
            20000))
            << "take " << take << ": AUTO " << (button->isEnabled() ? "enabled" : "disabled") << ", the bus "
            << (takeEnded() ? "idle" : "in a take") << (bus->isPreparePending() ? ", its sources not yet drawn" : "")
            << (bus->isSeekingActive() ? ", seeking" : "") << (bus->isStartPending() ? ", a start pending" : "")
            << ", the stinger " << (effect->playState() == ITransition::Playing ? "playing" : "still") << " at "
            << effect->currentFrame() << " of " << effect->startFrame() << "-" << effect->endFrame();
    }
    void TearDown() override
    {
        // The bus lets go of a transition of the test's own before it goes, also one a failed
        // test left playing (which setting none refuses): the audio thread reads the bus's effect.
        if (engine && owned)
            engine->releaseTransition(owned.get());
        SceneTransitionTest::TearDown();
    }
    std::unique_ptr<ITransition> owned;
    // The canvas, the clips' and the stinger clip's size.
    QSize m_size{kW, kH};
};

} // namespace scenetest
