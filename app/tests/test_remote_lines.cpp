// Remote-control lines that name what the project does not have, sent by a WebSocket client on
// 127.0.0.1 to the running program's server while a red still is on program and a blue one on
// preview: a source, slot, bus, keyer, row or value beyond the project's changes nothing on air
// (every program frame the engine draws after the answer is still red, a TAKE after a refused
// preview takes the blue still), leaves the switcher's values as they were, tells no client a
// state, and its sender alone gets one "ERROR,<reason>" line. Stills are PNG files made by
// ffmpeg; the program is read back from the engine frame by frame.

#include "app/control/ModelManager.h"
#include "app/control/NetworkManager.h"
#include "app/control/Variant.h"
#include "app/inputs/MediaGroup.h"
#include "app/inputs/SourcePath.h"
#include "app/switcher/TransitionItems.h"
#include "app/switcher/TransitionWidget.h"
#include "app/tests/RemoteClient.h"
#include "app/tests/ProgramFrames.h"
#include "app/tests/ProjectWindowFixture.h"
#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/engine/KinetEngine.h"
#include "libkinetengine/mix/GfxTransition.h"
#include "libkinetengine/mix/ITransition.h"
#include "libwidgets/widgets/lists/ListWidget.h"
#include "libwidgets/widgets/values/Slider.h"
#include "testsupport/MediaFixtures.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSettings>
#include <QWebSocket>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <ostream>
#include <functional>
#include <string>

namespace {

bool waitFor(const std::function<bool()>& cond, int ms = 20000)
{
    return remotetest::waitFor(cond, ms);
}

enum class Seen { Red, Blue, Other };

std::ostream& operator<<(std::ostream& out, Seen s)
{
    return out << (s == Seen::Red ? "red" : s == Seen::Blue ? "blue" : "neither red nor blue");
}

Seen seen(const QImage& image)
{
    const QColor c = image.pixelColor(image.width() / 2, image.height() / 2);
    const auto near = [&c](int r, int g, int b) {
        return std::abs(c.red() - r) <= 40 && std::abs(c.green() - g) <= 40 && std::abs(c.blue() - b) <= 40;
    };
    return near(255, 0, 0) ? Seen::Red : near(0, 0, 255) ? Seen::Blue : Seen::Other;
}

// A client of the control port on 127.0.0.1.
struct Client : remotetest::Client {
    bool open(quint16 port) { return remotetest::Client::open(QUrl(QString("ws://127.0.0.1:%1/").arg(port)), 20000); }
};

class RemoteLinesTest : public apptest::ProjectWindowTest {
protected:
    void SetUp() override
    {
        apptest::ProjectWindowTest::SetUp();
        // The servers take free ports themselves.
        setenv("TQ_REMOTE_HTTP_PORT", "0", 1);
        setenv("TQ_REMOTE_WS_PORT", "0", 1);
    }
    void TearDown() override
    {
        frames.reset();
        if (Variant* server = model ? model->variant(CommandType::RunningServer, LayoutType::System, 0) : nullptr)
            server->setValue(false);
        if (KinetEngine* engine = KinetEngine::instance())
            for (int bus = 0; bus < engine->transitions().size(); ++bus) {
                engine->setPreview(bus, nullptr, false);
                engine->setProgram(bus, nullptr);
            }
        unsetenv("TQ_REMOTE_HTTP_PORT");
        unsetenv("TQ_REMOTE_WS_PORT");
        apptest::ProjectWindowTest::TearDown();
    }

    bool still(int index, const char* colour)
    {
        const QString path = file(QString("still-%1.png").arg(index));
        if (!tqtest::ffmpeg({"-f", "lavfi", "-i", QString("color=c=%1:s=%2x%3").arg(colour).arg(kW).arg(kH),
                             "-frames:v", "1", path}))
            return false;
        MediaPreset p(preset);
        p.mediaInfo()->kind = EnumType::MediaImage;
        SourcePath::set(p, path);
        if (!media->setMedia(LayoutType::Still, index, &p))
            return false;
        return waitFor([&] { return media->itemOfType(LayoutType::Still, index)->media() != nullptr; });
    }
    Variant* v(int command, int layout = LayoutType::Switcher, int index = 0) const
    {
        return model->variant(command, layout, index);
    }
    // What the engine drew on program from the index-th recorded frame on.
    std::vector<Seen> seenFrom(size_t index) const
    {
        const std::vector<Seen> all = frames->frames();
        return std::vector<Seen>(all.begin() + std::min(index, all.size()), all.end());
    }
    // Waits until the engine has drawn count more program frames.
    bool moreFrames(size_t count)
    {
        const size_t until = frames->count() + count;
        return waitFor([&] { return frames->count() >= until; });
    }

