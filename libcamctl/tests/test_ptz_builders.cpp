// The three command builders against one golden table of every kind, and the edge cases of
// each protocol: checksum wrap, the VISCA-over-IP sequence number and kinds outside the table.
#include "libcamctl/protocols/PelcoD.h"
#include "libcamctl/protocols/Visca.h"
#include "libcamctl/protocols/ViscaOverIP.h"
#include "PtzTestSupport.h"

#include <gtest/gtest.h>

using namespace ptztest;

namespace {

// Every kind on address 1 with preset 5, pan speed 12, tilt speed 10 and zoom speed 24 (the
// fastest, VISCA nibble 7).
struct Golden {
    // A PtzCommand::Type value, also used as the trace label when a row fails.
    int type;
    const char* visca;
    const char* pelco;
};

// In the Pelco-D column the last byte is the sum of the bytes after FF, modulo 256: for UP_LEFT 01
// + 00 + 0C + 0C + 0A = 23. RIGHT and LEFT carry tilt 00 there, UP and DOWN pan 00, while the
// VISCA rows keep both speeds in every direction. PAN_TILT_STOP sends 18 18 in VISCA, not the
// speeds of the command.
const Golden kGolden[] = {
    {PtzCommand::POWER_ON, "81 01 04 00 02 FF", "FF 01 88 00 00 00 89"},
    {PtzCommand::POWER_OFF, "81 01 04 00 03 FF", "FF 01 08 00 00 00 09"},
    {PtzCommand::PAN_TILT_RESET, "81 01 06 05 FF", "FF 01 00 29 00 00 2A"},
    {PtzCommand::PAN_TILT_HOME, "81 01 06 04 FF", "FF 01 00 07 00 22 2A"},
    {PtzCommand::PAN_TILT_STOP, "81 01 06 01 18 18 03 03 FF", "FF 01 00 00 00 00 01"},
    {PtzCommand::UP_LEFT, "81 01 06 01 0C 0A 01 01 FF", "FF 01 00 0C 0C 0A 23"},
    {PtzCommand::UP, "81 01 06 01 0C 0A 03 01 FF", "FF 01 00 08 00 0A 13"},
    {PtzCommand::UP_RIGHT, "81 01 06 01 0C 0A 02 01 FF", "FF 01 00 0A 0C 0A 21"},
    {PtzCommand::RIGHT, "81 01 06 01 0C 0A 02 03 FF", "FF 01 00 02 0C 00 0F"},
    {PtzCommand::DOWN_RIGHT, "81 01 06 01 0C 0A 02 02 FF", "FF 01 00 12 0C 0A 29"},
    {PtzCommand::DOWN, "81 01 06 01 0C 0A 03 02 FF", "FF 01 00 10 00 0A 1B"},
    {PtzCommand::DOWN_LEFT, "81 01 06 01 0C 0A 01 02 FF", "FF 01 00 14 0C 0A 2B"},
    {PtzCommand::LEFT, "81 01 06 01 0C 0A 01 03 FF", "FF 01 00 04 0C 00 11"},
    {PtzCommand::ZOOM_STOP, "81 01 04 07 00 FF", "FF 01 00 00 00 00 01"},
    {PtzCommand::ZOOM_TELE, "81 01 04 07 27 FF", "FF 01 00 20 00 20 41"},
    {PtzCommand::ZOOM_WIDE, "81 01 04 07 37 FF", "FF 01 00 40 00 20 61"},
    {PtzCommand::PRESET_SET, "81 01 04 3F 01 05 FF", "FF 01 00 03 00 05 09"},
    {PtzCommand::PRESET_RECALL, "81 01 04 3F 02 05 FF", "FF 01 00 07 00 05 0D"},
    {PtzCommand::PRESET_CLEAR, "81 01 04 3F 00 05 FF", "FF 01 00 05 00 05 0B"},
};

} // namespace

// Runs each row through all three builders. The VISCA-over-IP bytes have no column of their own:
// they are put together here from the VISCA text and a header built by hand.
TEST(PtzBuilders, EveryKindOfEveryProtocolMatchesTheGoldenTable)
{
    Visca visca;
    PelcoD pelco;
    ViscaOverIP overIp;
    EXPECT_EQ(visca.protocol(), VISCA);
    EXPECT_EQ(overIp.protocol(), VISCA_OVER_IP);
    EXPECT_EQ(pelco.protocol(), PELCO_D);
    // Ties the table to the kinds 0-18, so a row dropped or added by mistake stops the test here.
    ASSERT_EQ(std::size(kGolden), 19u);
    quint32 sequence = 0;
    for (const Golden& g : kGolden) {
        SCOPED_TRACE(g.type);
        const PtzCommand c = cmd(g.type, 1, 5, 12, 10, 24);
        // Both sides pass through spaced(), so a mismatch prints as readable hex text.
        EXPECT_EQ(spaced(visca.command(c)), spaced(hex(g.visca)));
        EXPECT_EQ(spaced(pelco.command(c)), spaced(hex(g.pelco)));
        // Counted up before the comparison because the builder increments before it writes: the
        // first packet carries 1.
        ++sequence;
        const QByteArray packet = hex(g.visca);
        // Setting only the low bytes of length and number is enough, as the longest packet has 9
        // bytes and the sequence ends at 19. POWER_ON gives 01 00 00 06 00 00 00 01.
        QByteArray header = hex("01 00 00 00 00 00 00 00");
        header[3] = char(packet.size());
        header[7] = char(sequence);
        EXPECT_EQ(spaced(overIp.command(c)), spaced(header + packet));
    }
}

