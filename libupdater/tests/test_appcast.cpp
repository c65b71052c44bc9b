// The update feed read from a reply: its string values, nothing from values of other kinds,
// nothing after a zero byte, and no record at all from text that is not a JSON object.

#include "libupdater/feed/Appcast.h"
#include "libupdater/version/VersionComparator.h"

#include <QBuffer>

#include <gtest/gtest.h>

namespace {

// Hands the bytes to the parser through a device, as a network reply would; the caller passes the
// record in, so a test can read twice into the same one.
bool readFeed(Appcast& feed, const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return feed.read(&buffer);
}

} // namespace

TEST(Appcast, ReadsTheFeedsStringValues)
{
    Appcast feed;
    // The number under "extra" shows that an unknown key of another kind does not disturb the
    // strings around it.
    ASSERT_TRUE(readFeed(feed, R"({"version": "4.1.0.11000", "downloadUrl": "https://127.0.0.1/p/pkg.zip?x=1",
        "fileName": "pkg-4.1.zip", "signature": "c2lnbmF0dXJl", "descriptions": "Faster keyer.",
        "releaseNotesUrls": "https://127.0.0.1/notes", "extra": 5})"));
    EXPECT_EQ(feed.version(), "4.1.0.11000");
    EXPECT_EQ(feed.downloadUrl(), "https://127.0.0.1/p/pkg.zip?x=1");
    EXPECT_EQ(feed.fileName(), "pkg-4.1.zip");
    EXPECT_EQ(feed.signature(), "c2lnbmF0dXJl");
    EXPECT_EQ(feed.descriptions().value("en"), "Faster keyer.");
    EXPECT_EQ(feed.releaseNotesUrls().value("en"), "https://127.0.0.1/notes");

    // Copies are plain values.
    const Appcast copy = feed;
    EXPECT_EQ(copy.version(), feed.version());
}

// Each case is read over a record that already holds values, which shows what a read replaces,
// what it keeps and what a refused read leaves alone.
TEST(Appcast, OddFeedsReadAsEmptyValuesOrNotAtAll)
{
    struct Case {
        const char* name;
        QByteArray bytes;
        bool parsed;
    } cases[] = {
        {"not JSON", "<html>gone</html>", false},
        {"an array", "[1, 2]", false},
        {"a scalar", "\"4.1\"", false},
        {"empty", "", false},
        {"no version", R"({"downloadUrl": "https://127.0.0.1/pkg.zip"})", true},
        {"values of other kinds", R"({"version": 5, "descriptions": {"en": "x"}, "releaseNotesUrls": ["u"],
            "signature": null})", true},
        {"bytes after a zero byte", QByteArray(R"({"version": "4.2"})") + '\0' + "garbage", true},
    };
    // A fresh record for each case keeps one case's values out of the next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Appcast feed;
        // The first read sets a version, a file name and a description, but neither signature nor
        // notes URL, so those two must still be empty after the second.
        readFeed(feed, R"({"version": "1.0", "fileName": "kept.zip", "descriptions": "old"})");
        EXPECT_EQ(readFeed(feed, c.bytes), c.parsed);
        if (!c.parsed) {
            EXPECT_EQ(feed.version(), "1.0") << "the record is left as it was";
            continue;
        }
        // None of the parsed cases has a file name or a description given as a string, so both
        // values can only come from the first read.
        EXPECT_EQ(feed.fileName(), "kept.zip") << "an empty file name keeps the stored one";
        EXPECT_EQ(feed.descriptions().value("en"), "old") << "no text leaves the description";
        EXPECT_TRUE(feed.releaseNotesUrls().isEmpty());
        EXPECT_TRUE(feed.signature().isEmpty());
    }
    Appcast noVersion;
    ASSERT_TRUE(readFeed(noVersion, R"({"downloadUrl": "https://127.0.0.1/pkg.zip"})"));
    EXPECT_TRUE(noVersion.version().isEmpty());
    // An empty version compares as lower than a real one, which keeps such a feed from being taken
    // for an update.
    EXPECT_LT(VersionComparator::comparator(noVersion.version(), "4.0.0.10849"), 0)
        << "a feed without a version offers nothing newer";
    Appcast afterZero;
    // The text is cut at the zero byte; with "garbage" still attached it would not be valid JSON
    // and the read would fail.
    ASSERT_TRUE(readFeed(afterZero, QByteArray(R"({"version": "4.2"})") + '\0' + "garbage"));
    EXPECT_EQ(afterZero.version(), "4.2");
    // On a record that held no name before, an empty name stays empty, in contrast to the kept one
    // above.
    Appcast emptyName;
    ASSERT_TRUE(readFeed(emptyName, R"({"fileName": "", "downloadUrl": "https://127.0.0.1/a/b.zip"})"));
    EXPECT_TRUE(emptyName.fileName().isEmpty());
}
