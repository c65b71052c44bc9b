// The MIDI layer: bytes injected on a foreign thread arrive as messages on the user-interface
// thread through the queued signal, short messages are dropped, the system backend never
// throws without a MIDI service, and the bytes sent and encoded are the ones controllers need.

#include "libwidgets/midi/InProcessMidi.h"
#include "libwidgets/midi/MidiBackend.h"
#include "libwidgets/midi/QMidiIn.h"
#include "libwidgets/midi/QMidiOut.h"

#include <QCoreApplication>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Bytes = std::vector<unsigned char>;

// Drives QMidiIn and QMidiOut against the in-process backend, so the whole path can be tested
// without a device. Input goes from a separate thread through inject() and the open port to a
// Receiver, which stores what the event loop delivers; output is read back from
// InProcessMidi::sent() as plain byte vectors. The backend kind and the list of ports are shared
// by the whole process, so the fixture sets them before a test body and puts them back after it.
// The last test stands outside the fixture and selects the system backend itself.
class MidiLayer : public ::testing::Test {
protected:
    // The kind is set before the test body runs, so it is in force when the body constructs its
    // QMidiIn or QMidiOut. The reset comes before the ports are added, because one test compares
    // the complete port list.
    void SetUp() override
    {
        MidiBackends::setKind(MidiBackends::Kind::InProcess);
        InProcessMidi::reset();
        InProcessMidi::addSource(QStringLiteral("Controller A"));
        InProcessMidi::addSource(QStringLiteral("Pad B"));
        InProcessMidi::addDestination(QStringLiteral("Lights"));
    }
    // Runs after the test body has returned, so its local QMidiIn and QMidiOut are already
    // destroyed when the ports are reset.
    void TearDown() override
    {
        InProcessMidi::reset();
        MidiBackends::setKind(MidiBackends::Kind::System);
    }

    // Collects what reaches the user-interface thread through the queued signal.
    struct Receiver {
        // Gives the connection a thread and a lifetime: the lambda runs in the thread that created
        // the Receiver, and the connection ends when this object is destroyed.
        QObject context;
        std::vector<QMidiMessage> messages;
        // Sticky: a single delivery on another thread leaves it true for the rest of the test.
        bool offThread = false;
        explicit Receiver(QMidiIn& in)
        {
            QObject::connect(&in, &QMidiIn::midiMessageReceived, &context, [this](const QMidiMessage& m) {
                offThread |= QThread::currentThread() != QCoreApplication::instance()->thread();
                messages.push_back(m);
            });
        }
        // Runs the event loop until count messages have come in or ten seconds have passed.
        // Surplus messages also satisfy it, so a test that needs an exact number must compare the
        // size afterwards.
        bool waitFor(std::size_t count)
        {
            return QTest::qWaitFor([&] { return messages.size() >= count; }, 10000);
        }
    };

    // Injects from a thread of its own, as the system MIDI thread would deliver.
    static void injectFromThread(const QString& source, const std::vector<Bytes>& messages)
    {
        // The join below keeps the by-reference captures valid and means that each inject() call
        // has returned before the test starts waiting.
        std::thread t([&] {
            for (const Bytes& b : messages)
                InProcessMidi::inject(source, b, 0.25);
        });
        t.join();
    }
};

