/*
 * Runs the texture manager against real frame-buffers and checks their sizes, their reuse and the
 * pixels that its copies leave. Most tests build a manager of their own, initialize it with a
 * canvas size and then resize, look up or blit; one uses the engine's shared manager through the
 * fixture. Colours are painted with plain clears and read back as top-down images, so GL row 0 is
 * the last image row. The size limit and the conversion path are global settings, which the tests
 * that change them set back at their end.
 */
#include "EngineGpuSupport.h"

#include "libkinetengine/gpu/ConversionPath.h"
#include "libkinetengine/gpu/FboFactory.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/LogCapture.h"

#include <gtest/gtest.h>

using enginetest::EngineGpuTest;

namespace {

// Clears the whole buffer, which relies on the scissor test being off: a clear ignores the
// viewport but obeys the scissor box.
void fill(GLFramebufferObject* fbo, float r, float g, float b, float a)
{
    fbo->bind();
    glViewport(0, 0, fbo->width(), fbo->height());
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    fbo->release();
}

// Bottom half (GL rows 0..h/2-1) red, top half blue.
void fillHalves(GLFramebufferObject* fbo)
{
    fbo->bind();
    const int w = fbo->width(), h = fbo->height();
    glViewport(0, 0, w, h);
    // The scissor box is what confines each clear to its half.
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, w, h / 2);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The height is h - h / 2 so that an odd height is covered too: 23 rows split into 11 and 12.
    glScissor(0, h / 2, w, h - h / 2);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    // The scissor test is state of the context and would also clip later clears and blits if it
    // stayed on.
    glDisable(GL_SCISSOR_TEST);
    fbo->release();
}

} // namespace

