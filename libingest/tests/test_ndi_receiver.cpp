// The NDI receiver: its settings, tally, PTZ commands, and what its callback hears while the
// sender is silent.
#include "libingest/ndi/INdiCallback.h"
#include "libingest/ndi/NdiInput.h"
#include "libingest/ndi/NdiOutput.h"
#include "libcamctl/ptz/PtzCommand.h"
#include "libingest/tests/FakeNdiRuntime.h"
#include "libingest/tests/NdiTestSupport.h"

#include <QElapsedTimer>
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <mutex>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Turns each callback into a line of text, with a null frame written as such, so a test can
// compare kinds and order as a list. The mutex lets callbacks arrive on another thread while the
// test reads. The tests declare it before the input that holds its address, so it outlives that
// input.
class Recorder : public INdiCallback {
public:
    void capVideoData(NDIlib_video_frame_v2_t* frame) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.append(frame ? QString("video %1x%2").arg(frame->width).arg(frame->height) : QString("video null"));
    }
    void capAudioData(NDIlib_audio_frame_interleaved_16s_t* frame) override
    {
        std::lock_guard<std::mutex> lock(mutex);
        events.append(frame ? QString("audio %1").arg(frame->samples) : QString("audio null"));
    }
    // Returns a copy made under the lock, so the caller can look through it while more events
    // arrive.
    QStringList all()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return events;
    }
    std::mutex mutex;
    QStringList events;
};

// Arguments left out stay 0, so a table row names only the values its command uses.
PtzCommand ptz(int kind, int pan = 0, int tilt = 0, int zoom = 0, int preset = 0)
{
    PtzCommand c;
    c.type = kind;
    c.panSpeed = pan;
    c.tiltSpeed = tilt;
    c.zoomSpeed = zoom;
    c.preset = preset;
    return c;
}

} // namespace

TEST(NdiInput, BandwidthFieldsAndNameReachTheRuntimeAndTallyStartsOff)
{
    // Audio only takes precedence over low bandwidth: with both set, 10 is expected and not 0.
    struct Case {
        bool low, audioOnly;
        int bandwidth;
    } cases[] = {{false, false, 100}, {true, false, 0}, {false, true, 10}, {true, true, 10}};
    for (const Case& c : cases) {
        // The fake runtime's state is shared by all inputs, so it is cleared for each case;
        // otherwise the first recorded call would be that of an earlier case.
        fakendi::reset();
        Recorder recorder;
        NdiInput input(fakendi::table(), &recorder);
        ASSERT_TRUE(input.initialize("STUDIO (Cam)", "192.0.2.1:5961", c.low, c.audioOnly));
        EXPECT_EQ(fakendi::state().bandwidth, c.bandwidth);
        EXPECT_TRUE(fakendi::state().allowFields);
        EXPECT_EQ(fakendi::state().colorFormat, int(NdiColorUyvyBgra));
        EXPECT_EQ(fakendi::state().recvName, "STUDIO (Cam)");
        EXPECT_EQ(fakendi::state().sourceAddress, "192.0.2.1:5961");
        // Nobody has said the picture is on air.
        EXPECT_EQ(fakendi::calls().value(0), "tally 0 0");
    }
    fakendi::reset();
    Recorder recorder;
    NdiInput input(fakendi::table(), &recorder);
    input.setTally(true, false); // nothing without a receiver
    EXPECT_TRUE(fakendi::calls().isEmpty());
    ASSERT_TRUE(input.initialize("STUDIO (Cam)", "192.0.2.1:5961", false, false));
    input.setTally(true, false);
    input.setTally(false, true);
    // The whole list is compared: the off state sent by initialize comes first, and the tally set
    // before there was a receiver is not sent later.
    EXPECT_EQ(fakendi::calls(), QStringList({"tally 0 0", "tally 1 0", "tally 0 1"}));
}

