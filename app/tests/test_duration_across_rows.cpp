// The background's duration set to 0.7 s, by a remote client's line ("31,1,7,13,0"), by a value
// the dispatcher applies as a macro's step, or by the slider dragged with the mouse, in the
// running program on its own pulse; then another row (CubeRight) clicked in the background's
// transition panel as the operator clicks it, and AUTO pressed. The duration stays what was set:
// the slider and its label show it after the row change, no client is told another, the bus
// holds it, and the take on PROGRAM (CLIP 1 into CLIP 2, read back frame by frame with the
// periods each frame stands for) lasts 0.7 s, not the 2.0 s the panel held before.
#include "app/control/CommandManager.h"
#include "app/control/NetworkManager.h"
#include "app/tests/ListRowClick.h"
#include "app/tests/ProgramFrames.h"
#include "app/tests/RemoteClient.h"
#include "app/tests/SceneTransitionFixture.h"
#include "libwidgets/widgets/values/Slider.h"

#include <QLabel>
#include <QRegularExpression>
#include <QSettings>

#include <cstdio>
#include <cstdlib>
#include <string>

using namespace scenetest;

namespace {

enum class SetBy { RemoteLine, Dispatcher, SliderDrag };

struct DurationCase {
    const char* name;
    SetBy by;
};

void PrintTo(const DurationCase& c, std::ostream* out)
{
    *out << c.name;
}

const QStringList kRows{":/resources/contents/transitions/Fade.ksprj",
                        ":/resources/contents/transitions/CubeRight.ksprj",
                        ":/resources/contents/transitions/SlideRight.ksprj",
                        ":/resources/contents/transitions/CubeLeft.ksprj",
                        ":/resources/contents/transitions/BounceRight.ksprj",
                        ":/resources/contents/transitions/InsideRight.ksprj"};

constexpr int kSetTenths = 7;
constexpr int kHeldTenths = 20;

struct Frame {
    qint64 frame;  // the engine's number of it
    bool clip2;    // CLIP 2 whole
    int passed;    // the periods the frame stands for
    quint64 steps; // the bus's take steps when it was drawn (a take's start and end count one)
};

class DurationAcrossRowsTest : public SceneTransitionTest, public ::testing::WithParamInterface<DurationCase> {
protected:
    void SetUp() override
    {
        SceneTransitionTest::SetUp();
        setenv("TQ_REMOTE_HTTP_PORT", "0", 1);
        setenv("TQ_REMOTE_WS_PORT", "0", 1);
    }
    void TearDown() override
    {
        if (model)
            if (Variant* server = model->variant(CommandType::RunningServer, LayoutType::System, 0))
                server->setValue(false);
        unsetenv("TQ_REMOTE_HTTP_PORT");
        unsetenv("TQ_REMOTE_WS_PORT");
        SceneTransitionTest::TearDown();
    }
    TransitionWidget* panel() const { return window->videoMixerWidget()->switcherMixerWidget()->transitionWidget(); }
    Slider* slider() const { return panel()->form()->durationSlider; }
    GfxTransition* bus() const { return engine->transition(0); }
    // The panel's duration slider dragged with the mouse to ticks.
    bool dragDuration(int ticks)
    {
        const int y = slider()->height() / 2;
        QTest::mousePress(slider(), Qt::LeftButton, Qt::NoModifier, QPoint(2, y));
        for (int x = 0; x < slider()->width() && slider()->value() != ticks; ++x) {
            QMouseEvent move(QEvent::MouseMove, QPointF(x, y), slider()->mapToGlobal(QPoint(x, y)), Qt::NoButton,
                             Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(slider(), &move);
        }
        QTest::mouseRelease(slider(), Qt::LeftButton, Qt::NoModifier, QPoint(slider()->width() / 2, y));
        return slider()->value() == ticks;
    }
    // The row of that name clicked; once the bus holds its transition with its sources drawn.
    bool clickRow(const QString& name)
    {
        if (!apptest::clickRow(panel()->form()->listWidget, name))
            return false;
        ITransition* chosen = TransitionItems::transitionOf(panel()->currentItem());
        return chosen && apptest::waitUntil([&] { return bus()->transition() == chosen && !bus()->isPreparePending(); },
                                            10000);
    }
};

TEST_P(DurationAcrossRowsTest, ADurationSetStaysWhenAnotherRowIsChosenAndTheTakeLastsIt)
{
    const DurationCase c = GetParam();
    QSettings settings;
    settings.setValue("ContentsList", QVariantMap{{TransitionItems::panelKey(0), kRows}});
    settings.sync();
    startClips();
    ASSERT_EQ(panel()->form()->listWidget->count(), kRows.size());
    ASSERT_TRUE(clickRow("Fade"));
    // The duration the panel held before: 2.0 s dragged on the slider.
    ASSERT_TRUE(dragDuration(kHeldTenths));

    value(CommandType::RunningServer, LayoutType::System)->setValue(true);
    NetworkManager* network = NetworkManager::instance();
    ASSERT_TRUE(network && network->isRunning());
    const QUrl url(QString("ws://127.0.0.1:%1/").arg(network->webSocketPort()));
    remotetest::Client sender, listener;
    ASSERT_TRUE(sender.open(url, 20000));
    ASSERT_TRUE(listener.open(url, 20000));
    ASSERT_TRUE(apptest::waitUntil([&] { return network->clientCount() == 2; }, 20000));

    // 0.7 s set on Fade.
    const QString told = QString("31,1,%1").arg(kSetTenths);
    switch (c.by) {
    case SetBy::RemoteLine:
        sender.socket.sendTextMessage(QString("31,1,%1,13,0").arg(kSetTenths));
        break;
    case SetBy::Dispatcher: {
        QString why;
        ASSERT_TRUE(CommandManager::instance()->command(
            Model(CommandType::DskDuration, LayoutType::Switcher, 0, ValueType::Integer, QString::number(kSetTenths)),
            &why))
            << qPrintable(why);
        break;
    }
    case SetBy::SliderDrag:
        ASSERT_TRUE(dragDuration(kSetTenths));
        break;
    }
    ASSERT_TRUE(apptest::waitUntil([&] { return listener.heard.contains(told); }, 20000))
        << qPrintable(listener.heard.join(" | "));
    ASSERT_EQ(slider()->value(), kSetTenths);
    EXPECT_TRUE(sender.heard.filter("ERROR").isEmpty()) << qPrintable(sender.heard.join(" | "));

    // Another row clicked: the duration stays.
    listener.heard.clear();
    ASSERT_TRUE(clickRow("CubeRight"));
    EXPECT_EQ(slider()->value(), kSetTenths) << "the slider after the row change";
    EXPECT_EQ(panel()->form()->durationLabel->text().toStdString(), "0.7 sec");
    EXPECT_EQ(value(CommandType::DskDuration)->strValue.toStdString(), std::to_string(kSetTenths));
    EXPECT_DOUBLE_EQ(bus()->timeScale(), kSetTenths / 10.0);
    EXPECT_TRUE(listener.heard.filter(QRegularExpression("^31,")).isEmpty())
        << "a client was told another duration: " << qPrintable(listener.heard.join(" | "));

    // AUTO: the take on PROGRAM, from its first frame (the one after the click) to the frame
    // that ends it, in the periods its frames stand for; CLIP 2 on PROGRAM from that frame on.
    ITransition* cube = TransitionItems::transitionOf(panel()->currentItem());
    apptest::ProgramFrames<Frame> frames(engine, [&](const QImage& p) {
        return Frame{engine->frameStamp().frame, isMagenta(p), int(engine->frameStamp().framesPassed),
                     bus()->takeSteps()};
    });
    const quint64 steps = bus()->takeSteps();
    qint64 clickedAfter = -1;
    ASSERT_NO_FATAL_FAILURE(pressAuto(&clickedAfter));
    ASSERT_TRUE(apptest::waitUntil([&] { return bus()->takeSteps() >= steps + 2; }, 20000)) << "the take ends";
    ASSERT_TRUE(apptest::waitUntil([&] { return takeEnded() && cube->playState() != ITransition::Playing; }, 20000));
    const size_t ended = frames.count();
    ASSERT_TRUE(apptest::waitUntil([&] { return frames.count() >= ended + 5; }, 20000));
    frames.stop();
    const std::vector<Frame> seen = frames.frames();
    size_t first = 0;
    while (first < seen.size() && seen[first].frame <= clickedAfter)
        ++first;
    ASSERT_LT(first, seen.size());
    ASSERT_EQ(seen[first].frame, clickedAfter + 1) << "the take's first frame grabbed";
    EXPECT_FALSE(seen[first].clip2) << "CLIP 2 whole at the take's first frame";
    int periods = 1;
    size_t end = first + 1;
    for (; end < seen.size(); ++end) {
        periods += seen[end].passed;
        if (seen[end].steps >= steps + 2)
            break;
    }
    ASSERT_LT(end, seen.size()) << "the frame that ends the take grabbed";
    for (size_t i = end; i < seen.size(); ++i)
        EXPECT_TRUE(seen[i].clip2) << "CLIP 2 on PROGRAM after the take, frame " << seen[i].frame;
    const double expected = kSetTenths / 10.0 * 25.0;
    std::printf("%s: the take after the row change lasted %d frames on PROGRAM (%.2f s; the 0.7 s set are %.1f "
                "frames)\n",
                c.name, periods, periods / 25.0, expected);
    EXPECT_GE(periods, int(expected) - 1) << "the take shorter than the duration set";
    EXPECT_LE(periods, int(expected) + 2) << "the take longer than the duration set";
}

INSTANTIATE_TEST_SUITE_P(Durations, DurationAcrossRowsTest,
                         ::testing::Values(DurationCase{"RemoteLine", SetBy::RemoteLine},
                                           DurationCase{"Dispatcher", SetBy::Dispatcher},
                                           DurationCase{"SliderDrag", SetBy::SliderDrag}),
                         [](const ::testing::TestParamInfo<DurationCase>& info) { return std::string(info.param.name); });

} // namespace
