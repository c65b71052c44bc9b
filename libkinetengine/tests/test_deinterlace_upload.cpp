/*
 * Checks field handling on the GPU and in memory. The GPU tests send a picture of red and blue
 * rows through Deinterlace::processing, from an uploader's queue or a decoder callback, and judge
 * the result by the colours in temporary frame-buffer 0: a single colour means one field, purple
 * means blended fields, stripes mean an unchanged picture. One texture carries the interlace
 * buffer and the pending second field from call to call, so the order of the ticks matters. The
 * memory tests copy one field out of plane buffers and AVFrames, compare it row by row, and hold
 * it against the ffmpeg tool's own field filter.
 */
#include "EngineGpuSupport.h"

#include "libcommon/constants/SharedConstants.h"
#include "libkinetengine/gpu/Deinterlace.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "libkinetengine/gpu/UploadTexture.h"
#include "testsupport/ImageCompare.h"
#include "testsupport/MediaFixtures.h"

#include <QFile>

#include <gtest/gtest.h>

#include <vector>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

using enginetest::EngineGpuTest;

namespace {

// The even height gives both fields the same 18 rows, and the stripes put one colour in each
// field.
const int kW = 64;
const int kH = 36;

// A BGRA picture whose even rows are red and odd rows blue.
std::vector<unsigned char> stripedFrame()
{
    std::vector<unsigned char> bytes(size_t(kW) * kH * 4);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) {
            // Rows are packed without padding, four bytes to a pixel: x 3 in row 1 starts at (1 *
            // 64 + 3) * 4 = 268.
            unsigned char* p = &bytes[(size_t(y) * kW + x) * 4];
            const bool even = (y % 2) == 0;
            p[0] = even ? 0 : 255; // B
            p[1] = 0;
            p[2] = even ? 255 : 0; // R
            p[3] = 255;
        }
    }
    return bytes;
}

// Queues one striped picture. The pixel buffer is local, so the pointer handed to enqueue is valid
// only until this function returns. The line size is 64 * 4 = 256 bytes.
void enqueueStripes(UploadTexture& up)
{
    std::vector<unsigned char> bytes = stripedFrame();
    up.enqueue(bytes.data(), int(bytes.size()), EnumType::BGRA, {kW * 4}, kW, kH, kW, kH);
}

// Builds the tick that processing is asked to serve. At the high rate one 25 fps frame spans two
// ticks of 50, with phase 1 for the first field and phase 2 for the second.
TimeStamp stamp(bool highRate, int phase)
{
    TimeStamp s;
    s.highRate = highRate;
    s.frameRate = highRate ? 50.0 : 25.0;
    s.phase = phase;
    return s;
}

// Verdict on a whole picture. Red is the field of even rows, Blue the field of odd rows, Purple
// their average, and Stripes both fields still interleaved.
enum class Look { Red, Blue, Purple, Stripes, Other };

const char* name(Look look)
{
    switch (look) {
    case Look::Red: return "red";
    case Look::Blue: return "blue";
    case Look::Purple: return "purple";
    case Look::Stripes: return "stripes";
    default: return "other";
    }
}