TEST_F(MidiLayer, IncomingBytesBecomeMessagesOnTheInterfaceThread)
{
    // Channels count from 1, so the low nibble 3 of 0x93 gives 4 and 0xAF gives 16. Notes report
    // their two data bytes twice, as pitch and velocity and as control and value. Pitch bend joins
    // two seven-bit bytes, low one first: 0x00 + 0x40 * 128 = 8192. The clock has no channel and
    // reports 0.
    struct Case {
        Bytes bytes;
        QMidiStatus status;
        unsigned channel, pitch, velocity, control, value;
    } cases[] = {
        {{0x93, 0x3C, 0x64}, MIDI_NOTE_ON, 4, 60, 100, 60, 100},
        {{0x80, 0x3C, 0x00}, MIDI_NOTE_OFF, 1, 60, 0, 60, 0},
        {{0xB0, 0x07, 0x7F}, MIDI_CONTROL_CHANGE, 1, 0, 0, 7, 127},
        {{0xE1, 0x00, 0x40}, MIDI_PITCH_BEND, 2, 0, 0, 0, 8192},
        {{0xC5, 0x0A}, MIDI_PROGRAM_CHANGE, 6, 0, 0, 0, 10},
        {{0xAF, 0x30, 0x11}, MIDI_POLY_PRESSURE, 16, 0x30, 0, 0, 0x11},
        {{0xF8}, MIDI_TIME_CLOCK, 0, 0, 0, 0, 0},
    };
    QMidiIn in;
    EXPECT_EQ(in.getPorts(), (QStringList{"Controller A", "Pad B"}));
    ASSERT_TRUE(in.openPort(QStringLiteral("Pad B")));
    // The middle false lets timing messages through; with the default filter the 0xF8 row would
    // not arrive and the wait for seven messages would time out.
    in.setIgnoreTypes(true, false, true);
    Receiver receiver(in);
    std::vector<Bytes> all;
    for (const Case& c : cases)
        all.push_back(c.bytes);
    injectFromThread(QStringLiteral("Pad B"), all);
    // An assertion rather than an expectation, since the loop below indexes messages up to this
    // count.
    ASSERT_TRUE(receiver.waitFor(std::size(cases)));
    EXPECT_FALSE(receiver.offThread);
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        const QMidiMessage& m = receiver.messages[i];
        EXPECT_EQ(m.getStatus(), c.status) << i;
        EXPECT_EQ(m.getChannel(), c.channel) << i;
        EXPECT_EQ(m.getPitch(), c.pitch) << i;
        EXPECT_EQ(m.getVelocity(), c.velocity) << i;
        EXPECT_EQ(m.getControl(), c.control) << i;
        EXPECT_EQ(m.getValue(), c.value) << i;
        // inject() was given 0.25 seconds, and the message reports milliseconds.
        EXPECT_DOUBLE_EQ(m.getDeltaTime(), 250.0) << i;
    }
}

TEST_F(MidiLayer, ShortMessagesAndFilteredKindsAreDropped)
{
    QMidiIn in;
    ASSERT_TRUE(in.openPort(QStringLiteral("Controller A")));
    Receiver receiver(in);
    // Two-byte notes and controls, a bare status, and a clock the default filter holds back,
    // then one whole message that must arrive alone.
    injectFromThread(QStringLiteral("Controller A"),
                     {{0x90, 0x3C}, {0xB0}, {0xE0, 0x01}, {0xC0}, {}, {0xF8}, {0xB2, 0x01, 0x02}});
    ASSERT_TRUE(receiver.waitFor(1));
    // Keeps the event loop running a little longer, so that a surplus message still under way
    // would be counted by the next check.
    QTest::qWait(50);
    ASSERT_EQ(receiver.messages.size(), 1u);
    // The low nibble 2 of 0xB2 is channel 3.
    EXPECT_EQ(receiver.messages[0].getChannel(), 3u);
    EXPECT_EQ(receiver.messages[0].getValue(), 2u);
}

TEST_F(MidiLayer, OpeningByNameSwitchesOrClosesThePort)
{
    QMidiIn in;
    ASSERT_TRUE(in.openPort(QStringLiteral("Controller A")));
    ASSERT_TRUE(in.openPort(QStringLiteral("Pad B")));
    Receiver receiver(in);
    // inject() reports whether an open port took the bytes; false here shows that opening the
    // second port let go of the first.
    EXPECT_FALSE(InProcessMidi::inject(QStringLiteral("Controller A"), {0xB0, 1, 1}));
    EXPECT_TRUE(InProcessMidi::inject(QStringLiteral("Pad B"), {0xB0, 1, 1}));
    // A name that is not found also closes the port that was open, so Pad B no longer takes the
    // bytes it accepted just before.
    EXPECT_FALSE(in.openPort(QStringLiteral("No such port")));
    EXPECT_FALSE(in.isPortOpen());
    EXPECT_FALSE(InProcessMidi::inject(QStringLiteral("Pad B"), {0xB0, 1, 1}));
}

