/*
 * Checks the chat overlay in two layers. The painter is driven directly with a fake receiver:
 * messages go in, pictures come out, and the tests find icons, names and text in them by colour.
 * The chat source is then run on the GPU, where a picture handed to updateImage waits until
 * decodeVideo uploads it, and the framebuffer is compared with the one the image source gives. The
 * painter has a thread of its own, so tests that paint or count by hand after processChatDescs
 * first call stop() and wait(). A last test covers the timer source, which shows nothing.
 */
#include "EngineGpuSupport.h"
#include "NetTestSupport.h"

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/sources/MediaRegistry.h"
#include "libkinetengine/sources/chat/ChatDraw.h"
#include "libkinetengine/sources/chat/Chatting.h"
#include "libkinetengine/sources/chat/TimerWidget.h"
#include "libkinetengine/sources/image/Image.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/MediaFixtures.h"

#include <QBuffer>
#include <QFontMetrics>
#include <QPainter>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using enginetest::EngineGpuTest;

using enginetest::CountingOwner;

namespace {

const char* kFont = "DejaVu Sans";

// Stands in for the chat source as the painter's receiver. It keeps the latest picture and counts
// them all, so a test can tell "painted again" from "looks the same". The count is atomic because
// the painter's thread may deliver too.
class Receiver : public ChatInterface {
public:
    void chatDebugMessage(const QString&, const QString&) override {}
    void setChatBuffer(const ChatDesc&) override {}
    void chatConnected() override {}
    void updateImage(const QImage& picture) override
    {
        last = picture;
        ++pictures;
    }
    QImage last;
    std::atomic<int> pictures{0};
};

// Each part gets a colour of its own so boundsOf can tell them apart: green text here, blue names
// from message(), red and yellow icons from icon().
ChatPreset layout(int width, int height, int fontSize = 12)
{
    ChatPreset preset;
    preset.width = width;
    preset.height = height;
    preset.fontSize = fontSize;
    preset.fontFamily = kFont;
    preset.messageColor = QColor(0, 255, 0);
    return preset;
}

// An icon whose upper half is red and lower half yellow.
QImage icon()
{
    QImage picture(16, 16, QImage::Format_ARGB32);
    picture.fill(Qt::red);
    // The temporary painter ends with this statement, so the picture is no longer being painted on
    // when it is returned. Red marks an icon's top edge and yellow its bottom edge.
    QPainter(&picture).fillRect(0, 8, 16, 8, Qt::yellow);
    return picture;
}

QByteArray png(const QImage& picture)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    picture.save(&buffer, "PNG");
    return bytes;
}

ChatDesc message(int kind, const QString& author, const QString& text)
{
    ChatDesc m;
    m.kind = kind;
    m.authorName = author;
    m.authorColor = "#0000ff";
    m.text = text;
    // Empty parts are dropped, so "hi 3" gives two words, while a text without spaces stays a
    // single word however long it is.
    m.words = text.split(' ', Qt::SkipEmptyParts);
    m.webIcon = icon();
    return m;
}

// The height the tests expect of one chat line: the font's line spacing plus 8 pixels. The metrics
// come from a painter on an image, because a point size becomes pixels by the resolution of the
// device painted on.
int lineHeightOf(const ChatPreset& preset)
{
    QImage canvas(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&canvas);
    QFont font(preset.fontFamily);
    font.setPointSize(preset.fontSize);
    painter.setFont(font);
    return painter.fontMetrics().lineSpacing() + 8;
}

// Columns and rows of pixels close to a colour.
QRect boundsOf(const QImage& picture, const QColor& colour, int tolerance = 90)
{
    // Starts as a null rectangle, which uniting with the first matching pixel replaces. Without
    // any match it is returned as it is, with left and top 0, right and bottom -1.
    QRect found;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x) {
            // pixelColor gives the colour with its alpha divided out, so a soft glyph edge still
            // compares as its full colour; the alpha limit then drops the faint pixels. The three
            // channel differences are summed: 30 off in each makes 90, which no longer counts as
            // close at the default tolerance.
            const QColor c = picture.pixelColor(x, y);
            if (c.alpha() > 150 && qAbs(c.red() - colour.red()) + qAbs(c.green() - colour.green()) +
                                           qAbs(c.blue() - colour.blue()) <
                                       tolerance)
                found |= QRect(x, y, 1, 1);
        }
    return found;
}

} // namespace

