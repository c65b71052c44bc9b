/*
 * Queues generated frames in an UploadTexture, draws them into framebuffers and compares the
 * pixels read back with the picture that belongs to the frame. The usual path is makeFrame for the
 * bytes and the expected picture, enqueueFrame to put the bytes in the uploader's ring, draw to
 * take the oldest frame out, then readFramebuffer and imagesClose. The fixture supplies the GL
 * context, the preset and the texture manager. Tests that vary the preset's upload settings write
 * them before they construct the uploader. Others cover picture times, snapshots, buffer layouts,
 * size arithmetic and drawing from a second thread.
 */
#include "EngineGpuSupport.h"

#include "libcommon/constants/SharedConstants.h"
#include "libcommon/image/ImageOps.h"
#include "libkinetengine/engine/WorkerThread.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/gpu/UploadBuffer.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "libkinetengine/gpu/UploadTextureGL.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/LogCapture.h"

#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

using namespace EnumType;
using enginetest::EngineGpuTest;
using enginetest::Frame;
using enginetest::makeFrame;

namespace {

// The formats the ring accepts and the tests draw. YUVA444P is left out on purpose: UploadBuffer
// has a layout for it, yet enqueue refuses it, as a later test checks.
const int kAllFormats[] = {YUV420P, YUV422P, YV12, NV12, UYVY, YUYV, UYVA, RGB24, RGB32, ARGB, BGRA, BGRX, RGBA, RGBX};
// Widths and heights are even, so the half-size chroma planes of the 4:2:0 formats come out whole:
// 64x36 has chroma planes of 32x18.
const QSize kSizes[] = {{16, 8}, {64, 36}, {32, 18}};

QString describe(int format, const QSize& size, int usage)
{
    return QString("format %1 at %2x%3, upload usage %4").arg(format).arg(size.width()).arg(size.height()).arg(usage);
}

// The two size pairs are the source size and the size to queue at; passing the same pair twice
// means no scaling. The empty braces give no row pitches, so the rows are taken as tight. The cast
// is there because enqueue takes a non-const pointer.
void enqueueFrame(UploadTexture& up, const Frame& f, int format, int w, int h)
{
    up.enqueue(const_cast<unsigned char*>(f.bytes.data()), int(f.bytes.size()), format, {}, w, h, w, h);
}

// The result tells whether a queued frame was taken and drawn. With repeat set and nothing queued,
// the last picture is painted again but the result is still false, so a caller can't read false as
// "target untouched".
bool draw(UploadTexture& up, GLTexture& texture, bool repeat = false)
{
    return up.updateTexture(&texture, BaseUploader::TextureFbo, repeat, false, false, false, false);
}

// Gives a target a known colour, so that a later check can tell a redraw or a clear from pixels
// that were simply left there.
void fill(GLFramebufferObject* fbo, float r, float g, float b, float a)
{
    fbo->bind();
    glViewport(0, 0, fbo->width(), fbo->height());
    glClearColor(r, g, b, a);
    glClear(GL_COLOR_BUFFER_BIT);
    fbo->release();
}

} // namespace

class FrameUpload : public EngineGpuTest {};

TEST_F(FrameUpload, EveryFormatMatchesTheCpuReferenceOnBothPaths)
{
    for (int usage : {0, 1}) {
        preset.processing()->uploadUsage = usage;
        for (int format : kAllFormats) {
            for (const QSize& size : kSizes) {
                // Colour standard 1 picks BT.709 for NV12 and packed 4:2:2, anything else BT.601.
                for (int standard : {1, 0}) {
                    const int w = size.width(), h = size.height();
                    GLTexture texture;
                    ASSERT_TRUE(texture.createFbo(w, h, nullptr, GL_RGBA, GL_RGBA));
                    UploadTexture up(format, standard);
                    // The last argument varies with format and width, so a picture left over from
                    // another case is less likely to pass for this one.
                    const Frame f = makeFrame(format, w, h, standard, format + w);
                    enqueueFrame(up, f, format, w, h);
                    ASSERT_EQ(up.videoQueueSize(), 1) << describe(format, size, usage).toStdString();
                    ASSERT_TRUE(draw(up, texture)) << describe(format, size, usage).toStdString();
                    EXPECT_EQ(up.videoQueueSize(), 0);
                    QString why;
                    // The tolerance of 3 leaves room for rounding in the colour conversion.
                    // Comparing the two upload paths with each other, in the next test, allows
                    // only 1.
                    EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(texture.textureFbo()), f.expected, 3, &why))
                        << describe(format, size, usage).toStdString() << " standard " << standard << ": "
                        << why.toStdString();
                }
            }
        }
    }
    // GL errors are checked once after the loops, so a failure here doesn't say which format or
    // size raised it.
    expectNoGLError("uploads");
}

