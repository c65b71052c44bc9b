#include "FakeRelay.h"
#include "PeerTestSupport.h"

#include "librtcpeer/peer/Conductor.h"
#include "librtcpeer/peer/GuestCallServices.h"
#include "librtcpeer/peer/WebrtcManager.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

using namespace peertest;

namespace {

bool allConnected(const WebrtcManager& m)
{
    const auto calls = m.conductors();
    for (const auto& c : calls) {
        if (!c->isConnected() || c->videoCodec().isEmpty())
            return false;
    }
    return !calls.isEmpty();
}

} // namespace

// Two bridges in one process meet through a relay on 127.0.0.1, one offering and one
// answering: each receives the other's program video as VP8 that decodes with the right
// orientation, its sound as non-silent blocks, and chat goes both ways. Program frames are
// encoded once per codec however many calls use it. A key-frame request of the receiving
// side reaches the sender's shared encoder.
TEST(PeerLoopback, TwoBridgesExchangeVideoSoundAndChat)
{
    GuestCallServices::setLocalAddresses({QStringLiteral("127.0.0.1")});
    FakeRelay relay(500, 1000);
    ASSERT_TRUE(relay.listen());
    Receiver atA, atB;
    PictureRing ring;
    WebrtcManager a, b;
    a.setCodecPreset(callPreset());
    b.setCodecPreset(callPreset());
    QStringList chatAtA, chatAtB;
    QObject::connect(&a, &WebrtcManager::onChatMessage, [&](QString room, QString text) {
        chatAtA << room + ":" + text;
    });
    QObject::connect(&b, &WebrtcManager::onChatMessage, [&](QString room, QString text) {
        chatAtB << room + ":" + text;
        b.sendChatMessage(QString(), "echo:" + text);
    });
    a.createWebrtc(&atA, relay.url(), "room-7", "Program", 0);
    b.createWebrtc(&atB, relay.url(), "room-7", "Guest", 1);
    EXPECT_TRUE(a.isInitialize());
    ASSERT_TRUE(waitFor([&] { return allConnected(a) && allConnected(b); }, 20000))
        << "a " << allConnected(a) << " b " << allConnected(b);
    EXPECT_EQ(a.conductors().first()->videoCodec(), "VP8");
    EXPECT_EQ(b.conductors().first()->videoCodec(), "VP8");

    QElapsedTimer clock;
    clock.start();
    long long sample = 0;
    int frame = 0;
    bool chatSent = false;
    while (clock.elapsed() < 15000) {
        unsigned char* picture = ring.next(320, 180, frame++);
        a.enqueueVideo(picture, 320, 180, 1);
        b.enqueueVideo(picture, 320, 180, 1);
        for (int i = 0; i < 2; ++i) {
            auto tone = sine(800, sample);
            sample += 800;
            a.enqueueAudio(tone.data(), int(tone.size()));
            b.enqueueAudio(tone.data(), int(tone.size()));
        }
        if (!chatSent && frame > 5) {
            a.sendChatMessage(QString(), "hello");
            chatSent = true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(33);
        if (atA.frameCount() > 20 && atB.frameCount() > 20 && atA.loud() > 10 && atB.loud() > 10
            && !chatAtA.isEmpty())
            break;
        if (chatSent && chatAtB.isEmpty() && frame % 30 == 0)
            a.sendChatMessage(QString(), "hello"); // the channel may open after ICE
    }
    EXPECT_EQ(a.encoderNames(), QStringList{"VP8"});
    for (Receiver* r : {&atA, &atB}) {
        QMutexLocker lock(&r->mutex);
        ASSERT_GT(r->frames.size(), 20u);
        EXPECT_EQ(r->codec, 139);
        EXPECT_TRUE(r->keys.front());
        const Decoded d = decode(r->codec, r->frames);
        EXPECT_GT(d.pictures, 20);
        EXPECT_EQ(d.width, 320);
        EXPECT_EQ(d.height, 180);
        EXPECT_NEAR(d.topLeft, 40, 20);
        EXPECT_NEAR(d.topRight, 100, 20);
        EXPECT_NEAR(d.bottomLeft, 160, 20);
        EXPECT_NEAR(d.bottomRight, 220, 20);
        EXPECT_GT(r->loudBlocks, 10);
    }
    ASSERT_FALSE(chatAtB.isEmpty());
    EXPECT_EQ(chatAtB.first(), "room-7:hello");
    ASSERT_FALSE(chatAtA.isEmpty());
    EXPECT_EQ(chatAtA.first(), "room-7:echo:hello");

    // The answering bridge asks for a key frame (as after a loss): the request reaches the
    // offering bridge over RTCP, and its shared encoder is asked for a key frame.
    const auto callA = a.conductors().first();
    const auto callB = b.conductors().first();
    const int seenBefore = callA->keyFrameRequestsSeen();
    const int askedBefore = a.keyFramesRequested();
    QElapsedTimer asking;
    asking.start();
    qint64 lastAsk = -1000;
    while (asking.elapsed() < 10000 && a.keyFramesRequested() == askedBefore) {
        if (asking.elapsed() - lastAsk > 700) { // past the encoder's pacing of requests
            EXPECT_TRUE(callB->requestKeyFrameFromGuest());
            lastAsk = asking.elapsed();
        }
        unsigned char* picture = ring.next(320, 180, frame++);
        a.enqueueVideo(picture, 320, 180, 1);
        b.enqueueVideo(picture, 320, 180, 1);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(33);
    }
    EXPECT_GT(callA->keyFrameRequestsSeen(), seenBefore);
    EXPECT_GT(a.keyFramesRequested(), askedBefore);

    a.deleteWebrtc(&atA);
    EXPECT_FALSE(a.isInitialize());
    GuestCallServices::setLocalAddresses({});
}