TEST_F(MidiLayer, OutputSendsTheBytesControllersExpect)
{
    QMidiOut out;
    ASSERT_TRUE(out.openPort(QStringLiteral("Lights")));
    out.sendNote(MIDI_NOTE_ON, 1, 60, 127);
    out.sendNote(MIDI_CONTROL_CHANGE, 1, 7, 100); // not a note: nothing
    // Channel 16 becomes the low nibble 15, hence the status byte 0xBF.
    out.sendControlChange(16, 1, 0);
    out.sendNoteOff(2, 60, 0);
    // 300 is 256 + 44, so 0x2C goes out; 128 fits in eight bits and goes out as 0x80.
    out.sendNoteOn(1, 300, 128); // low eight bits of each value
    QMidiMessage sysex;
    sysex.setStatus(MIDI_SYSEX);
    // Handed over without the closing 0xF7, which the expected bytes below contain.
    sysex.setSysExData({0xF0, 0x7E, 0x7F, 0x06, 0x01});
    out.sendMessage(&sysex);
    const std::vector<Bytes> expected = {
        {0x90, 0x3C, 0x7F}, {0xBF, 0x01, 0x00}, {0x81, 0x3C, 0x00}, {0x90, 0x2C, 0x80}, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}};
    EXPECT_EQ(InProcessMidi::sent(QStringLiteral("Lights")), expected);
    EXPECT_FALSE(out.openPort(QStringLiteral("Nowhere")));
    EXPECT_FALSE(out.isPortOpen());
}

TEST_F(MidiLayer, EncodingIsBuiltOnceAndNamesFollowTheStatus)
{
    // The closing 0xF7 is added unless the data already ends with it; empty data therefore encodes
    // to that one byte.
    struct Case {
        Bytes sysex;
        Bytes encoded;
    } cases[] = {
        {{0xF0, 0x7E, 0x7F, 0x06, 0x01}, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}},
        {{0xF0, 0x01, 0xF7}, {0xF0, 0x01, 0xF7}},
        {{}, {0xF7}},
    };
    for (const Case& c : cases) {
        QMidiMessage m;
        m.setStatus(MIDI_SYSEX);
        m.setSysExData(c.sysex);
        EXPECT_EQ(m.getRawMessage(), c.encoded);
    }
    QMidiMessage note;
    note.setStatus(MIDI_NOTE_ON);
    note.setChannel(2);
    note.setPitch(60);
    note.setVelocity(90);
    EXPECT_EQ(note.getRawMessage(), (Bytes{0x91, 60, 90}));
    note.setPitch(61);
    // The first getRawMessage() call keeps its result, so a later setter does not change the bytes
    // until clear() drops them.
    EXPECT_EQ(note.getRawMessage(), (Bytes{0x91, 60, 90}));
    note.clear();
    EXPECT_TRUE(note.getRawMessage().empty());
    EXPECT_EQ(note.getChannel(), 1u);

    EXPECT_EQ(QMidiMessage::getStatus(MIDI_UNKNOWN), QStringLiteral("Unknow"));
    EXPECT_EQ(QMidiMessage::getStatus(MIDI_AFTERTOUCH), QStringLiteral("Afterouch"));
    EXPECT_EQ(QMidiMessage::getStatus(MIDI_TIME_CLOCK), QStringLiteral("TimeClock"));
    EXPECT_TRUE(QMidiMessage::getStatus(MIDI_PROGRAM_CHANGE).isEmpty());
    EXPECT_TRUE(QMidiMessage::getStatus(MIDI_POLY_PRESSURE).isEmpty());
}

TEST(MidiSystemBackend, WithoutAMidiServiceThereAreNoPortsAndNoExceptions)
{
    MidiBackends::setKind(MidiBackends::Kind::System);
    // The block also covers construction and destruction of both objects, and sending while no
    // port is open.
    EXPECT_NO_THROW({
        QMidiIn in;
        QMidiOut out;
        in.getPorts();
        out.getPorts();
        EXPECT_FALSE(in.openPort(QStringLiteral("No such controller")));
        EXPECT_FALSE(out.openPort(QStringLiteral("No such controller")));
        in.setIgnoreTypes(false, false, false);
        out.sendNoteOn(1, 60, 100);
        in.closePort();
        out.closePort();
    });
}

} // namespace