TEST_F(FrameUpload, DirectAndBufferedPathsGiveTheSamePicture)
{
    for (int format : kAllFormats) {
        // Indexed by the usage value itself, so the loop below must stay within 0 and 1.
        QImage pictures[2];
        for (int usage : {0, 1}) {
            preset.processing()->uploadUsage = usage;
            GLTexture texture;
            ASSERT_TRUE(texture.createFbo(32, 18, nullptr, GL_RGBA, GL_RGBA));
            UploadTexture up(format, 0);
            // Both usages get the same arguments and hence the same input, which leaves the upload
            // path as the one difference between the two pictures.
            const Frame f = makeFrame(format, 32, 18, 0, 3);
            enqueueFrame(up, f, format, 32, 18);
            ASSERT_TRUE(draw(up, texture)) << format;
            pictures[usage] = tqtest::readFramebuffer(texture.textureFbo());
        }
        QString why;
        EXPECT_TRUE(tqtest::imagesClose(pictures[0], pictures[1], 1, &why)) << format << ": " << why.toStdString();
    }
}

TEST_F(FrameUpload, RingHoldsTheQueueDepthAndDropsFramesBeyondIt)
{
    struct Case {
        int depth;
        int format;
    } cases[] = {{2, YUV420P}, {3, UYVY}, {1, BGRA}};
    for (const Case& c : cases) {
        // The depth has to be in the preset before the first frame is queued, because that frame
        // makes the ring.
        preset.processing()->uploadQueueSize = c.depth;
        UploadTexture up(c.format, 1);
        GLTexture texture;
        ASSERT_TRUE(texture.createFbo(16, 8, nullptr, GL_RGBA, GL_RGBA));
        std::vector<Frame> frames;
        // Two frames more than fit: at depth 3, five are queued and the last two must be dropped,
        // not overwrite the older ones.
        for (int i = 0; i < c.depth + 2; ++i) {
            frames.push_back(makeFrame(c.format, 16, 8, 1, 10 + i));
            enqueueFrame(up, frames.back(), c.format, 16, 8);
        }
        // The cast is unchecked, so ringCapacity and frameSize can be read only while uploader()
        // really is an UploadTextureGL.
        auto* gl = static_cast<UploadTextureGL*>(up.uploader());
        // The ring holds whole frames and nothing besides: YUV420P at 16x8 takes 192 bytes, so
        // depth 2 gives 384.
        EXPECT_EQ(gl->ringCapacity(), UploadTextureGL::frameBytes(c.format, 16, 8) * c.depth);
        EXPECT_EQ(up.videoQueueSize(), c.depth) << "frames beyond the depth are dropped";
        // The kept frames come out oldest first; the dropped ones never appear.
        for (int i = 0; i < c.depth; ++i) {
            ASSERT_TRUE(draw(up, texture));
            EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(texture.textureFbo()), frames[i].expected, 3))
                << "depth " << c.depth << " frame " << i;
        }
        EXPECT_FALSE(draw(up, texture)) << "the ring is empty";
        EXPECT_EQ(up.videoQueueSize(), 0);
    }
}

TEST_F(FrameUpload, FrameOfAnotherByteSizeIsNotAppendedWhole)
{
    for (int usage : {0, 1}) {
        preset.processing()->uploadUsage = usage;
        UploadTexture up(NV12, 1);
        GLTexture texture;
        ASSERT_TRUE(texture.createFbo(16, 8, nullptr, GL_RGBA, GL_RGBA));
        const Frame a = makeFrame(NV12, 16, 8, 1, 1);
        const Frame b = makeFrame(NV12, 16, 8, 1, 2);
        enqueueFrame(up, a, NV12, 16, 8);
        // The good frame has 192 bytes, this one 232 and the shorter one 152. Longer and shorter
        // together make 384, exactly two frames, so a check on the total alone would miss them;
        // each frame's own size has to be compared.
        std::vector<unsigned char> longer(a.bytes.size() + 40, 99);
        std::vector<unsigned char> shorter(a.bytes.size() - 40, 99);
        // Capturing starts after the good frame is queued, so the warnings counted below come from
        // the mismatched ones.
        tqtest::LogCapture log;
        up.enqueue(longer.data(), int(longer.size()), NV12, {}, 16, 8, 16, 8);
        up.enqueue(shorter.data(), int(shorter.size()), NV12, {}, 16, 8, 16, 8);
        up.enqueue(longer.data(), int(longer.size()), NV12, {}, 16, 8, 16, 8);
        EXPECT_EQ(up.videoQueueSize(), 1) << "mismatched frames must not enter the ring";
        // At least one warning is asked for, not three, so the uploader is free to report a run of
        // mismatches once.
        EXPECT_GE(log.count(QtWarningMsg, "UploadTextureGL::enqueue"), 1);
        enqueueFrame(up, b, NV12, 16, 8);
        // This needs a queue depth of two or more, which the test relies on the preset for and
        // doesn't set itself.
        EXPECT_EQ(up.videoQueueSize(), 2);
        // Both good frames come out intact: the ring kept its frame alignment.
        ASSERT_TRUE(draw(up, texture));
        EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(texture.textureFbo()), a.expected, 3)) << usage;
        ASSERT_TRUE(draw(up, texture));
        EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(texture.textureFbo()), b.expected, 3)) << usage;
    }
}

