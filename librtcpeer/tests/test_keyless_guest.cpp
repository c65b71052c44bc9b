#include "FakeRelay.h"
#include "KeylessGuest.h"
#include "PeerTestSupport.h"

#include "librtcpeer/peer/Conductor.h"
#include "librtcpeer/peer/GuestCallServices.h"
#include "librtcpeer/peer/WebrtcManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <iterator>

using namespace peertest;

namespace {

// The program side: a bridge whose calls wait in their rooms, fed with the test picture at
// about 30 frames a second and a tone.
struct Program {
    WebrtcManager manager;
    Receiver received;
    PictureRing ring;
    int frame = 0;
    long long sample = 0;
    int stepMs = 30; // between the pictures fed

    void step()
    {
        manager.enqueueVideo(ring.next(320, 180, frame++), 320, 180, 1);
        for (int i = 0; i < 2; ++i) {
            auto tone = sine(800, sample);
            sample += 800;
            manager.enqueueAudio(tone.data(), int(tone.size()));
        }
    }
    // Feeds frames until done() or the time is up.
    bool run(const std::function<bool()>& done, int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            step();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            if (done())
                return true;
            QThread::msleep(stepMs);
        }
        return done();
    }
    int keyFrameRequestsSeen() const
    {
        int n = 0;
        for (const auto& c : manager.conductors())
            n += c->keyFrameRequestsSeen();
        return n;
    }
};

// The calls of a test, on this host only: ICE gathers 127.0.0.1 alone while it lives, and the
// relay listens there.
struct LocalCall {
    LocalCall() { GuestCallServices::setLocalAddresses({QStringLiteral("127.0.0.1")}); }
    ~LocalCall() { GuestCallServices::setLocalAddresses({}); }
    FakeRelay relay{500, 1000};
};

// Each media m-line of a description as "<media> <direction>" ("sendrecv" where the m-line
// names none, "refused" for port 0), in order; the data channel's left out.
QStringList mediaDirections(const QString& sdp)
{
    QStringList out;
    QString media, direction;
    bool refused = false;
    auto close = [&] {
        if (!media.isEmpty() && media != QLatin1String("application"))
            out << media + QLatin1Char(' ')
                       + (refused ? QStringLiteral("refused")
                                  : direction.isEmpty() ? QStringLiteral("sendrecv") : direction);
        media.clear();
        direction.clear();
    };
    for (const QString& line : sdp.split(QRegularExpression(QStringLiteral("\\r?\\n")))) {
        if (line.startsWith(QLatin1String("m="))) {
            close();
            media = line.mid(2).section(QLatin1Char(' '), 0, 0);
            refused = line.section(QLatin1Char(' '), 1, 1) == QLatin1String("0");
        } else if (!media.isEmpty()
                   && (line == QLatin1String("a=sendrecv") || line == QLatin1String("a=sendonly")
                       || line == QLatin1String("a=recvonly") || line == QLatin1String("a=inactive"))) {
            direction = line.mid(2);
        }
    }
    close();
    return out;
}

} // namespace

