/*
 * Drives a ScrollText source frame by frame and checks both the state it reports and the pixels it
 * draws. A test sets a text with setPreset, waits in waitForRender for the layout task, then calls
 * frame to move on one step and shown to read the picture back. block gives texts of a known width
 * and columns finds where they stand, so positions can be compared to the pixel. The OSC test gets
 * its characters from UDP messages instead and waits on the count of queued glyphs.
 */
#include "EngineGpuSupport.h"
#include "NetTestSupport.h"

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/scrolltext/ScrollText.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

#include <memory>

using enginetest::EngineGpuTest;
using nettest::waitUntil;

namespace {

// The frame counts below follow from this width: at speed 4 a tile of 160 pixels takes 40 frames.
// Another width needs those counts worked out again.
const int kW = 160;
const int kH = 36;

class Listener : public IPlayStatusCallback {
public:
    void positionCallback(double, bool) override {}
    void endPlayCallback() override { ++ends; }
    int ends = 0;
};

// A block of exactly `width` pixels of document (the document margin is 4 on each side).
QString block(int width, const char* colour = "#ff0000")
{
    // The table is 8 pixels narrower than the document, so block(80) asks for 72 and its colour
    // fills columns 4 to 75 of 80.
    return QString("<table cellspacing=0 cellpadding=0 border=0 width=%1><tr><td bgcolor='%2' height=20>&nbsp;</td>"
                   "</tr></table>")
        .arg(width - 8)
        .arg(colour);
}

// Left-most and right-most columns with any visible pixel, -1 when none.
QPair<int, int> columns(const QImage& picture)
{
    int left = -1, right = -1;
    for (int x = 0; x < picture.width(); ++x) {
        for (int y = 0; y < picture.height(); ++y) {
            // Half-transparent edge pixels do not count, so smoothing at a border does not move
            // the column found.
            if (qAlpha(picture.pixel(x, y)) > 128) {
                if (left < 0)
                    left = x;
                right = x;
                break;
            }
        }
    }
    return {left, right};
}

} // namespace

class ScrollTextSource : public EngineGpuTest {
protected:
    // The output size goes into the project's preset before the source is made, since the media
    // preset given to the source carries no size of its own. A failed loadMedia here keeps the
    // test body from running.
    void SetUp() override
    {
        EngineGpuTest::SetUp();
        preset.videoOutput()->width = kW;
        preset.videoOutput()->height = kH;
        preset.videoOutput()->frameRate = 50.0;
        MediaPreset media;
        media.mediaInfo()->kind = EnumType::MediaTicker;
        source = std::make_unique<ScrollText>(media);
        ASSERT_TRUE(source->loadMedia(true));
        source->addPlayStatusCallback(&listener);
    }
    void TearDown() override
    {
        // The source goes before the base fixture is torn down. It also goes before listener, to
        // which it holds a pointer.
        source.reset();
        EngineGpuTest::TearDown();
    }
    bool frame()
    {
        TimeStamp stamp;
        stamp.frameRate = 50.0;
        return source->decodeVideo(&stamp);
    }
    // Needs a frame decoded with success first, as it reads through the source's texture without a
    // null check.
    QImage shown() { return tqtest::readFramebuffer(source->texture()->textureFbo()); }

    Listener listener;
    std::unique_ptr<ScrollText> source;
};