// What the inner rows of temporary frame-buffer 0 show.
Look lookOf(const QImage& picture)
{
    // One column is enough, because a row of the test picture has the same colour along its whole
    // width.
    auto colour = [&](int y) { return picture.pixelColor(kW / 2, y); };
    // The margin of 40 per channel absorbs rounding in the shaders and still keeps the verdicts
    // apart: red and purple differ by 127 in the red channel.
    auto near = [](const QColor& c, int r, int g, int b) {
        return qAbs(c.red() - r) <= 40 && qAbs(c.green() - g) <= 40 && qAbs(c.blue() - b) <= 40;
    };
    bool allRed = true, allBlue = true, allPurple = true, stripes = true;
    // Four rows at the top and bottom are left out, where a filter has no neighbour on one side.
    // The last row tested is 31, so y + 1 below stays inside the picture.
    for (int y = 4; y < kH - 4; ++y) {
        const QColor c = colour(y);
        allRed = allRed && near(c, 255, 0, 0);
        allBlue = allBlue && near(c, 0, 0, 255);
        allPurple = allPurple && near(c, 128, 0, 128);
        // Stripes asks for a visible change between every tested row and the one under it. A
        // single pair of like rows turns the verdict into Other.
        stripes = stripes && !near(colour(y), colour(y + 1).red(), colour(y + 1).green(), colour(y + 1).blue());
    }
    // The solid verdicts exclude one another, since no colour is within the margin of two of them,
    // so the order of these checks does not affect the result.
    if (allRed)
        return Look::Red;
    if (allBlue)
        return Look::Blue;
    if (allPurple)
        return Look::Purple;
    return stripes ? Look::Stripes : Look::Other;
}

} // namespace

class DeinterlaceUpload : public EngineGpuTest {
protected:
    // A skip or fatal failure inside the base SetUp returns from that function alone, so it has to
    // be asked for here before the texture is made.
    void SetUp() override
    {
        EngineGpuTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ASSERT_TRUE(texture.createFbo(kW, kH, nullptr, GL_RGBA, GL_RGBA));
    }
    // Reads the picture back from the GPU at the moment of the call, so it has to come after the
    // processing call it judges and before the next one.
    Look shown() { return lookOf(tqtest::readFramebuffer(textures->tempFbos(0))); }

    // Target of the uploads and keeper of the state between calls: its interlace buffer and its
    // second-field flag. GoogleTest builds a new fixture for each test, so this state lasts for
    // one test and is shared by all loops inside it.
    GLTexture texture;
};

TEST_F(DeinterlaceUpload, NoneDeletesTheInterlaceBufferAndUploadsUnchanged)
{
    // The buffer is made up front so that its removal can be seen. In the second pass of the loop
    // it is already gone, which checks that processing copes with that and does not make a new
    // one.
    texture.createInterlaceFbo();
    ASSERT_NE(texture.interlaceFbo(), nullptr);
    for (bool highRate : {false, true}) {
        UploadTexture up(EnumType::BGRA, 1);
        enqueueStripes(up);
        const TimeStamp s = stamp(highRate, 1);
        EXPECT_TRUE(Deinterlace::processing(&s, EnumType::DeinterlaceNone, EnumType::FieldOrderTopFirst, &texture,
                                            &up, true, false, false, false, false));
        EXPECT_EQ(texture.interlaceFbo(), nullptr);
        EXPECT_EQ(shown(), Look::Stripes) << "high rate " << highRate;
        // Nothing queued: nothing new.
        EXPECT_FALSE(Deinterlace::processing(&s, EnumType::DeinterlaceNone, EnumType::FieldOrderTopFirst, &texture,
                                             &up, true, false, false, false, false));
    }
    expectNoGLError("none");
}

