/*
 * Checks the drawing side of the engine by rendering small known pictures into frame-buffers,
 * reading them back and comparing pixels, and checks the geometry and ring-buffer helpers by plain
 * numbers. Most picture tests start from quadrants(), upload it through GLTexture::createFbo and
 * draw it with GLTexture, TextureDrawer or GLSprite. Row order is the recurring subject: GL stores
 * the lowest row first, while a QImage counts from the top, so each expectation depends on which
 * of the two a call keeps. Tests that touch GL use the fixture; the TEST cases without it need
 * only arithmetic or memory.
 */
#include "EngineGpuSupport.h"

#include "libcommon/gl/BgraStorage.h"
#include "libcommon/media/CircuitQueue.h"
#include "libkinetengine/gpu/GLSprite.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/GLVertexBuffer.h"
#include "libkinetengine/gpu/TextureDrawer.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/gpu/PictureFit.h"
#include "testsupport/ImageCompare.h"

#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using enginetest::EngineGpuTest;

namespace {

// A 16x8 texture: rows 0-3 (the picture's top) green on the left, rows 4-7 red on the left, the
// right half blue.
std::vector<unsigned char> quadrants(int w, int h)
{
    std::vector<unsigned char> rgba(size_t(w * h * 4));
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &rgba[size_t((row * w + x) * 4)];
            // GL row 0 first: rows below h/2 are the bottom of the frame-buffer.
            const bool left = x < w / 2, bottom = row < h / 2;
            p[0] = left && !bottom ? 255 : 0;
            p[1] = left && bottom ? 255 : 0;
            p[2] = left ? 0 : 255;
            p[3] = 255;
        }
    return rgba;
}

// Runs a drawing body over opaque black and returns the result. The background is filled before
// the body runs, so a clip set in the body cannot leave it unpainted.
QImage paint(GLTexture& texture, const std::function<void(QPainter&)>& body, int w, int h)
{
    GLFramebufferObject target(w, h);
    {
        // The painter lives in its own scope because its pending GL drawing must be finished, and
        // the frame-buffer released, before the pixels are read.
        QPainter painter(&target);
        painter.fillRect(QRect(0, 0, w, h), Qt::black);
        body(painter);
    }
    return tqtest::readFramebuffer(&target);
}

struct Rgb {
    int r, g, b;
};

// Alpha must be opaque; a difference of up to 8 levels is accepted, which still keeps the pure
// test colours far apart.
void expectAt(const QImage& image, int x, int y, Rgb c, const char* what)
{
    QString why;
    EXPECT_TRUE(tqtest::pixelClose(image, x, y, c.r, c.g, c.b, 255, 8, &why)) << what << ": " << why.toStdString();
}

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255};

} // namespace

class GLTextureTest : public EngineGpuTest {};

TEST_F(GLTextureTest, CreatedTextureHasItsRectangleAndValidFlag)
{
    // A default-constructed texture has no storage, and its queries must answer with null values
    // instead of needing a createFbo first.
    GLTexture empty;
    EXPECT_EQ(empty.rect(), QRect());
    EXPECT_EQ(empty.textureFbo(), nullptr);
    EXPECT_FALSE(empty.enableTexture());
    EXPECT_EQ(empty.uploadedRect(), QRect());

    GLTexture texture;
    ASSERT_TRUE(texture.createFbo(192, 108, nullptr, GL_RGBA, GL_RGBA));
    EXPECT_EQ(texture.rect(), QRect(0, 0, 192, 108));
    // QRect::right() is left + width - 1, so 0 + 192 - 1 = 191.
    EXPECT_EQ(texture.rect().right(), 191);
    EXPECT_EQ(texture.width(), 192);
    EXPECT_EQ(texture.height(), 108);
    EXPECT_EQ(texture.x(), 0);
    EXPECT_EQ(texture.y(), 0);
    EXPECT_FALSE(texture.enableTexture()) << "a texture without data is not valid yet";
    // The temporary buffers belong to the shared manager, not to the texture; index 5 leads to the
    // manager's buffer 1.
    EXPECT_EQ(texture.tempTextureFbo(0), textures->tempFbos(0));
    EXPECT_EQ(texture.tempTextureFbo(5), textures->tempFbos(1));

    const std::vector<unsigned char> pixels = quadrants(16, 8);
    GLTexture loaded;
    ASSERT_TRUE(loaded.createFbo(16, 8, const_cast<unsigned char*>(pixels.data()), GL_RGBA, GL_RGBA));
    EXPECT_TRUE(loaded.enableTexture());
    const QImage read = tqtest::readFramebuffer(loaded.textureFbo());
    expectAt(read, 2, 1, kRed, "top left");
    expectAt(read, 2, 6, kGreen, "bottom left");
    expectAt(read, 12, 4, kBlue, "right");

    // The interlace buffer is made on request at the texture's own size, and after its deletion
    // the getter returns null, not a stale pointer.
    loaded.createInterlaceFbo();
    ASSERT_NE(loaded.interlaceFbo(), nullptr);
    EXPECT_EQ(loaded.interlaceFbo()->size(), QSize(16, 8));
    loaded.deleteInterlaceFbo();
    EXPECT_EQ(loaded.interlaceFbo(), nullptr);
    expectNoGLError("textures");
}