    std::unique_ptr<apptest::ProgramFrames<Seen>> frames;
};

} // namespace

TEST_F(RemoteLinesTest, LinesNamingWhatTheProjectLacksChangeNothingOnAirAndOnlyTheirSenderHearsWhy)
{
    start();
    ASSERT_TRUE(still(0, "red"));
    ASSERT_TRUE(still(1, "blue"));
    v(CommandType::SwitcherSelectPgm)->setValue(QString("STILL 1"));
    v(CommandType::SwitcherSelectPvw)->setValue(QString("STILL 2"));
    frames = std::make_unique<apptest::ProgramFrames<Seen>>(KinetEngine::instance(), seen);
    ASSERT_TRUE(waitFor([&] {
        const std::vector<Seen> drawn = frames->frames();
        return !drawn.empty() && drawn.back() == Seen::Red;
    })) << "the red still on program";

    v(CommandType::RunningServer, LayoutType::System)->setValue(true);
    NetworkManager* network = NetworkManager::instance();
    ASSERT_TRUE(network && network->isRunning());
    const quint16 wsPort = network->webSocketPort();
    Client sender, other;
    ASSERT_TRUE(sender.open(wsPort));
    ASSERT_TRUE(other.open(wsPort));
    ASSERT_TRUE(waitFor([&] { return network->clientCount() == 2; }));

    const char* lines[] = {
        "21,5,STILL 999,13,0", // a slot beyond the project's
        "21,5,STILL 3,13,0",
        "21,5,CAM 0,13,0",
        "21,5,STILL 01,13,0", // not the program's name for a slot
        "21,5,AUDIO 1,13,0",  // a slot no bus shows
        "21,5,,13,0",
        "21,5,BLACK 1,13,0",
        "20,5,STILL 999,13,0",
        "20,5,STILL 1,13,9999", // a switcher that is not there
        "0,0,0,0,0",            // no control at all
        "21,1,1,13,0",          // a number read as a source's name
        "22,6,-1,13,0",         // a press of a switch that holds a value
        "24,2,1,13,0",          // TAKE set as a value
        "22,3,1,13,0",          // a value type no control has
        "22,2,7,13,0",          // a boolean but 0 or 1
        "28,2,1,12,4",          // a fifth keyer
        "29,5,STILL 999,12,0",  // a keyer's source beyond the project's
        "36,2,1,2,2",           // a third clip slot
        "36,2,1,3,2",           // a third still slot
        "16,1,5000,1,24",       // a 25th camera
        "34,1,5,2,0",           // a row the clip list does not hold
        "34,1,-1,3,0",
        "27,1,2,13,0",          // a T-bar direction but 0 or 1
        "13,1,61,9,0",          // a delay beyond the program's
        "5,5,M/E 1,14,0",       // a page the first browser does not hold
        "6,5,M/E 9,14,0",
        "26,1,101,13,0",        // the T-bar beyond its end
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        sender.heard.clear();
        const size_t from = frames->count();
        sender.socket.sendTextMessage(QString::fromLatin1(line));
        ASSERT_TRUE(waitFor([&] { return !sender.heard.isEmpty(); })) << "the sender is answered";
        EXPECT_EQ(sender.heard.size(), 1);
        EXPECT_TRUE(sender.heard.value(0).startsWith("ERROR,")) << qPrintable(sender.heard.value(0));
        EXPECT_EQ(sender.heard.value(0).count(','), 1) << "an error line never reads as a state line";
        std::printf("  %-22s -> %s\n", line, qPrintable(sender.heard.value(0)));
        // Five frames the engine drew after the answer: PROGRAM still shows the red still.
        ASSERT_TRUE(moreFrames(5));
        for (Seen s : seenFrom(from))
            ASSERT_EQ(s, Seen::Red) << "PROGRAM left the red still";
    }
    EXPECT_EQ(v(CommandType::SwitcherSelectPgm)->strValue, "STILL 1");
    EXPECT_EQ(v(CommandType::SwitcherSelectPvw)->strValue, "STILL 2");
    EXPECT_EQ(v(CommandType::SwitcherBkgd)->strValue, "1");
    KinetEngine* engine = KinetEngine::instance();
    EXPECT_EQ(engine->transition(0)->programMedia(), media->itemOfType(LayoutType::Still, 0));
    EXPECT_EQ(engine->transition(0)->previewMedia(), media->itemOfType(LayoutType::Still, 1));

    // A line the project can carry out after them: the other client hears its state line and
    // its relay, and nothing before them.
    sender.socket.sendTextMessage("16,1,5000,1,2");
    ASSERT_TRUE(waitFor([&] { return other.heard.size() >= 2; }));
    EXPECT_EQ(other.heard, (QStringList{"16,1,5000", "RELAY,16,1,5000,1,2"}));

    // The page's own TAKE after a refused preview takes the blue still, which stayed on
    // preview: PROGRAM goes from red to blue with no empty frame between.
    sender.heard.clear();
    const size_t from = frames->count();
    sender.socket.sendTextMessage("20,5,STILL 999,13,0");
    ASSERT_TRUE(waitFor([&] { return !sender.heard.isEmpty(); }));
    EXPECT_TRUE(sender.heard.first().startsWith("ERROR,"));
    sender.socket.sendTextMessage("24,6,-1,13,0");
    ASSERT_TRUE(waitFor([&] { return v(CommandType::SwitcherSelectPgm)->strValue == "STILL 2"; }))
        << "the take is carried out";
    ASSERT_TRUE(waitFor([&] {
        const std::vector<Seen> drawn = frames->frames();
        return drawn.back() == Seen::Blue;
    })) << "the blue still reaches program";
    ASSERT_TRUE(moreFrames(5));
    bool blue = false;
    for (Seen s : seenFrom(from)) {
        EXPECT_NE(s, Seen::Other) << "an empty PROGRAM frame during the take";
        EXPECT_FALSE(blue && s == Seen::Red) << "PROGRAM went back to red";
        blue = blue || s == Seen::Blue;
    }
    EXPECT_TRUE(other.heard.filter("STILL 999").isEmpty()) << qPrintable(other.heard.join(" | "));
    EXPECT_TRUE(sender.heard.filter(QRegularExpression("^2[01],5,STILL 999")).isEmpty());
}

