// A guest call with a real browser: a socket.io 4 relay (npm, installed by scripts/setup) and a
// headless Chromium guest with fake camera and microphone, all inside a private network
// namespace of the test with only the loopback interface. For each role the guest decodes our
// program picture and hears our sound (from its own reports), we receive its video as a
// decodable key frame and its sound as non-silent blocks, its name arrives, and chat goes
// both ways; a key frame we ask for comes; after a relay restart the call joins again and
// reconnects. A guest that offers
// H.264 first gets H.264 both ways; when we offer, the format the guest's answer picks (VP8,
// H.264 or VP9) is the one we send and it decodes. A guest that takes H.264 only in
// packetization mode 0 gets it in that mode, whichever side offers.

#include "BrowserGuest.h"
#include "PeerTestSupport.h"

#include "librtcpeer/peer/Conductor.h"
#include "librtcpeer/peer/GuestCallServices.h"
#include "librtcpeer/peer/WebrtcManager.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <cstdlib>
#include <unistd.h>
#include <memory>

using namespace peertest;
using namespace browsertest;

namespace {

struct Feed {
    long long sample = 0;
    int frame = 0;
    PictureRing ring;
    // Fresh noise over the upper half of every picture: frames of many packets each.
    bool busy = false;
    std::minstd_rand noise{7};
    void step(WebrtcManager& m)
    {
        unsigned char* picture = ring.next(320, 180, frame++);
        if (busy) {
            for (int i = 8 * 320; i < 90 * 320; ++i)
                picture[i] = static_cast<unsigned char>(noise() & 0xff);
        }
        m.enqueueVideo(picture, 320, 180, 1);
        for (int i = 0; i < 2; ++i) {
            auto tone = sine(800, sample);
            sample += 800;
            m.enqueueAudio(tone.data(), int(tone.size()));
        }
    }
};

// Runs frames and events until done() or the time is up. A browser guest that ended fails the
// step at once, with what it printed, rather than after the time-out with what it left undone.
bool drive(WebrtcManager& m, Feed& feed, Relay& relay, Guest& guest, const std::function<bool()>& done, int ms)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) {
        feed.step(m);
        relay.read();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        if (done())
            return true;
        if (!guest.running()) {
            ADD_FAILURE() << "the browser guest ended: " << guest.state().toStdString();
            return false;
        }
        QThread::msleep(30);
    }
    return done();
}

// The formats the guest puts first in its offer or answer.
struct GuestFormats {
    QString codec;       // empty: the browser's own order
    QString mode{};      // H.264 in this packetization mode first ("0" or "1"); empty: mode 1
    bool alone = false;  // nothing but those
};