TEST(GLTextureScale, TurnAndItemScales)
{
    // turns counts quarter turns. A 1920x1080 frame turned once is 1080 wide and 1920 high, so
    // fitting it back into a height of 1080 takes 1080 / 1920 = 0.5625; a half turn keeps the
    // shape and needs 1.0. The item scale differs from the turn scale for the unturned portrait
    // frame: 1080x1920 shown at 540x960 gives 2.0, whereas the landscape frame at half size stays
    // at 1.0.
    struct Case {
        QRect frame, target;
        int turns;
        double turn, item;
    } cases[] = {
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 1, 0.5625, 0.5625},
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 2, 1.0, 1.0},
        {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}, 3, 0.5625, 0.5625},
        {{0, 0, 1080, 1920}, {0, 0, 540, 960}, 0, 1.0, 2.0},
        {{0, 0, 1080, 1920}, {0, 0, 1080, 1920}, 1, 1080.0 / 1920.0, 1080.0 / 1920.0},
        {{0, 0, 1280, 720}, {0, 0, 640, 360}, 0, 1.0, 1.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(GLTexture::turnScale(c.frame, c.target, c.turns), c.turn) << c.turns;
        EXPECT_DOUBLE_EQ(GLTexture::itemScale(c.frame, c.target, c.turns), c.item) << c.turns;
    }
}

TEST_F(GLTextureTest, DrawingMirrorsTurnsAndFlips)
{
    const std::vector<unsigned char> pixels = quadrants(16, 8);
    GLTexture texture;
    ASSERT_TRUE(texture.createFbo(16, 8, const_cast<unsigned char*>(pixels.data()), GL_RGBA, GL_RGBA));
    const QRect whole(0, 0, 16, 8);
    // The three colours are those at (2, 1), (2, 6) and (13, 1). A half turn maps (x, y) to (15 -
    // x, 7 - y), so the green at (2, 6) moves to (13, 1) and the left side becomes blue. The item
    // call shows the rows the other way up than the plain call with the same arguments.
    struct Case {
        const char* what;
        std::function<void(QPainter&)> draw;
        Rgb topLeft, bottomLeft, right;
    } cases[] = {
        // The image is read as GL shows it (highest row on top). Unflipped, the rows keep their
        // order, as the GL paint engine's texture call keeps them: row 0 stays the lowest row.
        {"plain", [&](QPainter& p) { texture.drawTexture(&p, whole, whole, false); }, kRed, kGreen, kBlue},
        // Flipped, row 0 is drawn at the top: the way a view shows an engine picture upright.
        {"flip", [&](QPainter& p) { texture.drawTexture(&p, whole, whole, true); }, kGreen, kRed, kBlue},
        {"no turn", [&](QPainter& p) { texture.drawTexture(&p, whole, whole, whole, false, 0); }, kRed, kGreen, kBlue},
        {"half turn", [&](QPainter& p) { texture.drawTexture(&p, whole, whole, whole, false, 2); }, kBlue, kBlue,
         kGreen},
        {"item", [&](QPainter& p) { texture.drawItemTexture(&p, whole, whole, whole, false, 0); }, kGreen, kRed,
         kBlue},
    };
    for (const Case& c : cases) {
        const QImage read = paint(texture, c.draw, 16, 8);
        expectAt(read, 2, 1, c.topLeft, c.what);
        expectAt(read, 2, 6, c.bottomLeft, c.what);
        expectAt(read, 13, 1, c.right, c.what);
    }
    // The mirror swaps the halves.
    const QImage mirrored = paint(texture, [&](QPainter& p) { texture.drawTexture(&p, whole, whole, whole, true, 0); },
                                  16, 8);
    expectAt(mirrored, 2, 1, kBlue, "mirror left");
    expectAt(mirrored, 13, 1, kRed, "mirror right top");
    expectAt(mirrored, 13, 6, kGreen, "mirror right bottom");
    // The painter's transform is restored after a turned draw.
    GLFramebufferObject target(16, 8);
    QPainter painter(&target);
    // A transform other than the identity is needed here: a draw that merely reset the painter
    // would otherwise pass the comparison.
    painter.translate(3, 2);
    const QTransform before = painter.transform();
    texture.drawTexture(&painter, whole, whole, whole, true, 1);
    EXPECT_EQ(painter.transform(), before);
    painter.end();
}

