/*
 * Queues frames into FramebufferQueue, LayoutQueue and DisplayBuffer, takes them out again and
 * checks order, capacity and pixels. The fixture paints solid-colour producer frames, so one pixel
 * read back tells which frame a buffer holds. Frames go in as copies, and dequeue hands out a
 * pointer to the queue's own slot, which a later frame may overwrite. Pixel checks therefore come
 * before the enqueue that reuses the slot. A LayoutQueue also needs resizeBuffers before it
 * accepts frames, and again after clear.
 */
#include "libkinetengine/gpu/FramebufferQueue.h"

#include "testsupport/GLTestContext.h"
#include "testsupport/ImageCompare.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

struct Rgb {
    int r, g, b;
};

const Rgb kRed{255, 0, 0}, kGreen{0, 255, 0}, kBlue{0, 0, 255}, kWhite{255, 255, 255}, kYellow{255, 255, 0},
    kCyan{0, 255, 255};

class FramebufferQueueTest : public tqtest::GLTest {
protected:
    // A producer frame-buffer filled with one colour.
    GLFramebufferObject* frame(const Rgb& c, int w = 64, int h = 36)
    {
        auto* fbo = new GLFramebufferObject(w, h, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
        owned.emplace_back(fbo);
        fill(fbo, c);
        return fbo;
    }
    static void fill(GLFramebufferObject* fbo, const Rgb& c)
    {
        fbo->bind();
        glClearColor(c.r / 255.0f, c.g / 255.0f, c.b / 255.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        fbo->release();
    }
    static void expectColour(GLFramebufferObject* fbo, const Rgb& c, int x = 10, int y = 10, int alpha = 255)
    {
        // A fatal assertion in a helper leaves only the helper, so the calling test runs on after
        // a null buffer. Tests that then dereference the pointer themselves need their own ASSERT
        // first.
        ASSERT_NE(fbo, nullptr);
        QString why;
        const QImage img = tqtest::readFramebuffer(fbo);
        EXPECT_TRUE(tqtest::pixelClose(img, x, y, c.r, c.g, c.b, alpha, 1, &why)) << why.toStdString();
    }
    // Keeps the producer frames alive until the test ends; the raw pointers from frame() are
    // borrowed from here and must not be deleted.
    std::vector<std::unique_ptr<GLFramebufferObject>> owned;
};

TEST_F(FramebufferQueueTest, PairsKeepTheirOrderAndTheFullQueueDropsNewFrames)
{
    FramebufferQueue q(64, 36, 3);
    EXPECT_TRUE(q.isEmpty());
    // enable() reports that the queue has been filled once, not that it holds something: false
    // through the first two pairs, true from the third on.
    EXPECT_FALSE(q.enable());

    const Rgb in[][2] = {{kRed, kCyan}, {kGreen, kYellow}, {kBlue, kWhite}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_FALSE(q.enable()) << "filled before the third frame";
        q.enqueue(frame(in[i][0]), frame(in[i][1]));
        EXPECT_EQ(q.size(), i + 1);
    }
    EXPECT_TRUE(q.enable());
    q.enqueue(frame(kWhite), frame(kRed)); // the fourth: dropped
    EXPECT_EQ(q.size(), 3);

    GLFramebufferObject *a = nullptr, *b = nullptr;
    q.dequeue(&a, &b);
    expectColour(a, kRed);
    expectColour(b, kCyan);
    // Remembers the buffer behind the first pair so that its reuse can be seen after the queue has
    // wrapped.
    GLFramebufferObject* slot0 = a;
    EXPECT_EQ(q.size(), 2);

    // the freed slot 0 is written by the very next frame
    q.enqueue(frame(kYellow), frame(kGreen));
    EXPECT_EQ(q.size(), 3);
    expectColour(slot0, kYellow);

    // With three slots the fourth accepted pair went into slot 0, so the read order is now slot 1,
    // slot 2, slot 0.
    const Rgb expected[][2] = {{kGreen, kYellow}, {kBlue, kWhite}, {kYellow, kGreen}};
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        q.dequeue(&a, &b);
        expectColour(a, expected[i][0]);
        expectColour(b, expected[i][1]);
    }
    EXPECT_EQ(a, slot0);
    EXPECT_TRUE(q.isEmpty());
    EXPECT_TRUE(q.enable()) << "the filled flag stays set";

    // the producer's frame can change at once: the queued copy does not
    GLFramebufferObject* src = frame(kBlue);
    q.enqueue(src, src);
    fill(src, kRed);
    q.dequeue(&a, &b);
    expectColour(a, kBlue);
    expectColour(b, kBlue);
    expectNoGLError("pair queue");
}

TEST_F(FramebufferQueueTest, EmptyQueuesLeaveTheCallersPointersAlone)
{
    // A real, non-null buffer as the start value tells an untouched pointer from one that dequeue
    // has set to null.
    GLFramebufferObject* marker = frame(kRed);
    FramebufferQueue pairs(64, 36, 2);
    GLFramebufferObject *a = marker, *b = marker;
    pairs.dequeue(&a, &b);
    EXPECT_EQ(a, marker);
    EXPECT_EQ(b, marker);

    LayoutQueue single(2);
    GLFramebufferObject* c = marker;
    single.dequeue(&c);
    EXPECT_EQ(c, marker);
    single.enqueue(marker); // no pool yet: dropped, nothing written
    EXPECT_TRUE(single.isEmpty());
    single.resizeBuffers(QSize(64, 36));
    single.enqueue(nullptr);
    // A pair with one null half is dropped whole, which keeps the two halves in step.
    pairs.enqueue(marker, nullptr);
    EXPECT_TRUE(single.isEmpty());
    EXPECT_TRUE(pairs.isEmpty());

    FramebufferQueue none(64, 36, 0);
    none.enqueue(marker, marker);
    EXPECT_TRUE(none.isEmpty());
    expectNoGLError("empty queues");
}

TEST_F(FramebufferQueueTest, LayoutQueueResizeKeepsOrDropsTheQueuedFrames)
{
    LayoutQueue q(3);
    q.resizeBuffers(QSize(64, 36));
    q.enqueue(frame(kRed));
    q.enqueue(frame(kGreen));
    q.enqueue(frame(kBlue));
    q.enqueue(frame(kWhite)); // dropped
    EXPECT_EQ(q.queueSize(), 3);
    EXPECT_TRUE(q.enable());

    q.resizeBuffers(QSize(64, 36)); // the same size: nothing changes
    EXPECT_EQ(q.queueSize(), 3);
    EXPECT_TRUE(q.enable());
    GLFramebufferObject* f = nullptr;
    q.dequeue(&f);
    expectColour(f, kRed);
    EXPECT_EQ(f->size(), QSize(64, 36));

    // Besides the frames, the filled flag goes too, so enable() must be earned again. The pointer
    // in f belongs to the former pool and is not read until the next dequeue sets it.
    q.resizeBuffers(QSize(32, 18)); // a new size: everything queued goes
    EXPECT_TRUE(q.isEmpty());
    EXPECT_FALSE(q.enable());
    q.enqueue(frame(kYellow, 64, 36)); // a larger frame is cut to the pool's size
    q.dequeue(&f);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->size(), QSize(32, 18));
    expectColour(f, kYellow, 5, 5);