void scenario(int role, bool restart, const GuestFormats& formats = {})
{
    const QString& codec = formats.codec;
    const QString& mode = formats.mode;
    SCOPED_TRACE(role);
    SCOPED_TRACE((codec + " " + mode).toStdString());
    Relay relay;
    ASSERT_TRUE(relay.start(0)) << "node signal-server.js did not start";
    const QString server = QStringLiteral("http://127.0.0.1:%1").arg(relay.listening);
    const QString room = QStringLiteral("call-%1").arg(role);

    Receiver received;
    Feed feed; // before the bridge: its encoders read the fed pictures
    feed.busy = mode == "0"; // slices that must be cut to fit the packets
    WebrtcManager manager;
    manager.setCodecPreset(callPreset());
    manager.setReconnectDelays(200, 1000);
    QStringList chat;
    QObject::connect(&manager, &WebrtcManager::onChatMessage, [&](QString r, QString text) { chat << r + ":" + text; });
    manager.createWebrtc(&received, server, room, "Program", role);
    Guest guest;
    ASSERT_TRUE(guest.start(server + "/guest.html?room=" + room + "&name=Guest&role="
                            + (role == 0 ? "answer" : "offer") + (codec.isEmpty() ? "" : "&codec=" + codec)
                            + (mode.isEmpty() ? "" : "&mode=" + mode) + (formats.alone ? "&only=1" : "")));
    auto call = [&] { return manager.conductors().value(0); };
    ASSERT_TRUE(drive(manager, feed, relay, guest, [&] { return call() && call()->isConnected() && !call()->videoCodec().isEmpty(); },
                      20000))
        << "no ICE connection with the browser guest";
    const QString sent = codec.isEmpty() ? QStringLiteral("VP8") : codec;
    EXPECT_EQ(call()->videoCodec(), sent);
    bool chatSent = false;
    auto guestSees = [&] {
        return relay.report.value("framesDecoded").toInt() > 30 && relay.report.value("totalAudioEnergy").toDouble() > 0;
    };
    const bool done = drive(
        manager, feed, relay, guest,
        [&] {
            if (!chatSent && received.frameCount() > 0) {
                manager.sendChatMessage(QString(), "hello");
                chatSent = true;
            }
            return guestSees() && received.frameCount() > 10 && received.loud() > 5 && !chat.isEmpty();
        },
        40000); // generous: the sanitizer build and a loaded machine slow the browser's decoding
    EXPECT_TRUE(done) << QJsonDocument(relay.report).toJson().constData() << guest.state().toStdString();
    EXPECT_GT(relay.report.value("framesDecoded").toInt(), 30);
    EXPECT_EQ(relay.report.value("frameWidth").toInt(), 320);
    EXPECT_EQ(relay.report.value("videoCodec").toString(), "video/" + sent); // what the guest decodes
    if (!mode.isEmpty()) {
        EXPECT_TRUE(relay.report.value("videoFmtp").toString().contains("packetization-mode=" + mode))
            << relay.report.value("videoFmtp").toString().toStdString();
    }
    if (mode == "0") {
        // Each of our packets held one whole NAL unit, though every picture took several.
        const Conductor::SingleNalPackets packets = call()->singleNalPackets();
        EXPECT_GT(packets.whole, 3 * relay.report.value("framesDecoded").toInt());
        EXPECT_EQ(packets.split, 0);
    }
    EXPECT_GT(relay.report.value("totalAudioEnergy").toDouble(), 0.0);
    EXPECT_TRUE(relay.report.value("chat").toArray().contains("hello"));
    ASSERT_FALSE(chat.isEmpty());
    EXPECT_EQ(chat.first(), room + ":echo:hello");
    {
        QMutexLocker lock(&received.mutex);
        EXPECT_EQ(received.name, "Guest");
        ASSERT_FALSE(received.frames.empty());
        EXPECT_TRUE(received.keys.front());
        const Decoded d = decode(received.codec, received.frames);
        EXPECT_GT(d.pictures, 5) << "codec " << received.codec;
        // The guest sends the first format of the offer it got: ours puts VP8 first.
        const QString guestSends = role == 0 ? QStringLiteral("VP8") : sent;
        EXPECT_EQ(received.codec, guestSends == "H264" ? 27 : guestSends == "VP9" ? 167 : 139);
        EXPECT_GT(d.width, 0);
        EXPECT_GT(received.loudBlocks, 5);
    }

    // We ask the guest for a key frame (a picture-loss request): the browser, which otherwise
    // sends key frames only when asked, answers with one.
    auto keyCount = [&] {
        QMutexLocker lock(&received.mutex);
        return int(std::count(received.keys.begin(), received.keys.end(), true));
    };
    const int keysBefore = keyCount();
    QElapsedTimer asking;
    asking.start();
    qint64 lastAsk = -2000;
    const bool keyCame = drive(
        manager, feed, relay, guest,
        [&] {
            if (asking.elapsed() - lastAsk > 1500) {
                EXPECT_TRUE(call()->requestKeyFrameFromGuest());
                lastAsk = asking.elapsed();
            }
            return keyCount() > keysBefore;
        },
        15000);
    EXPECT_TRUE(keyCame) << "no key frame from the guest after asking for one";

    if (restart) {
        const int opens = call()->signallingOpens();
        const int made = call()->peerConnectionsMade();
        const quint16 port = quint16(relay.listening);
        relay.stop();
        ASSERT_TRUE(relay.start(port)) << "the relay did not come back on its port";
        const bool rejoined = drive(
            manager, feed, relay, guest,
            [&] {
                return call()->signallingOpens() > opens && call()->peerConnectionsMade() > made && call()->isConnected();
            },
            40000);
        EXPECT_TRUE(rejoined) << "opens " << call()->signallingOpens() << " connections " << call()->peerConnectionsMade()
                              << " relay joins " << relay.joins << " guest "
                              << QJsonDocument(relay.report).toJson(QJsonDocument::Compact).constData() << "\n"
                              << guest.state().toStdString();
        EXPECT_GE(relay.joins, 2);
    }
    guest.stop();
    manager.deleteWebrtc(&received);
    relay.stop();
}

} // namespace