TEST_F(FrameUpload, PlanesQueuedWhereTheyLieGiveTheWholeFramesPictureAndKeepTheRingsDepth)
{
    // A decoder's planes lie apart, their rows padded or not; the uploader takes them as they are
    // once its ring is made, and the padding never shows.
    const int w = 32, h = 18;
    const struct {
        int format;
        int padding; // bytes after each row
    } cases[] = {{YUV420P, 0}, {NV12, 0}, {YUV420P, 24}, {NV12, 24}};
    for (const auto& c : cases) {
        const int format = c.format, padding = c.padding;
        SCOPED_TRACE(padding ? "padded rows" : "tight rows");
        preset.processing()->uploadQueueSize = 2;
        UploadTexture up(format, 1);
        GLTexture texture;
        ASSERT_TRUE(texture.createFbo(w, h, nullptr, GL_RGBA, GL_RGBA));
        // NV12 has one luma plane and one interleaved chroma plane; YUV420P has three. At 32x18
        // that is 32x18 plus 32x9 bytes, or 32x18 plus twice 16x9, and both add up to 864 bytes.
        const int planeCount = format == NV12 ? 2 : 3;
        const int rowBytes[3] = {w, format == NV12 ? w : w / 2, format == NV12 ? 0 : w / 2};
        const int rows[3] = {h, h / 2, format == NV12 ? 0 : h / 2};
        std::vector<Frame> frames;
        // Owns the copied planes until the case ends. Growing the outer vector moves the inner
        // ones without moving their bytes, so pointers already stored in the lambda's rows stay
        // valid while further planes are added.
        std::vector<std::vector<unsigned char>> planes;
        // Splits a tight frame into separately allocated planes and offers them to the uploader.
        // The width and height go only to enqueuePlanes; the rows described keep the full size, so
        // a call with another width changes just the size announced.
        auto queuePlanes = [&](const Frame& f, int width, int height) {
            BaseUploader::PlaneRows at[3];
            size_t offset = 0;
            for (int i = 0; i < planeCount; ++i) {
                const int pitch = rowBytes[i] + padding;
                // Padding that leaked into the picture would differ clearly from the expected
                // pixels. With a padding of 0 the rows fill the buffer and none of this value
                // remains.
                planes.emplace_back(size_t(pitch) * size_t(rows[i]), 0xEE); // padding a bright colour
                for (int r = 0; r < rows[i]; ++r)
                    std::copy_n(f.bytes.begin() + long(offset) + long(r) * rowBytes[i], rowBytes[i],
                                planes.back().begin() + long(r) * pitch);
                at[i] = {planes.back().data(), rowBytes[i], rows[i], pitch};
                // The offset advances by the tight plane size, since the source frame has no
                // padding; the pitch applies to the copy alone.
                offset += size_t(rowBytes[i]) * size_t(rows[i]);
            }
            return up.enqueuePlanes(at, planeCount, format, width, height);
        };
        for (int i = 0; i < 4; ++i)
            frames.push_back(makeFrame(format, w, h, 1, 20 + i));
        using Queued = BaseUploader::PlanesQueued;
        // NeedsWhole means nothing was queued and the caller has to hand over the same frame
        // through enqueue. Refused, further down, means the ring is full and the frame is lost.
        EXPECT_EQ(queuePlanes(frames[0], w, h), Queued::NeedsWhole) << format << ": the first frame of a size makes the ring";
        EXPECT_EQ(up.videoQueueSize(), 0);
        enqueueFrame(up, frames[0], format, w, h);
        // Drawing empties the ring again, so the next two frames fill its depth of 2 exactly and
        // the third meets a full ring.
        ASSERT_TRUE(draw(up, texture));
        EXPECT_EQ(queuePlanes(frames[1], w, h), Queued::Queued) << format;
        EXPECT_EQ(queuePlanes(frames[2], w, h), Queued::Queued) << format;
        EXPECT_EQ(queuePlanes(frames[3], w, h), Queued::Refused) << format << ": a full ring refuses the frame whole";
        EXPECT_EQ(up.videoQueueSize(), 2) << format;
        // The ring is still full here, yet the answer is NeedsWhole and not Refused: a differing
        // size takes precedence over a full ring. The two frames already queued must survive the
        // question.
        EXPECT_EQ(queuePlanes(frames[3], w / 2, h), Queued::NeedsWhole) << format << ": a frame of another size";
        EXPECT_EQ(up.videoQueueSize(), 2) << format;
        for (int i = 1; i <= 2; ++i) {
            ASSERT_TRUE(draw(up, texture)) << format;
            QString why;
            EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(texture.textureFbo()), frames[size_t(i)].expected, 3,
                                            &why))
                << format << " frame " << i << ": " << why.toStdString();
        }
        EXPECT_FALSE(draw(up, texture)) << format << ": the refused frame never appears";
    }
    expectNoGLError("planes");
}

