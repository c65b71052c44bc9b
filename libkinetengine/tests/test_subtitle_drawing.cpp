
/*
 * Checks how subtitle lines become pixels: first the font size and text position as plain
 * arithmetic, then real drawing into a 256x144 framebuffer. A fake player hands prepared records
 * to SubtitleDecoder, which draws them over a grey picture that is then read back. The expected
 * text box comes from the decoder's own font and origin helpers, so the drawing tests rely on the
 * arithmetic tests for the correctness of those helpers. The framebuffer is cleared before each
 * case, because drawn text stays in it.
 */
#include "libcommon/gl/GLWrappers.h"
#include "libkinetengine/playback/subtitles/ISubtitlePlayer.h"
#include "libkinetengine/playback/subtitles/SubtitleDecoder.h"
#include "testsupport/GLTestContext.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/LogCapture.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainterPath>
#include <gtest/gtest.h>

namespace {

// Stands in for a player with a subtitle file. The public fields are set by a test before the
// decoder is called, and lookups shows afterwards how often the decoder asked for a record.
class FakePlayer : public ISubtitlePlayer {
public:
    bool isExternalSubtitle() override { return external; }
    bool decodeSubtitleExternal(SubtitleRecord& out) override
    {
        // Counted before the showing check, so a lookup that finds nothing is counted too.
        ++lookups;
        if (!showing)
            return false;
        out = record;
        return true;
    }
    int width() override { return w; }
    int height() override { return h; }

    bool external = true;
    bool showing = true;
    SubtitleRecord record;
    int w = 256;
    int h = 144;
    int lookups = 0;
};

SubtitleLine line(const QString& text, int offsetX = 0, int marginY = 0)
{
    SubtitleLine l;
    l.text = text;
    l.offsetX = offsetX;
    l.marginY = marginY;
    return l;
}

// Where a line's glyphs lie in picture coordinates (y down), as displayText places them.
QRect expectedRect(QPaintDevice* device, int windowHeight, const SubtitleLine& l, int lineIndex, int width, int height)
{
    const QFont font = SubtitleDecoder::subtitleFont(windowHeight);
    const QPoint origin =
        SubtitleDecoder::textOrigin(font, device, l.text, lineIndex, l.offsetX, l.marginY, width, height);
    // The path is built with its baseline at 0,0 and then moved by the origin, which is therefore
    // the left end of the baseline and not the top left corner of the text.
    QPainterPath path;
    path.addText(0, 0, font, l.text);
    return path.boundingRect().translated(origin).toAlignedRect();
}

// Bounding box of the near-white pixels of a top-down picture.
QRect whiteBox(const QImage& picture)
{
    // An empty QRect adds nothing to a union, so the first white pixel sets the box. A picture
    // with no white pixel returns the empty box.
    QRect box;
    for (int y = 0; y < picture.height(); ++y) {
        for (int x = 0; x < picture.width(); ++x) {
            const QColor c = picture.pixelColor(x, y);
            // The limit of 200 leaves out the grey background of 64, the black outline and the
            // darker blended edge pixels.
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200)
                box = box.united(QRect(x, y, 1, 1));
        }
    }
    return box;
}

bool rectsClose(const QRect& a, const QRect& b, int tolerance)
{
    // Each edge is compared on its own, so a box of the right size in the wrong place fails as
    // well.
    return qAbs(a.left() - b.left()) <= tolerance && qAbs(a.right() - b.right()) <= tolerance &&
           qAbs(a.top() - b.top()) <= tolerance && qAbs(a.bottom() - b.bottom()) <= tolerance;
}

std::string text(const QRect& r)
{
    return QString("(%1,%2 %3x%4)").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height()).toStdString();
}

} // namespace

