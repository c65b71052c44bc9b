/*
 * Drives the OSC receiver, sender, messages and bundles over loopback UDP, with command line tools
 * and plain sockets as the other side. Running opens a receiver on a free port, connects a
 * Listener and only then starts the receiver's thread. Messages reach the Listener as queued
 * events, so a test has to wait through waitFor before it reads them. What the sender writes is
 * parsed with oscpack instead of the project's own receiver, so that a mistake shared by both ends
 * cannot hide. The later tests cover ports in use, broken datagrams, the sender list, the bind
 * address and stopping.
 */
#include "NetTestSupport.h"

#include "libkinetengine/osc/QOSCBundle.h"
#include "libkinetengine/osc/QOSCReceiver.h"
#include "libkinetengine/osc/QOSCSender.h"
#include "testsupport/LogCapture.h"

#include <oscpack/osc/OscOutboundPacketStream.h>
#include <oscpack/osc/OscReceivedElements.h>

#include <QUdpSocket>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using nettest::runTool;
using nettest::waitUntil;

namespace {

// Collects the messages a receiver announces, on the test's thread.
class Listener : public QObject {
public:
    explicit Listener(QOSCReceiver* receiver)
    {
        // The queued connection with this as context runs the lambda on the listener's thread, so
        // the vector needs no lock although the receiver announces from its own thread.
        connect(receiver, &QOSCReceiver::messageReceived, this,
                [this](const QOSCMessage& message) { messages.push_back(message); }, Qt::QueuedConnection);
    }
    std::vector<QOSCMessage> messages;
};

// A started receiver on a free loopback port.
struct Running {
    std::unique_ptr<QOSCReceiver> receiver = std::make_unique<QOSCReceiver>();
    // Declared after the receiver, so it is destroyed first and its connection ends while the
    // receiver still exists.
    std::unique_ptr<Listener> listener;
    quint16 port = 0;
    // A port found free can be taken before open binds it, hence the retries. False means that no
    // port could be opened; in that case listener stays null and waitFor must not be called.
    bool start()
    {
        for (int attempt = 0; attempt < 20 && !receiver->isOpen(); ++attempt) {
            port = nettest::freeUdpPort();
            receiver->open(port);
        }
        if (!receiver->isOpen())
            return false;
        // Connected before the thread starts, since a message announced earlier would be lost.
        listener = std::make_unique<Listener>(receiver.get());
        receiver->start();
        return true;
    }
    bool waitFor(size_t count) { return waitUntil([&] { return listener->messages.size() >= count; }); }
};

// The letters are picked by the number of the argument's kind, so their order has to follow that
// enum. Bool is handled apart because OSC has no single tag for it: true and false are different
// tags, and the value decides.
QString typeTags(const QOSCMessage& message)
{
    QString tags;
    for (const QOSCArgument* argument : message.getArguments())
        tags += argument->kind == QOSCArgument::Bool ? (argument->value.toBool() ? 'T' : 'F')
                                                     : "ifsb?NIt"[argument->kind];
    return tags;
}

// The type tags of the one message in a datagram (inside a bundle when the datagram is one).
std::string datagramTags(const QByteArray& datagram, bool* isBundle)
{
    osc::ReceivedPacket packet(datagram.constData(), osc::osc_bundle_element_size_t(datagram.size()));
    *isBundle = packet.IsBundle();
    if (packet.IsBundle()) {
        osc::ReceivedBundle bundle(packet);
        EXPECT_EQ(bundle.TimeTag(), 1u) << "the immediate time tag";
        EXPECT_EQ(bundle.ElementCount(), 1u);
        // Reads the first element, which is the entire content once the count above is 1.
        return osc::ReceivedMessage(*bundle.ElementsBegin()).TypeTags();
    }
    return osc::ReceivedMessage(packet).TypeTags();
}

// The order of the calls fixes the expected tags, "ifsbTFNI". The blob is given its length and
// holds bytes that are not text.
QOSCMessage everyKind()
{
    QOSCMessage message("/all");
    message.add(7);
    message.add(1.5f);
    message.add(QString("abc"));
    message.add(QByteArray("\x01\x02\x03", 3));
    message.addT();
    message.addF();
    message.addNull();
    message.addImpulse();
    return message;
}

} // namespace