// The texture tells the time its source gave each picture it shows: the pictures come out oldest
// first with their own times, one a full ring refused has its time on none, a repeat keeps the
// last picture's, and one queued without a time, or after the ring was cleared, has no other's.
TEST_F(FrameUpload, EachPictureTakenTellsTheTimeItWasQueuedWith)
{
    const int w = 32, h = 18;
    for (bool fromPlanes : {false, true}) {
        SCOPED_TRACE(fromPlanes ? "queued from its planes" : "queued whole");
        preset.processing()->uploadQueueSize = 2;
        UploadTexture up(YUV420P, 1);
        GLTexture texture;
        ASSERT_TRUE(texture.createFbo(w, h, nullptr, GL_RGBA, GL_RGBA));
        // -1 stands for "no time", both before the first picture and for a picture queued without
        // one.
        EXPECT_EQ(texture.pictureTime(), -1) << "no picture yet";
        std::vector<Frame> frames;
        for (int i = 0; i < 6; ++i)
            frames.push_back(makeFrame(YUV420P, w, h, 1, 30 + i));
        // The time is announced before the frame because it belongs to the next one queued. A
        // negative value skips the announcement, which makes a picture without a time.
        const auto queue = [&](const Frame& f, qint64 time) {
            if (time >= 0)
                up.setNextPictureTime(time);
            // At 32x18 the luma takes 576 bytes and each chroma plane 144, so the planes start at
            // 0, 576 and 720.
            const int quarter = w * h / 4;
            const BaseUploader::PlaneRows at[3] = {{f.bytes.data(), w, h, w},
                                                   {f.bytes.data() + w * h, w / 2, h / 2, w / 2},
                                                   {f.bytes.data() + w * h + quarter, w / 2, h / 2, w / 2}};
            // The first frame offered as planes gets NeedsWhole and is then queued whole, so its
            // time must outlast that first answer. A Refused frame is not tried again, which keeps
            // it out of the ring on both routes.
            if (!fromPlanes || up.enqueuePlanes(at, 3, YUV420P, w, h) == BaseUploader::PlanesQueued::NeedsWhole)
                enqueueFrame(up, f, YUV420P, w, h);
        };
        queue(frames[0], 40000);
        queue(frames[1], 73333);
        queue(frames[2], 106667); // the ring holds two: refused
        EXPECT_EQ(up.videoQueueSize(), 2);
        ASSERT_TRUE(draw(up, texture));
        EXPECT_EQ(texture.pictureTime(), 40000);
        ASSERT_TRUE(draw(up, texture));
        EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(texture.textureFbo()), frames[1].expected, 3));
        EXPECT_EQ(texture.pictureTime(), 73333);
        EXPECT_FALSE(draw(up, texture, true)) << "nothing new: the last picture again";
        EXPECT_EQ(texture.pictureTime(), 73333);
        // The refused frame's 106667 may still be pending if the uploader fails to discard it.
        // Queuing without a time exposes that: the picture must then tell -1.
        queue(frames[3], -1);
        queue(frames[4], 173333);
        ASSERT_TRUE(draw(up, texture));
        EXPECT_EQ(texture.pictureTime(), -1) << "a picture queued without a time";
        // One picture, timed 173333, is still queued. Clearing must drop its time along with it,
        // or the next picture would show 173333 instead of 206667.
        up.clear();
        queue(frames[5], 206667);
        ASSERT_TRUE(draw(up, texture));
        EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(texture.textureFbo()), frames[5].expected, 3));
        EXPECT_EQ(texture.pictureTime(), 206667) << "the cleared picture's time went with it";
        EXPECT_FALSE(draw(up, texture));
    }
    expectNoGLError("times");
}

TEST_F(FrameUpload, FramesTooShortOrOfUnqueuedFormatsLeaveTheUploaderAlone)
{
    UploadTexture up(YUV420P, 1);
    GLTexture texture;
    ASSERT_TRUE(texture.createFbo(16, 8, nullptr, GL_RGBA, GL_RGBA));
    EXPECT_FALSE(draw(up, texture)) << "nothing queued yet";
    std::vector<unsigned char> bytes(16 * 8 * 4, 128);
    // A 16x8 YUV420P frame needs 192 bytes and a BGRA one 512. Rows with 191 and 511 fail by a
    // single byte, while YUVJ420P has its full 192, so there the format alone is the reason. No
    // size exceeds the 512 bytes allocated above.
    struct Case {
        int format;
        int size;
        bool nullData;
    } cases[] = {{YUVJ420P, 192, false}, {NONE, 192, false}, {YUVA444P, 384, false}, {MJPG, 512, false},
                 {V210, 512, false},     {YUV420P, 191, false}, {YUV420P, 192, true}, {BGRA, 16 * 8 * 4 - 1, false}};
    for (const Case& c : cases) {
        up.enqueue(c.nullData ? nullptr : bytes.data(), c.size, c.format, {}, 16, 8, 16, 8);
        EXPECT_EQ(up.videoQueueSize(), 0) << c.format << " " << c.size;
        EXPECT_FALSE(draw(up, texture));
    }
    // A padded first frame (rows with extra bytes) sets the frame size.
    up.enqueue(bytes.data(), 200, YUV420P, {}, 16, 8, 16, 8);
    EXPECT_EQ(static_cast<UploadTextureGL*>(up.uploader())->frameSize(), 200);
    EXPECT_EQ(up.videoQueueSize(), 1);
}

