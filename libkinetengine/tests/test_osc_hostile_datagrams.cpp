// Hostile datagrams sent from a real UDP socket to a ticker listening for OSC text: each is
// dropped with one warning, the ticker still takes the next good text, and it can be deleted
// at once afterwards.
#include "NetTestSupport.h"

#include "libkinetengine/sources/scrolltext/ScrollText.h"
#include "testsupport/LogCapture.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QUdpSocket>
#include <QtEndian>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

using nettest::waitUntil;

namespace {

// OSC stores its 32-bit sizes in big-endian order. A negative value is written as its two's
// complement bytes, which is how the cases below make sizes such as -4.
QByteArray be32(qint32 value)
{
    QByteArray bytes(4, '\0');
    qToBigEndian(value, bytes.data());
    return bytes;
}

// A string with its end and the zero padding to a multiple of four.
QByteArray padded(const QByteArray& text)
{
    QByteArray bytes = text;
    bytes.append('\0');
    // The end byte is added even when the text already fills a multiple of four: "NO" takes 4
    // bytes, but "LAST" takes 8.
    while (bytes.size() % 4)
        bytes.append('\0');
    return bytes;
}

// An OSC message is its address, its type tags after a comma and then its arguments, each padded
// on its own. With the text "NO" that makes 8 + 4 + 4 = 16 bytes.
QByteArray textMessage(const QByteArray& text) { return padded("/ticker") + padded(",s") + padded(text); }

// The bundle marker followed by an eight-byte time tag of value 1, which means immediately. The
// lengths are given because the text holds zero bytes, at which a plain C string would end.
const QByteArray kBundleHead = QByteArray("#bundle\0", 8) + QByteArray(7, '\0') + QByteArray("\x01", 1);

QByteArray bundleOf(const QList<QByteArray>& elements)
{
    QByteArray bytes = kBundleHead;
    for (const QByteArray& element : elements)
        bytes += be32(element.size()) + element;
    return bytes;
}

struct Hostile {
    const char* name;
    QByteArray datagram;
};

std::vector<Hostile> hostileDatagrams()
{
    const QByteArray good = textMessage("NO");
    QByteArray deep = good;
    // The innermost message is valid and each level is a well-formed bundle, so depth is the only
    // thing wrong with the result.
    for (int level = 0; level < 10; ++level)
        deep = bundleOf({deep});
    // Several entries hold a complete, valid message beside the broken part, to show that a
    // datagram is dropped as a whole. 0x7ffffffc is a multiple of four just below the largest
    // signed 32-bit value, so adding it to a position could overflow. "/tickerx" and "abcdefgh"
    // are eight bytes long, which leaves the missing end byte as their only flaw.
    return {
        {"bundle element size -4", kBundleHead + be32(-4)},
        {"bundle element size 0", kBundleHead + be32(0)},
        {"bundle element size not a multiple of four", kBundleHead + be32(6) + QByteArray(8, '\0')},
        {"bundle element longer than the datagram", kBundleHead + be32(0x1000) + good},
        {"bundle element size near 2 GB", kBundleHead + be32(0x7ffffffc) + good},
        {"good message then a negative element size", bundleOf({good}) + be32(-8)},
        {"bundle with bytes left over", bundleOf({good}) + QByteArray(2, '\0')},
        {"bundles nested ten deep", deep},
        {"bundle header only", QByteArray("#bundle\0", 8)},
        {"message cut inside its type tags", QByteArray("/ticker\0,ss\0\0\0\0\0A\0", 18)},
        {"address without its end", QByteArray("/tickerx")},
        {"string argument without its end", padded("/ticker") + padded(",s") + QByteArray("abcdefgh")},
        {"blob claiming 1 GB", padded("/ticker") + padded(",b") + be32(0x40000000) + QByteArray("abcd")},
        {"blob of negative size", padded("/ticker") + padded(",b") + be32(-4) + QByteArray("abcd")},
        {"unknown type tag", padded("/ticker") + padded(",sx") + padded("NO") + QByteArray(4, '\0')},
        {"text that is not OSC", QByteArray("garbage\n")},
    };
}

// A ticker in OSC mode on a free loopback port, with a socket that sends to it.
struct Ticker {
    std::unique_ptr<ScrollText> source;
    QUdpSocket sender;
    quint16 port = 0;