TEST_F(DeinterlaceUpload, FrameRateDeinterlacesOneFrameInto0ByOrder)
{
    // Discard keeps one field: the upper one for every order but 2.
    struct Case {
        // The table must start with the top-first order: its colour is stored in topFirst and the
        // later entries are compared with it.
        EnumType::DeinterlaceType type;
        EnumType::FieldOrder order;
        bool sameAsTopFirst;
    };
    const Case cases[] = {
        {EnumType::DeinterlaceDiscard, EnumType::FieldOrderTopFirst, true},
        {EnumType::DeinterlaceDiscard, EnumType::FieldOrderUnset, true},
        {EnumType::DeinterlaceDiscard, EnumType::FieldOrderProgressive, true},
        {EnumType::DeinterlaceDiscard, EnumType::FieldOrderBottomFirst, false},
    };
    // Comparing the entries with each other, not with a fixed colour, leaves open whether the
    // upper field is the red or the blue one once the picture is on the GPU.
    Look topFirst = Look::Other;
    for (const Case& c : cases) {
        UploadTexture up(EnumType::BGRA, 1);
        enqueueStripes(up);
        const TimeStamp s = stamp(false, 1);
        // The first flag asks for the first frame to be skipped, yet the call has to report true.
        // At the frame rate that flag holds nothing back; it matters at the field rate.
        ASSERT_TRUE(Deinterlace::processing(&s, c.type, c.order, &texture, &up, true, false, false, false, false));
        ASSERT_NE(texture.interlaceFbo(), nullptr);
        // Rows 10 and 11 belong to different fields. If they had the same colour, the fields would
        // have been merged before reaching the interlace buffer, and the second field could no
        // longer be taken from it.
        EXPECT_EQ(tqtest::readFramebuffer(texture.interlaceFbo()).pixelColor(kW / 2, 10) ==
                      tqtest::readFramebuffer(texture.interlaceFbo()).pixelColor(kW / 2, 11),
                  false)
            << "the interlace buffer holds the frame as uploaded";
        const Look look = shown();
        EXPECT_TRUE(look == Look::Red || look == Look::Blue) << "order " << c.order << ": " << name(look);
        if (c.order == EnumType::FieldOrderTopFirst) {
            topFirst = look;
        } else {
            EXPECT_EQ(look == topFirst, c.sameAsTopFirst) << "order " << c.order << ": " << name(look);
        }
        // Without a new frame nothing is reported.
        EXPECT_FALSE(Deinterlace::processing(&s, c.type, c.order, &texture, &up, true, false, false, false, false));
    }
    UploadTexture up(EnumType::BGRA, 1);
    enqueueStripes(up);
    const TimeStamp s = stamp(false, 1);
    // Red and blue rows average to about (128, 0, 128), which lookOf calls purple. A result from
    // one field alone would stay red or blue.
    ASSERT_TRUE(Deinterlace::processing(&s, EnumType::DeinterlaceBlend, EnumType::FieldOrderTopFirst, &texture, &up,
                                        false, false, false, false, false));
    EXPECT_EQ(shown(), Look::Purple) << "blend averages neighbouring rows";
    expectNoGLError("frame rate");
}

TEST_F(DeinterlaceUpload, FieldRateShowsBothFieldsOfAnUploadersFrame)
{
    // One tick: its phase, whether a frame is queued before it, the result wanted from processing,
    // and whether the texture should still owe a second field afterwards.
    struct Step {
        int phase;
        bool enqueue;
        bool expected;
        bool pendingAfter;
    };
    struct Case {
        bool skipFirstFrame;
        std::vector<Step> steps;
    };
    // In the first sequence tick 1 stores a frame but reports false, and tick 2 still shows its
    // second field. The next pair reports both fields. In the last pair no frame arrives and no
    // field is owed, so both ticks report false. The second sequence ends with a repeated phase 2,
    // which finds the field already used.
    const Case cases[] = {
        // The first call makes the interlace buffer and is reported only without skipping.
        {true, {{1, true, false, true}, {2, false, true, false}, {1, true, true, true}, {2, false, true, false},
                {1, false, false, false}, {2, false, false, false}}},
        {false, {{1, true, true, true}, {2, false, true, false}, {2, false, false, false}}},
    };
    for (const Case& c : cases) {
        // The texture outlives a case, so the buffer and the flag are both cleared. With a buffer
        // left over, the opening tick would not count as the first one and the skip would not be
        // tested.
        texture.deleteInterlaceFbo();
        texture.setSecondFieldPending(false);
        UploadTexture up(EnumType::BGRA, 1);
        Look first = Look::Other;
        int index = 0;
        for (const Step& step : c.steps) {
            if (step.enqueue)
                enqueueStripes(up);
            const TimeStamp s = stamp(true, step.phase);
            // Although the type is Blend, the picture has to be plain red or blue: at the field
            // rate a tick shows one field, and blending belongs to the frame rate.
            EXPECT_EQ(Deinterlace::processing(&s, EnumType::DeinterlaceBlend, EnumType::FieldOrderTopFirst, &texture,
                                              &up, c.skipFirstFrame, false, false, false, false),
                      step.expected)
                << "skip " << c.skipFirstFrame << " step " << index;
            EXPECT_EQ(texture.secondFieldPending(), step.pendingAfter) << "step " << index;
            if (step.expected) {
                const Look look = shown();
                EXPECT_TRUE(look == Look::Red || look == Look::Blue) << "step " << index << ": " << name(look);
                // After a skipped opening tick, first is still Other, so the comparison at phase 2
                // passes with either colour. It gains force with the next pair, where phase 1 has
                // stored its colour.
                if (step.phase == 1) {
                    first = look;
                } else {
                    EXPECT_NE(look, first) << "the second tick shows the other field";
                }
            }
            ++index;
        }
    }
    expectNoGLError("field rate");
}