// Where a system message bus runs, and ends while a guest call goes on (other programs start
// and stop one), the browser guest stays: it is kept off every bus. The bus here is a private
// one of the test, announced through the variable that names the system bus.
TEST(GuestCallBrowser, TheGuestOutlivesTheMachinesMessageBus)
{
    if (!inPrivateNetwork()) {
        runInPrivateNetwork("GuestCallBrowser.TheGuestOutlivesTheMachinesMessageBus");
        return;
    }
    QTemporaryDir dir;
    const QString socket = dir.filePath("bus");
    QFile config(dir.filePath("bus.conf"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\" "
                                "\"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">"
                                "<busconfig><type>system</type><listen>unix:path=%1</listen><auth>EXTERNAL</auth>"
                                "<policy context=\"default\"><allow user=\"*\"/><allow own=\"*\"/>"
                                "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/></policy></busconfig>")
                     .arg(socket)
                     .toUtf8());
    config.close();
    QProcess bus;
    bus.start("dbus-daemon", {"--config-file=" + config.fileName(), "--nofork", "--print-address"});
    ASSERT_TRUE(bus.waitForStarted(10000));
    ASSERT_TRUE(bus.waitForReadyRead(10000)) << "the message bus did not start";
    const QByteArray previous = qgetenv("DBUS_SYSTEM_BUS_ADDRESS");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=" + socket.toLocal8Bit());
    Guest guest;
    const bool started = guest.start("about:blank");
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", previous);
    ASSERT_TRUE(started);
    // The browser is well up (a browser on the bus has joined it by now), then the bus ends.
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < 3000 && guest.running())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    ASSERT_TRUE(guest.running()) << guest.state().toStdString();
    bus.kill();
    bus.waitForFinished(5000);
    t.restart();
    while (t.elapsed() < 2000 && guest.running())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_TRUE(guest.running()) << guest.state().toStdString();
    guest.stop();
}

TEST(GuestCallBrowser, BothRolesWithAChromiumGuestThroughASocketIoRelay)
{
    if (!inPrivateNetwork()) {
        runInPrivateNetwork("GuestCallBrowser.BothRolesWithAChromiumGuestThroughASocketIoRelay");
        return;
    }
    GuestCallServices::setLocalAddresses({QStringLiteral("127.0.0.1")});
    scenario(0, false);
    scenario(1, true);
    scenario(1, false, {"H264"}); // the guest offers H.264 first: both ways on H.264
    // We offer every format we send; the guest's answer picks, and we send its pick.
    scenario(0, false, {"H264"});
    scenario(0, false, {"VP9"});
    GuestCallServices::setLocalAddresses({});
}

// H.264 in packetization mode 0 (every NAL unit whole in one packet). A guest that offers
// nothing else: we answer and send in that mode, and both ways the video decodes. A guest that
// prefers it when it answers our offer picks one of our mode 0 formats, which we then send and
// it decodes (a browser that answers sends the offer's first format, VP8, whatever it picked).
TEST(GuestCallBrowser, AGuestInH264PacketizationModeZero)
{
    if (!inPrivateNetwork()) {
        runInPrivateNetwork("GuestCallBrowser.AGuestInH264PacketizationModeZero");
        return;
    }
    GuestCallServices::setLocalAddresses({QStringLiteral("127.0.0.1")});
    scenario(1, false, {"H264", "0", true});
    scenario(0, false, {"H264", "0"});
    GuestCallServices::setLocalAddresses({});
}