TEST_F(FrameUpload, NullTextureDropsOneFrameAndRepeatRedrawsTheLast)
{
    for (int usage : {0, 1}) {
        preset.processing()->uploadUsage = usage;
        UploadTexture up(YUYV, 1);
        GLTexture texture;
        ASSERT_TRUE(texture.createFbo(16, 8, nullptr, GL_RGBA, GL_RGBA));
        const Frame a = makeFrame(YUYV, 16, 8, 1, 4);
        const Frame b = makeFrame(YUYV, 16, 8, 1, 5);
        enqueueFrame(up, a, YUYV, 16, 8);
        enqueueFrame(up, b, YUYV, 16, 8);
        // Without a texture the oldest frame is consumed undrawn and the result is false. Frame b
        // must therefore be the next one drawn.
        EXPECT_FALSE(up.updateTexture(nullptr, BaseUploader::TextureFbo, false, false, false, false, false));
        EXPECT_EQ(up.videoQueueSize(), 1);
        ASSERT_TRUE(draw(up, texture));
        EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(texture.textureFbo()), b.expected, 3));

        // Red wipes out frame b, so finding b again proves that the repeat really painted.
        fill(texture.textureFbo(), 1, 0, 0, 1);
        EXPECT_FALSE(draw(up, texture, true)) << "no whole frame queued";
        EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(texture.textureFbo()), b.expected, 3))
            << "the last frame is drawn again, usage " << usage;
        EXPECT_FALSE(draw(up, texture, false));
    }
}

TEST_F(FrameUpload, ScaledFramesAreQueuedAtTheTargetSize)
{
    UploadTexture up(UYVY, 1);
    std::vector<unsigned char> source(64 * 36 * 2);
    // Four UYVY bytes are Cb, Y, Cr, Y for two pixels. One flat colour throughout means scaling
    // can't alter the expected picture.
    for (size_t i = 0; i < source.size(); i += 4) {
        source[i] = 90, source[i + 1] = 81, source[i + 2] = 240, source[i + 3] = 81; // red
    }
    up.enqueue(source.data(), int(source.size()), UYVY, {}, 64, 36, 32, 18);
    auto* gl = static_cast<UploadTextureGL*>(up.uploader());
    // Scaling happens before the frame enters the ring: 4608 source bytes become 1152 queued ones.
    EXPECT_EQ(gl->frameSize(), 32 * 18 * 2);
    EXPECT_EQ(up.videoQueueSize(), 1);
    GLTexture texture;
    ASSERT_TRUE(texture.createFbo(32, 18, nullptr, GL_RGBA, GL_RGBA));
    ASSERT_TRUE(draw(up, texture));
    int rgb[3];
    // The arguments go luma first, unlike the byte order above. The flag matches colour standard
    // 1, which means BT.709 for packed 4:2:2.
    enginetest::yuvToRgb(81, 90, 240, true, rgb);
    EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(texture.textureFbo()),
                                    tqtest::solidImage(32, 18, rgb[0], rgb[1], rgb[2], 255), 3));
    // A scaled frame whose source bytes are too few is refused.
    up.enqueue(source.data(), 100, UYVY, {}, 64, 36, 32, 18);
    // The draw above emptied the ring, so 0 shows that the short frame wasn't added.
    EXPECT_EQ(up.videoQueueSize(), 0);
}

TEST_F(FrameUpload, TemporaryTargetIsClearedWhenTheDrawnSizeChangesOrTheFormatHasAlpha)
{
    GLTexture canvas, big, small;
    ASSERT_TRUE(canvas.createFbo(64, 36, nullptr, GL_RGBA, GL_RGBA)); // grows the temporary pair
    ASSERT_TRUE(big.createFbo(32, 18, nullptr, GL_RGBA, GL_RGBA));
    ASSERT_TRUE(small.createFbo(16, 8, nullptr, GL_RGBA, GL_RGBA));
    // Taken after the canvas has grown the pair. The textures drawn below are smaller, so the
    // target keeps room outside the drawn rectangle for the probe pixel.
    GLFramebufferObject* temp = textures->tempFbos(0);
    ASSERT_NE(temp, nullptr);
    // The order matters, since each case depends on the size drawn before it: 32x18, then 16x8
    // changes the size, the same size again is not cleared, BGRA clears because of its alpha, and
    // 32x18 changes the size once more.
    struct Case {
        GLTexture* texture;
        int format;
        bool cleared;
    } cases[] = {{&big, NV12, true}, {&small, NV12, true}, {&small, NV12, false}, {&small, BGRA, true},
                 {&big, NV12, true}};
    for (const Case& c : cases) {
        // A new uploader per case shows that the last drawn size is remembered outside the
        // uploader; otherwise the third case would be cleared too.
        UploadTexture up(c.format, 1);
        const int w = c.texture->width(), h = c.texture->height();
        const Frame f = makeFrame(c.format, w, h, 1, 7);
        enqueueFrame(up, f, c.format, w, h);
        // Opaque blue marks pixels that were not cleared; cleared ones read as transparent black.
        fill(temp, 0, 0, 1, 1);
        ASSERT_TRUE(up.updateTexture(c.texture, BaseUploader::TempTextureFbo, false, false, false, false, false));
        const QImage read = tqtest::readFramebuffer(temp);
        // A pixel outside the drawn rectangle (bottom-left origin) shows whether it was cleared.
        const int outsideY = read.height() - 1 - h;
        ASSERT_GE(outsideY, 0);
        if (c.cleared)
            EXPECT_TRUE(tqtest::pixelClose(read, 0, outsideY, 0, 0, 0, 0, 0)) << c.format << " " << w;
        else
            EXPECT_TRUE(tqtest::pixelClose(read, 0, outsideY, 0, 0, 255, 255, 0)) << c.format << " " << w;
        EXPECT_EQ(c.texture->uploadedRect(), c.texture->rect());
    }
}