TEST(ChatDraw, MessagesArePlacedLineByLineAndTheHistoryKeepsTen)
{
    Receiver receiver;
    ChatDraw draw(&receiver, 300, 400);
    const ChatPreset preset = layout(300, 400);
    draw.setChatProperty(preset);
    EXPECT_EQ(draw.chatSchedule(), 0);
    EXPECT_TRUE(draw.rebuildPending()) << "with an empty history the repaint stays due";
    draw.setChatProperty(preset);
    EXPECT_FALSE(draw.rebuildPending()) << "the same layout twice: no repaint";

    // Eleven messages against a history of ten: U0 falls out and U1 to U10 stay. The pending queue
    // has no such limit here and holds all eleven.
    for (int i = 0; i < 11; ++i)
        draw.processChatBuffer(message(ChatDesc::YouTube, QString("U%1").arg(i), QString("hi %1").arg(i)));
    EXPECT_EQ(draw.historySize(), 10);
    EXPECT_EQ(draw.pendingSize(), 11);

    const int line = lineHeightOf(preset);
    // Setting the same layout again would leave no repaint due, as seen above, so the size goes to
    // 13 and back to 12 to make one due.
    draw.setChatProperty(layout(300, 400, 13));
    draw.setChatProperty(preset); // differs from the one before: a repaint is due
    EXPECT_TRUE(draw.rebuildPending());
    draw.chatMessageParsing(99);
    EXPECT_EQ(receiver.pictures.load(), 0) << "a rebuild is pending: pending messages wait";
    draw.chatSchedule(); // repaints the ten of the history
    EXPECT_EQ(receiver.pictures.load(), 10);
    const QImage canvas = receiver.last;
    // The first history message (U1) is at the top, each further one a line below.
    const QRect icons = boundsOf(canvas, Qt::red);
    EXPECT_EQ(icons.left(), 0);
    EXPECT_LE(icons.top(), 4);
    const QRect names = boundsOf(canvas, Qt::blue);
    // The name follows an icon as wide as the font size: at size 12 it has to start at x 15 to 17.
    EXPECT_GE(names.left(), preset.fontSize + 3);
    EXPECT_LE(names.left(), preset.fontSize + 5);
    QFont font(kFont);
    font.setPointSize(preset.fontSize);
    const QRect text = boundsOf(canvas, QColor(0, 255, 0));
    EXPECT_GE(text.left(), names.left() + 8) << "the text starts beside the name";
    // Ten one-line messages: the tenth starts nine lines down (each text block moves the pen
    // by its height + 8 - a line, a pixel at most).
    EXPECT_NEAR(draw.pen().y(), 9 * line, 10);
    // The icon is scaled to the font size and starts 3 pixels below the pen, so at size 12 its
    // last yellow row is the pen's y + 14.
    EXPECT_NEAR(boundsOf(canvas, Qt::yellow).bottom(), draw.pen().y() + 3 + preset.fontSize - 1, 1)
        << "the last icon sits on the pen's line";
}

TEST(ChatDraw, HiddenServicesAreSkippedButRepaintedFromTheHistory)
{
    Receiver receiver;
    ChatDraw draw(&receiver, 300, 200);
    ChatPreset preset = layout(300, 200);
    preset.showYouTube = false;
    draw.setChatProperty(preset);
    draw.processChatDescs({message(ChatDesc::YouTube, "Old", "earlier")});
    const int afterRebuild = receiver.pictures.load();
    EXPECT_EQ(afterRebuild, 1) << "the rebuild paints hidden services too";

    draw.processChatBuffer(message(ChatDesc::YouTube, "New", "hidden"));
    EXPECT_EQ(draw.historySize(), 2);
    // The thread has to be finished before chatMessageParsing is called from here. That call then
    // handles the message if the thread had not got to it, and the counts below hold in both
    // cases.
    draw.stop();
    draw.wait();
    // The painter thread may have taken it already; either way nothing was delivered.
    draw.chatMessageParsing(99);
    EXPECT_EQ(receiver.pictures.load(), afterRebuild);
    EXPECT_EQ(draw.pendingSize(), 0);
    // Two entries were in the history; skipping the hidden message takes the front one, "Old", out
    // and leaves one.
    EXPECT_EQ(draw.historySize(), 1) << "the oldest history entry goes with it";
}

