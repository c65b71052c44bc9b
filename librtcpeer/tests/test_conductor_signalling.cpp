/*
 * A plain socket.io client sits in the room opposite a real call, so the test reads the exact text
 * the call sends and can send it text no real call would. The call is made twice with the same
 * manager and receiver: first in role 0, where the recorded offer and candidate are taken apart,
 * then in role 1, where malformed messages are sent to it. The recorded lists are shared with the
 * client's event handlers and are read only under the mutex.
 */
#include "FakeRelay.h"
#include "PeerTestSupport.h"

#include "librtcpeer/peer/Conductor.h"
#include "librtcpeer/peer/GuestCallServices.h"
#include "librtcpeer/peer/WebrtcManager.h"
#include "librtcpeer/signalling/SocketIoClient.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QMutex>
#include <QMutexLocker>
#include <QRegularExpression>
#include <gtest/gtest.h>

#include <utility>

using namespace peertest;

namespace {

// A bare socket.io member of the room that records what the call sends it.
struct RawPeer {
    SocketIoClient client;
    QMutex mutex;
    QStringList offers, answers, candidates;
    std::atomic<int> readies{0};
    explicit RawPeer(const QString& url, const QString& room)
    {
        client.setReconnectDelays(100, 300);
        // The handlers and this listener are set before connectTo(), so nothing that arrives early
        // is missed; the room is joined only once the connection is open.
        client.setOpenListener([this, room] { client.emitEvent("join", QJsonArray{room}); });
        client.on("ready", [this](const QJsonArray&) { ++readies; });
        client.on("offer", [this](const QJsonArray& a) { QMutexLocker l(&mutex); offers << a.at(0).toString(); });
        client.on("answer", [this](const QJsonArray& a) { QMutexLocker l(&mutex); answers << a.at(0).toString(); });
        client.on("candidate", [this](const QJsonArray& a) { QMutexLocker l(&mutex); candidates << a.at(0).toString(); });
        client.connectTo(url);
    }
    int count(QStringList& list)
    {
        // Takes the lock itself, and QMutex is not recursive, so calling this with the mutex
        // already held would deadlock.
        QMutexLocker l(&mutex);
        return list.size();
    }
};

} // namespace