TEST(OscMessaging, ToolMessagesArriveWithTheirArgumentsInOrder)
{
    Running run;
    ASSERT_TRUE(run.start());
    const QString port = QString::number(run.port);
    ASSERT_TRUE(runTool("oscsend", {"127.0.0.1", port, "/text", "iss", "1", "A", "B"}));
    ASSERT_TRUE(runTool("oscsend", {"127.0.0.1", port, "/mix", "ifsdTF", "3", "0.25", "é✓", "2.5"}));
    ASSERT_TRUE(run.waitFor(2));
    const QOSCMessage& text = run.listener->messages[0];
    EXPECT_EQ(text.getAddress(), "/text");
    ASSERT_EQ(text.getSize(), 3);
    EXPECT_TRUE(text.isIntArgument(0));
    EXPECT_EQ(text.getArgumentAsInt(0), 1);
    EXPECT_EQ(text.getArgumentAsString(1), "A");
    EXPECT_EQ(text.getArgumentAsString(2), "B");
    // The first index past the end and -1 are both answered with false, so callers may probe an
    // index without checking the size first.
    EXPECT_FALSE(text.isIntArgument(text.getSize()));
    EXPECT_FALSE(text.isIntArgument(-1));
    EXPECT_FALSE(text.isStringArgument(0));
    EXPECT_EQ(text.getArgumentAsString(0), QString()) << "a kind the test rejects gives an empty value";

    // Doubles are not mapped and add nothing; the others keep their order.
    const QOSCMessage& mix = run.listener->messages[1];
    // The tool sent "ifsdTF". Without the double the two booleans move from positions 4 and 5 to 3
    // and 4, which is where they are read below.
    EXPECT_EQ(typeTags(mix), "ifsTF");
    EXPECT_FLOAT_EQ(mix.getArgumentAsFloat(1), 0.25f);
    EXPECT_EQ(mix.getArgumentAsString(2), QString::fromUtf8("é✓"));
    EXPECT_TRUE(mix.getArgumentAsBool(3));
    EXPECT_FALSE(mix.getArgumentAsBool(4));
}

TEST(OscMessaging, SenderWritesEveryKindAndBundlesInOrder)
{
    // Binding to port 0 lets the system choose a free port; the sender is then given the number it
    // chose.
    QUdpSocket peer;
    ASSERT_TRUE(peer.bind(QHostAddress(QHostAddress::LocalHost), 0));
    QOSCSender sender("127.0.0.1", peer.localPort());
    ASSERT_TRUE(sender.isReady());
    QOSCMessage message = everyKind();
    struct Case {
        bool asBundle;
        const char* tags;
    };
    // The same message object is sent both times, so sending must leave its arguments in place.
    for (const Case& c : {Case{false, ",ifsbTFNI"}, Case{true, ",ifsbTFNI"}}) {
        ASSERT_TRUE(sender.send(&message, c.asBundle));
        ASSERT_TRUE(waitUntil([&] { return peer.hasPendingDatagrams(); }));
        QByteArray datagram(int(peer.pendingDatagramSize()), 0);
        peer.readDatagram(datagram.data(), datagram.size());
        bool isBundle = false;
        // oscpack returns the type tags without their leading comma, so the comparison skips the
        // one in the table.
        EXPECT_EQ(datagramTags(datagram, &isBundle), std::string(c.tags + 1));
        EXPECT_EQ(isBundle, c.asBundle);
    }

    // The message's own packet: a bundle holding the integer, float, string and booleans.
    osc::OutboundPacketStream& packet = message.getPacket();
    bool isBundle = false;
    // Of "ifsbTFNI" the blob, the null and the impulse are left out of this packet, although send
    // wrote them all above.
    EXPECT_EQ(datagramTags(QByteArray(packet.Data(), int(packet.Size())), &isBundle), "ifsTF");
    EXPECT_TRUE(isBundle);
    const QOSCMessage copy = message;
    EXPECT_EQ(typeTags(copy), typeTags(message)) << "a copy has its own arguments";

    // A message that does not fit its 1024 bytes is refused, not cut.
    QOSCMessage huge("/huge");
    huge.add(QString(2000, 'x'));
    EXPECT_FALSE(sender.send(&huge, false));
    // The refused message leaves an empty packet, so no part of the 2000 characters can go out
    // later.
    EXPECT_EQ(huge.getPacket().Size(), 0u);

    // Bundles through a receiver: two messages, two announcements in the bundle's order.
    Running run;
    ASSERT_TRUE(run.start());
    QOSCSender toReceiver("127.0.0.1", run.port);
    QOSCBundle bundle;
    bundle.addMessage(QOSCMessage("/first"));
    bundle.addMessage(QOSCMessage("/second"));
    ASSERT_TRUE(toReceiver.send(bundle));
    ASSERT_TRUE(run.waitFor(2));
    EXPECT_EQ(run.listener->messages[0].getAddress(), "/first");
    EXPECT_EQ(run.listener->messages[1].getAddress(), "/second");
}

TEST(OscMessaging, BusyPortAndBadDestinationsFailCleanly)
{
    Running run;
    ASSERT_TRUE(run.start());
    QOSCReceiver second;
    EXPECT_FALSE(second.open(run.port)) << "a port another receiver holds";
    EXPECT_FALSE(second.isOpen());
    second.start(); // without a socket the thread ends at once
    EXPECT_TRUE(second.wait(5000));
    // To the system port 0 means any free port, but the receiver refuses it.
    EXPECT_FALSE(second.open(0));

    // The .invalid ending is reserved and never resolves, so the sender has no destination. It
    // reports this through isReady, and send then returns false.
    QOSCSender nowhere("no-such-host.invalid", 9000);
    EXPECT_FALSE(nowhere.isReady());
    QOSCMessage message("/x");
    EXPECT_FALSE(nowhere.send(&message, false));
}

