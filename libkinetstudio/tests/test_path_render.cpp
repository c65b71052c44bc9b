// Reference renders: the path text of a shape written into an SVG file and rasterised by
// rsvg-convert must cover the same pixels as QPainter's raster of the shape's outline (both with
// the odd-even rule): binarised masks overlap by 99.5 %, or differ only by one pixel of edge. This checks the outline, the path text and the raising of quadratics and
// lines to cubics against an independent renderer.

#include "libkinetstudio/shapes/PathShape.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace KStudio;

namespace {

constexpr int kSize = 200;

QImage qtMask(const PathShape& shape)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath path = shape.outline();
    path.setFillRule(Qt::OddEvenFill);
    painter.fillPath(path, Qt::black);
    painter.end();
    return image;
}

// The SVG raster, or a null image with the reason in why.
QImage svgMask(const PathShape& shape, const QString& folder, const QString& name, QString* why)
{
    const QString svgPath = folder + "/" + name + ".svg";
    const QString pngPath = folder + "/" + name + ".png";
    QFile svg(svgPath);
    if (!svg.open(QIODevice::WriteOnly)) {
        *why = "cannot write " + svgPath;
        return QImage();
    }
    svg.write(QString("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%1\" height=\"%1\" viewBox=\"0 0 %1 %1\">"
                      "<path style=\"fill: black; fill-rule: evenodd; stroke: none\" d=\"%2\"/></svg>\n")
                  .arg(kSize)
                  .arg(shape.toString())
                  .toUtf8());
    svg.close();
    QProcess rsvg;
    rsvg.start("rsvg-convert", {"-w", QString::number(kSize), "-h", QString::number(kSize), "-o", pngPath, svgPath});
    if (!rsvg.waitForFinished(20000) || rsvg.exitCode() != 0) {
        *why = "rsvg-convert failed: " + QString::fromLocal8Bit(rsvg.readAllStandardError());
        return QImage();
    }
    return QImage(pngPath);
}

// Intersection over union of the two masks binarised at half coverage.
double iou(const QImage& a, const QImage& b)
{
    int both = 0;
    int either = 0;
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool inA = qAlpha(a.pixel(x, y)) >= 128;
            const bool inB = qAlpha(b.pixel(x, y)) >= 128;
            both += inA && inB;
            either += inA || inB;
        }
    return either ? double(both) / either : 1.0;
}

// Whether every pixel the masks disagree on has, within one pixel, a pixel where b takes a's
// value there: the masks differ only by how their edges were rounded.
bool withinOnePixel(const QImage& a, const QImage& b)
{
    auto in = [](const QImage& m, int x, int y) {
        return x >= 0 && y >= 0 && x < kSize && y < kSize && qAlpha(m.pixel(x, y)) >= 128;
    };
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const bool inA = in(a, x, y);
            if (inA == in(b, x, y))
                continue;
            bool near = false;
            for (int dy = -1; dy <= 1 && !near; ++dy)
                for (int dx = -1; dx <= 1 && !near; ++dx)
                    near = in(b, x + dx, y + dy) == inA;
            if (!near)
                return false;
        }
    return true;
}

struct RenderCase {
    const char* name;
    std::function<void(PathShape&)> build;
};

} // namespace

TEST(PathRender, PathTextAgreesWithTheOutline)
{
    ASSERT_FALSE(QStandardPaths::findExecutable("rsvg-convert").isEmpty())
        << "rsvg-convert is missing (Debian package librsvg2-bin, installed by scripts/setup)";
    const std::vector<RenderCase> cases = {
        {"arcs and a hole",
         [](PathShape& s) {
             s.moveTo(QPointF(180, 100));
             s.arcTo(80, 60, 0, 360);
             s.close();
             s.moveTo(QPointF(130, 100));
             s.arcTo(30, 40, 0, -360);
             s.close();
         }},
        {"quadratics on both sides and a closing curve",
         [](PathShape& s) {
             s.moveTo(QPointF(20, 180));
             s.curveTo(QPointF(60, 20), QPointF(100, 170));
             s.lineTo(QPointF(180, 170));
             PathPoint* last = s.lineTo(QPointF(160, 40));
             last->setControlPoint1(QPointF(200, 120)); // a quadratic from the node's own control
             last->setControlPoint2(QPointF(90, -20));
             s.close();
             s.pointByIndex({0, 0})->setControlPoint1(QPointF(0, 60));
         }},
        {"a self-crossing star with cubics",
         [](PathShape& s) {
             s.moveTo(QPointF(100, 10));
             s.lineTo(QPointF(150, 190));
             s.curveTo(QPointF(100, 120), QPointF(60, 120), QPointF(10, 70));
             s.lineTo(QPointF(190, 70));
             s.curveTo(QPointF(120, 100), QPointF(80, 150), QPointF(50, 190));
             s.close();
         }},
        {"lines continuing a closed triangle without a move, then a closed curve",
         [](PathShape& s) {
             s.moveTo(QPointF(20, 20));
             s.lineTo(QPointF(90, 20));
             s.lineTo(QPointF(90, 90));
             s.close();
             s.lineTo(QPointF(20, 110));
             s.lineTo(QPointF(70, 160));
             s.moveTo(QPointF(110, 110));
             s.curveTo(QPointF(190, 110), QPointF(190, 190), QPointF(110, 190));
             s.closeMerge();
         }},
    };
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    for (size_t i = 0; i < cases.size(); ++i) {
        PathShape shape;
        cases[i].build(shape);
        QString why;
        const QImage reference = svgMask(shape, folder.path(), QString("case%1").arg(i), &why);
        ASSERT_FALSE(reference.isNull()) << cases[i].name << ": " << why.toStdString();
        const QImage ours = qtMask(shape);
        const double overlap = iou(ours, reference);
        EXPECT_TRUE(overlap >= 0.995 || withinOnePixel(ours, reference))
            << cases[i].name << ": IoU " << overlap << " " << shape.toString().toStdString();
        EXPECT_GE(overlap, 0.98) << cases[i].name;
    }
}