TEST_F(FrameUpload, SnapshotShowsBlackBeforeAnyFrameAndTheQueuedFrameAfter)
{
    UploadTexture up(BGRA, 1);
    const QPixmap before = up.snapshot(QSize(32, 18));
    QImage image = ImageOps::converted(before.toImage(), QImage::Format_RGBA8888);
    EXPECT_TRUE(tqtest::pixelClose(image, 16, 9, 0, 0, 0, 255, 0));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0) << "rounded corners are transparent";

    std::vector<unsigned char> red(64 * 36 * 4);
    // BGRA order, so the third byte is red and the fourth alpha.
    for (size_t i = 0; i < red.size(); i += 4)
        red[i] = 0, red[i + 1] = 0, red[i + 2] = 255, red[i + 3] = 255;
    up.enqueue(red.data(), int(red.size()), BGRA, {}, 64, 36, 64, 36);
    image = ImageOps::converted(up.snapshot(QSize(32, 18)).toImage(), QImage::Format_RGBA8888);
    EXPECT_TRUE(tqtest::pixelClose(image, 16, 9, 255, 0, 0, 255, 2));
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    EXPECT_EQ(up.videoQueueSize(), 1) << "a snapshot does not consume the frame";
}

TEST_F(FrameUpload, UploadBufferLayoutsPerFormat)
{
    // A size of 0 means the slot must have no buffer. At 16x8 there are 128 pixels: planar luma
    // takes 128 bytes, NV12 chroma 64, packed 4:2:2 256, and UYVA 384 at three bytes a pixel.
    struct Case {
        int format;
        int sizes[6]; // Rgb, YCbCr, CbCr, Y, Cb, Cr for 16x8
    } cases[] = {
        {YUV420P, {0, 0, 0, 128, 32, 32}}, {YV12, {0, 0, 0, 128, 32, 32}}, {YUV422P, {0, 0, 0, 128, 64, 64}},
        {YUVA444P, {0, 0, 0, 128, 128, 128}}, {NV12, {0, 0, 64, 128, 0, 0}}, {UYVY, {0, 256, 0, 0, 0, 0}},
        {YUYV, {0, 256, 0, 0, 0, 0}}, {UYVA, {0, 384, 0, 0, 0, 0}}, {RGB24, {384, 0, 0, 0, 0, 0}},
        {RGBX, {512, 0, 0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        UploadBuffer buffers;
        ASSERT_TRUE(buffers.initialize(16, 16, 8, c.format)) << c.format;
        GLBuffer* slots6[6] = {buffers.bufferRgb(), buffers.bufferYCbCr(), buffers.bufferCbCr(),
                               buffers.bufferY(),   buffers.bufferCb(),    buffers.bufferCr()};
        for (int i = 0; i < 6; ++i) {
            if (c.sizes[i] == 0) {
                EXPECT_EQ(slots6[i], nullptr) << c.format << " slot " << i;
            } else {
                ASSERT_NE(slots6[i], nullptr) << c.format << " slot " << i;
                // The buffer is bound while its size is read, because GL reports the size of
                // whatever is bound to the target.
                slots6[i]->bind();
                EXPECT_EQ(slots6[i]->size(), c.sizes[i]) << c.format << " slot " << i;
                slots6[i]->release();
            }
        }
    }
    for (int refused : {NONE, YUVJ420P, NV21, V210, MJPG, TEXTURE}) {
        UploadBuffer buffers;
        EXPECT_FALSE(buffers.initialize(16, 16, 8, refused)) << refused;
    }
    // A format without a buffer layout leaves uploadBuffer null after setDirectSetting, so callers
    // have to test the pointer.
    UploadTexture unqueued(YUVJ420P, 1);
    unqueued.setDirectSetting(16, 8);
    EXPECT_EQ(unqueued.uploadBuffer(), nullptr);
    UploadTexture queued(NV12, 1);
    queued.setDirectSetting(16, 8);
    ASSERT_NE(queued.uploadBuffer(), nullptr);
    EXPECT_EQ(queued.uploadBuffer()->width(), 16);
}

// A plain TEST without the fixture: constructing an UploadTexture and asking isAlpha or
// videoQueueSize must work without the GL setup the other tests get.
TEST(FrameUploadSizes, FrameBytesAlphaAndInterlacedResize)
{
    // YUV420P takes 1.5 bytes a pixel, so 1920x1080 gives 3110400. An unqueued format or a zero
    // width gives 0 bytes.
    struct Bytes {
        int format, width, height, bytes;
    } bytes[] = {{YUV420P, 1920, 1080, 3110400}, {NV12, 16, 8, 192},  {UYVY, 640, 360, 460800},
                 {UYVA, 16, 8, 384},             {RGB24, 16, 8, 384}, {RGBA, 16, 8, 512},
                 {YUVJ420P, 16, 8, 0},           {YUV420P, 0, 8, 0}};
    for (const Bytes& b : bytes)
        EXPECT_EQ(UploadTextureGL::frameBytes(b.format, b.width, b.height), b.bytes) << b.format;

    for (int format : kAllFormats) {
        UploadTexture up(format, 1);
        EXPECT_EQ(up.isAlpha(), format == UYVA || format == ARGB || format == BGRA || format == RGBA) << format;
        EXPECT_EQ(up.videoQueueSize(), 0);
    }

    // The size is halved while the width stays at or above the target: 1920 for 640 stops at 960,
    // because 480 would be too small, while 400 allows 480. A target of 0 leaves the size alone.
    // An odd height is rounded up to even: 486 halves to 243 and becomes 244.
    struct Resize {
        int width, height, target;
        QSize expected;
    } resizes[] = {{1920, 1080, 640, {960, 540}}, {1920, 1080, 1280, {1920, 1080}}, {720, 486, 240, {360, 244}},
                   {1920, 1080, 0, {1920, 1080}}, {1920, 1080, 400, {480, 270}}};
    for (const Resize& r : resizes)
        EXPECT_EQ(UploadTextureGL::bestInterlacedResize(r.width, r.height, r.target, 0), r.expected) << r.target;
}

// The processing thread draws with its own context, which shares objects with the test's.
TEST_F(FrameUpload, UploadOnAWorkerThreadWithASharedContext)
{
    QOpenGLContext* shareWith = QOpenGLContext::currentContext();
    ASSERT_NE(shareWith, nullptr);
    QOffscreenSurface surface;
    surface.setFormat(shareWith->format());
    surface.create();
    auto context = std::make_unique<QOpenGLContext>();
    context->setFormat(shareWith->format());
    // Sharing has to be set before create(), which is when it takes effect.
    context->setShareContext(shareWith);
    ASSERT_TRUE(context->create());

    UploadTexture up(NV12, 1);
    const Frame f = makeFrame(NV12, 32, 18, 1, 9);
    enqueueFrame(up, f, NV12, 32, 18); // queued on this (producing) thread

    // Runs on the worker and keeps its results in fields. The test reads them after wait() has
    // returned, so they need no lock.
    struct Body : IProcessingThread {
        QOpenGLContext* context = nullptr;
        QOffscreenSurface* surface = nullptr;
        UploadTexture* up = nullptr;
        bool current = false, drawn = false;
        QImage picture;
        void processingThread() override
        {
            current = context->makeCurrent(surface);
            if (!current) {
                // A QOpenGLContext can be moved only from the thread it lives in, so the worker
                // must hand it back on this early exit as well; the test thread couldn't fetch it.
                context->moveToThread(home);
                return;
            }
            {
                // The inner scope destroys the texture while the context is still current, so its
                // GL objects can be released.
                GLTexture texture;
                if (texture.createFbo(32, 18, nullptr, GL_RGBA, GL_RGBA)) {
                    drawn = up->updateTexture(&texture, BaseUploader::TextureFbo, false, false, false, false, false);
                    picture = tqtest::readFramebuffer(texture.textureFbo());
                }
            }
            // The context must not be current anywhere when it moves to another thread, hence this
            // order.
            context->doneCurrent();
            context->moveToThread(home);
        }
        QThread* home = nullptr;
    } body;
    body.context = context.get();
    body.surface = &surface;
    body.up = &up;
    body.home = QThread::currentThread();
    {
        WorkerThread thread(&body);
        // The context is handed over before the thread starts, so processingThread finds it
        // already living in its own thread.
        context->moveToThread(&thread);
        thread.start();
        ASSERT_TRUE(thread.wait(30000));
    }
    // Checked first, so a context that couldn't be made current isn't mistaken for a drawing
    // failure.
    ASSERT_TRUE(body.current);
    EXPECT_TRUE(body.drawn);
    QString why;
    EXPECT_TRUE(tqtest::imagesClose(body.picture, f.expected, 3, &why)) << why.toStdString();
    // The uploader is destroyed when the test ends, so the shared test context is made current
    // before that.
    tqtest::GLTestContext::shared()->makeCurrent();
}

TEST_F(FrameUpload, RgbFlagsPremultiplyAndFlipOnBothPaths)
{
    const int w = 16, h = 8;
    std::vector<unsigned char> bgra(size_t(w * h * 4));
    // Channels are numbered red, green, blue, alpha. Green changes with x and blue with the row,
    // so a mirrored or flipped picture can't match; the alpha of 128 makes premultiplying visible.
    auto colour = [](int x, int row, int c) { return c == 0 ? 200 : c == 1 ? (x * 13) % 256 : c == 2 ? row * 30 : 128; };
    for (int row = 0; row < h; ++row)
        for (int x = 0; x < w; ++x) {
            unsigned char* p = &bgra[size_t((row * w + x) * 4)];
            p[0] = (unsigned char)colour(x, row, 2), p[1] = (unsigned char)colour(x, row, 1);
            p[2] = (unsigned char)colour(x, row, 0), p[3] = (unsigned char)colour(x, row, 3);
        }
    struct Case {
        bool sourcePremultiplied, premultiplyOutput, flip;
    } cases[] = {{false, false, false}, {false, true, false}, {true, true, false}, {false, false, true}};
    for (int usage : {0, 1}) {
        preset.processing()->uploadUsage = usage;
        for (const Case& c : cases) {
            UploadTexture up(BGRA, 1);
            GLTexture texture;
            ASSERT_TRUE(texture.createFbo(w, h, nullptr, GL_RGBA, GL_RGBA));
            up.enqueue(bgra.data(), int(bgra.size()), BGRA, {}, w, h, w, h);
            ASSERT_TRUE(up.updateTexture(&texture, BaseUploader::TextureFbo, false, c.sourcePremultiplied,
                                         c.premultiplyOutput, c.flip, false));
            QImage expected(w, h, QImage::Format_RGBA8888);
            for (int row = 0; row < h; ++row)
                for (int x = 0; x < w; ++x) {
                    int r = colour(x, row, 0), g = colour(x, row, 1), b = colour(x, row, 2), a = colour(x, row, 3);
                    // Without premultiplied output the picture is expected opaque. With it,
                    // straight colours are scaled by alpha, so red 200 becomes 200 * 128 / 255 =
                    // 100, while an already premultiplied source keeps its values and is not
                    // scaled twice.
                    if (!c.premultiplyOutput) {
                        a = 255;
                    } else if (!c.sourcePremultiplied) {
                        r = r * a / 255, g = g * a / 255, b = b * a / 255;
                    }
                    // Unflipped, the first source row ends up at the bottom of the image read
                    // back: row 0 of 8 lands on row 7. With flip it stays on row 0.
                    expected.setPixelColor(x, c.flip ? row : h - 1 - row, QColor(r, g, b, a));
                }
            QString why;
            EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(texture.textureFbo()), expected, 2, &why))
                << "usage " << usage << " flags " << c.sourcePremultiplied << c.premultiplyOutput << c.flip << ": "
                << why.toStdString();
        }
    }
}