TEST(SubtitleDrawing, FontFollowsThePictureHeight)
{
    struct Case {
        int windowHeight;
        int points;
    };
    // A picture under 20 rows would ask for 0 points, which the font refuses: 1 point instead.
    const Case cases[] = {{1080, 54}, {720, 36}, {576, 28}, {144, 7}, {19, 1}, {1, 1}};
    // The size is a twentieth of the height, rounded down: 576 / 20 = 28.8 gives 28, and 144 / 20
    // = 7.2 gives 7.
    for (const Case& c : cases) {
        // The capture must exist before the font is made, or Qt's warning about a bad point size
        // would not be in the log checked below.
        tqtest::LogCapture log;
        const QFont font = SubtitleDecoder::subtitleFont(c.windowHeight);
        EXPECT_EQ(font.pointSize(), c.points) << c.windowHeight;
        EXPECT_EQ(font.weight(), 75);
        EXPECT_EQ(font.bold(), true);
        EXPECT_EQ(int(font.styleStrategy()), 16);
        EXPECT_EQ(font.family(), QString("Arial"));
        EXPECT_FALSE(tqtest::LogCapture::all().contains("Point size")) << tqtest::LogCapture::all().toStdString();
    }
}

TEST(SubtitleDrawing, LinesSitCentredAboveTheBottom)
{
    QImage device(1920, 1080, QImage::Format_ARGB32_Premultiplied);
    const QFont font = SubtitleDecoder::subtitleFont(1080);
    const QFontMetrics metrics(font, &device);
    const int lh = metrics.height();
    // At 54 points, 200 wide letters are far broader than the 1920 pixel picture, which makes the
    // centred x negative.
    const QString wide(200, QChar('W'));
    struct Case {
        QString text;
        int lineIndex;
        int offsetX;
        int marginY;
        int width;
        int height;
        int y;
    };
    // Line index 0 is the bottom line. Lines above it are shifted up by a gap of 5 that is added
    // once and not per line: index 1 gives 2 * lh + 5 and index 2 gives 3 * lh + 5. A positive
    // marginY moves the text down, since y grows downward.
    const Case cases[] = {
        {"bottom line", 0, 0, 0, 1920, 1080, 1080 - lh},
        {"top line", 1, 0, 0, 1920, 1080, 1080 - 2 * lh - 5},
        {"third line", 2, 0, 0, 1920, 1080, 1080 - 3 * lh - 5},
        {"margins", 0, 40, 30, 1920, 1080, 1080 - lh + 30},
        {wide, 0, 0, 0, 1920, 1080, 1080 - lh},
        {"odd", 0, 0, 0, 1281, 720, 720 - lh},
    };
    for (const Case& c : cases) {
        const QPoint origin =
            SubtitleDecoder::textOrigin(font, &device, c.text, c.lineIndex, c.offsetX, c.marginY, c.width, c.height);
        // Measured with the metrics of the same device that textOrigin gets, because the pixel
        // width of a point-sized font depends on the device's resolution.
        const int w = metrics.horizontalAdvance(c.text);
        EXPECT_EQ(origin.y(), c.y) << c.text.left(20).toStdString();
        // Integer division rounds toward zero, also for lines wider than the picture.
        EXPECT_EQ(origin.x(), (c.width - w) / 2 + c.offsetX) << c.text.left(20).toStdString();
    }
    const QPoint plain = SubtitleDecoder::textOrigin(font, &device, "x", 0, 0, 0, 1920, 1080);
    const QPoint moved = SubtitleDecoder::textOrigin(font, &device, "x", 0, 40, 30, 1920, 1080);
    EXPECT_EQ(moved - plain, QPoint(40, 30));
    EXPECT_LT(SubtitleDecoder::textOrigin(font, &device, wide, 0, 0, 0, 1920, 1080).x(), 0);
}

