/*
 * Two managers in one room are fed the same pictures and tone from the test's own thread, while
 * the relay repeatedly cuts both off. A single pump lambda both feeds media and runs the Qt event
 * loop, so rejoining goes on between feeds. Each round waits for a further peer connection on both
 * sides, then drops the clients again with media still flowing.
 */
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

// The relay cuts both members off while pictures and sound flow both ways (as a relay restart
// does): each time both join again and make a new call that connects, the old one torn down
// while its media still flows.
TEST(CallRestarts, EveryRejoinWhileMediaFlowsMakesANewCall)
{
    GuestCallServices::setLocalAddresses({QStringLiteral("127.0.0.1")});
    FakeRelay relay(500, 1000);
    ASSERT_TRUE(relay.listen());
    Receiver atA, atB;
    PictureRing ring;
    WebrtcManager a, b;
    a.setCodecPreset(callPreset());
    b.setCodecPreset(callPreset());
    a.setReconnectDelays(50, 100);
    b.setReconnectDelays(50, 100);
    a.createWebrtc(&atA, relay.url(), "room-9", "Program", 1);
    b.createWebrtc(&atB, relay.url(), "room-9", "Guest", 0);
    int frame = 0;
    long long sample = 0;
    auto pump = [&](const std::function<bool()>& done, int ms) {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            unsigned char* picture = ring.next(320, 180, frame++);
            a.enqueueVideo(picture, 320, 180, 1);
            b.enqueueVideo(picture, 320, 180, 1);
            for (int i = 0; i < 2; ++i) {
                auto tone = sine(800, sample);
                sample += 800;
                a.enqueueAudio(tone.data(), int(tone.size()));
                b.enqueueAudio(tone.data(), int(tone.size()));
            }
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            // Looked at after events have run, so a state reached in this turn counts at once;
            // with a condition that is never true the pump simply feeds for the given time.
            if (done())
                return true;
            QThread::msleep(15);
        }
        return done();
    };
    auto ca = [&] { return a.conductors().first(); };
    auto cb = [&] { return b.conductors().first(); };
    for (int round = 1; round <= 3; ++round) {
        SCOPED_TRACE(round);
        // The count has to reach the round number, since isConnected() alone could still be true
        // of the connection just dropped.
        ASSERT_TRUE(pump([&] { return ca()->peerConnectionsMade() >= round && cb()->peerConnectionsMade() >= round
                                      && ca()->isConnected() && cb()->isConnected() && atA.frameCount() > 3; },
                         20000))
            << "a made " << ca()->peerConnectionsMade() << " b made " << cb()->peerConnectionsMade();
        // Feeds for 137, 174 and 211 ms in rounds 1 to 3, so that each cut falls at a different
        // moment of the running call.
        pump([] { return false; }, 100 + 37 * round % 200);
        relay.dropClients();
    }
    GuestCallServices::setLocalAddresses({});
}