// A view composes into a frame-buffer stored B, G, R, A and presents it over its window: what
// the drawer (at full and at half opacity) and the painter's own image and fill drawing put
// there reads back as from a plain frame-buffer, and the presented picture keeps its rows and
// colours, 1:1 and scaled.
TEST_F(GLTextureTest, ABgraCompositionKeepsColoursAndRowsDrawnAndPresented)
{
    const std::vector<unsigned char> pixels = quadrants(16, 8);
    GLTexture texture;
    ASSERT_TRUE(texture.createFbo(16, 8, const_cast<unsigned char*>(pixels.data()), GL_RGBA, GL_RGBA));
    const QRect whole(0, 0, 16, 8);
    QImage opaque(4, 4, QImage::Format_RGB32), translucent(4, 4, QImage::Format_ARGB32);
    opaque.fill(QColor(200, 120, 40));
    translucent.fill(QColor(40, 120, 200, 128));
    // The same drawing goes into both targets, so the plain one serves as the reference for the
    // one with the other byte order. The steps overlap on purpose and their order decides the
    // pixels checked below.
    auto compose = [&](GLFramebufferObject& target) {
        QPainter p(&target);
        p.fillRect(whole, Qt::black);
        texture.drawItemTexture(&p, whole, whole, whole, false, 0, TextureDrawer::Blend::Opaque);
        p.setOpacity(0.5);
        // The source covers the blue right half, x 12 to 16, with its rows reversed by the
        // negative height. At half opacity over the green corner it gives about (0, 127, 127).
        TextureDrawer::draw(&p, QRectF(0, 0, 4, 2), texture.textureFbo()->texture(), QSize(16, 8), QRectF(12, 8, 4, -8));
        // Full opacity has to be back before the images are drawn, or the opaque image would mix
        // with the picture beneath it.
        p.setOpacity(1.0);
        p.drawImage(QPoint(6, 0), opaque);
        p.drawImage(QPoint(6, 4), translucent);
        p.fillRect(QRect(11, 6, 2, 2), QColor(10, 250, 90));
    };
    GLFramebufferObject plain(16, 8, GLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    GLFramebufferObject bgra(16, 8, GLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    // The storage is switched before anything is drawn; from then on drawing and reading must hide
    // the different byte order.
    ASSERT_TRUE(storeAsBgra(bgra));
    compose(plain);
    compose(bgra);
    const QImage expected = tqtest::readFramebuffer(&plain);
    const QImage composed = tqtest::readFramebuffer(&bgra);
    QString why;
    EXPECT_TRUE(tqtest::imagesClose(composed, expected, 1, &why)) << why.toStdString();
    expectAt(composed, 2, 6, kRed, "the picture's lower left");
    expectAt(composed, 14, 1, kBlue, "the picture's right");
    EXPECT_TRUE(tqtest::pixelClose(composed, 1, 0, 0, 127, 127, 255, 3, &why)) << "half blue over green: " << why.toStdString();
    EXPECT_TRUE(tqtest::pixelClose(composed, 7, 1, 200, 120, 40, 255, 2, &why)) << "opaque image: " << why.toStdString();

    // Presented over a frame-buffer standing for the window: 1:1 the same pixels, scaled the
    // same quadrants.
    for (const QSize size : {QSize(16, 8), QSize(32, 16)}) {
        GLFramebufferObject window(size, GLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
        ASSERT_TRUE(window.bind());
        EXPECT_TRUE(TextureDrawer::present(bgra.texture(), bgra.size(), size));
        window.release();
        const QImage shown = tqtest::readFramebuffer(&window);
        if (size == bgra.size()) {
            // At the same size no resampling is needed, so the tolerance is zero.
            EXPECT_TRUE(tqtest::imagesClose(shown, composed, 0, &why)) << "1:1: " << why.toStdString();
        } else {
            // At double size the probes are the earlier ones doubled: (2, 6) falls at (4, 13)
            // within its 2x2 block, (14, 1) at (28, 2) and the opaque image's (7, 1) at (14, 2).
            expectAt(shown, 4, 13, kRed, "scaled lower left");
            expectAt(shown, 28, 2, kBlue, "scaled right");
            EXPECT_TRUE(tqtest::pixelClose(shown, 14, 2, 200, 120, 40, 255, 4, &why)) << "scaled: " << why.toStdString();
        }
    }
    // Texture name 0 is GL's "no texture", and the call must report failure instead of drawing.
    EXPECT_FALSE(TextureDrawer::present(0, QSize(16, 8), QSize(16, 8)));
    GLFramebufferObject rectangle(8, 8, GLFramebufferObject::NoAttachment, GL_TEXTURE_RECTANGLE, GL_RGBA8);
    EXPECT_FALSE(storeAsBgra(rectangle)) << "only 2D frame-buffers of 8-bit RGBA";
}

// A picture drawn pixel for pixel at whole pixels (a monitor tile the monitors' picture was
// made for), upright or with its rows in their order, is its texels exactly; half a pixel off it
// is sampled bilinearly, each pixel between two texels.
TEST_F(GLTextureTest, DrawerGivesATexturePixelForPixelAsItIsAndBlendsOffTheGrid)
{
    // The target is larger than the picture and the offset is not zero, so the picture fills
    // columns 3 to 18 and rows 2 to 10 and a misplaced draw shows up.
    constexpr int W = 16, H = 9, FW = 24, FH = 14, OX = 3, OY = 2;
    std::vector<unsigned char> pixels(size_t(W * H * 4));
    QImage picture(W, H, QImage::Format_ARGB32); // the texture as a view shows it upright
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            unsigned char* p = &pixels[size_t((y * W + x) * 4)];
            // Red jumps between 0 and 255 from column to column, so the slightest filtering across
            // columns changes it. Green and blue vary with the row as well and expose swapped or
            // shifted rows: at x 3, y 2 they are 107 and 47.
            p[0] = (x & 1) ? 255 : 0;
            p[1] = (unsigned char)((y * 37 + x * 11) & 255);
            p[2] = (unsigned char)((x * y * 7 + 5) & 255);
            p[3] = 255;
            picture.setPixel(x, y, qRgba(p[0], p[1], p[2], p[3]));
        }
    GLTexture texture;
    ASSERT_TRUE(texture.createFbo(W, H, pixels.data(), GL_RGBA, GL_RGBA));
    const GLuint name = texture.textureFbo()->texture();
    for (const bool upright : {true, false}) {
        SCOPED_TRACE(upright ? "upright" : "rows in their order");
        // A source that starts at H and has a negative height puts texel row 0 at the top; the
        // positive one leaves it at the bottom.
        const QRectF source = upright ? QRectF(0, H, W, -H) : QRectF(0, 0, W, H);
        const QImage read = paint(
            texture,
            [&](QPainter& p) { EXPECT_TRUE(TextureDrawer::draw(&p, QRectF(OX, OY, W, H), name, QSize(W, H), source)); },
            FW, FH);
        int differing = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x)
                if (read.pixel(OX + x, OY + y) != picture.pixel(x, upright ? y : H - 1 - y))
                    ++differing;
        EXPECT_EQ(differing, 0) << "of " << W * H << " pixels";
    }
    // Half a pixel to the right: the red of each pixel inside between its two texels' 0 and 255.
    const QImage shifted = paint(
        texture,
        [&](QPainter& p) {
            EXPECT_TRUE(TextureDrawer::draw(&p, QRectF(OX + 0.5, OY, W, H), name, QSize(W, H), QRectF(0, H, W, -H)));
        },
        FW, FH);
    // After the shift, column x samples the source at coordinate x, the border between texels x -
    // 1 and x, where red is about 127. Column 0 has no texel on its left, so the loop starts at 1;
    // the limits 64 and 192 leave room for coarse filter weights.
    for (int x = 1; x < W - 1; ++x) {
        SCOPED_TRACE(x);
        const int red = qRed(shifted.pixel(OX + x, OY + H / 2));
        EXPECT_GT(red, 64);
        EXPECT_LT(red, 192);
    }
}

TEST_F(GLTextureTest, DrawerRefusesPaintersThatAreNotOpenGL)
{
    GLTexture texture;
    ASSERT_TRUE(texture.createFbo(8, 8, nullptr, GL_RGBA, GL_RGBA));
    QImage raster(8, 8, QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&raster);
    // The drawer issues GL commands, which a raster painter cannot take. It must return false so
    // that the caller can tell nothing was drawn; a null painter gets the same answer.
    EXPECT_FALSE(TextureDrawer::draw(&painter, QRectF(0, 0, 8, 8), texture.textureFbo()->texture(), QSize(8, 8),
                                     QRectF(0, 0, 8, 8)));
    painter.end();
    EXPECT_FALSE(TextureDrawer::draw(nullptr, QRectF(0, 0, 8, 8), 1, QSize(8, 8), QRectF(0, 0, 8, 8)));
}

TEST(GLVertexBufferTest, SetsFourVerticesAndMakesTheFlippedQuad)
{
    GLVertexBuffer buffer;
    // The arguments follow the index as x, y, z, s, t, which the checks on x = 1 and t = 5 pin
    // down. Valid indices are 0 to 3, and others are refused.
    EXPECT_TRUE(buffer.setAt(3, 1, 2, 3, 4, 5));
    EXPECT_FALSE(buffer.setAt(4, 9, 9, 9, 9, 9));
    EXPECT_FALSE(buffer.setAt(-1, 9, 9, 9, 9, 9));
    EXPECT_FLOAT_EQ(buffer.at(3).x, 1);
    EXPECT_FLOAT_EQ(buffer.at(3).t, 5);
    buffer.createQuadVertexBuffer();
    // Each row lists s, t, x, y, z, unlike the argument order of setAt. The corners run top left,
    // bottom left, bottom right, top right, and t = 0 sits at y = 1, which turns the picture's
    // rows over.
    const float expected[4][5] = {{0, 0, -1, 1, 0}, {0, 1, -1, -1, 0}, {1, 1, 1, -1, 0}, {1, 0, 1, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        const GLVertexBuffer::Vertex& v = buffer.at(i);
        const float got[5] = {v.s, v.t, v.x, v.y, v.z};
        for (int k = 0; k < 5; ++k)
            EXPECT_FLOAT_EQ(got[k], expected[i][k]) << i << "/" << k;
    }
}

TEST(UtilsTest, CalculateDimensionsFitsAndRoundsUpToFour)
{
    // The picture keeps its proportions inside the box, then both sides are rounded up to a
    // multiple of four. 3840x1080 in 320x180 gives 320x90 and thus 320x92; 1000x1000 in 322x181
    // gives 181 and thus 184, so rounding can exceed the box. A zero width yields 0x0.
    struct Case {
        QSize box;
        int width, height;
        int w, h;
    } cases[] = {{{320, 180}, 1440, 1080, 240, 180}, {{322, 181}, 1000, 1000, 184, 184},
                 {{320, 180}, 1920, 1080, 320, 180}, {{320, 180}, 3840, 1080, 320, 92},
                 {{320, 180}, 0, 1080, 0, 0}};
    for (const Case& c : cases) {
        // Starting from -1 shows that both outputs are written even for the empty picture.
        int w = -1, h = -1;
        PictureFit::calculateDimensions(c.box, c.width, c.height, w, h);
        EXPECT_EQ(w, c.w) << c.width << "x" << c.height;
        EXPECT_EQ(h, c.h) << c.width << "x" << c.height;
    }
}

TEST(CircuitQueueTest, AppendsWholeBlocksWrapsAndDrops)
{
    CircuitQueue<unsigned char> ring;
    const unsigned char abc[] = {1, 2, 3, 4, 5, 6};
    EXPECT_FALSE(ring.append(abc, 1)) << "no storage yet";
    EXPECT_EQ(ring.readPointer(), nullptr);
    ring.allocate(8);
    // With 8 bytes of storage, a step is taken whole or refused without moving anything: 6 + 3
    // exceeds 8, and 7 cannot be dropped from 6. From write position 6, appending 4 wraps to (6 +
    // 4) % 8 = 2. Contiguous is the smaller of the count and the distance from the read position
    // to the end. Read and write are both 4 when the ring is full and again when it is empty, so
    // only the count tells the two apart.
    struct Step {
        int append; // bytes appended (negative: drop that many)
        bool ok;
        int count, read, write, contiguous;
    } steps[] = {
        {3, true, 3, 0, 3, 3},  {3, true, 6, 0, 6, 6},   {3, false, 6, 0, 6, 6}, {-4, true, 2, 4, 6, 2},
        {4, true, 6, 4, 2, 4},  {-7, false, 6, 4, 2, 4}, {2, true, 8, 4, 4, 4},  {-4, true, 4, 0, 4, 4},
        {-4, true, 0, 4, 4, 0},
    };
    for (const Step& s : steps) {
        const bool ok = s.append >= 0 ? ring.append(abc, s.append) : ring.drop(-s.append);
        EXPECT_EQ(ok, s.ok) << s.append;
        EXPECT_EQ(ring.count(), s.count) << s.append;
        EXPECT_EQ(ring.readPosition(), s.read) << s.append;
        EXPECT_EQ(ring.writePosition(), s.write) << s.append;
        EXPECT_EQ(ring.contiguous(), s.contiguous) << s.append;
    }
    // The last step left both positions at 4; clear() must bring them back to 0, not just empty
    // the ring.
    ring.clear();
    EXPECT_EQ(ring.count(), 0);
    EXPECT_EQ(ring.readPosition(), 0);
    EXPECT_TRUE(ring.append(nullptr, 5)) << "a null block advances without copying";
    EXPECT_EQ(ring.writePosition(), 5);
    EXPECT_TRUE(ring.append(abc, 3));
    // The null block moved the write position to 5, so the bytes 1, 2, 3 lie at 5 to 7, right up
    // to the end.
    EXPECT_EQ(ring.readPointer()[5], 1);
    EXPECT_EQ(ring.readPointer()[7], 3);
}

// A writer filling the ring in place gets the space at the write position only where the block
// fits there in one piece and in the free space; the block counts once appended.
TEST(CircuitQueueTest, WriteSpaceInPlace)
{
    CircuitQueue<unsigned char> ring;
    EXPECT_EQ(ring.writeSpace(1), nullptr) << "no storage yet";
    ring.allocate(8);
    unsigned char* start = ring.readPointer();
    unsigned char* slot = ring.writeSpace(4);
    ASSERT_EQ(slot, start);
    slot[0] = 7;
    slot[3] = 9;
    EXPECT_EQ(ring.count(), 0) << "nothing counts before the append";
    // Appending a null block of the same length commits what was written in place; the bytes stay
    // as they are and only the count and write position move.
    EXPECT_TRUE(ring.append(nullptr, 4));
    EXPECT_EQ(ring.readPointer()[0], 7);
    EXPECT_EQ(ring.readPointer()[3], 9);
    EXPECT_EQ(ring.writeSpace(4), start + 4);
    EXPECT_EQ(ring.writeSpace(5), nullptr) << "more than the free space";
    EXPECT_TRUE(ring.append(nullptr, 2));
    // This leaves the write position at 6 and 2 bytes in use. Of the 6 free bytes only 2 lie
    // before the end, so a request for 3 fails and one for 2 succeeds.
    EXPECT_TRUE(ring.drop(4));
    EXPECT_EQ(ring.writeSpace(3), nullptr) << "free, but it would wrap round the end";
    EXPECT_EQ(ring.writeSpace(2), start + 6);
    EXPECT_EQ(ring.writeSpace(-1), nullptr);
}

TEST(GLSpriteFit, FitsThePictureToTheViewAndClearsBitOne)
{
    // One side takes the view's size unchanged and the other is derived from the proportions, then
    // loses the bit worth 2. For 16x9 in 10x10 the height is 5.625, rounded to 6 (binary 110),
    // which becomes 4, while the width stays 10. For 1x1 in 7x7 the width 7 (111) becomes 5 and
    // the height stays 7.
    struct Case {
        int width, height, viewWidth, viewHeight, w, h;
    } cases[] = {{1920, 1080, 1920, 1080, 1920, 1080}, {16, 16, 16, 16, 16, 16}, {4, 3, 16, 9, 12, 9},
                 {16, 9, 10, 10, 10, 4}, {1, 1, 7, 7, 5, 7}};
    for (const Case& c : cases) {
        int w = 0, h = 0;
        GLSprite::fitToView(c.width, c.height, c.viewWidth, c.viewHeight, w, h);
        EXPECT_EQ(w, c.w) << c.width << "x" << c.height << " in " << c.viewWidth << "x" << c.viewHeight;
        EXPECT_EQ(h, c.h) << c.width << "x" << c.height << " in " << c.viewWidth << "x" << c.viewHeight;
    }
}

TEST_F(GLTextureTest, SpriteDrawsBlendedAndOptionallyFlipped)
{
    // GL rows 0..7 red, 8..15 blue.
    std::vector<unsigned char> halves(16 * 16 * 4);
    for (int row = 0; row < 16; ++row)
        for (int x = 0; x < 16; ++x) {
            unsigned char* p = &halves[size_t((row * 16 + x) * 4)];
            p[0] = row < 8 ? 255 : 0, p[1] = 0, p[2] = row < 8 ? 0 : 255, p[3] = 255;
        }
    GLTexture picture;
    ASSERT_TRUE(picture.createFbo(16, 16, halves.data(), GL_RGBA, GL_RGBA));
    // At alpha 0.5 the colour is 0.5 * 255, about 128, in both blend modes, but the stored alpha
    // differs. Straight blending weights the source alpha by itself: 0.5 * 0.5 + 1 * 0.5 = 0.75,
    // or 191. Premultiplied blending adds it in full: 0.5 + 0.5 = 1, or 255.
    struct Case {
        bool premultiplied, flipY;
        float alpha;
        int top, bottom; // red and blue levels expected at the top and bottom rows
        int a; // over opaque black: straight blending also blends alpha
    } cases[] = {{false, false, 1.0f, 255, 255, 255}, {true, false, 1.0f, 255, 255, 255},
                 {false, true, 1.0f, 255, 255, 255},  {false, false, 0.5f, 128, 128, 191},
                 {true, false, 0.5f, 128, 128, 255}};
    for (const Case& c : cases) {
        GLFramebufferObject target(16, 16);
        target.bind();
        glViewport(0, 0, 16, 16);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        glMatrixMode(GL_PROJECTION);
        // The sprite is drawn through the caller's projection matrix, so the test saves the
        // current one and installs its own for the draw.
        glPushMatrix();
        glLoadIdentity();
        glOrtho(-1, 1, -1, 1, 0.5, 10);
        GLSprite sprite;
        sprite.Render(int(picture.textureFbo()->texture()), 16, 16, 0, 0, 0, 16, 16, 0.5f, c.alpha, 0, 0, 0, 0, 0,
                      c.premultiplied, c.flipY);
        // glPopMatrix works on whichever stack is current, so the projection stack is selected
        // again, whatever mode the sprite left behind. Modelview is made current afterwards for
        // later drawing.
        glMatrixMode(GL_PROJECTION);
        glPopMatrix();
        glMatrixMode(GL_MODELVIEW);
        target.release();
        const QImage read = tqtest::readFramebuffer(&target);
        // Unflipped, the texture's first rows (red) are drawn at the top.
        const bool redOnTop = !c.flipY;
        QString why;
        EXPECT_TRUE(tqtest::pixelClose(read, 8, 2, redOnTop ? c.top : 0, 0, redOnTop ? 0 : c.bottom, c.a, 3, &why))
            << c.premultiplied << c.flipY << c.alpha << " " << why.toStdString();
        EXPECT_TRUE(tqtest::pixelClose(read, 8, 13, redOnTop ? 0 : c.top, 0, redOnTop ? c.bottom : 0, c.a, 3, &why))
            << c.premultiplied << c.flipY << c.alpha << " " << why.toStdString();
    }
    expectNoGLError("sprites");
}

TEST_F(GLTextureTest, SpriteSecondFormPlacesThePictureAtItsSize)
{
    std::vector<unsigned char> green(8 * 8 * 4);
    for (size_t i = 0; i < green.size(); i += 4)
        green[i] = 0, green[i + 1] = 255, green[i + 2] = 0, green[i + 3] = 255;
    GLTexture picture;
    ASSERT_TRUE(picture.createFbo(8, 8, green.data(), GL_RGBA, GL_RGBA));
    GLFramebufferObject target(16, 16);
    target.bind();
    glViewport(0, 0, 16, 16);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(0, 16, 0, 16, 0.5, 10); // one projection unit per pixel
    GLSprite sprite;
    // This form takes no view size, so the picture's own 8x8 measures one unit per pixel under the
    // projection above.
    sprite.Render(int(picture.textureFbo()->texture()), 8, 8, 0, 0, 0, 0.5f, 1.0f, 0, 0, 0, 0, 0);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    target.release();
    const QImage read = tqtest::readFramebuffer(&target);
    // The 8x8 picture's centre lands at (8, 8): it covers pixels 4..11 in both directions.
    EXPECT_TRUE(tqtest::pixelClose(read, 8, 8, 0, 255, 0, 255, 2));
    // Zero tolerance proves that the corners keep the cleared black and the picture is neither
    // stretched nor displaced that far.
    EXPECT_TRUE(tqtest::pixelClose(read, 1, 1, 0, 0, 0, 255, 0));
    EXPECT_TRUE(tqtest::pixelClose(read, 14, 14, 0, 0, 0, 255, 0));
    expectNoGLError("sprite");
}

// The drawer keeps to the painter's clip: a rectangle clip, a rotated one and a clip path
// (a disc), against the same draws on a raster painter with the same clip.
TEST_F(GLTextureTest, DrawerHonoursThePaintersClip)
{
    constexpr int W = 32, H = 16;
    const std::vector<unsigned char> pixels = quadrants(W, H);
    GLTexture texture;
    ASSERT_TRUE(texture.createFbo(W, H, const_cast<unsigned char*>(pixels.data()), GL_RGBA, GL_RGBA));
    // The same picture as a raster image, as the drawer shows it with a negative source height.
    QImage picture(W, H, QImage::Format_ARGB32);
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            const unsigned char* p = &pixels[size_t((y * W + x) * 4)];
            picture.setPixel(x, y, qRgba(p[0], p[1], p[2], p[3]));
        }
    struct Case {
        const char* what;
        std::function<void(QPainter&)> clip;
    } cases[] = {
        {"rectangle", [](QPainter& p) { p.setClipRect(QRectF(5, 3, 17, 9)); }},
        {"rotated rectangle",
         [](QPainter& p) {
             p.translate(16, 8);
             p.rotate(30);
             // The clip is set while the painter is rotated and keeps its place on the device when
             // the transform is reset. The draw that follows is thus upright behind a slanted
             // clip.
             p.setClipRect(QRectF(-9, -4, 18, 8));
             p.resetTransform();
         }},
        {"disc",
         [](QPainter& p) {
             QPainterPath disc;
             disc.addEllipse(QPointF(16, 8), 7, 7);
             p.setClipPath(disc);
         }},
        {"clipped away", [](QPainter& p) { p.setClipRect(QRectF(40, 40, 5, 5)); }},
    };
    for (const Case& c : cases) {
        const QImage gl = paint(
            texture,
            [&](QPainter& p) {
                c.clip(p);
                EXPECT_TRUE(TextureDrawer::draw(&p, QRectF(0, 0, W, H), texture.textureFbo()->texture(), QSize(W, H),
                                                QRectF(0, H, W, -H)))
                    << c.what;
            },
            W, H);
        QImage reference(W, H, QImage::Format_ARGB32);
        // Black matches the background that paint() lays down, so pixels outside the clip agree in
        // both images.
        reference.fill(Qt::black);
        {
            QPainter p(&reference);
            c.clip(p);
            p.drawImage(QRectF(0, 0, W, H), picture);
        }
        int differing = 0;
        for (int y = 0; y < H; ++y)
            for (int x = 0; x < W; ++x) {
                const QRgb a = gl.pixel(x, y), b = reference.pixel(x, y);
                // The largest difference among the three colour channels counts; alpha is not
                // compared.
                const int d = std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)),
                                        std::abs(qBlue(a) - qBlue(b))});
                if (d > 8)
                    ++differing;
            }
        // Antialiasing differs along slanted edges only.
        EXPECT_LE(differing, c.what == std::string("rectangle") || c.what == std::string("clipped away") ? 0 : 24) // the clip ignored differs in hundreds
            << c.what;
    }
    // Triangulation covers non-convex polygons, in either winding.
    QPolygonF ell;
    // An L of area 4 * 1 + 1 * 2 = 6. Its six corners make 6 - 2 = 4 triangles, hence the 12
    // points expected below.
    ell << QPointF(0, 0) << QPointF(4, 0) << QPointF(4, 1) << QPointF(1, 1) << QPointF(1, 3) << QPointF(0, 3);
    for (bool reversed : {false, true}) {
        QPolygonF polygon = ell;
        if (reversed)
            std::reverse(polygon.begin(), polygon.end());
        QVector<QPointF> triangles;
        TextureDrawer::triangulate(polygon, triangles);
        ASSERT_EQ(triangles.size(), 12);
        double area = 0;
        for (int i = 0; i < triangles.size(); i += 3) {
            const QPointF a = triangles[i], b = triangles[i + 1], c = triangles[i + 2];
            // Absolute areas are summed so that overlaps and triangles reaching into the notch add
            // up and cannot cancel out. A simple fan from (4, 0) would give 1.5 + 3 + 1.5 + 6 = 12
            // instead of 6.
            area += std::abs((b.x() - a.x()) * (c.y() - a.y()) - (b.y() - a.y()) * (c.x() - a.x())) / 2;
        }
        EXPECT_DOUBLE_EQ(area, 6.0);
    }
}