// Each case names its builder through the IProtocol base, so one loop serves both protocols. Zoom
// speed 12 yields VISCA nibble 4 and 200 still yields 7; address 0x102 keeps only its low byte 02
// and so gives 82.
TEST(PtzBuilders, ProtocolEdgeCases)
{
    Visca visca;
    PelcoD pelco;
    struct Case {
        IProtocol* builder;
        PtzCommand command;
        const char* bytes;
    } cases[] = {
        {&visca, cmd(PtzCommand::UP, 1, 0, 12, 10), "81 01 06 01 0C 0A 03 01 FF"},
        {&visca, cmd(PtzCommand::PRESET_RECALL, 1, 0), "81 01 04 3F 02 00 FF"},
        {&visca, cmd(PtzCommand::PAN_TILT_STOP, 3, 0, 0, 0), "83 01 06 01 18 18 03 03 FF"},
        {&visca, cmd(PtzCommand::ZOOM_TELE, 1, 0, 0, 0, 0), "81 01 04 07 20 FF"},
        {&visca, cmd(PtzCommand::ZOOM_WIDE, 1, 0, 0, 0, 12), "81 01 04 07 34 FF"},
        {&visca, cmd(PtzCommand::ZOOM_TELE, 1, 0, 0, 0, 200), "81 01 04 07 27 FF"}, // never past 7
        {&visca, cmd(PtzCommand::LEFT, 0x102, 0, 0x130, 0x20), "82 01 06 01 30 20 01 03 FF"}, // low bytes
        {&pelco, cmd(PtzCommand::POWER_ON, 1), "FF 01 88 00 00 00 89"},
        {&pelco, cmd(PtzCommand::UP_LEFT, 1, 0, 63, 63), "FF 01 00 0C 3F 3F 8B"},
        {&pelco, cmd(PtzCommand::PRESET_RECALL, 2, 1), "FF 02 00 07 00 01 0A"},
        {&pelco, cmd(PtzCommand::PRESET_SET, 0xFF, 0xFF), "FF FF 00 03 00 FF 01"}, // 0x201 wraps
        {&pelco, cmd(PtzCommand::ZOOM_TELE, 1, 0, 0, 0, 3), "FF 01 00 20 00 20 41"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(spaced(c.builder->command(c.command)), spaced(hex(c.bytes)));
    }
    EXPECT_EQ(Visca::maxPanSpeed(), 24);
    EXPECT_EQ(Visca::maxZoomSpeed(), 24);
    EXPECT_EQ(PelcoD::maxPanSpeed(), 63);
    EXPECT_EQ(PelcoD::maxTiltSpeed(), 63);
    EXPECT_EQ(PelcoD::maxZoomSpeed(), 3);
    EXPECT_EQ(ViscaOverIP::maxTiltSpeed(), 24);
}

// Follows one builder from its first call, so the expected numbers depend on the order of the
// calls below.
TEST(PtzBuilders, ViscaOverIpSequenceCountsEveryCallAndWraps)
{
    ViscaOverIP overIp;
    EXPECT_EQ(spaced(overIp.command(cmd(PtzCommand::POWER_ON))), spaced(hex("01 00 00 06 00 00 00 01 81 01 04 00 02 FF")));
    EXPECT_EQ(spaced(overIp.command(cmd(PtzCommand::POWER_ON))), spaced(hex("01 00 00 06 00 00 00 02 81 01 04 00 02 FF")));
    // Kinds outside the table give nothing from any builder, and still advance the counter.
    Visca visca;
    PelcoD pelco;
    // Three kinds after two real commands bring the counter to 5, although these three calls
    // return no bytes.
    for (int kind : {19, 255, -1}) {
        EXPECT_TRUE(overIp.command(cmd(kind)).isEmpty()) << kind;
        EXPECT_TRUE(visca.command(cmd(kind)).isEmpty()) << kind;
        EXPECT_TRUE(pelco.command(cmd(kind)).isEmpty()) << kind;
    }
    EXPECT_EQ(overIp.sequenceNumber(), 5u);
    // Stops at 255, so the next packet carries 256, written 00 00 01 00: this shows the carry and
    // the big-endian order.
    while (overIp.sequenceNumber() < 255)
        overIp.command(cmd(PtzCommand::ZOOM_STOP));
    EXPECT_EQ(spaced(overIp.command(cmd(PtzCommand::PAN_TILT_STOP))),
              spaced(hex("01 00 00 09 00 00 01 00 81 01 06 01 18 18 03 03 FF")));
    // The stored value is the last number used, not the next one: FFFFFFFE makes the next packet
    // carry FFFFFFFF, and the two after it 0 and 1.
    overIp.setSequenceNumber(0xFFFFFFFEu);
    EXPECT_EQ(spaced(overIp.command(cmd(PtzCommand::POWER_OFF)).left(8)), spaced(hex("01 00 00 06 FF FF FF FF")));
    EXPECT_EQ(spaced(overIp.command(cmd(PtzCommand::POWER_OFF)).left(8)), spaced(hex("01 00 00 06 00 00 00 00")));
    EXPECT_EQ(spaced(overIp.command(cmd(PtzCommand::POWER_OFF)).left(8)), spaced(hex("01 00 00 06 00 00 00 01")));
}
