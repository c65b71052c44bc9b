// Conversions and smooth scaling that give Qt no split work: the same pixels as Qt's own
// calls, for the formats a program picture, a title and a web page come in, at an odd size
// and with rows padded far past their pixels; and conversions that end while every thread of
// Qt's pool is held (Qt's split work would wait for them for ever).
#include "libcommon/image/ImageOps.h"

#include <QColorSpace>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <condition_variable>
#include <cstring>
#include <future>
#include <memory>
#include <mutex>
#include <string>

namespace {

// What Qt's own call gives, made on a thread of its pool, where it does the work whole (on
// this thread its split work could leave a write in this test's stack).
template <typename Work>
QImage qtsOwn(Work work)
{
    auto promise = std::make_shared<std::promise<QImage>>();
    std::future<QImage> result = promise->get_future();
    QThreadPool::globalInstance()->start([promise, work] { promise->set_value(work()); });
    return result.get();
}

// Rows, columns and corners told apart: a picture upside down or in bands put back in the
// wrong order differs from its source.
QImage fixture(QImage::Format format)
{
    QImage picture(1283, 737, QImage::Format_ARGB32);
    for (int y = 0; y < picture.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < picture.width(); ++x)
            row[x] = qRgba(x & 0xff, y & 0xff, (x + 3 * y) & 0xff, (x ^ y) & 0xff);
    }
    picture.setDotsPerMeterX(3780);
    picture.setDotsPerMeterY(2835);
    picture.setText("Title", "bars");
    picture.setColorSpace(QColorSpace::SRgb);
    return qtsOwn([picture, format] { return picture.convertToFormat(format); });
}

// A picture whose rows are padded far past their pixels, as one read in place from a larger
// buffer is: 200x900 premultiplied pixels on rows of 15360 bytes, the padding filled with
// bytes no row holds.
QImage paddedRows()
{
    constexpr int kWidth = 200, kHeight = 900, kStride = 15360;
    auto* bytes = new uchar[size_t(kStride) * kHeight];
    std::memset(bytes, 0x5a, size_t(kStride) * kHeight);
    QImage picture(bytes, kWidth, kHeight, kStride, QImage::Format_ARGB32_Premultiplied,
                   [](void* data) { delete[] static_cast<uchar*>(data); }, bytes);
    for (int y = 0; y < kHeight; ++y) {
        auto* row = reinterpret_cast<QRgb*>(picture.scanLine(y));
        for (int x = 0; x < kWidth; ++x) {
            const int a = (x + y) & 0xff;
            row[x] = qRgba((x * 3 & 0xff) * a / 255, (y & 0xff) * a / 255, ((x ^ y) & 0xff) * a / 255, a);
        }
    }
    return picture;
}

// The same pixels, row by row, the rows' padding left out.
void expectSamePixels(const QImage& got, const QImage& expected)
{
    ASSERT_EQ(got.format(), expected.format());
    ASSERT_EQ(got.size(), expected.size());
    const size_t rowBytes = size_t(got.width() * got.depth() + 7) / 8;
    for (int y = 0; y < got.height(); ++y)
        ASSERT_EQ(0, memcmp(got.constScanLine(y), expected.constScanLine(y), rowBytes)) << "row " << y;
}

struct Pair {
    QImage::Format from;
    QImage::Format to;
};

class ImageOpsConversion : public ::testing::TestWithParam<Pair> {};

} // namespace

TEST_P(ImageOpsConversion, GivesQtsOwnPixelsAndMetadata)
{
    const Pair pair = GetParam();
    const QImage source = fixture(pair.from);
    const QImage expected = qtsOwn([source, pair] { return source.convertToFormat(pair.to); });
    const QImage got = ImageOps::converted(source, pair.to);
    ASSERT_EQ(got.format(), pair.to);
    expectSamePixels(got, expected);
    if (HasFatalFailure())
        return;
    EXPECT_EQ(got.dotsPerMeterX(), 3780);
    EXPECT_EQ(got.dotsPerMeterY(), 2835);
    EXPECT_EQ(got.text("Title"), "bars");
    EXPECT_EQ(got.colorSpace(), source.colorSpace());
}