TEST_F(DeinterlaceUpload, DecoderPathUploadsThroughItsDecoder)
{
    UploadTexture up(EnumType::BGRA, 1);
    std::vector<int> usages;
    bool hasPicture = true;
    // The callback notes the usage before it looks for a picture, so a call that yields nothing is
    // recorded too. It captures hasPicture by reference, which lets the loop below switch pictures
    // on and off.
    const Deinterlace::DecoderUpload decoder = [&](GLTexture* t, BaseUploader::TextureUsagesFlag usage) {
        usages.push_back(int(usage));
        if (!hasPicture)
            return false;
        enqueueStripes(up);
        return up.updateTexture(t, usage, false, false, false, false, false);
    };
    // One call with its wanted outcome. The usage tells which buffer the decoder must be asked to
    // fill. A look of Other means that the colours are not checked for this step.
    struct Step {
        bool highRate;
        int phase;
        EnumType::DeinterlaceType type;
        bool picture;
        bool expected;
        int usage; // 0: no upload
        Look look;
    };
    // The steps build on each other through the shared texture. Without a picture at phase 1 the
    // call reports false, yet the following phase 2 reports true, because the decoder path shows
    // the other field of whatever the buffer holds. The uploader path differs here: it reports
    // false when no second field is pending. The closing None step removes the buffer again.
    const Step steps[] = {
        {false, 1, EnumType::DeinterlaceNone, true, true, BaseUploader::TempTextureFbo, Look::Stripes},
        {false, 1, EnumType::DeinterlaceBlend, true, true, BaseUploader::InterlaceFbo, Look::Purple},
        {false, 1, EnumType::DeinterlaceBlend, false, false, BaseUploader::InterlaceFbo, Look::Other},
        // The interlace buffer exists already: both ticks count even when skipping.
        {true, 1, EnumType::DeinterlaceDiscard, true, true, BaseUploader::InterlaceFbo, Look::Other},
        // The second tick shows the other field of what is there, without uploading.
        {true, 2, EnumType::DeinterlaceDiscard, true, true, 0, Look::Other},
        {true, 1, EnumType::DeinterlaceDiscard, false, false, BaseUploader::InterlaceFbo, Look::Other},
        {true, 2, EnumType::DeinterlaceDiscard, false, true, 0, Look::Other},
        {false, 1, EnumType::DeinterlaceNone, true, true, BaseUploader::TempTextureFbo, Look::Stripes},
    };
    Look field1 = Look::Other;
    int index = 0;
    for (const Step& step : steps) {
        usages.clear();
        hasPicture = step.picture;
        const TimeStamp s = stamp(step.highRate, step.phase);
        EXPECT_EQ(Deinterlace::processing(&s, step.type, EnumType::FieldOrderTopFirst, &texture, decoder, true),
                  step.expected)
            << "step " << index;
        if (step.usage == 0) {
            EXPECT_TRUE(usages.empty()) << "step " << index;
        } else {
            // Comparing the whole list also checks the count: the decoder must be asked exactly
            // once, since a second request could consume another picture.
            EXPECT_EQ(usages, std::vector<int>{step.usage}) << "step " << index;
        }
        if (step.look != Look::Other) {
            EXPECT_EQ(shown(), step.look) << "step " << index;
        }
        // Stores the first field's colours for the phase 2 step that follows. Steps without a
        // picture are left out, so the stored image belongs to a real upload.
        if (step.highRate && step.picture && step.phase == 1)
            field1 = shown();
        if (step.highRate && step.phase == 2 && step.picture) {
            EXPECT_NE(shown(), field1) << "step " << index;
        }
        // The interlace buffer has to survive steps that bring no picture and go away as soon as
        // the type is None.
        EXPECT_EQ(texture.interlaceFbo() != nullptr, step.type != EnumType::DeinterlaceNone) << "step " << index;
        ++index;
    }
    expectNoGLError("decoder");
}