// Duration lines set what the transition panel's slider can set. The background follows one in
// its range as a keyer does (its take's length with it); one beyond the range (a tenth of a
// second below it, a hundred times over) or one for a stinger, whose duration is its clip's
// length, changes nothing and its sender hears why. A project file's duration beyond the range
// is held to it: the control value holds what the slider shows.
TEST_F(RemoteLinesTest, DurationLinesAndFilesSetOnlyWhatTheTransitionPanelCan)
{
    QSettings().setValue("ContentsList",
                         QVariantMap{{"Transition_0", QStringList{":/resources/contents/transitions/Fade.ksprj",
                                                                  ":/resources/contents/stinger/Stinger1.ksprj"}}});
    QJsonObject command = document.value("COMMAND").toObject();
    QJsonObject switcher = command.value("SWITCHER").toObject();
    switcher.insert("[DSK] DURATION", "2147483647");
    command.insert("SWITCHER", switcher);
    document.insert("COMMAND", command);
    start();
    auto* background = window->findChild<TransitionWidget*>("bkgdTransitionWidget");
    ASSERT_NE(background, nullptr);
    ASSERT_TRUE(waitFor([&] { return background->form()->listWidget->count() == 6; }));
    ASSERT_EQ(background->form()->listWidget->item(1)->text(), "Stinger1");
    Slider* slider = background->form()->durationSlider;
    GfxTransition* bus = KinetEngine::instance()->transition(0);
    Variant* duration = v(CommandType::DskDuration);
    v(CommandType::DskSelectTransition)->setValue(0);
    ASSERT_TRUE(waitFor([&] { return bus->transition() == TransitionItems::transitionOf(background->currentItem()); }));
    EXPECT_EQ(duration->strValue, QString::number(slider->value())) << "the file's duration held to the slider's";
    EXPECT_LE(slider->value(), 20);

    v(CommandType::RunningServer, LayoutType::System)->setValue(true);
    NetworkManager* network = NetworkManager::instance();
    ASSERT_TRUE(network && network->isRunning());
    Client sender, other;
    ASSERT_TRUE(sender.open(network->webSocketPort()));
    ASSERT_TRUE(other.open(network->webSocketPort()));
    ASSERT_TRUE(waitFor([&] { return network->clientCount() == 2; }));
    const auto refused = [&](const char* line) {
        SCOPED_TRACE(line);
        const QString before = duration->strValue;
        const int ticks = slider->value();
        const double seconds = bus->timeScale();
        sender.heard.clear();
        other.heard.clear();
        sender.socket.sendTextMessage(QString::fromLatin1(line));
        // Its answer, after any state line still on its way.
        const QString state = QString::fromLatin1(line).section(',', 0, 2);
        ASSERT_TRUE(waitFor([&] { return !sender.heard.filter("ERROR,").isEmpty() || sender.heard.contains(state); }))
            << qPrintable(sender.heard.join(" | "));
        const QStringList errors = sender.heard.filter("ERROR,");
        EXPECT_EQ(errors.size(), 1) << qPrintable(sender.heard.join(" | "));
        std::printf("  %-22s -> %s\n", line, qPrintable(errors.value(0, sender.heard.join(" | "))));
        EXPECT_EQ(duration->strValue, before);
        EXPECT_EQ(slider->value(), ticks);
        EXPECT_DOUBLE_EQ(bus->timeScale(), seconds);
        EXPECT_FALSE(other.heard.contains(state)) << qPrintable(other.heard.join(" | "));
    };
    refused("31,1,2147483647,13,0");
    refused("31,1,80,13,0");
    refused("31,1,21,13,0");
    refused("31,1,0,13,0");
    refused("31,1,21,12,0");

    // One in range: the background's slider, label and take follow, and the clients hear it.
    sender.heard.clear();
    sender.socket.sendTextMessage("31,1,15,13,0");
    ASSERT_TRUE(waitFor([&] { return other.heard.contains("31,1,15"); })) << qPrintable(other.heard.join(" | "));
    EXPECT_TRUE(sender.heard.filter("ERROR").isEmpty()) << qPrintable(sender.heard.join(" | "));
    EXPECT_EQ(slider->value(), 15);
    EXPECT_EQ(background->form()->durationLabel->text(), "1.5 sec");
    EXPECT_DOUBLE_EQ(bus->timeScale(), 1.5);

    // A stinger's duration is its clip's.
    v(CommandType::DskSelectTransition)->setValue(1);
    ASSERT_TRUE(waitFor([&] { return bus->transition() == TransitionItems::transitionOf(background->currentItem()); }));
    ASSERT_FALSE(slider->isEnabled());
    refused("31,1,10,13,0");
}

