// One golden picture per style area, compared with a per-channel tolerance. Set
// TQ_UPDATE_GOLDEN=1 to write the pictures anew (on purpose only, and look at them).
#include "StyleSheets.h"
#include "StyleTestSupport.h"

#include "testsupport/ImageCompare.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QPixmapCache>
#include <gtest/gtest.h>
#include <cstdlib>

using namespace styletest;

namespace {

// Antialiased text and curves may round a little differently between rasterisers.
constexpr int Tolerance = 8;

// The pictures lie beside this file: found through the source folder CTest passes, else through
// this file's path as the compiler saw it (relative to the build folder above bin/).
QString goldenDir()
{
    if (const char* source = std::getenv("TQ_SOURCE_DIR"))
        return QString::fromLocal8Bit(source) + QStringLiteral("/libwidgets/tests/golden");
    const QString file = QStringLiteral(__FILE__);
    const QFileInfo info(QDir::isAbsolutePath(file) ? file
                                                    : QCoreApplication::applicationDirPath() + QStringLiteral("/../") + file);
    return info.absolutePath() + QStringLiteral("/golden");
}

void compareWithGolden(const char* area, const QImage& actual)
{
    const QString golden = goldenDir() + QStringLiteral("/style_%1.png").arg(area);
    if (std::getenv("TQ_UPDATE_GOLDEN") && QByteArray(std::getenv("TQ_UPDATE_GOLDEN")) == "1") {
        ASSERT_TRUE(actual.save(golden)) << golden.toStdString();
        return;
    }
    const QImage expected(golden);
    ASSERT_FALSE(expected.isNull()) << "missing golden picture " << golden.toStdString();
    QString why;
    const bool close = tqtest::imagesClose(actual, expected, Tolerance, &why);
    if (!close) {
        const QString out = QDir::tempPath() + QStringLiteral("/style_%1_actual.png").arg(area);
        actual.save(out);
        ADD_FAILURE() << area << ": " << why.toStdString() << " (picture written to " << out.toStdString() << ")";
    }
}

TEST(StyleGolden, PrimitiveElements)
{
    QPixmapCache::clear();
    DarkFusionStyle style;
    compareWithGolden("primitives", primitivesSheet(style));
}

TEST(StyleGolden, ControlElements)
{
    QPixmapCache::clear();
    DarkFusionStyle style;
    compareWithGolden("controls", controlsSheet(style));
}

TEST(StyleGolden, ComplexControls)
{
    QPixmapCache::clear();
    DarkFusionStyle style;
    const QImage first = complexSheet(style);
    compareWithGolden("complex", first);
    // Painted again from the pixmap cache, the sheet is the same.
    EXPECT_EQ(complexSheet(style), first);
}

} // namespace
