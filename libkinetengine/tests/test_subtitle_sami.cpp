/*
 * Writes small SAMI files in several encodings, opens them with the parser and checks which
 * paragraph a class name and a time lead to. A lookup uses the latest sync point at or before the
 * time and fails when that point holds nothing for the class. Paragraph splitting and comment
 * removal are called directly on strings, without a file. The cases sit in tables, and the trace
 * or the message names the row that failed.
 */
#include "libkinetengine/playback/subtitles/SamiParser.h"
#include "libkinetengine/tests/SubtitleFixtures.h"
#include "testsupport/MediaFixtures.h"

#include <gtest/gtest.h>

using tqtest::TextEncoding;

namespace {

// Four sync points: the Start values are bare, double-quoted and single-quoted, and the last tag
// is in lower case. The point at 2000 has a paragraph for ENCC alone, the one at 3000 lists ENCC
// before KRCC, and the one at 4000 holds nothing but a non-breaking space.
const char* kTwoLanguages =
    "<SAMI>\n<HEAD>\n<STYLE TYPE=\"text/css\">\n<!--\nP { margin-left: 8pt; }\n"
    ".KRCC { Name: Korean; lang: ko-KR; }\n.ENCC { Name: English; lang: en-US; }\n-->\n"
    "</STYLE>\n</HEAD>\n<BODY>\n"
    "<SYNC Start=1000><P Class=KRCC>Hello<br>World\n"
    "<SYNC Start=\"2000\"><P Class=ENCC>Only English\n"
    "<SYNC Start='3000'><P Class=ENCC>Both E<P Class=KRCC>Both K\n"
    "<sync start=4000><p class=KRCC>&NBSP;\n"
    "</BODY>\n</SAMI>\n";

QString writeSami(const QString& dir, const QString& name, const QByteArray& bytes)
{
    // A failed write is recorded with EXPECT, since ASSERT needs a function that returns void; the
    // path is returned either way and the caller goes on to open it.
    const QString path = dir + "/" + name;
    EXPECT_TRUE(tqtest::writeFixture(path, bytes));
    return path;
}

TEST(SamiParser, SyncPointsClassesAndLookups)
{
    auto dir = tqtest::scratchDir();
    // Three encodings times two line ends give six files, f0.smi to f5.smi, which must all parse
    // to the same result.
    const TextEncoding encodings[] = {TextEncoding::Utf8, TextEncoding::Utf8Bom,
                                      TextEncoding::Utf16LeBom};
    int n = 0;
    for (const TextEncoding encoding : encodings) {
        for (const bool crlf : {false, true}) {
            SCOPED_TRACE(n);
            SAMIParser parser;
            ASSERT_TRUE(parser.open(writeSami(
                dir->path(), QString("f%1.smi").arg(n++),
                tqtest::encodeText(QString::fromUtf8(kTwoLanguages), encoding, crlf))));
            ASSERT_TRUE(parser.isExist());
            QString name;
            parser.getDefaultClassName(&name);
            // The style block declares KRCC before ENCC, and the default follows that order.
            EXPECT_EQ(name, "KRCC");
            QStringList names;
            parser.getClassNames(&names);
            EXPECT_EQ(names, QStringList({"KRCC", "ENCC"}));

            // 1999 still belongs to the point at 1000, because a paragraph lasts until the next
            // sync point. 3500 falls between 3000 and 4000, where both classes have text. The name
            // "krcc" is not found, so class names are matched with regard to case. 99999999 lies
            // beyond the last point, which has no end, and gives its &NBSP; as one space.
            const struct {
                const char* cls;
                int time;
                bool found;
                QStringList lines;
            } cases[] = {
                {"KRCC", 999, false, {}},
                {"KRCC", 1000, true, {"Hello", "World"}},
                {"KRCC", 1999, true, {"Hello", "World"}},
                {"KRCC", 2000, false, {}},  // that sync point has no Korean paragraph
                {"ENCC", 2000, true, {"Only English"}},
                {"KRCC", 3500, true, {"Both K"}},
                {"ENCC", 3500, true, {"Both E"}},
                {"krcc", 3500, false, {}},
                {"KRCC", 99999999, true, {" "}},
            };
            for (const auto& c : cases) {
                SCOPED_TRACE(QString("%1@%2").arg(c.cls).arg(c.time).toStdString());
                SAMIParser::Paragraph paragraph;
                EXPECT_EQ(parser.get(c.cls, c.time, &paragraph), c.found);
                if (c.found) {
                    // ASSERT stops here on a wrong size, because the next lines index element 0.
                    ASSERT_EQ(paragraph.texts.size(), 1);
                    EXPECT_EQ(paragraph.texts[0].lines, c.lines);
                    EXPECT_EQ(paragraph.texts[0].color, 0xFF000000u);
                    EXPECT_EQ(paragraph.texts[0].attribute, -1);
                }
            }
        }
    }
}

TEST(SamiParser, TolerantScanEdgeCases)
{
    auto dir = tqtest::scratchDir();
    // The class is taken as the raw text after "Class=" up to the closing bracket, so quotes and a
    // following ID stay in the name. An unclosed comment swallows the rest of the text. A Start
    // that is not a number leaves nothing at all, although a good sync point follows it. Without a
    // style block ENCC becomes the default even though KRCC comes first.
    const struct {
        const char* name;
        const char* text;
        int syncs;  // sync points found (counted through lookups)
        QString defaultClass;
    } cases[] = {
        {"quoted", "<SYNC Start=\"1000\"><P Class=A>x<SYNC Start='2000'><P Class=A>y", 2, "A"},
        {"endattr", "<SYNC Start=1000><P Class=A>x<SYNC Start=2000 End=3000><P Class=A>y", 1,
         "A"},
        {"unclosed", "<!-- never closed <SYNC Start=1000><P Class=A>x", 0, ""},
        {"nostyle", "<SYNC Start=1000><P Class=KRCC>k<P Class=ENCC>e", 1, "ENCC"},
        {"quotedclass", "<SYNC Start=1000><P Class=\"KRCC\">k", 1, "\"KRCC\""},
        {"attrclass", "<SYNC Start=1000><P Class=KRCC ID=Source>k", 1, "KRCC ID=Source"},
        {"badstart", "<SYNC Start=abc><P Class=A>x<SYNC Start=2000><P Class=A>y", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SAMIParser parser;
        ASSERT_TRUE(parser.open(writeSami(dir->path(), QString(c.name) + ".smi", c.text)));
        EXPECT_EQ(parser.isExist(), c.syncs > 0);
        // The preset value shows that the getter leaves its argument alone when there is no class.
        QString name = "unchanged";
        parser.getDefaultClassName(&name);
        EXPECT_EQ(name, c.defaultClass.isEmpty() ? QString("unchanged") : c.defaultClass);
        if (c.syncs == 2) {
            SAMIParser::Paragraph p;
            // 2500 is later than both starts, so "y" proves that the second point was kept apart
            // from the first.
            ASSERT_TRUE(parser.get("A", 2500, &p));
            EXPECT_EQ(p.texts[0].lines, QStringList({"y"}));
        }
    }
}

TEST(SamiParser, ParagraphText)
{
    // A raw line end is dropped without leaving a space, so "B\r\nC" becomes "BC". A lone break
    // splits empty text into two empty lines. &nbsp; turns into a space in either case, while
    // &amp; stays as written.
    const struct {
        const char* body;
        QStringList lines;
    } cases[] = {
        {"Hello<br>World", {"Hello", "World"}},
        {"A<BR>B\r\nC", {"A", "BC"}},
        {"A<br/>B", {"AB"}},  // a break written with a slash is a tag and breaks nothing
        {"<font color=red>Red</font>&amp;", {"Red&amp;"}},
        {"a&nbsp;b&NBSP;", {"a b "}},
        {"<br>", {"", ""}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        QVector<SAMIParser::Text> texts;
        SAMIParser::parseParagraph(c.body, &texts);
        ASSERT_EQ(texts.size(), 1);
        EXPECT_EQ(texts[0].lines, c.lines);
    }
}

TEST(SamiParser, MostUsedClassAndMissingFile)
{
    auto dir = tqtest::scratchDir();
    SAMIParser parser;
    // The failed open comes first on the same object, which must still be usable for the next
    // file.
    EXPECT_FALSE(parser.open(dir->filePath("none.smi")));
    ASSERT_TRUE(parser.open(writeSami(
        dir->path(), "m.smi",
        "<SYNC Start=1><P Class=B>x<P Class=A>y<SYNC Start=2><P Class=B>z")));
    // B has two paragraphs, x and z, against one for A, so the count makes B the default.
    parser.determinDefaultClassName();
    QString name;
    parser.getDefaultClassName(&name);
    EXPECT_EQ(name, "B");
    // After closing, a lookup that would have matched at time 1 must fail rather than return old
    // text.
    parser.close();
    EXPECT_FALSE(parser.isExist());
    SAMIParser::Paragraph p;
    EXPECT_FALSE(parser.get("B", 1, &p));
}

TEST(SamiParser, CommentsAreRemoved)
{
    // A comment ends at the first closing mark, otherwise the "b" between two comments would be
    // lost. One that never closes removes the text to its end.
    const struct {
        const char* in;
        const char* out;
    } cases[] = {{"a<!-- x -->b<!--y-->c", "abc"}, {"a<!-- open", "a"}, {"plain", "plain"},
                 {"<!----><!-- -->z", "z"}};
    for (const auto& c : cases) {
        QString text = c.in;
        SAMIParser::removeComment(&text);
        EXPECT_EQ(text, QString(c.out)) << c.in;
    }
}

} // namespace
