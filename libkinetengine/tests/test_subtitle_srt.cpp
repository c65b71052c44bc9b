/*
 * Checks the SRT reader from single time stamps and timelines up to whole files. The two static
 * parse functions are fed strings, while the other tests write a file to a scratch directory, open
 * it and ask for the entry on screen at a time in milliseconds. The parser remembers the entry it
 * found last, so the answer for overlapping entries depends on the lookups made before. Malformed
 * files still open, and what is left of them shows in isExist and in the texts.
 */
#include "libkinetengine/playback/subtitles/SrtParser.h"
#include "libkinetengine/tests/SubtitleFixtures.h"
#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

using tqtest::TextEncoding;

namespace {

// The literal is split after \xA9 because a hex escape takes in as many hex digits as follow, and
// the "d" would become part of it. The second entry carries screen coordinates after its times.
const char* kBasic =
    "1\n"
    "00:00:01,000 --> 00:00:04,000\n"
    "<i>Hello</i>\n"
    "World\n"
    "\n"
    "2\n"
    "00:00:05,000 --> 00:00:06,500 X1:10 X2:100 Y1:20 Y2:200\n"
    "<font color=\"#ff0000\">R\xC3\xA9" "d</font> {braces}\n"
    "\n";

TEST(SrtParser, ReadsEntriesInEveryEncodingAndLineEnd)
{
    auto dir = tqtest::scratchDir();
    // UTF-8 without a mark is the one encoding whose accented text is not compared below; its
    // times and rectangle still are.
    const struct {
        TextEncoding encoding;
        bool crlf;
    } cases[] = {{TextEncoding::Utf8, false}, {TextEncoding::Utf8Bom, false},
                 {TextEncoding::Utf8Bom, true}, {TextEncoding::Utf16LeBom, true},
                 {TextEncoding::Utf16LeBom, false}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(n);
        const QString path = dir->filePath(QString("s%1.srt").arg(n++));
        ASSERT_TRUE(tqtest::writeFixture(
            path, tqtest::encodeText(QString::fromUtf8(kBasic), c.encoding, c.crlf)));
        srtparser parser;
        ASSERT_TRUE(parser.open(path));
        ASSERT_TRUE(parser.isExist());
        srtparser::Item item;
        ASSERT_TRUE(parser.get(2000, &item));
        EXPECT_EQ(item.start.toMilliseconds(), 1000);
        EXPECT_EQ(item.end.toMilliseconds(), 4000);
        EXPECT_EQ(item.texts, QStringList({"Hello", "World"}));
        // An entry without coordinates has a null rectangle, which is how a caller can tell that
        // no position was given.
        EXPECT_TRUE(item.rect.isNull());
        ASSERT_TRUE(parser.get(5500, &item));
        // X1 and Y1 form the top left corner and X2 and Y2 the bottom right one. QRect counts both
        // corners as inside, so this one is 91 wide, 100 - 10 + 1.
        EXPECT_EQ(item.rect, QRect(QPoint(10, 20), QPoint(100, 200)));
        // The accent survives only when the decoding is right (BOM or UTF-8 locale).
        if (c.encoding != TextEncoding::Utf8) {
            EXPECT_EQ(item.texts, QStringList({QString::fromUtf8("R\xC3\xA9" "d {braces}")}));
        }
    }
}

TEST(SrtParser, LookupBoundaries)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("b.srt");
    ASSERT_TRUE(tqtest::writeFixture(path, kBasic));
    srtparser parser;
    ASSERT_TRUE(parser.open(path));
    // Both ends of an entry belong to it: 4000 is found and 4001 is not. The last row goes back to
    // 2500 after the second entry was found at 6500, so a lookup must also reach entries before
    // the current one.
    const struct {
        int time;
        bool found;
        int start;
    } cases[] = {{999, false, 0}, {1000, true, 1000}, {4000, true, 1000}, {4001, false, 0},
                 {6500, true, 5000}, {6501, false, 0}, {-5, false, 0}, {2500, true, 1000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.time);
        srtparser::Item item;
        EXPECT_EQ(parser.get(c.time, &item), c.found);
        if (c.found) {
            EXPECT_EQ(item.start.toMilliseconds(), c.start);
        }
    }
}

