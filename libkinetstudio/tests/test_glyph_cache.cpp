// The glyph outlines text shapes share: a text laid out after another font, size, weight,
// style, capitalisation or letter spacing was cached draws its own glyphs, placed as an uncached layout
// places them, and a layout of characters already seen makes no outline again.

#include "StudioTestCanvas.h"

#include "libkinetstudio/shapes/GlyphCache.h"
#include "libkinetstudio/shapes/PostscriptPaintDevice.h"
#include "libkinetstudio/shapes/TextShape.h"

#include <QFontDatabase>
#include <QFontMetricsF>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

using namespace KStudio;

namespace {

// Upper and lower case are mixed so that the capitals change has something to alter: H stays as it
// is, while a and g become other glyphs.
constexpr char kWord[] = "Hag";

QFont baseFont()
{
    // Static, so the font is registered once per process. Adding an application font empties the
    // glyph cache, and doing that on each call would clear the glyphs that the change test needs
    // to find cached.
    static const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationSans-Regular.ttf"));
    Q_UNUSED(id);
    return StudioTest::pinnedFont(24);
}

// Gives each character its own format, since the shape takes text as a list of formatted
// characters; font and letter spacing are the same for the whole line.
QList<Text::CharFormat> formats(const QString& text, const QFont& font, double letterSpacing)
{
    QList<Text::CharFormat> list;
    for (QChar ch : text)
        list << TextRange::makeFormat(QString(ch), font, FillStyle(), StrokeStyle(), QVector3D(), letterSpacing, 0);
    return list;
}

// One line laid out from the fonts themselves, as the shape lays it out, without any cache.
QPainterPath uncachedOutline(const QList<Text::CharFormat>& line)
{
    // Fonts are bound to this device so that outlines and advances are both computed at its
    // resolution, not the screen's.
    PostscriptPaintDevice device;
    QPainterPath outline;
    qreal x = 0;
    for (const Text::CharFormat& format : line) {
        const QFont font(format.font, &device);
        QPainterPath glyph;
        glyph.addText(QPointF(0, 0), font, format.text);
        outline.addPath(glyph.translated(x, 0));
        // The advance loses its fraction before the letter spacing is added: an advance of 17.3
        // with spacing 12 moves the next glyph by 29. Keeping the fraction would shift later
        // glyphs well beyond the 1e-9 tolerance.
        x += std::trunc(QFontMetricsF(font).horizontalAdvance(format.text)) + format.letterSpacing;
    }
    return outline;
}

void setLine(TextShape& shape, const QList<Text::CharFormat>& line)
{
    shape.clear();
    shape.insertText(0, TextRange(line));
}

// The element counts must match before the loop indexes both paths. A failed ASSERT leaves this
// helper alone, so the calling test carries on, and the text in what tells which comparison
// failed.
void expectSameOutline(const QPainterPath& drawn, const QPainterPath& expected, const char* what)
{
    ASSERT_EQ(drawn.elementCount(), expected.elementCount()) << what;
    const QRectF a = drawn.boundingRect();
    const QRectF b = expected.boundingRect();
    EXPECT_NEAR(a.left(), b.left(), 1e-9) << what;
    EXPECT_NEAR(a.top(), b.top(), 1e-9) << what;
    EXPECT_NEAR(a.width(), b.width(), 1e-9) << what;
    EXPECT_NEAR(a.height(), b.height(), 1e-9) << what;
    for (int i = 0; i < drawn.elementCount(); ++i) {
        ASSERT_NEAR(drawn.elementAt(i).x, expected.elementAt(i).x, 1e-9) << what << " element " << i;
        ASSERT_NEAR(drawn.elementAt(i).y, expected.elementAt(i).y, 1e-9) << what << " element " << i;
    }
}

struct Change {
    const char* what;
    std::function<void(QFont&)> font;
    double letterSpacing;
};

} // namespace

