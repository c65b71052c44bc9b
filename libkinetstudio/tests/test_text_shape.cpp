// The text shape: cursor positions over lines, the editing operations and what the listener
// hears of them, and the layout of glyphs, positions and extents at 72 dpi.

#include "StudioTestCanvas.h"

#include "libkinetstudio/shapes/ITextShapeNotify.h"
#include "libkinetstudio/shapes/PathShape.h"
#include "libkinetstudio/shapes/PostscriptPaintDevice.h"
#include "libkinetstudio/shapes/TextShape.h"

#include <QFontDatabase>
#include <QFontMetrics>
#include <QFontMetricsF>
#include <QStringList>

#include <gtest/gtest.h>

#include <cmath>

using namespace KStudio;

namespace {

// The pinned font of the text tests, registered from its file once.
QFont testFont(double points)
{
    // The initialiser of a local static runs once, at the first call, so the file is registered
    // before the first font is asked for and not again later.
    static const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"));
    Q_UNUSED(id);
    return StudioTest::pinnedFont(points);
}

// Fill, stroke and rotation are left at their defaults because the tests here check layout and
// editing, not painting.
Text::CharFormat format(QChar ch, double points = 24, double kerning = 0, double shift = 0)
{
    return TextRange::makeFormat(QString(ch), testFont(points), FillStyle(), StrokeStyle(), QVector3D(), kerning, shift);
}

QList<Text::CharFormat> formats(const QString& text, double points = 24)
{
    QList<Text::CharFormat> list;
    for (QChar ch : text)
        list.append(format(ch, points));
    return list;
}

// Two lines "ab" and "cd".
void twoLines(TextShape& shape)
{
    // A new TextShape already holds one empty line. Clearing first makes the result exactly the
    // two inserted lines, whatever the shape held before.
    shape.clear();
    shape.insertText(0, QList<TextRange>{TextRange(formats("ab")), TextRange(formats("cd"))});
}

QStringList lines(const TextShape& shape)
{
    QStringList out;
    for (const TextRange& range : shape.text())
        out << range.text();
    return out;
}

// Records every notice and repeats each edit on a copy of the text, which must stay equal to the
// shape's.
class ReplayingListener : public ITextShapeNotify {
public:
    // The general notice names no edit, so there is nothing to repeat on the copy. It also comes
    // after calls that change nothing.
    void textChanged() override { notices << "textChanged"; }
    // Cursor and selection notices are left out of the record, so the exact comparisons of the
    // list see text notices alone.
    void cursorPositionChanged() override {}
    void selectionChanged() override {}
    void removeIndex(int index) override
    {
        notices << QString("removeIndex %1").arg(index);
        copy.removeIndex(index);
    }
    void removeText(int position, int count) override
    {
        notices << QString("removeText %1 %2").arg(position).arg(count);
        copy.removeText(position, count);
    }
    // The two insertText overloads record different words, "insertText" for characters and
    // "insertLines" for whole lines, so a test can tell which kind of edit was reported.
    void insertText(int position, const QList<Text::CharFormat>& f) override
    {
        notices << QString("insertText %1 %2").arg(position).arg(f.size());
        copy.insertText(position, f);
    }
    void insertText(int position, const QList<TextRange>& r) override
    {
        notices << QString("insertLines %1 %2").arg(position).arg(r.size());
        copy.insertText(position, r);
    }
    QStringList notices;
    // Has no listener of its own, so repeating an edit does not report back. A test has to give it
    // the same starting text as the watched shape, or the repeated positions point at other
    // characters.
    TextShape copy;
};

} // namespace

TEST(TextContent, PositionsOverLines)
{
    TextShape fresh;
    EXPECT_EQ(fresh.text().size(), 1);
    EXPECT_TRUE(fresh.plainText().isEmpty());
    EXPECT_EQ(fresh.maxCursorLength(), 0);
    EXPECT_EQ(fresh.indexOfChar(0), qMakePair(0, 0));
    EXPECT_EQ(fresh.indexOfChar(1), qMakePair(-1, -1));
    EXPECT_EQ(fresh.shapeId(), "ArtisticText");

    TextShape shape;
    twoLines(shape);
    // Two lines of two characters and the break between them: 2 + 1 + 2 = 5. The valid cursor
    // positions are 0 to 5, which is six.
    EXPECT_EQ(shape.maxCursorLength(), 5);
    EXPECT_EQ(shape.plainText(), "abcd");
    for (int p = 0; p <= 5; ++p)
        EXPECT_EQ(shape.indexOfChar(p).first, p <= 2 ? 0 : 1) << p;
    // Position 2 is the end of the first line and 3 the start of the second; the break lies
    // between them. Below the start the answer is (0, -1), while past the end it is (-1, -1).
    EXPECT_EQ(shape.indexOfChar(2), qMakePair(0, 2));
    EXPECT_EQ(shape.indexOfChar(3), qMakePair(1, 0));
    EXPECT_EQ(shape.indexOfChar(-1), qMakePair(0, -1));
    EXPECT_EQ(shape.charPositions().size(), 6);

    // A position past the end is no error: the character is added to the last line.
    shape.insertText(99, format('e'));
    EXPECT_EQ(lines(shape), QStringList({"ab", "cde"}));
}