// Duration lines a transition panel does not take, each answered with the panel it is for and
// why: a value that is no whole number, one beyond the panel's slider, one for a stinger (its
// clip's length) and one while a take plays (the panel's slider waits for its end). None of them
// changes the duration, and no other client is told one.
TEST_F(RemoteLinesTest, RefusedDurationLinesNameTheirPanelAndTheirReason)
{
    QSettings().setValue("ContentsList",
                         QVariantMap{{"Transition_0", QStringList{":/resources/contents/transitions/Fade.ksprj",
                                                                  ":/resources/contents/stinger/Stinger1.ksprj"}}});
    start();
    ASSERT_TRUE(still(0, "red"));
    ASSERT_TRUE(still(1, "blue"));
    v(CommandType::SwitcherSelectPgm)->setValue(QString("STILL 1"));
    v(CommandType::SwitcherSelectPvw)->setValue(QString("STILL 2"));
    auto* background = window->findChild<TransitionWidget*>("bkgdTransitionWidget");
    ASSERT_NE(background, nullptr);
    ASSERT_TRUE(waitFor([&] { return background->form()->listWidget->count() == 6; }));
    ASSERT_EQ(background->form()->listWidget->item(1)->text(), "Stinger1");
    GfxTransition* bus = KinetEngine::instance()->transition(0);
    Slider* slider = background->form()->durationSlider;
    const auto choose = [&](int row) {
        v(CommandType::DskSelectTransition)->setValue(row);
        return waitFor([&] {
            return bus->transition() == TransitionItems::transitionOf(background->currentItem()) &&
                   !bus->isPreparePending();
        });
    };
    ASSERT_TRUE(choose(0));
    slider->setValue(15);

    v(CommandType::RunningServer, LayoutType::System)->setValue(true);
    NetworkManager* network = NetworkManager::instance();
    ASSERT_TRUE(network && network->isRunning());
    Client sender, other;
    ASSERT_TRUE(sender.open(network->webSocketPort()));
    ASSERT_TRUE(other.open(network->webSocketPort()));
    ASSERT_TRUE(waitFor([&] { return network->clientCount() == 2; }));
    // The line's answer: its error, or the duration's state line if it was taken (a state line
    // of an earlier change may still be on its way); while holds() is asked as the answer comes.
    const auto answer = [&](const QString& line, const std::function<bool()>& holds = {}) {
        sender.heard.clear();
        other.heard.clear();
        sender.socket.sendTextMessage(line);
        const auto answers = [&] {
            QStringList found = sender.heard.filter(QRegularExpression("^(ERROR,|31,)"));
            return found;
        };
        bool held = true;
        waitFor([&] {
            if (answers().isEmpty())
                return false;
            held = !holds || holds();
            return true;
        });
        return (held ? answers().join(" | ") : QString("(the state it was sent in had gone)")).toStdString();
    };

    struct Refused {
        const char* line;
        const char* answer;
    };
    const Refused refused[] = {
        {"31,1,21,13,0", "ERROR,[DSK] DURATION of BKGD takes 1 to 20 tenths of a second"},
        {"31,1,0,13,0", "ERROR,[DSK] DURATION of BKGD takes 1 to 20 tenths of a second"},
        {"31,1,101,13,0", "ERROR,[DSK] DURATION of BKGD takes 1 to 20 tenths of a second"},
        {"31,1,2147483647,13,0", "ERROR,[DSK] DURATION of BKGD takes 1 to 20 tenths of a second"},
        {"31,1,abc,13,0", "ERROR,[DSK] DURATION of BKGD takes a whole number"},
        {"31,1,1.5,13,0", "ERROR,[DSK] DURATION of BKGD takes a whole number"},
        {"31,1,,13,0", "ERROR,[DSK] DURATION of BKGD takes a whole number"},
        {"31,1, 7,13,0", "ERROR,[DSK] DURATION of BKGD takes a whole number"},
        {"31,1,+7,13,0", "ERROR,[DSK] DURATION of BKGD takes a whole number"},
        {"31,1,21,12,0", "ERROR,[DSK] DURATION of DSK 1 takes 1 to 20 tenths of a second"},
        {"31,1,abc,12,1", "ERROR,[DSK] DURATION of DSK 2 takes a whole number"},
        {"31,1,7,12,4", "ERROR,the program has no control 31 ([DSK] DURATION) for layout 12 (DSK) index 4"},
        {"31,3,7,13,0", "ERROR,[DSK] DURATION of BKGD takes value type 1 (Integer)"},
        {"30,1,6,13,0", "ERROR,[DSK] SELECT TRANSITION of BKGD takes a row from 0 to 5"},
        {"16,1,99999,1,0", "ERROR,[AUDIO] VOLUME takes 0 to 11500"},
    };
    const auto unchanged = [&](const char* line) {
        EXPECT_EQ(v(CommandType::DskDuration)->strValue, QString::number(slider->value())) << line;
        EXPECT_TRUE(other.heard.filter(QRegularExpression("^31,")).isEmpty()) << line << ": " << qPrintable(other.heard.join(" | "));
    };
    for (const Refused& r : refused) {
        const int ticks = slider->value();
        EXPECT_EQ(answer(QString::fromLatin1(r.line)), r.answer) << r.line;
        EXPECT_EQ(slider->value(), ticks) << r.line;
        unchanged(r.line);
    }

    // A stinger chosen: its clip's length.
    ASSERT_TRUE(choose(1));
    ASSERT_FALSE(slider->isEnabled());
    EXPECT_EQ(answer("31,1,10,13,0"),
              "ERROR,[DSK] DURATION of BKGD is the stinger's clip length while a stinger is chosen");
    unchanged("stinger");

    // A take of Fade under way: the panel waits for its end. (The line is judged before its
    // answer: a take that still plays as the answer comes played as it was judged. A machine
    // slow enough to end the take first takes another.)
    ASSERT_TRUE(choose(0));
    ASSERT_TRUE(slider->isEnabled());
    ASSERT_EQ(slider->value(), 15);
    ITransition* fade = TransitionItems::transitionOf(background->currentItem());
    std::string during;
    for (int take = 0; take < 5; ++take) {
        ASSERT_TRUE(waitFor([&] { return v(CommandType::SwitcherAuto)->strValue == "0" && slider->isEnabled(); }));
        v(CommandType::SwitcherAuto)->setValue(true);
        ASSERT_TRUE(waitFor([&] { return fade->playState() == ITransition::Playing && !slider->isEnabled(); }))
            << "the take starts";
        during = answer("31,1,10,13,0", [&] { return fade->playState() == ITransition::Playing; });
        if (during.rfind("(the state", 0) != 0)
            break;
    }
    EXPECT_EQ(during, "ERROR,[DSK] DURATION of BKGD is not set while a take is playing");
    unchanged("take");
    ASSERT_TRUE(waitFor([&] { return fade->playState() != ITransition::Playing && slider->isEnabled(); }));
    EXPECT_EQ(slider->value(), 15);
}