INSTANTIATE_TEST_SUITE_P(
    Formats, ImageOpsConversion,
    ::testing::Values(Pair{QImage::Format_ARGB32, QImage::Format_ARGB32_Premultiplied},
                      Pair{QImage::Format_ARGB32_Premultiplied, QImage::Format_RGB32},
                      Pair{QImage::Format_RGBA8888_Premultiplied, QImage::Format_RGB32},
                      Pair{QImage::Format_RGB32, QImage::Format_RGBA8888},
                      Pair{QImage::Format_ARGB32_Premultiplied, QImage::Format_RGBA8888_Premultiplied},
                      Pair{QImage::Format_RGB32, QImage::Format_RGB888},
                      Pair{QImage::Format_Grayscale8, QImage::Format_RGB32},
                      Pair{QImage::Format_ARGB32, QImage::Format_RGB16},
                      Pair{QImage::Format_ARGB32, QImage::Format_Indexed8}));

TEST(ImageOps, APictureWithPaddedRowsGivesQtsOwnPixels)
{
    const QImage source = paddedRows();
    ASSERT_EQ(source.bytesPerLine(), 15360);
    for (const QImage::Format to : {QImage::Format_RGB32, QImage::Format_RGBA8888, QImage::Format_RGB888}) {
        SCOPED_TRACE(int(to));
        const QImage expected = qtsOwn([source, to] { return source.convertToFormat(to); });
        expectSamePixels(ImageOps::converted(source, to), expected);
    }
}

TEST(ImageOps, SmoothScalingGivesQtsOwnPixels)
{
    const QImage source = fixture(QImage::Format_ARGB32_Premultiplied);
    for (const QSize size : {QSize(140, 78), QSize(14, 14), QSize(1921, 1081)}) {
        const QImage expected =
            qtsOwn([source, size] { return source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation); });
        EXPECT_EQ(ImageOps::smoothScaled(source, size), expected) << size.width() << "x" << size.height();
    }
    EXPECT_EQ(ImageOps::smoothScaled(source, 100, 100, Qt::KeepAspectRatio).size(), QSize(100, 57));
    EXPECT_TRUE(ImageOps::smoothScaled(QImage(), QSize(10, 10)).isNull());
}

// Pictures Qt's own conversion to RGB32 splits: the odd-sized fixture, and one whose padded
// rows make a band of a few rows larger than Qt converts whole.
struct HeldPoolCase {
    const char* name;
    QImage (*source)();
};

void PrintTo(const HeldPoolCase& c, std::ostream* out)
{
    *out << c.name;
}

class ImageOpsHeldPool : public ::testing::TestWithParam<HeldPoolCase> {};

TEST_P(ImageOpsHeldPool, AConversionEndsWhileEveryThreadOfQtsPoolIsHeld)
{
    const QImage source = GetParam().source();
    QThreadPool* pool = QThreadPool::globalInstance();
    const int threads = pool->maxThreadCount();
    pool->setMaxThreadCount(2);
    std::mutex lock;
    std::condition_variable changed;
    bool release = false;
    int held = 0;
    for (int i = 0; i < 2; ++i)
        pool->start([&] {
            std::unique_lock<std::mutex> hold(lock);
            ++held;
            changed.notify_all();
            changed.wait(hold, [&] { return release; });
        });
    {
        std::unique_lock<std::mutex> wait(lock);
        changed.wait(wait, [&] { return held == 2; });
    }
    auto conversion = std::async(std::launch::async, [&] { return ImageOps::converted(source, QImage::Format_RGB32); });
    // A bound for a conversion that hangs, not a time it is judged by.
    const bool ended = conversion.wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    {
        std::lock_guard<std::mutex> guard(lock);
        release = true;
    }
    changed.notify_all();
    pool->waitForDone();
    pool->setMaxThreadCount(threads);
    ASSERT_TRUE(ended) << "the conversion waited for the pool";
    expectSamePixels(conversion.get(), qtsOwn([source] { return source.convertToFormat(QImage::Format_RGB32); }));
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, ImageOpsHeldPool,
    ::testing::Values(HeldPoolCase{"OddSized", [] { return fixture(QImage::Format_ARGB32_Premultiplied); }},
                      HeldPoolCase{"PaddedRows", paddedRows}),
    [](const ::testing::TestParamInfo<HeldPoolCase>& info) { return std::string(info.param.name); });