TEST(TextContent, EditsAndTheirNotices)
{
    TextShape shape;
    twoLines(shape);
    ReplayingListener listener;
    twoLines(listener.copy);
    shape.setTextShapeNotify(&listener);

    // The count covers characters and not the break: 2 takes "b" and "c", one piece from each
    // line. What remains, "a" and "d", is joined into one line.
    const QList<TextRange> pieces = shape.removeText(1, 2);
    ASSERT_EQ(pieces.size(), 2);
    EXPECT_EQ(pieces[0].text(), "b");
    EXPECT_EQ(pieces[1].text(), "c");
    EXPECT_EQ(lines(shape), QStringList({"ad"}));
    EXPECT_TRUE(listener.notices.contains("removeText 1 2"));
    EXPECT_FALSE(listener.notices.contains("insertText 1 1")); // the join is part of the removal
    EXPECT_EQ(lines(listener.copy), lines(shape));

    // Changes that change nothing send no edit notice.
    listener.notices.clear();
    twoLines(shape);
    twoLines(listener.copy);
    // The listener is still attached, so refilling the shape has recorded notices too; they are
    // dropped before the part under test.
    listener.notices.clear();
    // Position 2 is the end of the first line. One piece comes back, but both lines stay as they
    // were.
    EXPECT_EQ(shape.removeText(2, 1).size(), 1);
    EXPECT_EQ(lines(shape), QStringList({"ab", "cd"}));
    shape.removeIndex(7);
    shape.insertText(1, QList<TextRange>{TextRange(formats("zz"))});
    EXPECT_EQ(lines(shape), QStringList({"ab", "cd"}));
    EXPECT_EQ(listener.notices, QStringList({"textChanged", "textChanged", "textChanged"}));

    // Lines at a line end, characters, a whole line removed: the copy follows each.
    shape.insertText(2, QList<TextRange>{TextRange(formats("xy"))});
    shape.insertText(4, formats("Q"));
    shape.removeIndex(0);
    shape.removeText(0, 2);
    EXPECT_EQ(lines(shape), lines(listener.copy));
    EXPECT_EQ(lines(shape), QStringList({"y", "cd"}));

    // Everything removed: no removal notice, the shape keeps no line.
    listener.notices.clear();
    shape.removeText(0, 100);
    EXPECT_TRUE(shape.isEmpty());
    EXPECT_EQ(listener.notices, QStringList({"textChanged"}));
    // The listener is destroyed before the shape, because it was declared later, so the shape must
    // let go of it first.
    shape.setTextShapeNotify(nullptr);
}

TEST(TextContent, PasteAndPlainText)
{
    TextShape shape;
    shape.clear();
    shape.insertText(0, TextRange(formats("ab")));
    Text one;
    one.lines.append(Text::Line{0, 0, formats("xy")});
    shape.insertText(1, one);
    EXPECT_EQ(lines(shape), QStringList({"axyb"}));
    shape.clear();
    shape.insertText(0, TextRange(formats("ab")));
    Text two;
    two.lines.append(Text::Line{0, 0, formats("x")});
    two.lines.append(Text::Line{9, 0, formats("y")});
    // The line is split at 1: "x" joins the "a" before it and "y" the "b" after it. The 9 given
    // with the pasted second line is not kept; that line ends up with leading 0 and alignment 1.
    shape.insertText(1, two);
    EXPECT_EQ(lines(shape), QStringList({"ax", "yb"}));
    EXPECT_EQ(shape.text()[1].leading(), 0.0);
    EXPECT_EQ(shape.text()[1].alignment(), 1.0);
    // Copying across the break gives one piece per line and leaves the shape as it was.
    EXPECT_EQ(shape.copyText(1, 2).size(), 2);
    EXPECT_EQ(lines(shape), QStringList({"ax", "yb"}));

    // An empty string is ignored, while "xy" replaces both lines. The new characters get Arial at
    // 100 points, not the 24 points of the text they replace.
    shape.setPlainText(0, QString());
    EXPECT_EQ(lines(shape), QStringList({"ax", "yb"}));
    shape.setPlainText(0, "xy");
    EXPECT_EQ(lines(shape), QStringList({"xy"}));
    EXPECT_EQ(shape.text()[0].format(0).font.family(), "Arial");
    EXPECT_EQ(shape.text()[0].format(0).font.pointSizeF(), 100);
}