TEST(NdiInput, PtzCommandsMapToTheRuntimesCalls)
{
    fakendi::reset();
    Recorder recorder;
    NdiInput input(fakendi::table(), &recorder);
    input.ptzCommand(ptz(PtzCommand::UP, 12, 12)); // no receiver: nothing
    ASSERT_TRUE(input.initialize("STUDIO (Cam)", "192.0.2.1:5961", false, false));
    input.ptzCommand(ptz(PtzCommand::UP, 12, 12)); // the source takes no PTZ: nothing
    EXPECT_FALSE(input.isPtzSupported());
    {
        // The input may be reading the fake's state on its own thread, so changes to it are made
        // under the state's mutex.
        std::lock_guard<std::mutex> lock(fakendi::state().mutex);
        fakendi::state().ptzSupported = true; // announced, status change not yet seen
        // Drops the tally call that initialize made, which is no part of the PTZ checks.
        fakendi::state().calls.clear();
    }
    // Speeds are parts of 24: 12 gives 0.5, 6 gives 0.25 and 24 gives 1. Left and up are positive,
    // right and down negative, and tele is negative while wide is positive. A straight move sends
    // 0 for the other axis even when the command carries a speed for it, as UP does with its pan
    // of 12. A bar separates several calls made by one command.
    struct Case {
        PtzCommand command;
        const char* call; // "" for none
    } cases[] = {
        {ptz(PtzCommand::PAN_TILT_HOME), "pan_tilt 0 0|zoom 0"},
        {ptz(PtzCommand::PAN_TILT_STOP), "pan_tilt_speed 0 0"},
        {ptz(PtzCommand::UP_LEFT, 12, 6), "pan_tilt_speed 0.5 0.25"},
        {ptz(PtzCommand::UP, 12, 6), "pan_tilt_speed 0 0.25"},
        {ptz(PtzCommand::UP_RIGHT, 12, 6), "pan_tilt_speed -0.5 0.25"},
        {ptz(PtzCommand::RIGHT, 12, 6), "pan_tilt_speed -0.5 0"},
        {ptz(PtzCommand::DOWN_RIGHT, 12, 6), "pan_tilt_speed -0.5 -0.25"},
        {ptz(PtzCommand::DOWN, 12, 6), "pan_tilt_speed 0 -0.25"},
        {ptz(PtzCommand::DOWN_LEFT, 12, 6), "pan_tilt_speed 0.5 -0.25"},
        {ptz(PtzCommand::LEFT, 12, 6), "pan_tilt_speed 0.5 0"},
        {ptz(PtzCommand::ZOOM_STOP), "zoom_speed 0"},
        {ptz(PtzCommand::ZOOM_TELE, 0, 0, 24), "zoom_speed -1"},
        {ptz(PtzCommand::ZOOM_WIDE, 0, 0, 6), "zoom_speed 0.25"},
        {ptz(PtzCommand::PRESET_SET, 0, 0, 0, 4), "store_preset 4"},
        {ptz(PtzCommand::PRESET_RECALL, 0, 0, 0, 5), "recall_preset 5 1"},
        {ptz(PtzCommand::POWER_ON), ""},
        {ptz(PtzCommand::POWER_OFF), ""},
        {ptz(PtzCommand::PAN_TILT_RESET), ""},
        {ptz(PtzCommand::PRESET_CLEAR), ""},
    };
    // All cases run on one input, before any status change is reported. Commands must therefore
    // get through as soon as the runtime itself says that the source takes PTZ.
    for (const Case& c : cases) {
        {
            std::lock_guard<std::mutex> lock(fakendi::state().mutex);
            fakendi::state().calls.clear();
        }
        input.ptzCommand(c.command);
        const QString expected = QString::fromUtf8(c.call);
        // Splitting an empty string would give a list with one empty entry, so "no call" is turned
        // into an empty list explicitly.
        EXPECT_EQ(fakendi::calls(), expected.isEmpty() ? QStringList() : expected.split('|')) << c.command.type;
    }
    // The status change makes the flag known to the source.
    {
        std::lock_guard<std::mutex> lock(fakendi::state().mutex);
        fakendi::state().statusChanges = 1;
    }
    // Polled, because the input notices the status change in its own time and not during a call
    // made here.
    EXPECT_TRUE(nditest::waitFor([&] { return input.isPtzSupported(); }, 5000));
}