TEST(ChatDraw, TwitchWordsWrapAtTheIndentAndEmotesTakeTheFontSize)
{
    const int width = 240;
    Receiver receiver;
    ChatDraw draw(&receiver, width, 400);
    ChatPreset preset = layout(width, 400);
    preset.hideWebIcon = true;
    draw.setChatProperty(preset);
    draw.processChatDescs({message(ChatDesc::YouTube, "A", "first")});
    draw.stop();
    draw.wait();
    const int line = lineHeightOf(preset);
    const int y0 = draw.pen().y();

    // A word wider than a whole line is broken over several lines.
    ChatDesc longWord = message(ChatDesc::Twitch, "Tw", QString(60, 'W'));
    longWord.authorColor = "#ff00ff";
    draw.processChatBuffer(longWord);
    // The pen stays on the row last written, so y0 is the first message's row and the difference
    // counts the rows of this message: one that fills three rows ends three lines below y0.
    const int lines = (draw.pen().y() - y0) / line;
    EXPECT_GE(lines, 3) << "broken over several lines";
    // Cuts off the first message, whose text is green as well. The copy starts at x 0, so columns
    // keep their canvas positions, and one continuation row starting further left would pull
    // text.left() below the name's right edge.
    const QImage own = receiver.last.copy(0, y0 + line + 2, width, 400 - y0 - line - 2);
    const QRect text = boundsOf(own, QColor(0, 255, 0));
    const QRect name = boundsOf(own, QColor(255, 0, 255));
    EXPECT_GT(text.left(), name.right()) << "continuation lines start at the indent beside the name";
    EXPECT_LE(text.right(), width - 1);

    // Emotes: their own size up to font size 28, the font size from 29 on.
    QImage emote(40, 20, QImage::Format_ARGB32);
    emote.fill(Qt::cyan);
    // The two sizes on either side of the switch. At 28 the emote stays 40 x 20; at 29 it becomes
    // 29 x 29, so its proportions are not kept.
    for (int fontSize : {28, 29}) {
        ChatPreset big = layout(width, 400, fontSize);
        big.hideWebIcon = true;
        draw.setChatProperty(big);
        draw.processChatDescs({message(ChatDesc::YouTube, "A", "x")});
        draw.stop();
        draw.wait();
        ChatDesc withEmote = message(ChatDesc::Twitch, "E", "Kappa");
        // The key joins the word and the positions of its first and last letter in the text:
        // "Kappa" fills 0 to 4.
        withEmote.emotes.insert("Kappa@0-4", png(emote));
        draw.processChatBuffer(withEmote);
        draw.stop();
        draw.wait();
        const QRect drawn = boundsOf(receiver.last, Qt::cyan, 30);
        EXPECT_EQ(drawn.width(), fontSize == 28 ? 40 : 29) << fontSize;
        EXPECT_EQ(drawn.height(), fontSize == 28 ? 20 : 29) << fontSize;
        // right() is the last column inside the rectangle, so 1 more is the emote's edge and 3 the
        // gap after it.
        EXPECT_EQ(draw.pen().x(), drawn.right() + 1 + 3) << "the emptied word adds its gap";
    }
}

TEST(ChatDraw, FirstMessageOfANewCanvasStartsAtTheTopAfterScrolling)
{
    Receiver receiver;
    ChatDraw draw(&receiver, 200, 120);
    const ChatPreset preset = layout(200, 120);
    draw.setChatProperty(preset);
    draw.processChatDescs({message(ChatDesc::YouTube, "A", "one")});
    draw.stop();
    draw.wait();
    // Enough messages to overflow 120 pixels: at 20 pixels a line, for instance, the ninth would
    // start at 160. Each is parsed right away on this thread.
    for (int i = 0; i < 8; ++i) {
        draw.processChatBuffer(message(ChatDesc::YouTube, "B", QString("more %1").arg(i)));
        draw.chatMessageParsing(99);
    }
    const int line = lineHeightOf(preset);
    EXPECT_LE(draw.pen().y(), 120 - line) << "the canvas scrolled instead of running off";
    EXPECT_GT(draw.pen().y(), 0);
    EXPECT_LT(boundsOf(receiver.last, Qt::red).top(), 120 - line) << "older icons moved up";

    draw.processChatDescs({message(ChatDesc::YouTube, "C", "fresh")});
    EXPECT_LE(boundsOf(receiver.last, Qt::red).top(), 4);
    EXPECT_TRUE(draw.isRunning());
    // Taken while the canvas shows "fresh", so a canvas cleared or repainted differently by the
    // empty list would fail the comparison.
    const QImage before = draw.canvasImage();
    draw.processChatDescs({});
    EXPECT_EQ(draw.canvasImage(), before) << "an empty history leaves the canvas";
}

class ChatOverlaySource : public EngineGpuTest {};