class SubtitleDrawingGL : public tqtest::GLTest {
protected:
    void SetUp() override
    {
        GLTest::SetUp();
        // A fatal failure or skip in the base SetUp returns only from that function, so it has to
        // be tested here before anything uses the GL context.
        if (HasFatalFailure() || IsSkipped())
            return;
        fbo = std::make_unique<GLFramebufferObject>(256, 144, QGLFramebufferObject::CombinedDepthStencil);
        ASSERT_TRUE(fbo->isValid());
        clear();
    }
    void TearDown() override
    {
        // The framebuffer is released before the base class tears down, as deleting GL objects
        // needs their context.
        fbo.reset();
        GLTest::TearDown();
    }
    void clear()
    {
        fbo->bind();
        glViewport(0, 0, 256, 144);
        // 0.25 * 255 = 63.75 is stored as 64, the grey value that the pixel checks expect.
        glClearColor(0.25f, 0.25f, 0.25f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        fbo->release();
    }
    // The frame-buffer in picture order: its rows run bottom-up like every engine picture.
    QImage picture() { return tqtest::readFramebuffer(fbo.get()).mirrored(false, true); }

    std::unique_ptr<GLFramebufferObject> fbo;
};

TEST_F(SubtitleDrawingGL, DrawsTheShownLinesIntoTheFramebuffer)
{
    struct Case {
        const char* name;
        QVector<SubtitleLine> lines;
    };
    const Case cases[] = {
        {"one line", {line("Hello")}},
        {"two lines", {line("Top"), line("Bottom")}},
        {"ass margins", {line("Moved", 40, -20)}},
    };
    // One decoder draws all the cases, so anything it kept from an earlier record would show up in
    // a later one.
    SubtitleDecoder decoder;
    for (const Case& c : cases) {
        clear();
        FakePlayer player;
        player.record.lines = c.lines;
        decoder.decodeSubtitle(&player, fbo.get());
        // One call to decodeSubtitle makes exactly one lookup.
        EXPECT_EQ(player.lookups, 1);
        QRect expected;
        const int n = c.lines.size();
        // Records list lines from top to bottom while textOrigin counts from the bottom, hence n -
        // 1 - i: with two lines, "Top" gets index 1 and "Bottom" gets index 0.
        for (int i = 0; i < n; ++i)
            expected = expected.united(expectedRect(fbo.get(), 144, c.lines[i], n - 1 - i, 256, 144));
        const QImage shown = picture();
        const QRect got = whiteBox(shown);
        // The outline's box and the hinted glyphs' ink differ by a few pixels at this small
        // size (more with hinted fonts such as Liberation Sans, which stands in for Arial).
        EXPECT_TRUE(rectsClose(got, expected, 5))
            << c.name << ": white text at " << text(got) << ", expected " << text(expected);
        // Outside the text the picture is untouched.
        EXPECT_TRUE(tqtest::pixelClose(shown, 2, 2, 64, 64, 64, 255, 2)) << c.name;
        // The outline is black.
        bool black = false;
        // The search stays inside the box of the white text, where the outline shows between and
        // around the letters. An empty box has its bottom above its top, so the loop does not run
        // and the check below fails.
        for (int y = got.top(); y <= got.bottom() && !black; ++y) {
            for (int x = got.left(); x <= got.right() && !black; ++x) {
                const QColor p = shown.pixelColor(x, y);
                black = p.red() < 30 && p.green() < 30 && p.blue() < 30;
            }
        }
        EXPECT_TRUE(black) << c.name;
    }
    expectNoGLError("subtitles");
}

TEST_F(SubtitleDrawingGL, NothingShownDrawsNothing)
{
    struct Case {
        const char* name;
        bool external;
        bool showing;
        bool bitmapOnly;
    };
    const Case cases[] = {
        {"no external file", false, true, false},
        {"nothing at this time", true, false, false},
        {"only a bitmap", true, true, true},
    };
    SubtitleDecoder decoder;
    for (const Case& c : cases) {
        clear();
        FakePlayer player;
        player.external = c.external;
        player.showing = c.showing;
        if (c.bitmapOnly) {
            SubtitleImage bitmap;
            bitmap.rect = QRect(0, 0, 16, 16);
            // Four bytes of 0xff per pixel would appear as a white square if the bitmap were
            // drawn, so the unchanged grey picture shows that a record without lines draws
            // nothing.
            bitmap.pixels = QByteArray(16 * 16 * 4, '\xff');
            player.record.images.append(bitmap);
        } else {
            player.record.lines = {line("never")};
        }
        decoder.decodeSubtitle(&player, fbo.get());
        // The whole picture is compared, with a tolerance of 1 for rounding of the grey.
        EXPECT_TRUE(tqtest::imagesClose(picture(), tqtest::solidImage(256, 144, 64, 64, 64, 255), 1)) << c.name;
    }
    tqtest::LogCapture log;
    FakePlayer player;
    // Either null argument ends the call before the player is asked, so the count stays 0 even
    // where a valid player is passed, and the log names the function.
    decoder.decodeSubtitle(nullptr, fbo.get());
    decoder.decodeSubtitle(&player, nullptr);
    EXPECT_EQ(player.lookups, 0);
    EXPECT_TRUE(tqtest::LogCapture::all().contains("SubtitleDecoder::decodeSubtitle"));
    expectNoGLError("nothing");
}
