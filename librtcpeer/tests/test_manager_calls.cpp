#include "FakeRelay.h"
#include "PeerTestSupport.h"

#include "librtcpeer/peer/Conductor.h"
#include "librtcpeer/peer/GuestCallServices.h"
#include "librtcpeer/peer/WebrtcManager.h"

#include <QCoreApplication>
#include <QThread>
#include <gtest/gtest.h>

using namespace peertest;

// Two guests of one receiver on VP8 share one encoder; an unchanged preset keeps it, a new bit
// rate makes it anew; chat relayed from one room reaches only the other; closing the receiver
// closes both calls and the encoder goes with the next frame.
TEST(ManagerCalls, TwoGuestsShareOneEncoderAndChatSkipsTheSendersRoom)
{
    GuestCallServices::setLocalAddresses({QStringLiteral("127.0.0.1")});
    FakeRelay relay(500, 1000);
    ASSERT_TRUE(relay.listen());
    Receiver atProgram, atGuest1, atGuest2;
    PictureRing ring;
    WebrtcManager program, guest1, guest2;
    program.setCodecPreset(callPreset(160, 90, 30, 300));
    QStringList chat1, chat2;
    QObject::connect(&guest1, &WebrtcManager::onChatMessage, [&](QString r, QString t) { chat1 << r + ":" + t; });
    QObject::connect(&guest2, &WebrtcManager::onChatMessage, [&](QString r, QString t) { chat2 << r + ":" + t; });
    program.createWebrtc(&atProgram, relay.url(), "a", "Program", 0);
    program.createWebrtc(&atProgram, relay.url(), "b", "Program", 0);
    guest1.createWebrtc(&atGuest1, relay.url(), "a", "Guest", 1);
    guest2.createWebrtc(&atGuest2, relay.url(), "b", "Guest", 1);
    auto connected = [&] {
        for (const auto& c : program.conductors()) {
            if (!c->isConnected() || c->videoCodec() != "VP8")
                return false;
        }
        return true;
    };
    ASSERT_TRUE(waitFor(connected, 20000));
    int frame = 0;
    auto feed = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            program.enqueueVideo(ring.next(160, 90, frame++), 160, 90, 1);
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            QThread::msleep(20);
        }
    };
    feed(10);
    EXPECT_EQ(program.encoderNames(), QStringList{"VP8"});
    // A guest whose receive branch was still being made when the first key frame came waits for
    // the next one (a second later): keep the frames coming meanwhile.
    ASSERT_TRUE(waitFor(
        [&] {
            feed(1);
            return atGuest1.frameCount() > 0 && atGuest2.frameCount() > 0;
        },
        10000));
    const int made = program.encodersMade();

    program.setCodecPreset(callPreset(160, 90, 30, 300)); // the same: nothing changes
    feed(3);
    EXPECT_EQ(made, 1);
    EXPECT_EQ(program.encodersMade(), made);
    program.setCodecPreset(callPreset(160, 90, 30, 400));
    feed(3);
    EXPECT_EQ(program.encodersMade(), made + 1);
    EXPECT_EQ(program.encoderNames(), QStringList{"VP8"});

    // A text from room "a" relayed to the others reaches "b" only; the operator's reaches both.
    bool sentRelay = false, sentAll = false;
    ASSERT_TRUE(waitFor(
        [&] {
            if (!sentRelay) {
                program.sendChatMessage("a", "from a");
                sentRelay = true;
            } else if (!sentAll && !chat2.isEmpty()) {
                program.sendChatMessage(QString(), "to all");
                sentAll = true;
            }
            return chat1.contains("a:to all") && chat2.contains("b:to all");
        },
        10000));
    EXPECT_EQ(chat2.first(), "b:from a");
    EXPECT_FALSE(chat1.contains("a:from a"));

    program.deleteWebrtc(&atProgram);
    EXPECT_EQ(program.connectionCount(), 0);
    EXPECT_FALSE(program.isInitialize());
    feed(1);
    EXPECT_TRUE(program.encoderNames().isEmpty());
    GuestCallServices::setLocalAddresses({});
}