TEST_F(ChatOverlaySource, PicturesReachTheTextureOnceEachAsTheImageSourceShowsThem)
{
    MediaPreset media;
    media.mediaInfo()->kind = EnumType::MediaChat;
    media.mediaInfo()->width = 64;
    media.mediaInfo()->height = 36;
    MediaRegistry registry;
    CountingOwner owner;
    auto* chat = dynamic_cast<Chatting*>(registry.createMedia(&owner, media, false));
    ASSERT_NE(chat, nullptr);
    EXPECT_EQ(chat->typeName(), "MediaChatting");
    EXPECT_FALSE(chat->enableAudio());
    ASSERT_NE(chat->chatDraw, nullptr);
    const TimeStamp stamp{};
    EXPECT_FALSE(chat->decodeVideo(&stamp)) << "nothing before the first picture";

    // Two pictures between two frames: only the second is uploaded.
    QImage first(64, 36, QImage::Format_ARGB32_Premultiplied);
    first.fill(Qt::white);
    QImage second(64, 36, QImage::Format_ARGB32_Premultiplied);
    second.fill(Qt::red);
    // Halves of different colours make a picture drawn upside down show.
    QPainter(&second).fillRect(0, 18, 64, 18, Qt::blue);
    chat->updateImage(first);
    chat->updateImage(second);
    ASSERT_TRUE(chat->decodeVideo(&stamp));
    EXPECT_FALSE(chat->decodeVideo(&stamp)) << "uploaded once";
    EXPECT_EQ(owner.textures.load(), 1);
    // Read back now, because the image source below draws into the same framebuffer and would
    // overwrite it.
    const QImage shown = tqtest::readFramebuffer(textures->tempFbos(0)).copy(0, 0, 64, 36);

    // The image source showing the same picture is the reference for orientation.
    auto dir = tqtest::scratchDir();
    const QString path = dir->filePath("second.png");
    ASSERT_TRUE(second.save(path));
    MediaPreset imagePreset;
    imagePreset.mediaInfo()->kind = EnumType::MediaImage;
    imagePreset.mediaInfo()->id = path;
    Image image(imagePreset);
    ASSERT_TRUE(image.loadMedia(true));
    image.waitForLoad();
    ASSERT_TRUE(image.decodeVideo(&stamp));
    const QImage reference = tqtest::readFramebuffer(textures->tempFbos(0)).copy(0, 0, 64, 36);
    // One row well inside each half, clear of the border between rows 17 and 18. Comparing with
    // the image source instead of fixed colours keeps the check independent of which way up the
    // framebuffer is read.
    for (int y : {8, 27})
        EXPECT_EQ(shown.pixelColor(32, y).name(), reference.pixelColor(32, y).name()) << "row " << y;

    // A picture of a new size: the media info follows at once, the texture on the next frame.
    QImage wide(96, 36, QImage::Format_ARGB32_Premultiplied);
    wide.fill(Qt::green);
    chat->updateImage(wide);
    EXPECT_EQ(chat->mediaPreset()->mediaInfo()->width, 96);
    EXPECT_EQ(chat->boundingRect(), QRect(0, 0, 96, 36));
    EXPECT_EQ(chat->width(), 0);
    ASSERT_TRUE(chat->decodeVideo(&stamp));
    EXPECT_EQ(chat->texture()->rect().width(), 96);
    // The new size took a second texture; the two pictures of equal size before it had needed just
    // one.
    EXPECT_EQ(owner.textures.load(), 2);

    // Messages from a reader reach the painter.
    ChatPreset preset = layout(64, 36, 8);
    chat->chatDraw->setChatProperty(preset);
    chat->chatDraw->processChatDescs({message(ChatDesc::YouTube, "A", "b")});
    chat->setChatBuffer(message(ChatDesc::Twitch, "T", "now"));
    // The painter's 64 pixel wide picture came through updateImage and replaced the 96 set by the
    // wide one.
    EXPECT_EQ(chat->mediaPreset()->mediaInfo()->width, 64);
    EXPECT_TRUE(chat->decodeVideo(&stamp));
    // The chat source must not be used after this. The GL check comes last so that it covers the
    // deletion as well.
    registry.deleteMedia(&owner, chat);
    expectNoGLError("chat");
}

// The timer reports success even for a null time stamp, yet its play state stays 0 after
// play(true) and it has no size.
TEST(TimerWidgetSource, AcceptsEverythingAndShowsNothing)
{
    MediaPreset media;
    TimerWidget timer(media);
    EXPECT_TRUE(timer.loadMedia(true));
    EXPECT_TRUE(timer.decodeVideo(nullptr));
    timer.play(true);
    EXPECT_EQ(timer.playState(), 0);
    EXPECT_EQ(timer.width() + timer.height(), 0);
}
