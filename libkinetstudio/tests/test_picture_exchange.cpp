// The engine's pictures handed to the studio's window through memory: a thread of the test stands
// for the engine (a context of its own, sharing nothing with the window's, drawing numbered
// pictures and offering each), the test's thread for the window (taking copies and reading them
// back). A copy the window holds stays the picture it was taken with however many frames the
// engine draws meanwhile, the engine goes on drawing and publishing while the window holds one,
// a picture already published is not read again (but for a smaller size asked for), the
// pictures keep their rows, scaled down too (by the engine, or on the exchange's own thread for a
// window that takes them smaller),
// and the engine's buffers go back to the context that made them.

#include "libkinetengine/gpu/FboRetirement.h"
#include "libkinetstudio/gl/PictureExchange.h"

#include "testsupport/GLTestContext.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QThread>

#include <GL/gl.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using namespace KStudio;

namespace {

constexpr int kWide = 64;
constexpr int kHigh = 36;

// Picture n's colour: its number in red and green.
QColor colourOf(quint64 n)
{
    return QColor(int(n % 256), int((n / 256) % 256), 77);
}

// The engine's stand-in: its own context on its own thread, a share group of its own as the
// engine's is the window's; each frame clears its frame buffer to the frame's colour and offers
// it with the frame's number.
class EngineStandIn {
public:
    explicit EngineStandIn(PictureExchange* exchange) : m_exchange(exchange)
    {
        QOpenGLContext* window = QOpenGLContext::currentContext();
        m_surface = std::make_unique<QOffscreenSurface>();
        m_surface->setFormat(window->format());
        m_surface->create();
        m_context = std::make_unique<QOpenGLContext>();
        m_context->setFormat(window->format());
        m_ok = m_surface->isValid() && m_context->create() && !QOpenGLContext::areSharing(m_context.get(), window);
    }
    ~EngineStandIn() { stop(); }

    bool ok() const { return m_ok; }
    QOpenGLContext* context() const { return m_context.get(); }

    void start()
    {
        m_thread.reset(QThread::create([this] { run(); }));
        m_context->moveToThread(m_thread.get());
        m_thread->start();
    }
    void stop()
    {
        if (!m_thread)
            return;
        m_quit = true;
        m_thread->wait();
        m_thread.reset();
    }
    std::atomic<quint64> frames{0};
    std::atomic<qint64> longestOfferMicros{0};

private:
    void run()
    {
        m_context->makeCurrent(m_surface.get());
        {
            GLFramebufferObject picture(QSize(kWide, kHigh), QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D,
                                        GL_RGBA8);
            while (!m_quit) {
                const quint64 n = frames.load() + 1;
                picture.bind();
                const QColor c = colourOf(n);
                glClearColor(float(c.redF()), float(c.greenF()), float(c.blueF()), 1.0f);
                glClear(GL_COLOR_BUFFER_BIT);
                picture.release();
                QElapsedTimer offer;
                offer.start();
                m_exchange->offer(&picture, n);
                const qint64 took = offer.nsecsElapsed() / 1000;
                if (took > longestOfferMicros)
                    longestOfferMicros = took;
                glFlush();
                frames = n;
                FboRetirement::collect();
                QThread::msleep(2);
            }
        }
        m_context->doneCurrent();
        m_context->moveToThread(QCoreApplication::instance()->thread());
    }

    PictureExchange* m_exchange;
    std::unique_ptr<QOffscreenSurface> m_surface;
    std::unique_ptr<QOpenGLContext> m_context;
    std::unique_ptr<QThread> m_thread;
    std::atomic<bool> m_quit{false};
    bool m_ok = false;
};

// The colour a copy's texture holds, read in the window's context.
QColor colourIn(const PictureExchange::Taken& taken)
{
    std::vector<unsigned char> pixels(size_t(taken.size().width()) * taken.size().height() * 4);
    glBindTexture(GL_TEXTURE_2D, taken.texture());
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    glBindTexture(GL_TEXTURE_2D, 0);
    const size_t middle = (size_t(taken.size().height() / 2) * taken.size().width() + taken.size().width() / 2) * 4;
    return QColor(pixels[middle], pixels[middle + 1], pixels[middle + 2]);
}

bool waitFor(const std::function<bool()>& state, int ms = 20000)
{
    QElapsedTimer clock;
    clock.start();
    while (!state()) {
        if (clock.elapsed() > ms)
            return false;
        QThread::msleep(2);
    }
    return true;
}

class PictureExchangeTest : public tqtest::GLTest {};

} // namespace