TEST(TextureManagerVendor, ClassifiesTheVendorString)
{
    // The search respects case: "amd" is not recognised, and a search without case would find
    // "ati" inside "Corporation". A string that names both AMD and Intel gives 1, so AMD takes
    // precedence.
    struct Case {
        const char* vendor;
        int expected;
    } cases[] = {{"ATI Technologies Inc.", 1},
                 {"NVIDIA Corporation", 0},
                 {"Intel Open Source Technology Center", 2},
                 {"AMD and Intel", 1},
                 {"Advanced Micro Devices amd", -1},
                 {"Mesa/X.org", -1},
                 {"", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(TextureManager::classifyVendor(c.vendor), c.expected) << c.vendor;
}

// Besides the GL set-up the fixture supplies textures, the manager that new GLTexture objects
// report their size to.
class TextureManagerTest : public EngineGpuTest {};

TEST_F(TextureManagerTest, InitializeMakesTheCanvasSetsAndClampsIndices)
{
    TextureManager manager(4);
    EXPECT_EQ(manager.samples(), 4);
    // A size of -1 by -1 stands for a temporary pair that has not been made yet.
    EXPECT_EQ(manager.tempSize(), QSize(-1, -1));
    ASSERT_TRUE(manager.initialize(96, 54));
    EXPECT_EQ(manager.vendorClass(), -1) << "llvmpipe's vendor string names no known vendor";
    for (int i = 0; i < 5; ++i) {
        ASSERT_NE(manager.fbos(i), nullptr);
        EXPECT_EQ(manager.fbos(i)->size(), QSize(96, 54));
    }
    for (int i = 0; i < 2; ++i)
        EXPECT_EQ(manager.tempFbos(i)->size(), QSize(96, 54));
    ASSERT_NE(manager.sceneSamplesFbo(), nullptr);
    EXPECT_EQ(manager.sceneSamplesFbo()->size(), QSize(96, 54));
    // A driver may give another number of samples than the 4 asked for, so more than zero is
    // enough.
    EXPECT_EQ(manager.sceneSamplesFbo()->format().samples() > 0, true);

    // An index outside the range is moved to the nearest end rather than refused. The ranges are 0
    // to 4 for the mix buffers, 0 to 1 for the temporary pair and 0 to 7 for the titles, so index
    // 7 leads to 4, 1 and 7.
    struct Clamp {
        int index;
        int mix, temp, title;
    } clamps[] = {{-3, 0, 0, 0}, {0, 0, 0, 0}, {1, 1, 1, 1}, {2, 2, 1, 2}, {7, 4, 1, 7}, {8, 4, 1, 7}};
    // The title buffers do not exist after initialize; without this call the title comparisons
    // would set null against null.
    manager.resizeTitleFbo(QSize(32, 18));
    for (const Clamp& c : clamps) {
        EXPECT_EQ(manager.fbos(c.index), manager.fbos(c.mix)) << c.index;
        EXPECT_EQ(manager.tempFbos(c.index), manager.tempFbos(c.temp)) << c.index;
        EXPECT_EQ(manager.titleFbos(c.index), manager.titleFbos(c.title)) << c.index;
    }
    EXPECT_EQ(manager.sceneFbo()->size(), QSize(96, 54)) << "made on first use at the multisample size";
    // The second call has to return the buffer made by the first, not another one.
    EXPECT_EQ(manager.sceneFbo(), manager.sceneFbo());
    expectNoGLError("initialize");
}

TEST_F(TextureManagerTest, TemporaryPairFollowsTheLargestTexture)
{
    TextureManager manager(4);
    ASSERT_TRUE(manager.initialize(192, 108));
    // The first texture replaces the canvas size, even when it is smaller. After that each side
    // keeps its own maximum: 128x20 widens 64x36 to 128x36, 32x32 changes nothing, and 16x80
    // raises the height alone to give 128x80.
    struct Step {
        QSize texture;
        QSize temp;
    } steps[] = {{{64, 36}, {64, 36}}, {{128, 20}, {128, 36}}, {{32, 32}, {128, 36}}, {{16, 80}, {128, 80}}};
    for (const Step& s : steps) {
        manager.resizeTempTexture(s.texture);
        EXPECT_EQ(manager.tempSize(), s.temp);
        EXPECT_EQ(manager.tempFbos(0)->size(), s.temp);
        EXPECT_EQ(manager.tempFbos(1)->size(), s.temp);
    }
}

TEST_F(TextureManagerTest, TexturesGrowTheEngineTemporaryPairAndTheTransitionTextureFillsTheCanvas)
{
    // The fixture's manager is the engine's: textures made now resize its pair.
    GLTexture small;
    ASSERT_TRUE(small.createFbo(40, 20, nullptr, GL_RGBA, GL_RGBA));
    EXPECT_EQ(textures->tempSize(), QSize(40, 20)) << "the first texture can shrink the pair";
    GLTexture wide;
    ASSERT_TRUE(wide.createFbo(60, 10, nullptr, GL_RGBA, GL_RGBA));
    // The width comes from the second texture and the height from the first: the larger of 40 and
    // 60, and the larger of 20 and 10.
    EXPECT_EQ(textures->tempSize(), QSize(60, 20));
    OperationMode mode;
    // The counts are indexed by kind minus one, so this asks for two slots of kind 1 and one of
    // kind 3.
    mode.counts[0] = 2;
    mode.counts[2] = 1;
    ASSERT_TRUE(textures->createTextures(mode, 64, 36));
    ASSERT_NE(textures->transitionTexture(), nullptr);
    EXPECT_TRUE(textures->transitionTexture()->enableTexture());
    EXPECT_EQ(textures->transitionTexture()->rect(), QRect(0, 0, 64, 36));
    // The transition texture reports its size like any other and so raises the pair from 60x20 to
    // 64x36.
    EXPECT_EQ(textures->tempSize(), QSize(64, 36));
}

TEST_F(TextureManagerTest, PerKindSlotsHoldAndDeleteTextures)
{
    TextureManager manager(4);
    ASSERT_TRUE(manager.initialize(32, 18));
    EXPECT_EQ(manager.transitionTexture(), nullptr);
    OperationMode mode;
    mode.counts[0] = 2; // kind 1
    mode.counts[3] = 1; // kind 4
    ASSERT_TRUE(manager.createTextures(mode, 32, 18));
    // The manager owns a texture from setTexture on, so nothing is deleted in this test.
    auto* a = new GLTexture();
    auto* b = new GLTexture();
    manager.setTexture(1, 0, a);
    manager.setTexture(1, 1, b);
    manager.setTexture(2, 0, new GLTexture()); // kind 2 has no slots: ignored
    // Null is the answer for an index past the end or below zero, for a kind without slots, for a
    // slot that was never filled, as with kind 4, and for a kind beyond the known ones.
    struct Lookup {
        int kind, index;
        GLTexture* expected;
    } lookups[] = {{1, 0, a}, {1, 1, b}, {1, 2, nullptr}, {1, -1, nullptr},
                   {2, 0, nullptr}, {4, 0, nullptr}, {9, 0, nullptr}};
    for (const Lookup& l : lookups)
        EXPECT_EQ(manager.texture(l.kind, l.index), l.expected) << l.kind << "/" << l.index;
    manager.setTexture(1, 0, nullptr); // deletes a
    EXPECT_EQ(manager.texture(1, 0), nullptr);
    manager.setTexture(1, 5, nullptr); // outside the list: refused, nothing changes
    EXPECT_EQ(manager.texture(1, 1), b);
    // b is deleted with the manager (ASan would report a leak otherwise).
}

TEST_F(TextureManagerTest, ResizesRemakeOnlyOnAnotherSizeAndLogIt)
{
    TextureManager manager(4);
    ASSERT_TRUE(manager.initialize(32, 18));
    EXPECT_EQ(manager.titleFbos(0), nullptr);
    EXPECT_EQ(manager.titleSamplesFbo(), nullptr);
    // Each row pairs a resize method with a getter for the buffer it makes, so one loop body can
    // check all three. For the titles the getter takes the last of the eight, which a loop that
    // stopped early would leave null.
    struct Case {
        const char* line;
        void (TextureManager::*resize)(const QSize&);
        GLFramebufferObject* (*get)(TextureManager&);
    } cases[] = {
        {"resizeTitleFbo :", &TextureManager::resizeTitleFbo, [](TextureManager& m) { return m.titleFbos(7); }},
        {"resizeTitleSampleFbo :", &TextureManager::resizeTitleSampleFbo,
         [](TextureManager& m) { return m.titleSamplesFbo(); }},
        {"resize scene fbo :", &TextureManager::resizeSceneFbo, [](TextureManager& m) { return m.sceneFbo(); }},
    };
    for (const Case& c : cases) {
        {
            // This capture lives in a block of its own so that it is gone before the second one
            // starts and the two counts stay apart.
            tqtest::LogCapture log;
            (manager.*c.resize)(QSize(40, 24));
            EXPECT_EQ(log.count(QtDebugMsg, c.line), 1) << c.line;
        }
        GLFramebufferObject* made = c.get(manager);
        ASSERT_NE(made, nullptr) << c.line;
        EXPECT_EQ(made->size(), QSize(40, 24));
        tqtest::LogCapture log;
        (manager.*c.resize)(QSize(40, 24));
        // No log line and the same pointer together show that a repeated size makes nothing new.
        EXPECT_EQ(log.count(QtDebugMsg, c.line), 0) << c.line;
        EXPECT_EQ(c.get(manager), made) << "the same size keeps the frame-buffer";
    }
}

TEST_F(TextureManagerTest, BlitFlipsWithOrWithoutTheIntermediateResolve)
{
    // The resolve in two steps takes both vendor class 1 and an intermediate buffer; if either is
    // missing, the copy goes straight to the target.
    struct Case {
        int vendor;
        bool intermediate;
        bool twoSteps;
    } cases[] = {{1, true, true}, {0, true, false}, {-1, true, false}, {1, false, false}};
    for (const Case& c : cases) {
        TextureManager manager(4);
        ASSERT_TRUE(manager.initialize(32, 16));
        // Overrides the class that initialize derived from the driver, so that each path can run
        // on one machine.
        manager.setVendorClass(c.vendor);
        fillHalves(manager.sceneSamplesFbo());
        GLFramebufferObject* target = manager.fbos(0);
        GLFramebufferObject* between = manager.tempFbos(0);
        // Green appears nowhere in the source, so an intermediate that is still green was not
        // written to.
        fill(between, 0, 1, 0, 1);
        fill(target, 0, 0, 0, 0);
        // The source rectangle starts at row 16 with a height of -16, so it is read from the top
        // edge down and the copy comes out upside down.
        manager.blitFramebuffer(target, QRect(0, 0, 32, 16), manager.sceneSamplesFbo(), QRect(0, 16, 32, -16),
                                c.intermediate ? between : nullptr);
        const QImage read = tqtest::readFramebuffer(target);
        // The source's bottom (red) lands at the top of the frame-buffer: the top-down image
        // shows red in its first row.
        EXPECT_TRUE(tqtest::pixelClose(read, 3, 2, 255, 0, 0, 255, 0)) << c.vendor;
        // Rows 2 and 13 lie well inside the two halves of the 16 rows, away from the border
        // between them.
        EXPECT_TRUE(tqtest::pixelClose(read, 3, 13, 0, 0, 255, 255, 0)) << c.vendor;
        const QImage mid = tqtest::readFramebuffer(between);
        if (c.twoSteps) {
            // The intermediate holds the unflipped one-to-one resolve.
            EXPECT_TRUE(tqtest::pixelClose(mid, 3, 13, 255, 0, 0, 255, 0));
            EXPECT_TRUE(tqtest::pixelClose(mid, 3, 2, 0, 0, 255, 255, 0));
        } else {
            EXPECT_TRUE(tqtest::pixelClose(mid, 3, 3, 0, 255, 0, 255, 0)) << "untouched " << c.vendor;
        }
    }
    expectNoGLError("blits");
}

// A copy that turns a one-sample picture upside down, as the scene player makes it, gives the
// same pixels on a GPU and on a software rasteriser (which copies it row by row): each row of an
// odd-sized picture of rows in colours of their own, in the other order, every column alike, in
// the target's top rows also where the target is taller than the picture (a scene player's
// texture of another size than the frame buffer the scene is drawn in); the part of the target
// beside and below the copy is left as it was.
TEST_F(TextureManagerTest, ATurnedCopyOfAOneSamplePictureReversesItsRowsOnEitherPath)
{
    // With an odd height an error of one row in the reversal shows up as a wrong colour.
    const int w = 37;
    const int h = 23;
    // For rows 0 to 22 the products stay below 256, at most 220 and 154, so nothing wraps round.
    // Neighbouring rows differ by 10 in red, far more than the tolerance of 1 used below.
    const auto colourOf = [](int glRow) { return QColor(10 * glRow % 256, 255 - 10 * glRow % 256, 7 * glRow % 256); };
    for (const int targetHeight : {h, h + 9}) {
        for (const ConversionPath path : {ConversionPath::Gpu, ConversionPath::Cpu}) {
            SCOPED_TRACE(QStringLiteral("%1, a target %2 rows high")
                             .arg(path == ConversionPath::Cpu ? "software rasteriser" : "GPU")
                             .arg(targetHeight)
                             .toStdString());
            // The path is chosen before the manager is made, so the manager's whole life falls
            // under it.
            ConversionPaths::setCurrent(path);
            // Zero samples make the scene buffer an ordinary one, which the ASSERT below confirms.
            TextureManager manager(0);
            ASSERT_TRUE(manager.initialize(w + 5, h));
            GLFramebufferObject* source = manager.sceneSamplesFbo();
            ASSERT_EQ(source->format().samples(), 0);
            source->bind();
            glViewport(0, 0, source->width(), source->height());
            // A box one row high paints each row in its own colour across the full width,
            // including the five columns that the copy leaves out.
            glEnable(GL_SCISSOR_TEST);
            for (int y = 0; y < h; ++y) {
                const QColor c = colourOf(y);
                glScissor(0, y, source->width(), 1);
                glClearColor(float(c.redF()), float(c.greenF()), float(c.blueF()), 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            glDisable(GL_SCISSOR_TEST);
            source->release();
            // The manager's own buffers are as high as the picture, so the taller target of 32
            // rows has to be made separately.
            GLFramebufferObject taller(QSize(w + 5, targetHeight), GLenum(GL_TEXTURE_2D));
            GLFramebufferObject* target = targetHeight == h ? manager.fbos(0) : &taller;
            ASSERT_TRUE(target->isValid());
            // Green marks the pixels that the copy must leave alone.
            fill(target, 0, 1, 0, 1);
            // Here the target rectangle is the reversed one. In the target of 32 rows the picture
            // has to land in GL rows 9 to 31, which are image rows 0 to 22, with the source's GL
            // row 0 at the very top.
            manager.blitFramebuffer(target, QRect(0, h, w, -h), source, QRect(0, 0, w, h), manager.tempFbos(0));
            // Read top row first: the image's row i holds the source's GL row i.
            const QImage read = tqtest::readFramebuffer(target);
            for (int i = 0; i < h; ++i)
                for (int x : {0, w / 2, w - 1}) {
                    const QColor c = colourOf(i);
                    ASSERT_TRUE(tqtest::pixelClose(read, x, i, c.red(), c.green(), c.blue(), 255, 1))
                        << "row " << i << " column " << x;
                }
            // Column 39 is just right of the 37 copied ones. The source is painted there as well,
            // so green shows that the width of the rectangle was respected.
            EXPECT_TRUE(tqtest::pixelClose(read, w + 2, h / 2, 0, 255, 0, 255, 0)) << "beside the copy";
            // This loop does nothing for the target of equal height and covers rows 23 to 31 of
            // the taller one.
            for (int y = h; y < targetHeight; ++y)
                ASSERT_TRUE(tqtest::pixelClose(read, w / 2, y, 0, 255, 0, 255, 0)) << "below the copy, row " << y;
        }
    }
    // The setting outlives the managers, so it is put back for whatever runs next.
    ConversionPaths::setCurrent(ConversionPath::Gpu);
    expectNoGLError("turned copies");
}

TEST_F(TextureManagerTest, FailedCreationIsReportedAndOversizeIsScaledToTheLimit)
{
    {
        // An empty canvas has to fail with a critical message and leave no buffers behind, which
        // the null pointer shows.
        tqtest::LogCapture log;
        TextureManager manager(4);
        EXPECT_FALSE(manager.initialize(0, 0));
        EXPECT_GE(log.count(QtCriticalMsg, "TextureManager"), 1);
        EXPECT_EQ(manager.fbos(0), nullptr);
    }
    {
        // The driver refuses a colour attachment of a depth format.
        tqtest::LogCapture log;
        GLFramebufferObjectFormat format;
        format.setInternalTextureFormat(GL_DEPTH_COMPONENT);
        EXPECT_EQ(FboFactory::makeFbo(QSize(16, 16), format, "test"), nullptr);
        EXPECT_GE(log.count(QtCriticalMsg, "could not be created"), 1);
        // GL keeps its error flags until they are read, so the errors raised by the refused buffer
        // are drained before later checks could find them.
        while (glGetError() != GL_NO_ERROR) {
        }
    }
    // A low limit lets small buffers go through the scaling that would otherwise need sizes beyond
    // the driver's maximum.
    FboFactory::setMaxTextureSizeLimit(64);
    // Both sides are scaled by the same factor and truncated. 256x144 shrinks by 64/256 to 64x36;
    // 30x200 shrinks by 64/200, which makes 9.6 and so 9 wide. A size exactly at the limit is
    // kept.
    struct Case {
        QSize requested, made;
    } cases[] = {{{256, 144}, {64, 36}}, {{64, 36}, {64, 36}}, {{30, 200}, {9, 64}}, {{65, 65}, {64, 64}}};
    for (const Case& c : cases) {
        tqtest::LogCapture log;
        TextureManager manager(4);
        ASSERT_TRUE(manager.initialize(c.requested.width(), c.requested.height()));
        EXPECT_EQ(manager.fbos(0)->size(), c.made);
        // The message must appear exactly when the size was changed.
        EXPECT_EQ(log.count(QtCriticalMsg, "exceeds the maximum texture size") > 0, c.made != c.requested);
        GLTexture texture;
        // A single texture made without going through this manager obeys the same limit.
        ASSERT_TRUE(texture.createFbo(c.requested.width(), c.requested.height(), nullptr, GL_RGBA, GL_RGBA));
        EXPECT_EQ(texture.rect(), QRect(QPoint(0, 0), c.made));
    }
    // Zero lifts the artificial limit again; it is global and would otherwise shrink the buffers
    // of later tests.
    FboFactory::setMaxTextureSizeLimit(0);
    EXPECT_GE(FboFactory::maxTextureSize(), 1024);
    // The factor is 16384/40000 = 0.4096, so a height of 10 becomes 4.096 and is cut to 4.
    EXPECT_EQ(FboFactory::fitToLimit(QSize(40000, 10), 16384), QSize(16384, 4));
}