TEST(OscMessaging, MalformedLongAndForeignDatagramsAreDroppedAndTheLoopGoesOn)
{
    tqtest::LogCapture log;
    Running run;
    // Set before the thread starts, and low enough that the 300-byte datagram below exceeds it.
    run.receiver->setMaxDatagramSize(256);
    ASSERT_TRUE(run.start());
    const QString port = QString::number(run.port);
    // Garbage, a message cut inside its type tags, a bundle whose element size lies.
    const QByteArray cut("/text\0\0\0,ss\0\0\0\0\0A\0", 18);
    // The element size reads 0x1000, or 4096 bytes, and nothing follows it.
    const QByteArray lyingBundle = QByteArray("#bundle\0", 8) + QByteArray(8, '\0') + QByteArray("\x00\x00\x10\x00", 4);
    QUdpSocket raw;
    for (const QByteArray& datagram : {cut, lyingBundle, QByteArray(300, 'x')})
        raw.writeDatagram(datagram, QHostAddress::LocalHost, run.port);
    ASSERT_TRUE(runTool("nc", {"-u", "-q0", "127.0.0.1", port}, "garbage\n"));
    // Four are expected: the cut message, the lying bundle, the 300 bytes over the cap and the
    // line sent by nc. The good message goes out only after all of them have been counted.
    ASSERT_TRUE(waitUntil([&] { return run.receiver->droppedDatagrams() >= 4; }));
    ASSERT_TRUE(runTool("oscsend", {"127.0.0.1", port, "/after", "s", "ok"}));
    ASSERT_TRUE(run.waitFor(1));
    ASSERT_EQ(run.listener->messages.size(), 1u) << "nothing of the broken datagrams is announced";
    EXPECT_EQ(run.listener->messages[0].getAddress(), "/after");
    EXPECT_TRUE(run.receiver->isRunning());
    EXPECT_TRUE(log.all().contains("malformed datagram dropped")) << log.all().toStdString();
    EXPECT_TRUE(log.all().contains("longer than the cap"));

    // With an allow-list that does not name this machine, its datagrams count for nothing.
    run.receiver->setAllowedSenders({"192.0.2.7"});
    ASSERT_TRUE(runTool("oscsend", {"127.0.0.1", port, "/foreign", "s", "no"}));
    // The list must not change before the refusal is logged; otherwise the first datagram could
    // still be waiting and be judged by the new list, which allows it.
    ASSERT_TRUE(waitUntil([&] { return log.all().contains("sender not allowed"); }));
    run.receiver->setAllowedSenders({"127.0.0.1"});
    ASSERT_TRUE(runTool("oscsend", {"127.0.0.1", port, "/local", "s", "yes"}));
    ASSERT_TRUE(run.waitFor(2));
    // Being second in the list, directly after "/after", shows that "/foreign" was never
    // announced.
    EXPECT_EQ(run.listener->messages[1].getAddress(), "/local");
}

TEST(OscMessaging, ListensOnLoopbackUnlessAnAddressIsSet)
{
    QOSCReceiver receiver;
    quint16 port = 0;
    for (int attempt = 0; attempt < 20 && !receiver.isOpen(); ++attempt)
        receiver.open(port = nettest::freeUdpPort());
    ASSERT_TRUE(receiver.isOpen());
    // Loopback only: the same port on every other address is still free.
    QUdpSocket other;
    EXPECT_TRUE(other.bind(QHostAddress("127.0.0.2"), port));
    // This socket has to give up the port first, or the receiver could not bind it on every
    // address.
    other.close();
    receiver.setBindAddress("0.0.0.0");
    // The new address takes effect with this open. The receiver is still open on the same port, so
    // open has to release its old socket before it binds again.
    ASSERT_TRUE(receiver.open(port));
    EXPECT_FALSE(other.bind(QHostAddress("127.0.0.2"), port)) << "bound to every address now";
}

TEST(OscMessaging, StopEndsTheLoopWithinItsCheckTimeEvenBeforeItHasBegun)
{
    for (bool beforeStart : {true, false}) {
        SCOPED_TRACE(beforeStart ? "stopped before the loop began" : "stopped while it waits");
        QOSCReceiver receiver;
        for (int attempt = 0; attempt < 20 && !receiver.isOpen(); ++attempt)
            receiver.open(nettest::freeUdpPort());
        ASSERT_TRUE(receiver.isOpen());
        // A stop that comes before start has to be remembered: the thread started next must end at
        // once and not clear the request.
        if (beforeStart)
            receiver.stop();
        receiver.start();
        if (!beforeStart)
            QThread::msleep(50);
        QElapsedTimer timer;
        timer.start();
        receiver.stop();
        EXPECT_TRUE(receiver.wait(QOSCReceiver::StopWaitMs));
        EXPECT_LT(timer.elapsed(), 100);
        // A new open clears the stop: the receiver listens again.
        ASSERT_TRUE(receiver.open(receiver.port()));
        receiver.start();
        // Two check intervals are long enough for the loop to notice a stop request that open had
        // failed to clear, so a thread still running afterwards shows that it was cleared.
        QThread::msleep(2 * QOSCReceiver::StopCheckMs);
        EXPECT_TRUE(receiver.isRunning());
    }
}