TEST_F(PictureExchangeTest, AHeldCopyStaysThePictureItWasTakenWithWhileTheEngineDrawsOn)
{
    PictureExchange exchange;
    EngineStandIn engine(&exchange);
    ASSERT_TRUE(engine.ok());
    engine.start();
    for (int round = 0; round < 5; ++round) {
        SCOPED_TRACE(round);
        // Each round takes a copy the engine published after the last one was given back.
        const int before = exchange.published();
        ASSERT_TRUE(waitFor([&] { return exchange.published() > before; })) << "the engine publishes";
        PictureExchange::Taken held = exchange.take();
        ASSERT_FALSE(held.isNull());
        EXPECT_EQ(held.size(), QSize(kWide, kHigh));
        EXPECT_EQ(colourIn(held), colourOf(held.serial())) << "the copy is its serial's picture";
        // Many copies later: the window goes on taking the newest (a second view, the next
        // paints) while it holds this one, so the engine publishes into the other frame
        // buffers all the while.
        const int published = exchange.published();
        for (int more = 1; more <= 12; ++more) {
            ASSERT_TRUE(waitFor([&] { return exchange.published() >= published + more; }));
            const PictureExchange::Taken newer = exchange.take();
            ASSERT_FALSE(newer.isNull());
            EXPECT_EQ(colourIn(newer), colourOf(newer.serial()));
        }
        EXPECT_EQ(colourIn(held), colourOf(held.serial())) << "the held copy was written";
        const quint64 serial = held.serial();
        held = PictureExchange::Taken();
        const int given = exchange.published();
        ASSERT_TRUE(waitFor([&] { return exchange.published() > given; }));
        PictureExchange::Taken next = exchange.take();
        ASSERT_FALSE(next.isNull());
        EXPECT_GT(next.serial(), serial) << "a newer copy once the held one is given back";
        EXPECT_EQ(colourIn(next), colourOf(next.serial()));
    }
    engine.stop();
    exchange.clear();
}

// A window that holds a copy for a long while (a slow paint) never holds up the engine's frame:
// its offers keep publishing into the other frame buffers and none waits for the window.
TEST_F(PictureExchangeTest, TheEngineNeverWaitsForTheWindowsCopy)
{
    PictureExchange exchange;
    EngineStandIn engine(&exchange);
    ASSERT_TRUE(engine.ok());
    engine.start();
    ASSERT_TRUE(waitFor([&] { return exchange.published() > 0; }));
    {
        PictureExchange::Taken held = exchange.take();
        ASSERT_FALSE(held.isNull());
        const quint64 from = engine.frames.load();
        ASSERT_TRUE(waitFor([&] { return engine.frames.load() > from + 100; })) << "frames go on while held";
        EXPECT_EQ(colourIn(held), colourOf(held.serial()));
    }
    engine.stop();
    // An offer that waited for the window's copy would have taken the whole hold (hundreds of
    // milliseconds); a copy of this size is made in a few.
    EXPECT_LT(engine.longestOfferMicros.load(), 250000) << "an offer waited";
    exchange.clear();
}

