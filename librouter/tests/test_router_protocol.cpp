// The router's text protocol read as network input: blocks, line endings, bounds on lines and
// blocks, bad lines, and the addresses of the settings list.
#include "librouter/backend/VideohubDiscovery.h"
#include "librouter/protocol/VideohubProtocol.h"

#include <gtest/gtest.h>

// Chunk size 1 parts CR from LF and cuts every line, so the result holds only if the parser keeps
// its state between calls; 1000 passes the whole text at once.
TEST(RouterProtocol, BlocksAreSplitWhateverTheChunksAndLineEndings)
{
    const QByteArray text = "PROTOCOL PREAMBLE:\r\nVersion: 2.8\r\n\r\nVIDEO OUTPUT ROUTING:\n0 5\n1 2\n\nACK\n\n\n\nNAK\n\n";
    for (int chunk : {1, 3, 7, 1000}) {
        VideohubProtocol protocol;
        QList<VideohubBlock> blocks;
        for (int at = 0; at < text.size(); at += chunk)
            blocks += protocol.feed(text.mid(at, chunk));
        // The three blank lines after ACK end one block and add no empty ones.
        ASSERT_EQ(blocks.size(), 4) << chunk;
        EXPECT_EQ(blocks[0].header, "PROTOCOL PREAMBLE:");
        EXPECT_EQ(blocks[0].lines, QStringList{"Version: 2.8"});
        EXPECT_EQ(blocks[1].header, "VIDEO OUTPUT ROUTING:");
        EXPECT_EQ(blocks[1].lines, (QStringList{"0 5", "1 2"}));
        EXPECT_EQ(blocks[2].header, "ACK");
        EXPECT_TRUE(blocks[2].lines.isEmpty());
        EXPECT_EQ(blocks[3].header, "NAK");
    }
}

TEST(RouterProtocol, OverlongLinesAndBlocksAreBounded)
{
    VideohubProtocol protocol;
    // Fed in 500-byte pieces, the long line reaches 485, 985, then 1485 bytes, passing 1024 in the
    // third feed; the rest up to its newline is thrown away.
    QByteArray text = "OUTPUT LABELS:\n0 " + QByteArray(VideohubProtocol::kMaxLineBytes * 3, 'x') + "\n1 Fine\n";
    // Together with "1 Fine" this makes 4147 lines, of which the first 4096 stay.
    for (int i = 0; i < VideohubProtocol::kMaxBlockLines + 50; ++i)
        text += "2 more\n";
    text += "\n";
    QList<VideohubBlock> blocks;
    for (int at = 0; at < text.size(); at += 500)
        blocks += protocol.feed(text.mid(at, 500));
    ASSERT_EQ(blocks.size(), 1);
    EXPECT_EQ(blocks[0].lines.value(0), "1 Fine") << "the over-long line is skipped whole";
    EXPECT_EQ(blocks[0].lines.size(), VideohubProtocol::kMaxBlockLines);

    // A line that never ends is not kept either.
    VideohubProtocol endless;
    // About 6.5 million bytes without a newline complete nothing.
    for (int i = 0; i < 100; ++i)
        EXPECT_TRUE(endless.feed(QByteArray(64 * 1024, 'y')).isEmpty());
    // The first newline ends the skipped line, so ACK is read as a fresh header.
    const QList<VideohubBlock> after = endless.feed("\nACK\n\n");
    ASSERT_EQ(after.size(), 1);
    EXPECT_EQ(after[0].header, "ACK");
}

TEST(RouterProtocol, IndexedAndKeyValueLinesAndAddresses)
{
    struct Indexed {
        const char* line;
        bool ok;
        int index;
        // The limit passed below is 12, so 11 is the last index taken and 12 the first refused.
        // The huge number overflows int, and a bare "5" is valid with empty text.
        const char* text;
    } indexed[] = {{"3 Camera 4", true, 3, "Camera 4"}, {"0 U", true, 0, "U"}, {"11 x", true, 11, "x"},
                   {"12 x", false, 0, ""}, {"-1 x", false, 0, ""}, {"x 1", false, 0, ""}, {"", false, 0, ""},
                   {"99999999999 x", false, 0, ""}, {"5", true, 5, ""}};
    for (const Indexed& c : indexed) {
        // No case expects -7, so a call that returned true without writing the index would show.
        int index = -7;
        QString text;
        EXPECT_EQ(VideohubProtocol::indexedLine(c.line, 12, &index, &text), c.ok) << c.line;
        if (c.ok) {
            EXPECT_EQ(index, c.index) << c.line;
            EXPECT_EQ(text, c.text) << c.line;
        }
    }
    QString key, value;
    EXPECT_TRUE(VideohubProtocol::keyValue("Video inputs: 12", &key, &value));
    EXPECT_EQ(key, "Video inputs");
    EXPECT_EQ(value, "12");
    EXPECT_FALSE(VideohubProtocol::keyValue("no colon", &key, &value));
    EXPECT_EQ(VideohubProtocol::routeRequest(0, 2), QByteArray("VIDEO OUTPUT ROUTING:\n0 2\n\n"));

    // An entry without a port gets 9990. Brackets part an IPv6 host from its port, while a bare
    // fe80::1 is taken whole as the host. Ports 0 and 70000 fall outside 1 to 65535.
    struct Address {
        const char* entry;
        bool ok;
        const char* host;
        quint16 port;
    } addresses[] = {{"10.0.0.5", true, "10.0.0.5", 9990}, {"router.local:9991", true, "router.local", 9991},
                     {" 127.0.0.1:4000 ", true, "127.0.0.1", 4000}, {"[::1]:9000", true, "::1", 9000},
                     {"[::1]", true, "::1", 9990}, {"fe80::1", true, "fe80::1", 9990}, {"host:0", false, "", 0},
                     {"host:70000", false, "", 0}, {"host:x", false, "", 0}, {"", false, "", 0},
                     {"a b", false, "", 0}, {"[::1", false, "", 0}};
    for (const Address& c : addresses) {
        QString host;
        quint16 port = 0;
        EXPECT_EQ(VideohubDiscovery::parseAddress(c.entry, &host, &port), c.ok) << c.entry;
        if (c.ok) {
            EXPECT_EQ(host, c.host) << c.entry;
            EXPECT_EQ(port, c.port) << c.entry;
        }
    }
}