TEST_F(DeinterlaceUpload, FieldRateFirstCallWithDecoderHonoursSkip)
{
    for (bool skip : {true, false}) {
        texture.deleteInterlaceFbo();
        // This decoder claims success without uploading, so the test looks at the return value and
        // the buffer and says nothing about colours.
        const Deinterlace::DecoderUpload decoder = [](GLTexture*, BaseUploader::TextureUsagesFlag) { return true; };
        const TimeStamp s = stamp(true, 1);
        EXPECT_EQ(Deinterlace::processing(&s, EnumType::DeinterlaceBlend, EnumType::FieldOrderTopFirst, &texture,
                                          decoder, skip),
                  !skip);
        // The buffer must exist even when the call was skipped. Otherwise the next tick would
        // count as the first again and skipping would not end.
        EXPECT_NE(texture.interlaceFbo(), nullptr);
    }
}

TEST_F(DeinterlaceUpload, MissingPartsReportNothing)
{
    UploadTexture up(EnumType::BGRA, 1);
    // A frame is waiting in the queue, so a false result comes from the absent texture, uploader
    // or decoder and not from a lack of pictures.
    enqueueStripes(up);
    const TimeStamp s = stamp(false, 1);
    EXPECT_FALSE(Deinterlace::processing(&s, EnumType::DeinterlaceBlend, EnumType::FieldOrderTopFirst, nullptr, &up,
                                         false, false, false, false, false));
    EXPECT_FALSE(Deinterlace::processing(&s, EnumType::DeinterlaceBlend, EnumType::FieldOrderTopFirst, &texture,
                                         static_cast<UploadTexture*>(nullptr), false, false, false, false, false));
    EXPECT_FALSE(Deinterlace::processing(&s, EnumType::DeinterlaceBlend, EnumType::FieldOrderTopFirst, &texture,
                                         Deinterlace::DecoderUpload(), false));
}

// ---- field copies in memory ----

namespace {

// Place of one plane in a shared buffer: byte offset of its first row, bytes from one row to the
// next, and number of rows.
struct PlaneInfo {
    qint64 offset;
    int line;
    int height;
};

// Fills each plane's row r with bytes tagging plane and row.
void fillRows(std::vector<unsigned char>& buffer, const std::vector<PlaneInfo>& planes)
{
    // Neighbouring rows differ by 7 in every byte, so a copy that takes the wrong field is
    // noticed. Row 3 of the first plane starts with 21, its byte 2 is 23.
    for (size_t p = 0; p < planes.size(); ++p) {
        for (int r = 0; r < planes[p].height; ++r) {
            for (int x = 0; x < planes[p].line; ++x)
                buffer[size_t(planes[p].offset + qint64(r) * planes[p].line + x)] =
                    static_cast<unsigned char>((r * 7 + int(p) * 61 + x) & 0xff);
        }
    }
}

} // namespace