// Guests that never ask for a key frame get one soon after their media path is ready (the end
// of the DTLS handshake, however long a loaded machine makes that take) and decode the
// program's picture from it, though the shared encoders make a key frame by the clock only
// every 2 s: the first guest of the VP8 encoder, a second one joining while it runs, each
// leaving and joining its room again, whichever side offers, the first guest of the H.264
// encoder, and two guests joining at once. The key frame's coming is judged where it leaves the
// guest's peer connection; the picture after it is the guest's own decoding.
TEST(KeylessGuest, DecodesTheProgramSoonAfterEveryJoin)
{
    LocalCall call;
    FakeRelay& relay = call.relay;
    ASSERT_TRUE(relay.listen());
    Program program;
    CodecPreset preset = callPreset();
    preset.videoCodec()->keyFrame = 2; // the longest interval the bridge allows
    program.manager.setCodecPreset(preset);
    program.manager.createWebrtc(&program.received, relay.url(), "a", "Program", 0);
    program.manager.createWebrtc(&program.received, relay.url(), "b", "Program", 1);
    program.manager.createWebrtc(&program.received, relay.url(), "c", "Program", 1);
    KeylessGuest first, second, third;
    // From the media path's being ready: a key frame made then comes (paced at most one every
    // KeyFrameThrottle interval, shared by guests that join together) well inside the clock's
    // 2 s, and the picture follows it; the clock's would come anywhere in those 2 s.
    const qint64 kKeyFrameMs = 1000, kPictureMs = 2000;

    using Side = KeylessGuest::Side;
    struct Join {
        const char* what;
        KeylessGuest* guest;
        const char* room;
        Side side;
        const char* encoding;
    };
    const Join joins[] = {
        {"first guest", &first, "a", Side::Answers, "VP8"},
        {"second guest", &second, "b", Side::Offers, "VP8"},
        {"first guest again", &first, "a", Side::Answers, "VP8"},
        {"second guest again", &second, "b", Side::Offers, "VP8"},
        {"H.264 guest", &third, "c", Side::Offers, "H264"},
        {"first guest once more", &first, "a", Side::Answers, "VP8"},
        {"second guest once more", &second, "b", Side::Offers, "VP8"},
    };
    for (const Join& j : joins) {
        SCOPED_TRACE(j.what);
        j.guest->join(relay.url(), j.room, j.side, j.encoding);
        const bool decoded = program.run([&] { return j.guest->pictures() > 0; }, 20000);
        const qint64 ready = j.guest->mediaReadyAfterMs(), key = j.guest->firstKeyFrameAfterMs(),
                     picture = j.guest->firstPictureAfterMs();
        std::printf("%s: ICE connected after %lld ms, media ready after %lld ms, first key frame after %lld ms, first "
                    "picture after %lld ms\n",
                    j.what, (long long)j.guest->connectedAfterMs(), (long long)ready, (long long)key, (long long)picture);
        ASSERT_TRUE(decoded) << "media ready after " << ready << " ms";
        ASSERT_GE(ready, 0);
        EXPECT_LT(key - ready, kKeyFrameMs) << "media ready after " << ready << " ms";
        EXPECT_LT(picture - ready, kPictureMs) << "media ready after " << ready << " ms";
        program.run([&] { return j.guest->pictures() > 10; }, 5000);
        EXPECT_NEAR(j.guest->topLeftLuma(), 40, 20);
    }
    // Both VP8 guests join again at once: their key frames fall within one pace of requests,
    // and the second one still comes.
    first.join(relay.url(), "a", Side::Answers);
    second.join(relay.url(), "b", Side::Offers, "VP8");
    ASSERT_TRUE(program.run([&] { return first.pictures() > 0 && second.pictures() > 0; }, 20000))
        << "first " << first.pictures() << " second " << second.pictures();
    for (KeylessGuest* g : {&first, &second}) {
        const qint64 ready = g->mediaReadyAfterMs(), key = g->firstKeyFrameAfterMs(), picture = g->firstPictureAfterMs();
        std::printf("joining together: media ready after %lld ms, first key frame after %lld ms, first picture after "
                    "%lld ms\n",
                    (long long)ready, (long long)key, (long long)picture);
        ASSERT_GE(ready, 0);
        EXPECT_LT(key - ready, kKeyFrameMs) << "media ready after " << ready << " ms";
        EXPECT_LT(picture - ready, kPictureMs) << "media ready after " << ready << " ms";
    }
    EXPECT_EQ(program.keyFrameRequestsSeen(), 0) << "a guest asked for a key frame";
    QStringList encoders = program.manager.encoderNames();
    encoders.sort();
    EXPECT_EQ(encoders, (QStringList{"H264", "VP8"}));
}

// A guest that never asks and loses a packet of the first key frame it gets (a busy receiver's
// socket buffer) can use neither that key frame nor the pictures after it: it decodes the
// program's picture from the next key frame, which comes by the clock within the second, also
// while the encoder gets only a third of its pictures (a busy machine's encoder skips them, and
// counted in pictures its key frames would come three seconds apart).
TEST(KeylessGuest, DecodesTheProgramFromTheNextKeyFrameAfterLosingOne)
{
    LocalCall call;
    FakeRelay& relay = call.relay;
    ASSERT_TRUE(relay.listen());
    Program program;
    program.stepMs = 100;
    program.manager.setCodecPreset(callPreset()); // 30 pictures a second, a key frame every second
    program.manager.createWebrtc(&program.received, relay.url(), "a", "Program", 0);
    KeylessGuest guest;
    guest.setKeyFramesLost(1);
    guest.join(relay.url(), "a", KeylessGuest::Side::Answers, "VP8");
    ASSERT_TRUE(program.run([&] { return guest.pictures() > 0; }, 20000))
        << "key frames " << guest.keyFramesSeen() << ", packets lost " << guest.videoPacketsLost();
    const qint64 ready = guest.mediaReadyAfterMs(), picture = guest.firstPictureAfterMs();
    std::printf("losing the first key frame: media ready after %lld ms, first picture after %lld ms\n",
                (long long)ready, (long long)picture);
    EXPECT_EQ(guest.videoPacketsLost(), 1);
    EXPECT_GE(guest.keyFramesSeen(), 2);
    EXPECT_LT(picture - ready, 2000);
    program.run([&] { return guest.pictures() > 10; }, 5000);
    EXPECT_NEAR(guest.topLeftLuma(), 40, 20);
}