    bool open()
    {
        MediaPreset media;
        media.mediaInfo()->kind = EnumType::MediaTicker;
        source = std::make_unique<ScrollText>(media);
        source->loadMedia(true);
        QFont font("DejaVu Sans");
        font.setPixelSize(20);
        bool opened = false;
        // Another process can take the port between the moment it is found free and the moment the
        // ticker binds it, so up to 20 ports are tried. The port is stored inside the call, so
        // send uses the one that worked.
        for (int attempt = 0; attempt < 20 && !opened; ++attempt)
            opened = source->setPreset("/ticker", port = nettest::freeUdpPort(), font, Qt::white, 0, 4);
        return opened;
    }
    void send(const QByteArray& datagram) { sender.writeDatagram(datagram, QHostAddress::LocalHost, port); }
    // Waits for at least this many glyphs; the tests then compare the exact number, which catches
    // text that should not have arrived.
    bool takesText(int glyphs) { return waitUntil([&] { return source->state().queuedGlyphs >= glyphs; }, 5000); }
    // Milliseconds the deletion took.
    qint64 remove()
    {
        QElapsedTimer timer;
        timer.start();
        source.reset();
        return timer.elapsed();
    }
};

} // namespace

TEST(OscHostileDatagrams, EachIsDroppedWithOneWarningAndTheTickerGoesOn)
{
    for (const Hostile& hostile : hostileDatagrams()) {
        SCOPED_TRACE(hostile.name);
        tqtest::LogCapture log;
        Ticker ticker;
        ASSERT_TRUE(ticker.open());
        ticker.send(hostile.datagram);
        // The good text is sent only after the warning, so the hostile datagram has been dealt
        // with by then.
        ASSERT_TRUE(waitUntil([&] { return log.count(QtWarningMsg, "OSC receiver") > 0; }, 5000));
        ticker.send(textMessage("OK"));
        ASSERT_TRUE(ticker.takesText(2)) << "the receiver still takes text";
        // Delivers whatever is still queued for this thread. A leaked "NO" would add two glyphs to
        // the two of "OK" and make four.
        QCoreApplication::processEvents();
        EXPECT_EQ(ticker.source->state().queuedGlyphs, 2) << "nothing of the hostile datagram reached the ticker";
        EXPECT_EQ(log.count(QtWarningMsg, "OSC receiver"), 1) << log.all().toStdString();
        EXPECT_TRUE(log.has(QtWarningMsg, "malformed datagram dropped"));
        EXPECT_LT(ticker.remove(), 200);
        // Checked after the deletion, since that is when a receiver that failed to stop would be
        // reported.
        EXPECT_FALSE(log.has(QtWarningMsg, "did not end")) << log.all().toStdString();
    }
}

TEST(OscHostileDatagrams, ABurstOfAllOfThemAndRandomBytesLeavesTheTickerWorking)
{
    tqtest::LogCapture log;
    Ticker ticker;
    ASSERT_TRUE(ticker.open());
    const std::vector<Hostile> hostile = hostileDatagrams();
    for (const Hostile& h : hostile)
        ticker.send(h.datagram);
    // A fixed seed makes the random datagrams the same in each run. Their lengths go from 1 to
    // 600, as bounded leaves out its upper limit.
    QRandomGenerator random(29);
    for (int n = 0; n < 300; ++n) {
        QByteArray bytes(1 + int(random.bounded(600)), '\0');
        for (char& byte : bytes)
            byte = char(random.bounded(256));
        ticker.send(bytes);
        if (n % 50 == 0) // keep the socket's receive buffer from overflowing
            QThread::msleep(2);
    }
    for (const Hostile& h : hostile)
        ticker.send(h.datagram);
    // Sent last, so once its four glyphs are queued the datagrams that arrived earlier have been
    // handled, and an exact count of four shows that none of them added text.
    ticker.send(textMessage("LAST"));
    ASSERT_TRUE(ticker.takesText(4));
    QCoreApplication::processEvents();
    EXPECT_EQ(ticker.source->state().queuedGlyphs, 4);
    // A lower bound, because random datagrams add warnings of their own; the two rounds of 16
    // hostile datagrams account for 32.
    EXPECT_GE(log.count(QtWarningMsg, "malformed datagram dropped"), int(2 * hostile.size()));
    EXPECT_LT(ticker.remove(), 200);
    EXPECT_FALSE(log.has(QtWarningMsg, "did not end")) << log.all().toStdString();
}