// The offering side sends a styled JSON description carrying the bandwidth and Opus edits and
// every video format it can send, and
// candidates with their m-line and mid; the answering side never offers, and ignores messages
// with an empty type or a candidate without an m-line index.
TEST(ConductorSignalling, OfferCarriesTheEditsAndTheAnswererIgnoresBrokenMessages)
{
    GuestCallServices::setLocalAddresses({QStringLiteral("127.0.0.1")});
    FakeRelay relay(500, 1000);
    ASSERT_TRUE(relay.listen());
    Receiver receiver;
    WebrtcManager manager;
    CodecPreset preset;
    // Values unlikely to appear by chance, to be found again in the offer: 1500 comes back as
    // b=AS:1500, and the audio's 96 as 96 in the x-google limits but as 96 * 1024 = 98304 in
    // maxaveragebitrate.
    preset.videoCodec()->bitRate = 1500;
    preset.audioCodec()->bitRate = 96;
    manager.setCodecPreset(preset);

    RawPeer toOfferer(relay.url(), "offering");
    manager.createWebrtc(&receiver, relay.url(), "offering", "Program", 0);
    // Candidates travel as events of their own after the description, so one offer alone is not
    // enough to go on with.
    ASSERT_TRUE(waitFor([&] { return toOfferer.count(toOfferer.offers) == 1 && toOfferer.count(toOfferer.candidates) > 0; },
                        10000));
    QString offerText;
    QString candidateText;
    {
        // Copies are taken under the lock, and the checks below then work on them without holding
        // up the handlers.
        QMutexLocker l(&toOfferer.mutex);
        offerText = toOfferer.offers.first();
        candidateText = toOfferer.candidates.first();
    }
    EXPECT_TRUE(offerText.endsWith("\n"));
    EXPECT_TRUE(offerText.contains("\n    \"sdp\": ")); // indented, members in key order
    // QJsonObject keeps its keys sorted, which puts "sdp" ahead of "type".
    EXPECT_LT(offerText.indexOf("\"sdp\""), offerText.indexOf("\"type\""));
    const QJsonObject offer = QJsonDocument::fromJson(offerText.toUtf8()).object();
    EXPECT_EQ(offer.value("type").toString(), "offer");
    const QString sdp = offer.value("sdp").toString();
    EXPECT_TRUE(sdp.startsWith("v=0\r\n"));
    EXPECT_TRUE(sdp.contains("b=AS:1500\r\n"));
    EXPECT_TRUE(sdp.contains("stereo=1;sprop-stereo=1;maxplaybackrate=48000;sprop-maxcapturerate=48000;"
                             "maxaveragebitrate=98304;x-google-min-bitrate=96;x-google-max-bitrate=96"));
    // Every format we send, in our order, each with the feedback that asks us for key frames.
    EXPECT_TRUE(sdp.contains(QRegularExpression("m=video [0-9]+ UDP/TLS/RTP/SAVPF 96 98 102 104 106 108[ \r]")))
        << sdp.toStdString();
    for (const char* line : {"a=rtpmap:96 VP8/90000", "a=rtpmap:98 VP9/90000", "a=fmtp:98 profile-id=0",
                             "a=rtpmap:102 H264/90000", "a=rtpmap:104 H264/90000", "a=rtpmap:106 H264/90000",
                             "a=rtpmap:108 H264/90000", "a=rtcp-fb:96 nack pli", "a=rtcp-fb:102 nack pli",
                             "a=rtcp-fb:104 nack pli", "a=rtcp-fb:106 ccm fir", "a=rtcp-fb:108 ccm fir"})
        EXPECT_TRUE(sdp.contains(QLatin1String(line) + "\r\n")) << line;
    struct H264Format {
        const char* fmtp;
        const char* profile;
        const char* mode;
    };
    // Two profile-level-ids, each in packetization modes 1 and 0, make the four H264 payload
    // types.
    const H264Format h264[] = {{"a=fmtp:102 ", "profile-level-id=42002a", "packetization-mode=1"},
                               {"a=fmtp:104 ", "profile-level-id=42002a", "packetization-mode=0"},
                               {"a=fmtp:106 ", "profile-level-id=42e02a", "packetization-mode=1"},
                               {"a=fmtp:108 ", "profile-level-id=42e02a", "packetization-mode=0"}};
    for (const auto& [fmtp, profile, mode] : h264) {
        const int at = sdp.indexOf(QLatin1String(fmtp));
        ASSERT_GE(at, 0) << fmtp;
        // Cut at the end of the line, so a parameter of another payload type's fmtp line cannot
        // satisfy the checks; their order within the line does not matter.
        const QString params = sdp.mid(at, sdp.indexOf("\r\n", at) - at);
        EXPECT_TRUE(params.contains(mode)) << params.toStdString();
        EXPECT_TRUE(params.contains("level-asymmetry-allowed=1")) << params.toStdString();
        EXPECT_TRUE(params.contains(profile)) << params.toStdString();
    }
    EXPECT_TRUE(sdp.contains("m=application"));
    const QJsonObject candidate = QJsonDocument::fromJson(candidateText.toUtf8()).object();
    // A missing key gives an undefined value, for which isDouble() is false, so an m-line index of
    // 0 passes while an absent one fails.
    EXPECT_TRUE(candidate.value("sdpMLineIndex").isDouble());
    EXPECT_TRUE(candidate.value("sdpMid").isString());
    EXPECT_TRUE(candidate.value("candidate").toString().startsWith("candidate:"));
    EXPECT_TRUE(candidate.value("candidate").toString().contains("127.0.0.1"));
    EXPECT_EQ(manager.conductors().first()->peerConnectionsMade(), 1);
    // The first call is closed before the second is made, as both use the same receiver and
    // conductors().first() must mean the new one.
    manager.deleteWebrtc(&receiver);

    RawPeer toAnswerer(relay.url(), "answering");
    manager.createWebrtc(&receiver, relay.url(), "answering", "Program", 1);
    // Waits until the call has its connection active; messages sent earlier would not show how a
    // running call treats them.
    ASSERT_TRUE(waitFor([&] { return toAnswerer.readies.load() == 1 && manager.conductors().first()->connectionActive(); },
                        10000));
    // Five offers, each broken at a different stage: an empty type, text that is not JSON, an
    // unknown type, no sdp at all, and an sdp that does not parse.
    toAnswerer.client.emitEvent("offer", QJsonArray{"{\"type\": \"\", \"sdp\": \"v=0\"}", "answering"});
    toAnswerer.client.emitEvent("offer", QJsonArray{"not json", "answering"});
    toAnswerer.client.emitEvent("offer", QJsonArray{"{\"type\": \"bogus\", \"sdp\": \"v=0\"}", "answering"});
    toAnswerer.client.emitEvent("offer", QJsonArray{"{\"type\": \"offer\"}", "answering"});
    toAnswerer.client.emitEvent("offer", QJsonArray{"{\"type\": \"offer\", \"sdp\": \"garbage\"}", "answering"});
    // Well formed except that sdpMLineIndex is absent; the mid alone does not make it usable.
    toAnswerer.client.emitEvent("candidate", QJsonArray{"{\"sdpMid\": \"0\", \"candidate\": \"candidate:1 1 UDP 1 127.0.0.1 9 typ host\"}", "answering"});
    // A valid message sent last over the same connection serves as a marker: once the receiver has
    // the name, the call is shown to be still handling messages after the broken ones.
    toAnswerer.client.emitEvent("username", QJsonArray{"Guest", "answering"});
    ASSERT_TRUE(waitFor([&] {
        QMutexLocker l(&receiver.mutex);
        return receiver.name == "Guest";
    }, 10000));
    // The condition never holds, so this just runs for 300 ms, giving a wrongly made answer or
    // offer time to arrive before the counts are checked for zero.
    waitFor([] { return false; }, 300);
    EXPECT_EQ(toAnswerer.count(toAnswerer.offers), 0); // role 1 never offers
    EXPECT_EQ(toAnswerer.count(toAnswerer.answers), 0); // nothing above was answerable
    EXPECT_TRUE(manager.conductors().first()->connectionActive());
    manager.deleteWebrtc(&receiver);
    GuestCallServices::setLocalAddresses({});
}