TEST_F(FrameUpload, PaddedRgbRowsGiveTheTightPicture)
{
    // 720-wide frames whose rows carry padding, also by a byte count no pixel size divides.
    const int w = 720, h = 8;
    // A tight RGB24 row has 2160 bytes. Pitches of 2164 and 2161 are not whole numbers of 3-byte
    // pixels, so a row length counted in pixels can't express them, whereas 2304 is 768 pixels and
    // the BGRA pitch of 2944 is 736.
    struct Case {
        int format, bytes, pitch;
    } cases[] = {{RGB24, 3, w * 3 + 4}, {RGB24, 3, w * 3 + 1}, {RGB24, 3, 2304}, {BGRA, 4, w * 4 + 64}};
    for (const Case& c : cases) {
        SCOPED_TRACE(QString("format %1 pitch %2").arg(c.format).arg(c.pitch).toStdString());
        const Frame f = makeFrame(c.format, w, h, 0, 5);
        // The filler marks the padding, so a wrong pitch would shift it into the picture.
        std::vector<unsigned char> padded(size_t(c.pitch * h), 0xa5);
        for (int y = 0; y < h; ++y)
            std::memcpy(&padded[size_t(y * c.pitch)], &f.bytes[size_t(y * w * c.bytes)], size_t(w * c.bytes));
        for (int usage : {0, 1}) {
            preset.processing()->uploadUsage = usage;
            GLTexture texture;
            ASSERT_TRUE(texture.createFbo(w, h, nullptr, GL_RGBA, GL_RGBA));
            UploadTexture up(c.format, 0);
            // The pitch is passed in bytes. The comparison is with the tight frame's picture, so
            // the padding has to disappear on both upload paths.
            up.enqueue(padded.data(), int(padded.size()), c.format, {c.pitch}, w, h, w, h);
            ASSERT_EQ(up.videoQueueSize(), 1);
            ASSERT_TRUE(draw(up, texture));
            QString why;
            EXPECT_TRUE(tqtest::imagesClose(tqtest::readFramebuffer(texture.textureFbo()), f.expected, 3, &why))
                << "usage " << usage << ": " << why.toStdString();
        }
    }
}