TEST(NdiInput, ASilentSenderGivesNullFramesAboutOnceASecondAndStopsPromptly)
{
    nditest::Runtime runtime;
    ASSERT_NE(runtime.lib, nullptr);
    ASSERT_TRUE(runtime.lib->initialize());
    ProjectPreset preset;
    OutputInfo info;
    info.ndiName = "Quiet";
    NdiOutput sender(runtime.lib);
    ASSERT_TRUE(sender.initialize(&preset, info));
    // The sender runs but is never given a frame, so the receiver connects to a source that stays
    // silent.
    ASSERT_TRUE(sender.start());
    void* finder = nullptr;
    NDIlib_find_create_t settings{true, nullptr, nullptr};
    finder = runtime.lib->find_create_v2(&settings);
    uint32_t count = 0;
    const NDIlib_source_t* sources = runtime.lib->find_get_current_sources(finder, &count);
    ASSERT_EQ(count, 1u);
    // Copied into byte arrays because the source strings go away with the finder.
    const QByteArray name = sources[0].name, address = sources[0].address;
    runtime.lib->find_destroy(finder);

    Recorder recorder;
    // Kept on the heap so that the delete below can be timed by itself.
    auto* input = new NdiInput(runtime.lib, &recorder);
    ASSERT_TRUE(input->initialize(name, address, false, false));
    QElapsedTimer clock;
    clock.start();
    // Each time-out reports a null video and a null audio frame, so four events stand for two
    // time-outs.
    ASSERT_TRUE(nditest::waitFor([&] { return recorder.all().size() >= 4; }, 8000));
    const qint64 elapsed = clock.elapsed();
    // Only the first four are compared, as another time-out may have added events since the wait
    // ended.
    EXPECT_EQ(recorder.all().mid(0, 4), QStringList({"video null", "audio null", "video null", "audio null"}));
    // Set below the expected two seconds, to leave room for a time-out that began before the clock
    // did.
    EXPECT_GE(elapsed, 1500); // two time-outs of about a second each
    clock.restart();
    delete input;
    // The end may have to wait for a capture in progress, about a second, and the limit leaves a
    // margin over that.
    EXPECT_LT(clock.elapsed(), 2500);
}

TEST(NdiInput, ASenderThatNeverAnswersTheConnectionDoesNotHoldUpTheInputsEnd)
{
    nditest::Runtime runtime;
    ASSERT_NE(runtime.lib, nullptr);
    ASSERT_TRUE(runtime.lib->initialize());
    // A listener whose queue of pending connections is full: the kernel drops every further
    // connection request, so a connect to it waits without an answer.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    // The port stays 0, so the kernel picks a free one at bind and getsockname reads it back for
    // the address.
    sockaddr_in where{};
    where.sin_family = AF_INET;
    where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof where;
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    // With a backlog of 0, Linux still holds one finished connection that nobody has accepted; the
    // next socket takes that place.
    ASSERT_EQ(::listen(listener, 0), 0);
    ASSERT_EQ(::getsockname(listener, reinterpret_cast<sockaddr*>(&where), &length), 0);
    const int queued = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // Succeeds without an accept, since the kernel completes the handshake itself. The socket must
    // stay open until the input is gone, or the queue might have room again.
    ASSERT_EQ(::connect(queued, reinterpret_cast<sockaddr*>(&where), sizeof where), 0);
    const QByteArray address = "127.0.0.1:" + QByteArray::number(ntohs(where.sin_port));

    Recorder recorder;
    auto* input = new NdiInput(runtime.lib, &recorder);
    // Must return true although the sender never answers: initialize does not wait for the
    // connection.
    ASSERT_TRUE(input->initialize("Mute", address, false, false));
    QThread::msleep(300); // the connection attempt is under way
    QElapsedTimer clock;
    clock.start();
    // The measured step: it has to come back while the connect is still without an answer.
    delete input;
    EXPECT_LT(clock.elapsed(), 2500) << "one capture time-out at most, never the connection's";
    ::close(queued);
    ::close(listener);
}