TEST(GlyphCache, AChangedFontAfterACachedGlyphDrawsTheNewOutline)
{
    // Each row alters one property of the base font or, in the last, the spacing alone. With
    // spacing 12 the second glyph moves by 12 and the third by 24, while the glyph shapes stay the
    // same.
    const Change changes[] = {
        {"family", [](QFont& f) { f.setFamily(QStringLiteral("Liberation Serif")); }, 0},
        {"size", [](QFont& f) { f.setPointSizeF(61); }, 0},
        {"weight", [](QFont& f) { f.setWeight(QFont::Bold); }, 0},
        {"capitals", [](QFont& f) { f.setCapitalization(QFont::AllUppercase); }, 0},
        {"italic", [](QFont& f) { f.setItalic(true); }, 0},
        {"character letter spacing", [](QFont&) {}, 12},
    };
    const QList<Text::CharFormat> plain = formats(kWord, baseFont(), 0);
    TextShape shape;
    // This layout puts the plain glyphs in the cache, so each changed font below is drawn with
    // them already there.
    setLine(shape, plain);
    const QPainterPath before = shape.outline();
    expectSameOutline(before, uncachedOutline(plain), "first layout");
    for (const Change& change : changes) {
        QFont font = baseFont();
        change.font(font);
        const QList<Text::CharFormat> changed = formats(kWord, font, change.letterSpacing);
        setLine(shape, changed);
        const QPainterPath drawn = shape.outline();
        expectSameOutline(drawn, uncachedOutline(changed), change.what);
        // Guards the check above: if a change had no visible effect, for instance because a family
        // was not installed, matching outlines would prove nothing.
        EXPECT_NE(drawn.boundingRect(), before.boundingRect()) << change.what << " drew the cached glyphs";
        // And back: the first font's glyphs are still its own.
        setLine(shape, plain);
        expectSameOutline(shape.outline(), uncachedOutline(plain), change.what);
    }
}

TEST(GlyphCache, ALayoutOfSeenCharactersMakesNoOutline)
{
    QFont font = baseFont();
    font.setPointSizeF(37);
    const QList<Text::CharFormat> line = formats(QStringLiteral("abcabcabc"), font, 0);
    TextShape shape;
    setLine(shape, line);
    // Read after the first layout, when a, b and c are certainly cached. Neither a second shape
    // nor a new layout of the first may raise the count.
    const quint64 made = GlyphCache::made();
    TextShape other;
    setLine(other, line);
    setLine(shape, line);
    EXPECT_EQ(GlyphCache::made(), made);
    expectSameOutline(other.outline(), uncachedOutline(line), "shared glyphs");
    // A new size makes the three characters once each, however often they repeat.
    font.setPointSizeF(38);
    setLine(shape, formats(QStringLiteral("abcabcabc"), font, 0));
    // Nine characters but three distinct ones, hence 3. This holds as long as nothing earlier in
    // the process laid out these characters in this font at 38 points.
    EXPECT_EQ(GlyphCache::made(), made + 3);
}

TEST(GlyphCache, AnAddedApplicationFontEmptiesTheCache)
{
    // The shape dies at the end of this statement, so the size checked next shows that glyphs stay
    // cached after the shape that needed them is gone. The pointer is there because setLine takes
    // a non-const reference, which a plain temporary cannot bind to.
    setLine(*std::make_unique<TextShape>(), formats(kWord, baseFont(), 0));
    ASSERT_GT(GlyphCache::size(), 0);
    const int id = QFontDatabase::addApplicationFont(
        QStringLiteral("/usr/share/fonts/truetype/liberation2/LiberationMono-Regular.ttf"));
    ASSERT_GE(id, 0);
    // Checked straight after the font is added, with no event loop or layout in between, so the
    // cache has to be emptied during that call.
    EXPECT_EQ(GlyphCache::size(), 0);
    // Removes the font again so that later tests in the same process do not see it.
    QFontDatabase::removeApplicationFont(id);
}