// The same picture offered again (a frame that drew nothing new) is not read again.
TEST_F(PictureExchangeTest, APictureAlreadyPublishedIsNotCopiedAgain)
{
    PictureExchange exchange;
    GLFramebufferObject picture(QSize(kWide, kHigh), QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    const auto publishedAs = [&](quint64 serial) {
        return waitFor([&] {
            exchange.collect();
            return exchange.publishedSerial() == serial;
        });
    };
    EXPECT_TRUE(exchange.offer(&picture, 7));
    EXPECT_FALSE(exchange.offer(&picture, 7)) << "read again while being read";
    ASSERT_TRUE(publishedAs(7));
    EXPECT_FALSE(exchange.offer(&picture, 7)) << "read again once published";
    EXPECT_EQ(exchange.published(), 1);
    EXPECT_TRUE(exchange.offer(&picture, 8));
    ASSERT_TRUE(publishedAs(8));
    // A region: the copy has its size.
    EXPECT_TRUE(exchange.offer(&picture, 9, QRect(0, 0, 32, 18)));
    ASSERT_TRUE(publishedAs(9));
    const PictureExchange::Taken taken = exchange.take();
    EXPECT_EQ(taken.size(), QSize(32, 18));
    // Asked for smaller: the same picture is copied again at that size, and once only; larger
    // than it is, at its own size.
    EXPECT_TRUE(exchange.offer(&picture, 9, QRect(), QSize(16, 9)));
    ASSERT_TRUE(waitFor([&] {
        exchange.collect();
        return exchange.publishedSize() == QSize(16, 9);
    }));
    EXPECT_EQ(exchange.publishedSerial(), 9u);
    EXPECT_FALSE(exchange.offer(&picture, 9, QRect(), QSize(16, 9))) << "read again at the size published";
    EXPECT_TRUE(exchange.offer(&picture, 10, QRect(), QSize(2 * kWide, 2 * kHigh)));
    ASSERT_TRUE(publishedAs(10));
    EXPECT_EQ(exchange.publishedSize(), QSize(kWide, kHigh));
}

// The picture reaches the window row for row, in its texture and in an image: a frame buffer
// whose row 0 is red and whose other rows are blue gives a texture and an image whose row 0 is
// red, whatever the region (row 0 inside it), also scaled down.
TEST_F(PictureExchangeTest, APictureKeepsItsRowsInTheWindowsTextureAndImage)
{
    PictureExchange exchange;
    GLFramebufferObject picture(QSize(kWide, kHigh), QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    picture.bind();
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, kWide, 4);
    glClearColor(1, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    picture.release();
    const struct {
        quint64 serial;
        QRect region;
        QSize scaledTo;
    } cases[] = {
        {1, QRect(), QSize()},
        {2, QRect(8, 18, 32, 18), QSize()}, // a region as a blit takes it, from the top
        {3, QRect(), QSize(kWide / 2, kHigh / 2)}, // scaled down before it is copied
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        ASSERT_TRUE(exchange.offer(&picture, c.serial, c.region, c.scaledTo));
        ASSERT_TRUE(waitFor([&] {
            exchange.collect();
            return exchange.publishedSerial() == c.serial;
        }));
        const PictureExchange::Taken taken = exchange.take();
        ASSERT_FALSE(taken.isNull());
        const QSize size = taken.size();
        if (!c.scaledTo.isEmpty()) {
            EXPECT_EQ(size, c.scaledTo);
        }
        std::vector<unsigned char> pixels(size_t(size.width()) * size.height() * 4);
        glBindTexture(GL_TEXTURE_2D, taken.texture());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        const size_t last = (size_t(size.height() - 1) * size.width()) * 4;
        EXPECT_EQ(QColor(pixels[0], pixels[1], pixels[2]), QColor(Qt::red)) << "the texture's row 0";
        EXPECT_EQ(QColor(pixels[last], pixels[last + 1], pixels[last + 2]), QColor(Qt::blue));
        quint64 serial = 0;
        const QImage image = exchange.takeImage(&serial);
        EXPECT_EQ(serial, c.serial);
        ASSERT_EQ(image.size(), size);
        EXPECT_EQ(image.pixelColor(size.width() / 2, 0).rgb(), QColor(Qt::red).rgb()) << "the image's top row";
        EXPECT_EQ(image.pixelColor(size.width() / 2, size.height() - 1).rgb(), QColor(Qt::blue).rgb());
    }
}

// Pictures the engine holds in memory already are published as they are, at once, and share the
// three buffers with the reads: offered turn about with reads (each buffer going from a mapped
// read to held bytes and back), each picture reaches the window as its serial's, its rows in
// their order, taken at its size or sampled down; the same bytes are not published twice, too
// few bytes for the size are refused, and bytes wait while a read offered before them is under
// way (published later, it would stand over them).
TEST_F(PictureExchangeTest, BytesInMemoryAndReadsArePublishedTurnAboutInTheOrderOffered)
{
    PictureExchange exchange;
    GLFramebufferObject picture(QSize(kWide, kHigh), QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    const auto bytesOf = [](quint64 n) {
        auto bytes = std::make_shared<PictureBytes>(size_t(kWide) * kHigh * 4);
        const QColor c = colourOf(n);
        for (size_t i = 0; i < bytes->size(); i += 4) {
            (*bytes)[i] = uchar(c.red());
            (*bytes)[i + 1] = uchar(c.green());
            (*bytes)[i + 2] = uchar(c.blue());
            (*bytes)[i + 3] = 255;
        }
        // row 0 red: the top row first
        for (int x = 0; x < kWide; ++x) {
            (*bytes)[size_t(x) * 4] = 255;
            (*bytes)[size_t(x) * 4 + 1] = 0;
            (*bytes)[size_t(x) * 4 + 2] = 0;
        }
        return FrameBytes(std::move(bytes));
    };
    quint64 serial = 0;
    for (int round = 0; round < 8; ++round) {
        SCOPED_TRACE(round);
        const bool asBytes = round % 2 == 1;
        ++serial;
        if (asBytes) {
            ASSERT_TRUE(exchange.offerBytes(bytesOf(serial), QSize(kWide, kHigh), serial, true));
            EXPECT_EQ(exchange.publishedSerial(), serial) << "published at once";
            EXPECT_FALSE(exchange.offerBytes(bytesOf(serial), QSize(kWide, kHigh), serial, true)) << "twice";
        } else {
            picture.bind();
            const QColor c = colourOf(serial);
            glClearColor(float(c.redF()), float(c.greenF()), float(c.blueF()), 1.0f);
            glClear(GL_COLOR_BUFFER_BIT);
            picture.release();
            ASSERT_TRUE(exchange.offer(&picture, serial));
            ASSERT_TRUE(waitFor([&] {
                exchange.collect();
                return exchange.publishedSerial() == serial;
            }));
        }
        const PictureExchange::Taken taken = exchange.take();
        ASSERT_FALSE(taken.isNull());
        EXPECT_EQ(taken.serial(), serial);
        EXPECT_EQ(taken.size(), QSize(kWide, kHigh));
        EXPECT_EQ(colourIn(taken), colourOf(serial));
        EXPECT_TRUE(taken.opaque());
        if (asBytes) {
            std::vector<unsigned char> pixels(size_t(kWide) * kHigh * 4);
            glBindTexture(GL_TEXTURE_2D, taken.texture());
            glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
            glBindTexture(GL_TEXTURE_2D, 0);
            EXPECT_EQ(QColor(pixels[0], pixels[1], pixels[2]), QColor(Qt::red)) << "the texture's row 0";
            const QImage image = exchange.takeImage();
            EXPECT_EQ(image.pixelColor(kWide / 2, 0).rgb(), QColor(Qt::red).rgb()) << "the image's top row";
            EXPECT_EQ(image.pixelColor(kWide / 2, kHigh - 1).rgb(), colourOf(serial).rgb());
        }
    }
    // Sampled down for a window that takes it smaller (at once for the first at that size).
    ++serial;
    ASSERT_TRUE(exchange.offerBytes(bytesOf(serial), QSize(kWide, kHigh), serial, true));
    {
        const PictureExchange::Taken small = exchange.take(QSize(kWide / 2, kHigh / 2));
        ASSERT_FALSE(small.isNull());
        EXPECT_EQ(small.size(), QSize(kWide / 2, kHigh / 2));
        EXPECT_EQ(small.serial(), serial);
        EXPECT_EQ(colourIn(small), colourOf(serial));
    }
    EXPECT_FALSE(exchange.offerBytes(bytesOf(serial + 1), QSize(kWide, kHigh + 1), serial + 1, true)) << "too few";
    EXPECT_FALSE(exchange.offerBytes(FrameBytes(), QSize(kWide, kHigh), serial + 1, true));
    // A read under way holds the bytes offered after it back until it is published.
    picture.bind();
    glClearColor(0, 1, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    picture.release();
    const quint64 read = serial + 1;
    ASSERT_TRUE(exchange.offer(&picture, read));
    if (exchange.reading()) {
        EXPECT_FALSE(exchange.offerBytes(bytesOf(read + 1), QSize(kWide, kHigh), read + 1, true));
    }
    ASSERT_TRUE(waitFor([&] {
        exchange.collect();
        return exchange.publishedSerial() == read;
    }));
    EXPECT_TRUE(exchange.offerBytes(bytesOf(read + 1), QSize(kWide, kHigh), read + 1, true));
    EXPECT_EQ(exchange.publishedSerial(), read + 1);
    EXPECT_EQ(exchange.publishedBytes(), 6);
    exchange.clear();
}

// The window learns where a picture holds anything as it takes it: the part drawn (in the
// picture's rows, the frame buffer's row 0 its top as the engine draws them), nothing for a
// picture clear all over, the whole for one drawn up to its edges, one pixel in a corner; and
// whether it is opaque all over, which a picture with one pixel less than opaque is not (its last
// pixel too, in a picture of a size that does not fall into whole blocks of the look, and in one
// smaller than a block). Rows wider than the clear runs passed over at once have their drawn
// pixels found on either side of a run's edge and at the row's ends.
TEST_F(PictureExchangeTest, ATakenPictureTellsThePartThatHoldsAnythingAndWhetherItIsOpaque)
{
    PictureExchange exchange;
    // The part filled with the colour of the alpha given, over clear, then the hole cleared.
    const auto fill = [&](GLFramebufferObject& picture, const QRect& part, float alpha, const QRect& hole) {
        picture.bind();
        glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glEnable(GL_SCISSOR_TEST);
        if (!part.isEmpty()) {
            glScissor(part.x(), part.y(), part.width(), part.height());
            glClearColor(alpha, 0, 0, alpha);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        if (!hole.isEmpty()) {
            glScissor(hole.x(), hole.y(), hole.width(), hole.height());
            glClearColor(0, 0, 0, 0);
            glClear(GL_COLOR_BUFFER_BIT);
        }
        glDisable(GL_SCISSOR_TEST);
        picture.release();
    };
    const QRect whole(0, 0, kWide, kHigh);
    const QSize wide(1300, 9);
    const struct {
        quint64 serial;
        QRect drawn;
        float alpha;
        QRect hole;
        bool opaque;
        QSize size{kWide, kHigh};
    } cases[] = {{1, QRect(10, 5, 20, 8), 0.5f, QRect(), false},
                 {2, QRect(), 0.5f, QRect(), false},
                 {3, whole, 0.5f, QRect(), false},
                 {4, QRect(kWide - 1, kHigh - 1, 1, 1), 0.5f, QRect(), false},
                 {5, QRect(0, 30, 3, 2), 0.5f, QRect(), false},
                 {6, whole, 1.0f, QRect(), true},
                 {7, whole, 1.0f, QRect(40, 20, 1, 1), false},
                 {8, QRect(10, 5, 20, 8), 1.0f, QRect(), false},
                 {9, QRect(), 0.5f, QRect(), false, wide},
                 {10, QRect(255, 3, 2, 2), 0.5f, QRect(), false, wide},
                 {11, QRect(256, 0, 1, 1), 0.5f, QRect(), false, wide},
                 {12, QRect(1299, 8, 1, 1), 0.5f, QRect(), false, wide},
                 {13, QRect(0, 4, 1, 1), 0.5f, QRect(), false, wide},
                 {14, QRect(40, 2, 1000, 5), 1.0f, QRect(), false, wide},
                 {15, QRect(QPoint(0, 0), wide), 1.0f, QRect(1043, 8, 1, 1), false, wide},
                 {16, QRect(QPoint(0, 0), wide), 1.0f, QRect(), true, wide},
                 {17, QRect(QPoint(0, 0), wide), 1.0f, QRect(1299, 8, 1, 1), false, wide},
                 {18, QRect(0, 0, 7, 3), 1.0f, QRect(), true, QSize(7, 3)},
                 {19, QRect(0, 0, 7, 3), 1.0f, QRect(6, 2, 1, 1), false, QSize(7, 3)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        GLFramebufferObject picture(c.size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
        fill(picture, c.drawn, c.alpha, c.hole);
        ASSERT_TRUE(exchange.offer(&picture, c.serial));
        ASSERT_TRUE(waitFor([&] {
            exchange.collect();
            return exchange.publishedSerial() == c.serial;
        }));
        const PictureExchange::Taken taken = exchange.take();
        ASSERT_FALSE(taken.isNull());
        EXPECT_EQ(taken.size(), c.size);
        EXPECT_EQ(taken.drawn(), c.drawn);
        EXPECT_EQ(taken.opaque(), c.opaque);
    }
}

// A window that has no picture at the size it asks for (its first, the first after its size
// changed) takes the newest published picture sampled down to that size at once, not the one
// before (or none) until the exchange's thread has sampled it; at a size it has one at, it takes
// that one until the exchange's thread has sampled a newer picture.
TEST_F(PictureExchangeTest, TheFirstPictureAtASizeIsTakenAtThatSizeAtOnce)
{
    PictureExchange exchange;
    exchange.onSampled([] {});
    GLFramebufferObject picture(QSize(kWide, kHigh), QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    const auto publish = [&](quint64 serial) {
        picture.bind();
        glDisable(GL_SCISSOR_TEST);
        const QColor c = colourOf(serial);
        glClearColor(float(c.redF()), float(c.greenF()), float(c.blueF()), 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        picture.release();
        return exchange.offer(&picture, serial) && waitFor([&] {
                   exchange.collect();
                   return exchange.publishedSerial() == serial;
               });
    };
    const QSize half(kWide / 2, kHigh / 2);
    const QSize quarter(kWide / 4, kHigh / 4);
    ASSERT_TRUE(publish(1));
    for (const QSize& asked : {half, quarter}) {
        SCOPED_TRACE(asked.width());
        // A reader that asks what it would take (the canvas, whether to paint) is told that one.
        QSize told;
        EXPECT_EQ(exchange.newestFor(asked, &told), 1u);
        EXPECT_EQ(told, asked);
        const PictureExchange::Taken taken = exchange.take(asked);
        ASSERT_FALSE(taken.isNull()) << "nothing taken at a size first asked for";
        EXPECT_EQ(taken.size(), asked);
        EXPECT_EQ(taken.serial(), 1u);
        EXPECT_EQ(taken.publishedSize(), QSize(kWide, kHigh));
        EXPECT_EQ(colourIn(taken), colourOf(1));
        EXPECT_TRUE(taken.opaque());
        EXPECT_EQ(taken.drawn(), QRect(QPoint(0, 0), asked));
        quint64 serial = 0;
        QSize size;
        serial = exchange.newestFor(asked, &size);
        EXPECT_EQ(serial, 1u);
        EXPECT_EQ(size, asked);
    }
    // The next picture is the sampler's; until it is ready the one before at that size.
    ASSERT_TRUE(publish(2));
    EXPECT_TRUE(waitFor([&] {
        const PictureExchange::Taken taken = exchange.take(quarter);
        EXPECT_EQ(taken.size(), quarter);
        EXPECT_EQ(colourIn(taken), colourOf(taken.serial()));
        return taken.serial() == 2u;
    })) << "the next picture was never taken";
}

// A reader that shows a picture smaller than the engine published it (the canvas, on the
// software rasteriser) has it sampled down on a thread of the exchange's own once it asks for it
// at that size: each pixel the bilinear sample of the published picture at its centre (within one
// step of a byte), its rows kept, the part drawn and the opacity found in what was uploaded, the
// published size told beside the texture's; the same picture asked for at another size is
// sampled and uploaded again at that size, and a size no smaller than the picture's, or asked for
// by no one, gives it as it is. The reader is told on that thread, not its own, when a picture
// sampled for it is ready.
TEST_F(PictureExchangeTest, APictureAskedForSmallerIsSampledDownOnAThreadOfItsOwn)
{
    PictureExchange exchange;
    std::atomic<int> told{0};
    std::atomic<bool> toldOnTheWindowsThread{false};
    const QThread* window = QThread::currentThread();
    exchange.onSampled([&] {
        ++told;
        if (QThread::currentThread() == window)
            toldOnTheWindowsThread = true;
    });
    // Taken once it is ready at the size asked for: the first take asks for it.
    const auto takeReady = [&](const QSize& asked, quint64 serial, const QSize& shown) {
        { const PictureExchange::Taken asking = exchange.take(asked); }
        EXPECT_TRUE(waitFor([&] {
            QSize size;
            return exchange.newestFor(asked, &size) == serial && size == shown;
        })) << "the picture is sampled down at the size asked for";
        return exchange.take(asked);
    };
    // Premultiplied pixels, every channel moving along both axes, clear along the left
    // and along the top where the case asks for it.
    const auto pixelsOf = [](const QSize& size, bool clearEdges) {
        std::vector<unsigned char> bytes(size_t(size.width()) * size.height() * 4);
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                unsigned char* p = bytes.data() + (size_t(y) * size.width() + x) * 4;
                const bool clear = clearEdges && (x < size.width() / 4 || y < size.height() / 4);
                const int alpha = clear ? 0 : 255 - (x + y) % 64;
                p[0] = (unsigned char)(((x * 7 + y * 3) % 256) * alpha / 255);
                p[1] = (unsigned char)(((x * 2 + y * 11) % 256) * alpha / 255);
                p[2] = (unsigned char)((((x ^ y) * 5) % 256) * alpha / 255);
                p[3] = (unsigned char)alpha;
            }
        return bytes;
    };
    // The bilinear sample of channel c at output pixel (x, y) of a picture of size sampled at to.
    const auto expected = [](const std::vector<unsigned char>& in, const QSize& size, const QSize& to, int x, int y,
                             int c) {
        const auto axis = [](int i, int from, int into, int& first, double& weight) {
            const double centre = std::min(std::max((i + 0.5) * from / into - 0.5, 0.0), double(from - 1));
            first = int(centre);
            weight = centre - first;
        };
        int left = 0, top = 0;
        double across = 0, down = 0;
        axis(x, size.width(), to.width(), left, across);
        axis(y, size.height(), to.height(), top, down);
        const int right = std::min(left + 1, size.width() - 1), bottom = std::min(top + 1, size.height() - 1);
        const auto at = [&](int u, int v) { return double(in[(size_t(v) * size.width() + u) * 4 + c]); };
        return (at(left, top) * (1 - across) + at(right, top) * across) * (1 - down) +
               (at(left, bottom) * (1 - across) + at(right, bottom) * across) * down;
    };
    const struct {
        quint64 serial;
        QSize size;
        QSize asked;
        QSize shown;
        bool clearEdges;
    } cases[] = {
        {1, QSize(kWide, kHigh), QSize(kWide / 2, kHigh / 2), QSize(kWide / 2, kHigh / 2), false},
        {1, QSize(kWide, kHigh), QSize(37, 21), QSize(37, 21), false}, // the same picture at another size
        {2, QSize(kWide, kHigh), QSize(kWide, kHigh), QSize(kWide, kHigh), false},
        {3, QSize(kWide, kHigh), QSize(kWide * 2, kHigh), QSize(kWide, kHigh), false}, // no larger
        {4, QSize(kWide, kHigh), QSize(), QSize(kWide, kHigh), true},
        {5, QSize(1920, 1080), QSize(1134, 638), QSize(1134, 638), false},
        {6, QSize(1920, 1080), QSize(1133, 637), QSize(1133, 637), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.serial);
        SCOPED_TRACE(c.asked.width());
        const std::vector<unsigned char> in = pixelsOf(c.size, c.clearEdges);
        GLFramebufferObject picture(c.size, QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
        glBindTexture(GL_TEXTURE_2D, picture.texture());
        glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, c.size.width(), c.size.height(), GL_RGBA, GL_UNSIGNED_BYTE,
                        in.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        if (exchange.publishedSerial() != c.serial) {
            ASSERT_TRUE(exchange.offer(&picture, c.serial));
            ASSERT_TRUE(waitFor([&] {
                exchange.collect();
                return exchange.publishedSerial() == c.serial;
            }));
        }
        const int uploads = exchange.uploaded();
        const int wasTold = told.load();
        const PictureExchange::Taken taken = takeReady(c.asked, c.serial, c.shown);
        ASSERT_FALSE(taken.isNull());
        EXPECT_EQ(taken.serial(), c.serial);
        EXPECT_EQ(exchange.uploaded(), uploads + 1);
        if (c.shown != c.size) {
            EXPECT_TRUE(waitFor([&] { return told.load() > wasTold; })) << "the reader is told";
        }
        ASSERT_EQ(taken.size(), c.shown);
        EXPECT_EQ(taken.publishedSize(), c.size);
        EXPECT_FALSE(taken.opaque());
        const QSize size = taken.size();
        std::vector<unsigned char> out(size_t(size.width()) * size.height() * 4);
        glBindTexture(GL_TEXTURE_2D, taken.texture());
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, out.data());
        glBindTexture(GL_TEXTURE_2D, 0);
        int worst = 0;
        QRect drawn;
        for (int y = 0; y < size.height(); ++y)
            for (int x = 0; x < size.width(); ++x) {
                const unsigned char* p = out.data() + (size_t(y) * size.width() + x) * 4;
                for (int k = 0; k < 4; ++k)
                    worst = std::max(worst, int(std::abs(p[k] - expected(in, c.size, size, x, y, k)) + 0.5));
                if (p[0] || p[1] || p[2] || p[3])
                    drawn |= QRect(x, y, 1, 1);
            }
        EXPECT_LE(worst, 1);
        EXPECT_EQ(taken.drawn(), drawn);
        if (c.clearEdges) {
            EXPECT_NE(drawn, QRect(QPoint(0, 0), size));
        }
    }
    // Opaque all over stays so when sampled down.
    GLFramebufferObject opaque(QSize(kWide, kHigh), QGLFramebufferObject::NoAttachment, GL_TEXTURE_2D, GL_RGBA8);
    opaque.bind();
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    opaque.release();
    ASSERT_TRUE(exchange.offer(&opaque, 100));
    ASSERT_TRUE(waitFor([&] {
        exchange.collect();
        return exchange.publishedSerial() == 100;
    }));
    const PictureExchange::Taken taken = takeReady(QSize(21, 13), 100, QSize(21, 13));
    ASSERT_EQ(taken.size(), QSize(21, 13));
    EXPECT_TRUE(taken.opaque());
    EXPECT_EQ(taken.drawn(), QRect(0, 0, 21, 13));
    EXPECT_FALSE(toldOnTheWindowsThread.load()) << "sampled on the window's thread";
}

// While the engine goes on drawing, the window taking each picture smaller is handed pictures
// sampled from the picture of their serial only (never from a buffer the engine reads into
// again meanwhile), each newer than the one before or the same, at the size asked for; the
// engine keeps publishing all the while, and the exchange ends with a picture being sampled.
TEST_F(PictureExchangeTest, APictureSampledDownIsThePictureOfItsSerialWhileTheEngineDrawsOn)
{
    auto exchange = std::make_unique<PictureExchange>();
    std::atomic<int> told{0};
    exchange->onSampled([&] { ++told; });
    EngineStandIn engine(exchange.get());
    ASSERT_TRUE(engine.ok());
    engine.start();
    const QSize asked(kWide / 2 + 3, kHigh / 2 + 1);
    quint64 last = 0;
    int sampled = 0;
    for (int round = 0; round < 400 && sampled < 40; ++round) {
        const int before = exchange->published();
        ASSERT_TRUE(waitFor([&] { return exchange->published() > before; })) << "the engine publishes";
        const PictureExchange::Taken taken = exchange->take(asked);
        if (taken.isNull())
            continue; // nothing sampled yet
        ASSERT_EQ(taken.size(), asked);
        EXPECT_EQ(taken.publishedSize(), QSize(kWide, kHigh));
        EXPECT_EQ(colourIn(taken), colourOf(taken.serial())) << "sampled from another picture";
        EXPECT_GE(taken.serial(), last);
        if (taken.serial() > last)
            ++sampled;
        last = taken.serial();
    }
    EXPECT_GE(sampled, 40) << "pictures sampled down as the engine published them";
    EXPECT_GT(told.load(), 0);
    const int published = exchange->published();
    ASSERT_TRUE(waitFor([&] { return exchange->published() > published + 3; })) << "the engine goes on";
    engine.stop();
    exchange.reset();
}

// The buffers the pictures are read into are the engine's context's: an exchange dropped on the
// window's thread leaves them to that context, which frees them.
TEST_F(PictureExchangeTest, TheCopiesFrameBuffersGoBackToTheContextThatMadeThem)
{
    auto exchange = std::make_unique<PictureExchange>();
    EngineStandIn engine(exchange.get());
    ASSERT_TRUE(engine.ok());
    engine.start();
    // Every copy made: the engine goes round the frame buffers the window does not hold.
    {
        ASSERT_TRUE(waitFor([&] { return exchange->published() > 0; }));
        const PictureExchange::Taken held = exchange->take();
        EXPECT_FALSE(held.isNull());
        ASSERT_TRUE(waitFor([&] { return exchange->published() > PictureExchange::Copies; }));
    }
    engine.stop();
    exchange.reset();
    // The buffers (a picture of one sample is read where it is, with no copy of it first).
    const int made = PictureExchange::Copies;
    EXPECT_EQ(FboRetirement::pending(engine.context()), made) << "left for the context that made them";
    EXPECT_EQ(FboRetirement::pending(QOpenGLContext::currentContext()), 0);
    // The engine's context frees them.
    QOpenGLContext* window = QOpenGLContext::currentContext();
    QSurface* windowSurface = window->surface();
    QOffscreenSurface surface;
    surface.setFormat(engine.context()->format());
    surface.create();
    ASSERT_TRUE(engine.context()->makeCurrent(&surface));
    EXPECT_EQ(FboRetirement::collect(), made);
    engine.context()->doneCurrent();
    window->makeCurrent(windowSurface);
}