TEST(DeinterlaceField, CopiesOneFieldOfEveryPlane)
{
    struct Case {
        int format;
        int width;
        int height;
        EnumType::FieldOrder order;
        std::vector<int> expectedRows; // per plane
    };
    // The odd heights show the rounding. Of 1081 rows the top field has 541, while the progressive
    // order starts at row 0 too but takes 540 and drops the last row. Chroma of 541 rows splits
    // the same way into 271 or 270. Of 5 BGRA rows the bottom field has rows 1 and 3.
    const Case cases[] = {
        {EnumType::YUV420P, 1920, 1080, EnumType::FieldOrderBottomFirst, {540, 270, 270}},
        {EnumType::YUV420P, 1920, 1081, EnumType::FieldOrderTopFirst, {541, 271, 271}},
        {EnumType::YUV420P, 1920, 1081, EnumType::FieldOrderProgressive, {540, 270, 270}},
        {EnumType::YV12, 64, 36, EnumType::FieldOrderUnset, {18, 9, 9}},
        {EnumType::YUV422P, 64, 36, EnumType::FieldOrderBottomFirst, {18, 18, 18}},
        {EnumType::NV12, 64, 37, EnumType::FieldOrderTopFirst, {19, 10}},
        {EnumType::BGRA, 64, 5, EnumType::FieldOrderBottomFirst, {2}},
    };
    for (const Case& c : cases) {
        const bool halfRows = c.format != EnumType::YUV422P;
        std::vector<PlaneInfo> planes;
        QList<int> lines;
        // BGRA is a single plane with four bytes a pixel, so 64 pixels need a line of 256 bytes.
        // The other formats here have one luma byte a pixel.
        const int luma = c.format == EnumType::BGRA ? c.width * 4 : c.width;
        planes.push_back({0, luma, c.height});
        lines << luma;
        const qint64 plane1 = qint64(luma) * c.height;
        const int chromaHeight = halfRows ? (c.height + 1) / 2 : c.height;
        // NV12 interleaves both chroma channels in one plane, which makes its line as long as the
        // luma line at half the rows.
        if (c.format == EnumType::NV12) {
            planes.push_back({plane1, luma, chromaHeight});
            lines << luma;
        } else if (c.format != EnumType::BGRA) {
            // The third plane's offset comes from the luma size. At 1920x1081 the luma takes
            // 2075520 bytes and a quarter of it is 518880, but 541 chroma rows of 960 bytes need
            // 519360, so the planes overlap by 480 bytes.
            const qint64 plane2 = plane1 + (halfRows ? plane1 / 4 : plane1 / 2);
            planes.push_back({plane1, luma / 2, chromaHeight});
            planes.push_back({plane2, luma / 2, chromaHeight});
            lines << luma / 2 << luma / 2;
        }
        // Each plane is read with the line size of its entry; keep the planes apart by it.
        for (size_t p = 1; p < planes.size(); ++p)
            planes[p].line = lines.at(int(p));
        // The buffer must reach the furthest end of any plane. Adding up the plane sizes would not
        // give that where planes overlap.
        qint64 end = 0;
        for (const PlaneInfo& plane : planes)
            end = qMax(end, plane.offset + qint64(plane.line) * plane.height);
        std::vector<unsigned char> src(size_t(end) + 16, 0), dst(size_t(end) + 16, 0xEE);
        // With an odd height the second and third planes overlap in this layout: fill and
        // check plane by plane, so each check sees its own plane's rows.
        for (int p = int(planes.size()) - 1; p >= 0; --p) {
            // Both buffers are reset for each plane, so rows left by the previous pass cannot
            // satisfy this check. The 0xEE in dst marks bytes that the copy did not touch.
            std::fill(src.begin(), src.end(), 0);
            std::fill(dst.begin(), dst.end(), 0xEE);
            fillRows(src, {planes[size_t(p)]});
            ASSERT_TRUE(Deinterlace::copyPictureField(dst.data(), src.data(), lines, c.format, c.height, c.order));
            const PlaneInfo& plane = planes[size_t(p)];
            const int rows = Deinterlace::fieldRows(plane.height, c.order);
            EXPECT_EQ(rows, c.expectedRows[size_t(p)]) << "format " << c.format << " plane " << p;
            // Row r of the field comes from picture row first + 2 * r: row 2 of a bottom field is
            // picture row 5.
            const int first = c.order == EnumType::FieldOrderBottomFirst ? 1 : 0;
            // Stops at the first wrong row, so one bad plane gives one message and not hundreds.
            bool same = true;
            for (int r = 0; r < rows && same; ++r) {
                const unsigned char* got = &dst[size_t(plane.offset + qint64(r) * plane.line)];
                const unsigned char* want = &src[size_t(plane.offset + qint64(first + 2 * r) * plane.line)];
                same = std::equal(got, got + plane.line, want);
                EXPECT_TRUE(same) << "format " << c.format << " plane " << p << " row " << r;
            }
            // Nothing past the field's rows of the last plane is written.
            if (p == int(planes.size()) - 1) {
                EXPECT_EQ(dst[size_t(plane.offset + qint64(rows) * plane.line)], 0xEE) << "format " << c.format;
            }
        }
    }
}