TEST_F(ScrollTextSource, TextIsCutIntoTilesOfOnePictureLength)
{
    struct Case {
        const char* name;
        int textWidth;
        int direction;
        // In these rows there are textWidth / kW + 1 tiles but at least 2, and lastLength is the
        // text's width less the tiles before the last: 400 - 320 = 80, 320 - 320 = 0, 80 - 160 =
        // -80. Below zero, the text ends before the last tile begins.
        int tiles, lastLength;
    };
    const Case cases[] = {
        {"two and a half widths", kW * 5 / 2, 0, 3, kW / 2},
        {"exactly two widths", kW * 2, 1, 3, 0},
        {"half a width", kW / 2, 0, 2, -kW / 2},
    };
    for (const Case& c : cases) {
        // layout is called directly and gives its tiles back at once, so nothing has to be waited
        // for here.
        const ScrollText::Tiles laid = ScrollText::layout(block(c.textWidth), c.direction, kW, kH);
        EXPECT_EQ(laid.textWidth, c.textWidth) << c.name;
        EXPECT_EQ(laid.images.size(), c.tiles) << c.name;
        EXPECT_EQ(laid.lastLength, c.lastLength) << c.name;
        EXPECT_EQ(laid.width, kW) << c.name;
        EXPECT_EQ(laid.height, std::min(kH, laid.textHeight)) << c.name;
        // Tile i holds the slice from i widths on: the block's right end is in the last filled tile.
        const int filledTile = (c.textWidth - 5) / kW;
        // The last coloured column is textWidth - 5; the one before it is read to keep off the
        // edge. For 400 that is column 394, which is column 74 of tile 2.
        EXPECT_GT(qAlpha(laid.images[filledTile].pixel((c.textWidth - 6) % kW, laid.height / 2)), 200) << c.name;
        if (c.lastLength <= 0) {
            EXPECT_EQ(columns(laid.images.last()).first, -1) << c.name << ": the last tile is empty";
        }
    }
    // Vertical text is laid out at the output width (so the document is that wide), in tiles
    // as high as the output; a direction outside 0..3 is laid out the same way.
    for (int direction : {2, 3, 7}) {
        // The block is only 60 pixels wide, so a tile width of 160 can come only from the output,
        // not from the text.
        const ScrollText::Tiles laid = ScrollText::layout(block(60), direction, kW, kH);
        EXPECT_EQ(laid.width, kW) << direction;
        EXPECT_GT(laid.textHeight, 20) << direction;
        EXPECT_EQ(laid.height, kH) << direction;
        EXPECT_EQ(laid.tileLength, kH) << direction;
        EXPECT_EQ(laid.images.first().size(), QSize(kW, kH)) << direction;
    }
}

TEST_F(ScrollTextSource, TextEntersFromTheRightAtTheSpeedPerFrameAndThePassEnds)
{
    source->setPreset(block(kW / 2), 0, 4);
    // The text is laid out in a task of its own, so the state can be relied on only after this
    // wait.
    source->waitForRender();
    ScrollText::State s = source->state();
    ASSERT_EQ(s.ready, 1);
    EXPECT_EQ(s.tileCount, 2);
    EXPECT_EQ(source->playState(), 2);
    EXPECT_EQ(source->mediaPreset()->mediaInfo()->width, kW);

    // First frame: the first tile waits just outside the right edge.
    ASSERT_TRUE(frame());
    ASSERT_NE(source->texture(), nullptr);
    EXPECT_EQ(source->texture()->rect().width(), kW);
    EXPECT_EQ(columns(shown()).first, -1);
    ASSERT_TRUE(frame());
    EXPECT_EQ(columns(shown()).first, -1) << "at offset 4 the block is still behind the document margin";
    // Frame n is drawn at offset 4n. At n = 2 the block starts at 160 - 8 + 4 = 156 and its right
    // end, 227, is clamped to 159; at n = 30 it spans 44 to 115.
    for (int n = 2; n <= 30; ++n) {
        ASSERT_TRUE(frame());
        const int offset = 4 * n; // the offset the frame was drawn at
        const QPair<int, int> seen = columns(shown());
        EXPECT_EQ(seen.first, kW - offset + 4) << "frame " << n << ": the block starts after the margin";
        EXPECT_EQ(seen.second, std::min(kW - 1, kW - offset + kW / 2 - 5)) << "frame " << n;
        // The state already holds the offset of the next frame, one step past the one just drawn.
        EXPECT_EQ(source->state().offset, offset + 4);
    }
    // The whole pass: 40 frames per tile, then one frame of end phase.
    int frames = 31; // decoded so far
    // The limit of 200 makes a pass that does not end fail the test instead of hanging it. The
    // expected count is 2 tiles of 40 frames and one more, 81.
    while (listener.ends == 0 && frames < 200) {
        ASSERT_TRUE(frame());
        ++frames;
    }
    EXPECT_EQ(frames, 81);
    s = source->state();
    EXPECT_EQ(s.tileIndex, 0);
    EXPECT_FALSE(s.atEnd);
    EXPECT_EQ(s.offset, 0);

    // Paused: nothing is drawn and the state stays.
    source->pause();
    EXPECT_FALSE(frame());
    EXPECT_EQ(source->state().offset, 0);
    expectNoGLError("ticker");
}