// A guest that offers, whatever the order of its m-lines (its video first as webrtcbin guests
// list them, its sound first, or video alone) and whether it sends too (describing its sound as
// a mono microphone's), gets an answer that sends the program's picture and sound on the
// m-lines of their kind (sendrecv to a guest that sends, sendonly to one that only receives)
// and decodes the program's picture within 60 of the program's pictures (2 s of them) from its
// media path being ready (the end of the DTLS handshake, when the program makes it a key frame)
// at every one of many joins in a row, whatever a loaded machine makes the handshake take. The
// wait is counted in the pictures fed to the program, not by the clock: a loaded machine that
// holds the test's feeding up for seconds holds the program's pictures up with it; offering
// again once the picture has come, while the program's sound and picture flow, it gets the
// same answer. The program's sound runs all along, so that what it queued for a guest's last
// peer connection is there when the next one is made. One guest of each layout joins a room
// of its own, side by side.
TEST(KeylessGuest, GetsTheProgramWhateverTheOrderOfItsOffer)
{
    LocalCall call;
    FakeRelay& relay = call.relay;
    ASSERT_TRUE(relay.listen());
    Program program;
    program.manager.setCodecPreset(callPreset());

    using Order = KeylessGuest::Order;
    using Direction = KeylessGuest::Direction;
    struct Layout {
        const char* what;
        const char* room;
        Order order;
        Direction direction;
        QStringList answer; // the answer's media m-lines
    };
    const Layout layouts[] = {
        {"video first", "v-a", Order::VideoFirst, Direction::SendReceive, {"video sendrecv", "audio sendrecv"}},
        {"audio first", "a-v", Order::AudioFirst, Direction::SendReceive, {"audio sendrecv", "video sendrecv"}},
        {"video only", "v", Order::VideoOnly, Direction::SendReceive, {"video sendrecv"}},
        {"video first, receiving only", "v-a-recv", Order::VideoFirst, Direction::ReceiveOnly,
         {"video sendonly", "audio sendonly"}},
    };
    // The joins of one layout's guest, one after another: each waits for the picture, then
    // for the answer to the second offer.
    enum class Step { Idle, Joined, OfferedAgain };
    struct Lane {
        KeylessGuest guest;
        int joins = 0;
        Step step = Step::Idle;
        QElapsedTimer since; // the join or the second offer
        // The program's picture fed when this join's media path was seen ready, and when its
        // first picture was seen; -1 before.
        int readyFrame = -1, pictureFrame = -1;
        QString firstAnswer;
        int withoutPicture = 0, late = 0, otherAnswer = 0, otherSecondAnswer = 0;
        qint64 slowest = 0, slowestJoin = 0;
        int slowestFrames = 0;
    };
    Lane lanes[std::size(layouts)];
    const int kJoins = 30;
    const int kPictureFrames = 60; // the program's pictures fed from the media path's being ready
    // A join whose picture has not come this many pictures after its media path was ready has
    // none; an offer unanswered after kGiveUpMs has no answer. A join whose media path is not
    // ready after kHandshakeGiveUpMs has no picture either.
    const int kGiveUpFrames = 90;
    const qint64 kGiveUpMs = 3000;
    const qint64 kHandshakeGiveUpMs = 30000;

    for (const Layout& layout : layouts)
        program.manager.createWebrtc(&program.received, relay.url(), layout.room, "Program", 1);

    // False when the join is over.
    auto judgePicture = [&](const Layout& layout, Lane& lane) {
        SCOPED_TRACE(layout.what);
        SCOPED_TRACE(lane.joins);
        lane.firstAnswer = lane.guest.remoteDescription();
        const QStringList answer = mediaDirections(lane.firstAnswer);
        if (answer != layout.answer) {
            ++lane.otherAnswer;
            ADD_FAILURE() << "answer " << answer.join(QStringLiteral(", ")).toStdString();
        }
        const qint64 picture = lane.guest.firstPictureAfterMs(), ready = lane.guest.mediaReadyAfterMs();
        if (picture < 0 || ready < 0) {
            ++lane.withoutPicture;
            ADD_FAILURE() << "no picture; media ready after " << ready << " ms, " << lane.guest.videoPacketsSeen()
                          << " video packet(s) and " << lane.guest.keyFramesSeen()
                          << " key frame(s) came, the first " << lane.guest.firstKeyFrameAfterMs()
                          << " ms after the join";
            return false;
        }
        const int frames = lane.pictureFrame - lane.readyFrame;
        lane.slowest = std::max(lane.slowest, picture - ready);
        lane.slowestJoin = std::max(lane.slowestJoin, picture);
        lane.slowestFrames = std::max(lane.slowestFrames, frames);
        if (frames >= kPictureFrames) {
            ++lane.late;
            ADD_FAILURE() << "first picture " << frames << " program pictures (" << picture - ready
                          << " ms) after the media was ready (" << ready
                          << " ms after the join), the first key frame's first packet "
                          << lane.guest.firstKeyFrameAfterMs() << " ms after the join";
        }
        return true;
    };
    auto judgeSecondAnswer = [&](const Layout& layout, Lane& lane) {
        SCOPED_TRACE(layout.what);
        SCOPED_TRACE(lane.joins);
        const QString description = lane.guest.remoteDescription();
        const QStringList answer = mediaDirections(description);
        if (description == lane.firstAnswer || answer != layout.answer) {
            ++lane.otherSecondAnswer;
            ADD_FAILURE() << "answer to the second offer "
                          << (description == lane.firstAnswer ? std::string("none")
                                                              : answer.join(QStringLiteral(", ")).toStdString());
        }
    };
    QElapsedTimer total;
    total.start();
    bool running = true;
    while (running) {
        running = false;
        for (size_t i = 0; i < std::size(layouts); ++i) {
            const Layout& layout = layouts[i];
            Lane& lane = lanes[i];
            const bool timeUp = lane.since.isValid() && lane.since.elapsed() >= kGiveUpMs;
            if (lane.step == Step::Joined) {
                if (lane.readyFrame < 0 && lane.guest.mediaReadyAfterMs() >= 0)
                    lane.readyFrame = program.frame;
                if (lane.pictureFrame < 0 && lane.guest.pictures() > 0)
                    lane.pictureFrame = program.frame;
            }
            const bool noPicture = lane.since.isValid() && (lane.readyFrame < 0
                                                                ? lane.since.elapsed() >= kHandshakeGiveUpMs
                                                                : program.frame - lane.readyFrame >= kGiveUpFrames);
            if (lane.step == Step::Joined && (lane.pictureFrame >= 0 || noPicture)) {
                if (judgePicture(layout, lane)) {
                    lane.guest.offerAgain();
                    lane.since.start();
                    lane.step = Step::OfferedAgain;
                } else {
                    lane.step = Step::Idle;
                    ++lane.joins;
                }
            } else if (lane.step == Step::OfferedAgain
                       && (lane.guest.remoteDescription() != lane.firstAnswer || timeUp)) {
                judgeSecondAnswer(layout, lane);
                lane.step = Step::Idle;
                ++lane.joins;
            }
            if (lane.step == Step::Idle && lane.joins < kJoins) {
                lane.guest.join(relay.url(), layout.room, KeylessGuest::Side::Offers, "H264", layout.order,
                                layout.direction);
                lane.readyFrame = lane.pictureFrame = -1;
                lane.since.start();
                lane.step = Step::Joined;
            }
            running = running || lane.step != Step::Idle;
        }
        program.step();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(program.stepMs);
    }
    for (size_t i = 0; i < std::size(layouts); ++i) {
        Lane& lane = lanes[i];
        lane.guest.leave();
        std::printf("%s: %d of %d joins without a picture, %d later than %d program pictures, %d with another "
                    "answer, %d with another answer to the second offer; the slowest first picture %d program "
                    "pictures and %lld ms after the media was ready, the slowest %lld ms after the join\n",
                    layouts[i].what, lane.withoutPicture, kJoins, lane.late, kPictureFrames, lane.otherAnswer,
                    lane.otherSecondAnswer, lane.slowestFrames, (long long)lane.slowest, (long long)lane.slowestJoin);
    }
    std::printf("%d joins in %lld ms\n", kJoins * int(std::size(layouts)), (long long)total.elapsed());
}