TEST(DeinterlaceField, RefusesPicturesThatDoNotFit)
{
    // Both buffers hold 4608 bytes, more than the 3456 a 64x36 YUV420P picture needs, so a refusal
    // is due to the arguments under test.
    std::vector<unsigned char> a(64 * 36 * 2), b(64 * 36 * 2);
    struct Case {
        unsigned char* dst;
        const unsigned char* src;
        QList<int> lines;
        int format;
        int height;
    };
    // In turn: no target, no source, too few line sizes for three planes, too many for one plane,
    // no rows, and a plane with an empty line.
    const Case cases[] = {
        {nullptr, a.data(), {64, 32, 32}, EnumType::YUV420P, 36},
        {b.data(), nullptr, {64, 32, 32}, EnumType::YUV420P, 36},
        {b.data(), a.data(), {64}, EnumType::YUV420P, 36},
        {b.data(), a.data(), {64, 64}, EnumType::BGRA, 36},
        {b.data(), a.data(), {64, 32, 32}, EnumType::YUV420P, 0},
        {b.data(), a.data(), {64, 0, 32}, EnumType::YUV420P, 36},
    };
    for (const Case& c : cases)
        EXPECT_FALSE(Deinterlace::copyPictureField(c.dst, c.src, c.lines, c.format, c.height,
                                                   EnumType::FieldOrderTopFirst));
}