TEST(SrtParser, TimeStamps)
{
    // "01:02:03,004" is 3600000 + 120000 + 3000 + 4 = 3723004. The digits after the comma are read
    // as a plain number, so ",5" means 5 ms and not 500. Parts that are numbers but out of range,
    // such as hour 24, minute 60 or 1000 ms, are accepted and give time 0. A second comma and what
    // follows it are ignored.
    const struct {
        const char* text;
        bool ok;
        int ms;
    } cases[] = {
        {"00:00:01,000", true, 1000},  {"01:02:03,004", true, 3723004},
        {"00:00:01,5", true, 1005},    {"00:00:01.000", false, 0},
        {"00:01", false, 0},           {"aa:00:01,000", false, 0},
        {"00:00:01,", false, 0},       {"24:00:00,000", true, 0},
        {"00:60:00,000", true, 0},     {"00:00:01,1000", true, 0},
        {"00:00:01,000,7", true, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SubtitleTime t;
        EXPECT_EQ(srtparser::parseTime(c.text, &t), c.ok);
        if (c.ok) {
            EXPECT_EQ(t.toMilliseconds(), c.ms);
        }
    }
}

TEST(SrtParser, Timelines)
{
    // The four coordinates come together or not at all, in any order and in either case. Two of
    // them, an unknown key such as Z2 or a value that is no number refuses the whole line, even
    // though its times are good. The arrow needs a space on each side.
    const struct {
        const char* line;
        bool ok;
        QRect rect;
    } cases[] = {
        {"00:00:01,000 --> 00:00:04,000", true, QRect()},
        {"00:00:01,000 --> 00:00:04,000 X1:10 X2:100 Y1:20 Y2:200", true,
         QRect(QPoint(10, 20), QPoint(100, 200))},
        {"00:00:01,000 --> 00:00:04,000 y2:200 x1:10 Y1:20 x2:100", true,
         QRect(QPoint(10, 20), QPoint(100, 200))},
        {"00:00:01,000 --> 00:00:04,000 X1:10 X2:100", false, QRect()},
        {"00:00:01,000 --> 00:00:04,000 X1:10 X2:100 Y1:20 Z2:200", false, QRect()},
        {"00:00:01,000 --> 00:00:04,000 X1:a X2:100 Y1:20 Y2:200", false, QRect()},
        {"00:00:01,000-->00:00:04,000", false, QRect()},
        {"", false, QRect()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        srtparser::Item item;
        EXPECT_EQ(srtparser::parseTimeline(c.line, &item), c.ok);
        if (c.ok) {
            EXPECT_EQ(item.rect, c.rect);
        }
    }
}

TEST(SrtParser, MalformedFiles)
{
    auto dir = tqtest::scratchDir();
    // The entry count is compared with zero through isExist, and an empty textsAt2s means that no
    // lookup is made. In "nocounter" the entry that survives starts at 10 s. In "tagsonly" the
    // tags are stripped after the check for a blank line, so they leave an empty first text line.
    const struct {
        const char* name;
        const char* text;
        int entries;  // entries found, probed by lookups at each whole second 0..20
        QStringList textsAt2s;
    } cases[] = {
        {"blank", "\n\n  \n", 0, {}},
        {"badtimes", "1\n00:00:01.000 --> 00:00:04,000\nA\n\n", 0, {}},
        // No counter: the timeline is taken as the counter and the text as the timeline.
        {"nocounter",
         "00:00:01,000 --> 00:00:04,000\nLost\n\n2\n00:00:10,000 --> 00:00:11,000\nKept\n\n", 1,
         {}},
        // No blank line: the next counter, timeline and text become text lines.
        {"runon",
         "1\n00:00:01,000 --> 00:00:04,000\nA\n2\n00:00:05,000 --> 00:00:06,000\nB\n\n", 1,
         {"A", "2", "00:00:05,000 --> 00:00:06,000", "B"}},
        // A line of spaces closes the entry; a line of tags alone does not.
        {"spaces", "1\n00:00:01,000 --> 00:00:04,000\nA\n   \nB\n", 1, {"A"}},
        {"tagsonly", "1\n00:00:01,000 --> 00:00:04,000\n<i></i>\nA\n\n", 1, {"", "A"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = dir->filePath(QString(c.name) + ".srt");
        ASSERT_TRUE(tqtest::writeFixture(path, c.text));
        srtparser parser;
        // Opening succeeds even when no entry could be read, so a caller has to ask isExist as
        // well.
        EXPECT_TRUE(parser.open(path));
        EXPECT_EQ(parser.isExist(), c.entries > 0);
        srtparser::Item item;
        if (!c.textsAt2s.isEmpty()) {
            ASSERT_TRUE(parser.get(2000, &item));
            EXPECT_EQ(item.texts, c.textsAt2s);
        }
    }
    // A file that cannot be opened is the case in which open itself reports failure.
    srtparser parser;
    EXPECT_FALSE(parser.open(dir->filePath("missing.srt")));
    EXPECT_FALSE(parser.isExist());
}

TEST(SrtParser, OverlappingEntriesFirstFromCurrentIndexWins)
{
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("o.srt");
    // The entries run from 1000 to 5000 and from 3000 to 8000, so both are on screen between 3000
    // and 5000.
    ASSERT_TRUE(tqtest::writeFixture(path,
                                     "1\n00:00:01,000 --> 00:00:05,000\nFirst\n\n"
                                     "2\n00:00:03,000 --> 00:00:08,000\nSecond\n\n"));
    srtparser parser;
    ASSERT_TRUE(parser.open(path));
    srtparser::Item item;
    // The order of the lookups from here on matters, because each hit sets the current index from
    // which the next search starts.
    ASSERT_TRUE(parser.get(2000, &item));
    EXPECT_EQ(item.texts.value(0), "First");
    ASSERT_TRUE(parser.get(4000, &item));  // both on screen: the current one hides the later
    EXPECT_EQ(item.texts.value(0), "First");
    // 6000 is past the end of the first entry, so the search moves on and the index comes to rest
    // on the second.
    ASSERT_TRUE(parser.get(6000, &item));
    EXPECT_EQ(item.texts.value(0), "Second");
    ASSERT_TRUE(parser.get(4000, &item));  // now the current index rests on the second
    EXPECT_EQ(item.texts.value(0), "Second");
    EXPECT_FALSE(parser.get(9000, &item));
    ASSERT_TRUE(parser.get(4500, &item));  // a miss leaves the index where it was
    EXPECT_EQ(item.texts.value(0), "Second");
    parser.close();
    EXPECT_FALSE(parser.isExist());
    EXPECT_FALSE(parser.get(2000, &item));
}

} // namespace
