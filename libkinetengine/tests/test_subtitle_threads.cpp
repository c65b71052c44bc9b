/*
 * Opens a file again and again on the main thread while a second thread keeps asking the same
 * parser for an entry. The SRT, SAMI and ASS parsers go through one shared helper, which takes the
 * opening and the lookup as callables. A lookup reports a positive number for a whole entry, zero
 * for none and a negative number for a damaged one, and no damaged one may occur.
 */
#include "libkinetengine/playback/subtitles/AssParser.h"
#include "libkinetengine/playback/subtitles/SamiParser.h"
#include "libkinetengine/playback/subtitles/SrtParser.h"
#include "libkinetengine/tests/SubtitleFixtures.h"
#include "testsupport/MediaFixtures.h"

#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Opening on one thread while another looks up: every lookup sees either no entry or a
// whole one, never a half-read file.
template <typename Open, typename Lookup>
void openWhileLookingUp(Open open, Lookup lookup)
{
    // These are shared between the two threads, so they are atomic; a plain flag would be a data
    // race.
    std::atomic<bool> done{false};
    std::atomic<int> found{0};
    std::atomic<int> bad{0};
    std::thread reader([&]() {
        while (!done) {
            const int r = lookup();
            if (r > 0)
                ++found;
            else if (r < 0)
                ++bad;
        }
    });
    // Each round reads the same file into the same parser, so the lookups keep running into the
    // moment when the entries are replaced.
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(open());
    // The flag has to be set before the join, or the reader would loop for ever.
    done = true;
    reader.join();
    EXPECT_EQ(bad.load(), 0);
}

// Start seconds run from 10 to 49, which keeps them at two digits without padding, and then
// repeat. Each entry lasts 900 ms.
QByteArray manySrt(int n)
{
    QByteArray text;
    for (int i = 0; i < n; ++i)
        text += QByteArray::number(i + 1) + "\n00:00:" + QByteArray::number(10 + i % 40) +
                ",000 --> 00:00:" + QByteArray::number(10 + i % 40) + ",900\nLine " +
                QByteArray::number(i) + "\n\n";
    return text;
}

TEST(SubtitleThreads, OpenAndLookupOnDifferentThreads)
{
    auto dir = tqtest::scratchDir();
    const QString srt = dir->filePath("t.srt");
    const QString sami = dir->filePath("t.smi");
    const QString ass = dir->filePath("t.ass");
    // With 200 entries five share each start second; the lookup at 10500 matches entries 0, 40,
    // 80, 120 and 160.
    ASSERT_TRUE(tqtest::writeFixture(srt, manySrt(200)));
    ASSERT_TRUE(tqtest::writeFixture(
        sami, "<SYNC Start=1000><P Class=A>one<SYNC Start=2000><P Class=A>two"));
    ASSERT_TRUE(tqtest::writeFixture(ass, "[Events]\nFormat: Start, End, Text\n"
                                          "Dialogue: 0:00:01.00,0:00:02.00,one\n"));
    {
        srtparser parser;
        openWhileLookingUp([&]() { return parser.open(srt); },
                           [&]() {
                               srtparser::Item item;
                               if (!parser.get(10500, &item))
                                   return 0;
                               return item.texts.size() == 1 ? 1 : -1;
                           });
    }
    {
        SAMIParser parser;
        openWhileLookingUp([&]() { return parser.open(sami); },
                           [&]() {
                               SAMIParser::Paragraph p;
                               QString name;
                               // The default class is read as well, so that this getter also runs
                               // against the opening thread.
                               parser.getDefaultClassName(&name);
                               if (!parser.get("A", 1500, &p))
                                   return 0;
                               return p.texts.size() == 1 ? 1 : -1;
                           });
    }
    {
        assparser parser;
        openWhileLookingUp([&]() { return parser.open(ass); },
                           [&]() {
                               assparser::Dialog d;
                               if (!parser.get(1500, &d))
                                   return 0;
                               // The text itself is compared here, so a dialog with the right
                               // number of lines but other content counts as damaged too.
                               return d.texts == QStringList({"one"}) ? 1 : -1;
                           });
    }
}

} // namespace