    q.clear();
    EXPECT_TRUE(q.isEmpty());
    q.enqueue(frame(kRed)); // the pool is gone until the next resize
    EXPECT_TRUE(q.isEmpty());
    q.resizeBuffers(QSize(32, 18));
    q.enqueue(frame(kCyan));
    q.dequeue(&f);
    expectColour(f, kCyan, 5, 5);
    expectNoGLError("layout queue");
}

TEST_F(FramebufferQueueTest, DisplayBufferQueuesAtMostThreeCopies)
{
    DisplayBuffer d;
    EXPECT_EQ(d.fbo(), nullptr);
    EXPECT_FALSE(d.initialize(0, 36));
    ASSERT_TRUE(d.initialize(64, 36));
    ASSERT_NE(d.fbo(), nullptr);
    EXPECT_EQ(d.fbo()->size(), QSize(64, 36));

    const Rgb colours[] = {kRed, kGreen, kBlue, kWhite};
    for (const Rgb& c : colours)
        d.enqueuBuffer(frame(c));
    ASSERT_EQ(d.count(), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        GLFramebufferObject* copy = d.queued(i);
        ASSERT_NE(copy, nullptr);
        EXPECT_EQ(copy->size(), QSize(DisplayBuffer::kCopyWidth, DisplayBuffer::kCopyHeight));
        // the frame keeps its place at the top-left (Qt's rectangles count from the top)
        expectColour(copy, colours[i], 10, 10);
        // The frame is 64x36, so (63, 35) is its last pixel, while (64, 10) and (10, 36) are the
        // first ones beyond its right and bottom edges. Those must be transparent black, hence
        // alpha 0.
        expectColour(copy, colours[i], 63, 35);
        expectColour(copy, Rgb{0, 0, 0}, 64, 10, 0);
        expectColour(copy, Rgb{0, 0, 0}, 10, 36, 0);
    }
    EXPECT_EQ(d.queued(3), nullptr);
    EXPECT_EQ(d.queued(-1), nullptr);
    expectNoGLError("display buffer");
}

} // namespace