TEST(TextLayout, GlyphsAndPositionsAt72Dpi)
{
    TextShape shape;
    shape.clear();
    shape.insertText(0, TextRange(formats("AVa W")));
    PostscriptPaintDevice device;
    // The metrics are tied to the 72 dpi device, where a point is one pixel, so the expected
    // numbers do not depend on the screen.
    const QFontMetricsF metrics(QFont(testFont(24), &device));
    EXPECT_EQ(device.logicalDpiX(), 72);
    qreal x = 0;
    const QVector<QPointF> positions = shape.charPositions();
    ASSERT_EQ(positions.size(), 6);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(positions[i], QPointF(x, 0)) << i;
        // Each advance is cut to a whole number before it is added, not the sum at the end: two
        // advances of 9.6 would give 18 and not 19. Characters are measured one at a time, so the
        // pair "AV" is not drawn closer.
        x += std::trunc(metrics.horizontalAdvance(QString("AVa W").at(i)));
    }
    EXPECT_EQ(positions[5], QPointF(x, 0));
    const QList<CharOutline> chars = shape.outlines();
    ASSERT_EQ(chars.size(), 4); // the space keeps its place but has no outline
    EXPECT_EQ(chars[3].format.text, "W");
    QPainterPath w;
    // With the space skipped, outline 3 belongs to position 4, so the two indexes differ by one
    // here.
    w.addText(positions[4], QFont(testFont(24), &device), "W");
    EXPECT_NEAR(chars[3].outline.boundingRect().left(), w.boundingRect().left(), 1e-6);
    // The caret box of the position after the last character is that character's.
    EXPECT_EQ(shape.charExtentsAt(5).width(), QFontMetrics(QFont(testFont(24), &device)).horizontalAdvance('W'));
}

TEST(TextLayout, KerningShiftLeadingAndAlignment)
{
    TextShape shape;
    shape.clear();
    QList<Text::CharFormat> first = formats("abc");
    first[0].letterSpacing = 10;
    first[1].baselineShift = -5;
    TextRange line0(first);
    line0.setLeading(4);
    TextRange line1(formats("xy", 20));
    line1.setAlignment(132);
    shape.insertText(0, QList<TextRange>{line0, line1});

    // The same characters without spacing, shift or alignment, so each difference in position
    // below comes from one setting.
    TextShape plain;
    plain.clear();
    TextRange plain0(formats("abc"));
    plain0.setLeading(4);
    TextRange plain1(formats("xy", 20));
    plain.insertText(0, QList<TextRange>{plain0, plain1});

    const QVector<QPointF> k = shape.charPositions();
    const QVector<QPointF> p = plain.charPositions();
    // The spacing of 10 after "a" moves what follows on that line, so positions 1 and 3 both shift
    // by 10. The baseline shift touches "b" alone; y grows downwards, so -5 raises it.
    EXPECT_EQ(k[1].x(), p[1].x() + 10);
    EXPECT_EQ(k[3].x(), p[3].x() + 10);
    EXPECT_EQ(k[1].y(), p[1].y() - 5);
    EXPECT_EQ(k[2].y(), p[2].y());
    PostscriptPaintDevice device;
    const int height20 = QFontMetrics(QFont(testFont(20), &device)).height();
    const int heightDefault = QFontMetrics(QFont(), &device).height();
    // Position 4 is the "x", since 3 is the end of "abc". Its line drops by its own height, but at
    // least the default font's, plus the leading 4 of the line above.
    EXPECT_EQ(k[4].y(), qMax(height20, heightDefault) + 4);
    // Centred against the wider first line.
    const qreal width0 = shape.text()[0].totalTextWidh();
    const qreal width1 = shape.text()[1].totalTextWidh();
    EXPECT_NEAR(k[4].x(), (width0 - width1) * 0.5, 1e-9);

    const QRectF box = shape.boundingRect();
    EXPECT_LE(box.left(), -5);
}

TEST(TextOnPath, StartOffsetAndPaths)
{
    TextShape shape;
    shape.setStartOffset(1.5);
    // The offset is kept between 0 and 1: 1.5 becomes 1 and -2 becomes 0.
    EXPECT_EQ(shape.startOffset(), 1.0);
    shape.setStartOffset(-2);
    EXPECT_EQ(shape.startOffset(), 0.0);
    PathShape empty;
    // A path without any elements is refused, and the text stays off the path.
    EXPECT_FALSE(shape.putOnPath(&empty));
    EXPECT_FALSE(shape.isOnPath());
    PathShape line;
    line.moveTo(QPointF(0, 0));
    line.lineTo(QPointF(100, 100));
    EXPECT_TRUE(shape.putOnPath(&line));
    EXPECT_EQ(shape.layout(), 2);
    // The line runs down to the right. Qt measures path angles counter-clockwise with y growing
    // downwards, so 45 degrees below horizontal is 360 - 45 = 315.
    EXPECT_NEAR(shape.charAngleAt(0), 315, 1e-6);
    shape.removeFromPath();
    EXPECT_FALSE(shape.isOnPath());
}
