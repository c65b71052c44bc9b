/*
 * Checks the ASS/SSA subtitle parser at two levels: whole files written to a scratch folder,
 * opened and asked for the dialogue at a time in milliseconds, and the static helpers that read
 * one dialogue row, one time stamp or one text column. The file tests go through open, isExist and
 * get, while the row tests hand over the column list that a file would give in its Format line.
 * Each test builds its own parsers and output objects, so no state passes between tests.
 */
#include "libkinetengine/playback/subtitles/AssParser.h"
#include "libkinetengine/tests/SubtitleFixtures.h"
#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

using tqtest::TextEncoding;

namespace {

// Apart from the first two dialogues no rows overlap in time, so a lookup time points to one row
// and shows how that row was treated. The last row lies under [Fonts] and must not count as an
// event.
const char* kScript =
    "[Script Info]\nTitle: test\n\n[V4+ Styles]\n"
    "Format: Name, Fontname, Fontsize\nStyle: Default,Arial,20\nStyle: Top,Arial,30\n\n"
    "[Events]\n"
    "Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text\n"
    "Dialogue: 0,0:00:01.00,0:00:04.00,Default,,0,0,0,,Hello, world\\NSecond\n"
    "Dialogue: 2,0:00:03.00,0:00:05.00,Top,Bob,10,20,30,Fade,{\\an8}Top\\nline\n"
    "Dialogue: 0,0:00:06.00,0:00:07.00,Default,,abc,0,0,,Bad margin\n"
    "Dialogue: abc,0:00:08.00,0:00:09.00,Default,,0,0,0,,Bad layer\n"
    "Dialogue: 0,0:00:10.00,bad,Default,,0,0,0,,Bad time\n"
    "Comment: 0,0:00:11.00,0:00:12.00,Default,,0,0,0,,A comment\n"
    "Dialogue: 0,0:00:13.00,0:00:14.00,Default,,0,0,0,,Says Dialogue: hi\n"
    "\n[Fonts]\n"
    "Dialogue: 0,0:00:20.00,0:00:30.00,Default,,0,0,0,,After the section\n";

TEST(AssParser, ReadsTheEventSection)
{
    auto dir = tqtest::scratchDir();
    const TextEncoding encodings[] = {TextEncoding::Utf8, TextEncoding::Utf8Bom,
                                      TextEncoding::Utf16LeBom};
    int n = 0;
    for (const TextEncoding encoding : encodings) {
        for (const bool crlf : {false, true}) {
            SCOPED_TRACE(n);
            // The counter goes up only after the trace above has taken it, so the three encodings
            // with two line endings each write their own file, a0.ass to a5.ass.
            const QString path = dir->filePath(QString("a%1.ass").arg(n++));
            ASSERT_TRUE(tqtest::writeFixture(
                path, tqtest::encodeText(QString::fromUtf8(kScript), encoding, crlf)));
            assparser parser;
            ASSERT_TRUE(parser.open(path));
            ASSERT_TRUE(parser.isExist());

            assparser::Dialog d;
            ASSERT_TRUE(parser.get(1000, &d));
            EXPECT_EQ(d.start.toMilliseconds(), 1000);
            EXPECT_EQ(d.end.toMilliseconds(), 4000);
            EXPECT_EQ(d.style, "Default");
            EXPECT_TRUE(d.name.isEmpty());
            EXPECT_TRUE(d.effect.isEmpty());
            // Text is the last column of the format, so the comma in "Hello, world" belongs to the
            // text and only \N starts a new line.
            EXPECT_EQ(d.texts, QStringList({"Hello, world", "Second"}));

            // These lookups run upward on the parser that has just answered 1000, so at 4000,
            // inside both 1000-4000 and 3000-5000, the first dialogue is still current. End times
            // are inclusive: 5000 finds Top, 5001 finds nothing. A Comment row is returned like a
            // dialogue, and "Dialogue: " is removed even from the middle of a text.
            const struct {
                int time;
                bool found;
                QString firstLine;
            } cases[] = {
                {4000, true, "Hello, world"},  // overlap: the current dialogue wins
                {4001, true, "Top"},          {5000, true, "Top"},
                {5001, false, ""},            {6500, false, ""},  // margin abc dropped
                {8500, true, "Bad layer"},    {10500, false, ""},
                {11500, true, "A comment"},   {13500, true, "Says hi"},
                {25000, false, ""},  // after "[Fonts]"
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(c.time);
                assparser::Dialog got;
                EXPECT_EQ(parser.get(c.time, &got), c.found);
                if (c.found) {
                    EXPECT_EQ(got.texts.value(0), c.firstLine);
                }
                if (c.time == 5000) {
                    EXPECT_EQ(got.layer, 2);
                    EXPECT_EQ(got.name, "Bob");
                    EXPECT_EQ(got.marginL, 10);
                    EXPECT_EQ(got.marginR, 20);
                    EXPECT_EQ(got.marginV, 30);
                    EXPECT_EQ(got.effect, "Fade");
                    EXPECT_EQ(got.texts, QStringList({"Top", "line"}));
                }
                // A layer of abc reads as 0 and keeps its row, whereas a margin of abc loses the
                // row.
                if (c.time == 8500) {
                    EXPECT_EQ(got.layer, 0);
                }
            }
        }
    }
}

TEST(AssParser, SectionNameMustMatchExactly)
{
    auto dir = tqtest::scratchDir();
    const char* headers[] = {"[events]", "[Events] ", " [Events]"};
    for (const char* header : headers) {
        SCOPED_TRACE(header);
        const QString path = dir->filePath("s.ass");
        ASSERT_TRUE(tqtest::writeFixture(
            path, QByteArray(header) + "\nFormat: Start, End, Text\n"
                                       "Dialogue: 0:00:01.00,0:00:02.00,x\n"));
        assparser parser;
        // Opening succeeds even when no header matches; isExist is what tells whether events were
        // read.
        ASSERT_TRUE(parser.open(path));
        EXPECT_FALSE(parser.isExist());
    }
    assparser parser;
    EXPECT_FALSE(parser.open(dir->filePath("missing.ass")));
}

TEST(AssParser, SsaMarkedColumn)
{
    const QStringList format = {"Marked", "Start", "End", "Style", "Name", "MarginL",
                                "MarginR", "MarginV", "Effect", "Text"};
    assparser::Dialog d;
    // The preset 7 proves that parseDialog resets the layer when the format has no Layer column.
    d.layer = 7;
    ASSERT_TRUE(assparser::parseDialog(
        "Dialogue: Marked=1,0:00:01.00,0:00:02.00,Default,,0000,0000,0000,,Hi", format, &d));
    EXPECT_TRUE(d.marked);
    EXPECT_EQ(d.layer, 0);
    EXPECT_EQ(d.texts, QStringList({"Hi"}));
    assparser::Dialog e;
    // The row is accepted without its "Dialogue: " prefix too.
    ASSERT_TRUE(assparser::parseDialog("Marked=0,0:00:01.00,0:00:02.00,D,,0,0,0,,x", format, &e));
    EXPECT_FALSE(e.marked);
}

TEST(AssParser, TimeStamps)
{
    // A lone 5 serves as hours, minutes and seconds at once: 18000000 + 300000 + 5000 = 18305000
    // ms. The value 24:00:00.00 is accepted but gives 0, and 2.30 s is pinned at 2299 ms, not
    // 2300.
    const struct {
        const char* text;
        bool ok;
        int ms;
    } cases[] = {
        {"0:00:01.50", true, 1500}, {"0:00:02.30", true, 2299}, {"1:02:03.04", true, 3723040},
        {"1:23", false, 0},         {"5", true, 18305000},      {"a:00:01.00", false, 0},
        {"0:00:x", false, 0},       {"24:00:00.00", true, 0},   {"0:00:01", true, 1000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        SubtitleTime t;
        EXPECT_EQ(assparser::getTimeItem(c.text, &t), c.ok);
        if (c.ok) {
            EXPECT_EQ(t.toMilliseconds(), c.ms);
        }
    }
}

TEST(AssParser, TextColumn)
{
    // Override blocks in braces vanish, \N and \n both split, and \h stays in the text as written.
    // Splitting keeps empty pieces, so "\N" gives two empty lines and an empty text gives one.
    const struct {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"{\\an8}Top", {"Top"}},
        {"a\\Nb\\nc", {"a", "b", "c"}},
        {"{\\b1}bold{\\b0} and\\h hard", {"bold and\\h hard"}},
        {"\\N", {"", ""}},
        {"", {""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        QStringList lines;
        EXPECT_TRUE(assparser::getTexts(c.text, &lines));
        EXPECT_EQ(lines, c.lines);
    }
}

TEST(AssParser, TextColumnNotLastEndsAtComma)
{
    // With Style after Text, the comma ends the text and the rest goes to the style, its leading
    // blank included.
    const QStringList format = {"Start", "End", "Text", "Style"};
    assparser::Dialog d;
    ASSERT_TRUE(assparser::parseDialog("0:00:01.00,0:00:02.00,Hello, world", format, &d));
    EXPECT_EQ(d.texts, QStringList({"Hello"}));
    EXPECT_EQ(d.style, " world");
}

} // namespace