TEST_F(ScrollTextSource, EveryDirectionMovesByTheSpeedEachFrame)
{
    struct Case {
        int direction;
        bool horizontal;
    };
    // Indexed by direction; only entries 2 and 3 are filled, as up and down are compared with each
    // other and not with a fixed sign.
    int verticalSign[4] = {0, 0, 0, 0};
    for (const Case& c : {Case{1, true}, Case{2, false}, Case{3, false}}) {
        source->setPreset(block(c.horizontal ? kW / 2 : kW), c.direction, 3);
        source->waitForRender();
        ASSERT_EQ(source->state().ready, 1) << c.direction;
        QList<int> edges;
        for (int n = 0; n < 12; ++n) {
            ASSERT_TRUE(frame());
            const QImage picture = shown();
            QRect seen;
            for (int y = 0; y < picture.height(); ++y)
                for (int x = 0; x < picture.width(); ++x)
                    if (qAlpha(picture.pixel(x, y)) > 128)
                        seen |= QRect(x, y, 1, 1);
            // The edge of the block that is not cut by the picture's border.
            if (seen.isEmpty())
                continue;
            // An edge cut by the border stands still while the block moves, so the opposite edge
            // is taken then. The added 10000 marks which one was measured.
            if (c.horizontal)
                edges << (seen.right() < picture.width() - 1 ? seen.right() : seen.left() + 10000);
            else
                edges << (seen.top() > 0 ? seen.top() : seen.bottom() + 10000);
        }
        ASSERT_GE(edges.size(), 4) << c.direction;
        for (int i = 1; i < edges.size(); ++i) {
            // A step between two different edges would hold the block's size as well as the speed.
            if ((edges[i] >= 10000) != (edges[i - 1] >= 10000))
                continue; // the measured edge changed sides
            const int step = edges[i] - edges[i - 1];
            EXPECT_EQ(qAbs(step), 3) << "direction " << c.direction << " frame " << i;
            if (c.horizontal)
                EXPECT_EQ(step, 3) << "direction 1 moves to the right";
            else
                verticalSign[c.direction] = step > 0 ? 1 : -1;
        }
    }
    EXPECT_EQ(verticalSign[2], -verticalSign[3]) << "up and down move opposite ways";
}

TEST_F(ScrollTextSource, SpeedChangesKeepThePassTextChangesRestartIt)
{
    const QString text = block(kW * 2);
    source->setPreset(text, 1, 5);
    source->waitForRender();
    ScrollText::State s = source->state();
    // The text of 320 pixels has 3 tiles and a lastLength of 0, so the start is tile 2 at offset
    // 160 - 0 = 160. That tile is already through, and the first frame goes on to tile 1 at offset
    // 5.
    EXPECT_EQ(s.tileIndex, 2) << "backward passes start with the last tile";
    EXPECT_EQ(s.offset, kW) << "backward: a full tile minus the filled part";
    ASSERT_TRUE(frame());
    EXPECT_EQ(source->state().offset, 5) << "the empty last tile is in at once: the pass goes on";
    EXPECT_EQ(source->state().tileIndex, 1);
    ASSERT_TRUE(frame());
    ASSERT_TRUE(frame());
    source->setPreset(text, 1, 9);
    // Read without waitForRender on purpose: a new layout would show here as a source that is not
    // ready.
    EXPECT_EQ(source->state().ready, 1) << "no restart for a new speed";
    const int before = source->state().offset;
    ASSERT_TRUE(frame());
    EXPECT_EQ(source->state().offset, before + 9) << "the new speed from the next frame on";
    EXPECT_EQ(source->state().tileIndex, 1);

    source->setPreset(block(kW), 0, 3);
    source->waitForRender();
    s = source->state();
    EXPECT_EQ(s.offset, 0);
    EXPECT_EQ(s.tileIndex, 0);
    EXPECT_EQ(s.tileCount, 2);

    // Speed 0 holds the picture still.
    source->setPreset(block(kW), 0, 0);
    for (int n = 0; n < 3; ++n)
        ASSERT_TRUE(frame());
    EXPECT_EQ(source->state().offset, 0);
}

TEST_F(ScrollTextSource, DestroyedWhileItsTextIsLaidOut)
{
    // A long text keeps the layout busy, so that the reset below is likely to meet it still
    // running. Nothing is asserted; the test passes by getting through all rounds.
    QString longText;
    for (int i = 0; i < 40; ++i)
        longText += QString("<p>line %1 of a long ticker text</p>").arg(i);
    for (int round = 0; round < 3; ++round) {
        MediaPreset media;
        auto ticker = std::make_unique<ScrollText>(media);
        ticker->loadMedia(true);
        ticker->setPreset(longText, 2, 1);
        ticker.reset(); // the layout task may still be running
    }
}