TEST(DeinterlaceField, CopiesTheFirstPlaneOfFrames)
{
    struct Case {
        int width;
        int height;
        EnumType::FieldOrder order;
        int rows;
        bool ok;
    };
    // The field of 61 rows is 31 rows from the top or 30 from the bottom, and the target frame has
    // room for exactly 31.
    const Case cases[] = {
        {100, 61, EnumType::FieldOrderTopFirst, 31, true},
        {100, 61, EnumType::FieldOrderBottomFirst, 30, true},
        {100, 60, EnumType::FieldOrderProgressive, 30, true},
        {4096, 60, EnumType::FieldOrderTopFirst, 0, false}, // wider than the frames' lines
        {100, 200, EnumType::FieldOrderTopFirst, 0, false}, // taller than the source
    };
    for (const Case& c : cases) {
        AVFrame* src = av_frame_alloc();
        AVFrame* dst = av_frame_alloc();
        src->format = dst->format = AV_PIX_FMT_GRAY8;
        src->width = dst->width = 100;
        src->height = 61;
        dst->height = 31;
        // Format, width and height have to be set before this call, because it sizes the buffer
        // from them. It may pad the lines, so the code below steps by linesize and not by the
        // width of 100.
        ASSERT_EQ(av_frame_get_buffer(src, 0), 0);
        ASSERT_EQ(av_frame_get_buffer(dst, 0), 0);
        for (int r = 0; r < src->height; ++r)
            std::fill(src->data[0] + r * src->linesize[0], src->data[0] + (r + 1) * src->linesize[0],
                      static_cast<unsigned char>(r));
        std::fill(dst->data[0], dst->data[0] + dst->linesize[0] * dst->height, 0xEE);
        EXPECT_EQ(Deinterlace::copyPictureField(src, dst, c.width, c.height, c.order), c.ok) << c.width << "x" << c.height;
        if (c.ok) {
            const int first = c.order == EnumType::FieldOrderBottomFirst ? 1 : 0;
            // The source rows are filled with their own number, so the copied value names its
            // origin: row 29 of the bottom field must hold 59. Reading the last pixel also catches
            // a line copied too short.
            for (int r = 0; r < c.rows; ++r)
                EXPECT_EQ(dst->data[0][r * dst->linesize[0] + c.width - 1], first + 2 * r) << "row " << r;
            // With 30 rows copied, the 31st row of the target must still have its filler.
            if (c.rows < dst->height) {
                EXPECT_EQ(dst->data[0][c.rows * dst->linesize[0]], 0xEE);
            }
        }
        av_frame_free(&src);
        av_frame_free(&dst);
    }
}

TEST(DeinterlaceField, MatchesTheFfmpegToolsFieldSplit)
{
    auto dir = tqtest::scratchDir();
    const QString picture = dir->filePath("frame.yuv");
    const QStringList source = {"-f", "lavfi", "-i", "testsrc2=size=64x36:rate=25", "-frames:v", "1"};
    // The same generated picture is written twice, once whole and once through the field filter,
    // so both sides start from equal pixels.
    ASSERT_TRUE(tqtest::ffmpeg(source + QStringList{"-pix_fmt", "yuv420p", "-f", "rawvideo", picture}));
    struct Case {
        EnumType::FieldOrder order;
        const char* field;
    };
    const Case cases[] = {{EnumType::FieldOrderTopFirst, "top"}, {EnumType::FieldOrderBottomFirst, "bottom"}};
    QFile in(picture);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const QByteArray frame = in.readAll();
    // 64 * 36 luma bytes and two quarter planes make 3456. The plane offsets further down rely on
    // this size.
    ASSERT_EQ(frame.size(), 64 * 36 * 3 / 2);
    for (const Case& c : cases) {
        const QString reference = dir->filePath(QString("%1.yuv").arg(c.field));
        ASSERT_TRUE(tqtest::ffmpeg(source + QStringList{"-vf", QString("field=%1").arg(c.field), "-pix_fmt", "yuv420p",
                                                        "-f", "rawvideo", reference}));
        QFile ref(reference);
        ASSERT_TRUE(ref.open(QIODevice::ReadOnly));
        const QByteArray want = ref.readAll();
        ASSERT_EQ(want.size(), 64 * 18 * 3 / 2) << c.field;
        std::vector<unsigned char> out(size_t(frame.size()), 0);
        ASSERT_TRUE(Deinterlace::copyPictureField(out.data(), reinterpret_cast<const unsigned char*>(frame.constData()),
                                                  {64, 32, 32}, EnumType::YUV420P, 36, c.order));
        // The field keeps the picture's plane layout; the tool's output is packed at field size.
        const struct {
            qint64 at;
            qint64 refAt;
            int bytes;
        } planes[] = {{0, 0, 64 * 18}, {64 * 36, 64 * 18, 32 * 9}, {64 * 36 + 64 * 36 / 4, 64 * 18 + 32 * 9, 32 * 9}};
        for (const auto& p : planes)
            EXPECT_EQ(QByteArray(reinterpret_cast<const char*>(out.data()) + p.at, p.bytes), want.mid(p.refAt, p.bytes))
                << c.field << " plane at " << p.at;
    }
}