TEST_F(ScrollTextSource, OscTextJoinsTheTickerCharacterByCharacter)
{
    tqtest::LogCapture log;
    QFont font("DejaVu Sans");
    font.setPixelSize(20);
    quint16 port = 0;
    bool open = false;
    // Another process may take the free port before it is opened, so a new one is tried each time.
    // port keeps the last one tried, which the sends below use.
    for (int attempt = 0; attempt < 20 && !open; ++attempt)
        open = source->setPreset("/text", port = nettest::freeUdpPort(), font, Qt::red, 0, 8);
    ASSERT_TRUE(open);
    const QString where = QString::number(port);
    EXPECT_EQ(source->state().ready, 0) << "idle until text arrives";

    // A second listener on the port does not open.
    MediaPreset media;
    ScrollText second(media);
    EXPECT_FALSE(second.setPreset("/text", port, font, Qt::red, 0, 8));

    ASSERT_TRUE(nettest::runTool("oscsend", {"127.0.0.1", where, "/Text", "s", "XYZ"}));
    ASSERT_TRUE(nettest::runTool("oscsend", {"127.0.0.1", where, "/text", "iss", "1", "A", "B"}));
    // Messages arrive on their own time, hence the wait. No frame may be decoded before the count
    // is checked, because a frame takes the glyphs out of the queue.
    ASSERT_TRUE(waitUntil([&] { return source->state().queuedGlyphs > 0; }));
    EXPECT_EQ(source->state().queuedGlyphs, 1) << "only the first string, only on the exact address";
    EXPECT_EQ(source->state().ready, 1);
    EXPECT_EQ(source->mediaPreset()->mediaInfo()->height, QFontMetrics(font).height());

    ASSERT_TRUE(frame());
    ASSERT_NE(source->texture(), nullptr);
    EXPECT_EQ(source->state().queuedGlyphs, 0);
    // The glyph was written at the strip's start; the strip enters from the right edge.
    for (int n = 1; n <= 5; ++n) {
        ASSERT_TRUE(frame());
        const QPair<int, int> seen = columns(shown());
        // The two pixels of play allow for the blank space a font leaves before a glyph: at n = 1
        // the first column may be 152 to 154.
        EXPECT_GE(seen.first, kW - 8 * n) << n;
        EXPECT_LE(seen.first, kW - 8 * n + 2) << n;
    }

    // A run of wide characters fills the strip; the one that does not fit is split.
    ASSERT_TRUE(nettest::runTool("oscsend", {"127.0.0.1", where, "/text", "s", "WWWWWWWWWWWWWWWWWW"}));
    ASSERT_TRUE(waitUntil([&] { return source->state().queuedGlyphs == 18; }));
    bool split = false;
    for (int n = 0; n < 40 && !split; ++n) {
        ASSERT_TRUE(frame());
        const ScrollText::State s = source->state();
        // carry above zero with a full strip means that part of a glyph is still to be written.
        split = s.carry > 0 && s.lastLength == kW;
    }
    EXPECT_TRUE(split) << "a glyph was cut at the strip's end";

    // When everything has scrolled out the picture is empty again.
    for (int n = 0; n < 200 && !log.all().contains("empty"); ++n)
        ASSERT_TRUE(frame());
    EXPECT_TRUE(log.all().contains("empty"));
    ASSERT_TRUE(frame());
    EXPECT_EQ(columns(shown()).first, -1);
    EXPECT_EQ(listener.ends, 0) << "the OSC ticker has no passes";

    // Switching to text mode restarts with tiles.
    source->setPreset(block(kW / 2), 0, 4);
    source->waitForRender();
    EXPECT_EQ(source->state().tileCount, 2);
    expectNoGLError("osc ticker");
}

TEST_F(ScrollTextSource, FactoryMakesTickers)
{
    MediaRegistry registry;
    MediaPreset media;
    media.mediaInfo()->kind = EnumType::MediaTicker;
    Media* made = registry.createMedia(nullptr, media, false);
    ASSERT_NE(dynamic_cast<ScrollText*>(made), nullptr);
    EXPECT_TRUE(made->enableVideo());
    EXPECT_FALSE(made->enableAudio());
    // media sets no output size here, so the 160 comes from the preset that SetUp filled.
    EXPECT_EQ(made->mediaPreset()->videoOutput()->width, kW) << "the project's output size";
    EXPECT_FALSE(made->decodeVideo(nullptr)) << "nothing before a text is set";
    // createMedia hands out a plain pointer, which goes back through the same registry.
    registry.deleteMedia(nullptr, made);
}
