// The Svg and Generator kinds: the picture's view box as base rectangle, an unreadable file drawing
// nothing, creation from a media preset, the generator's black rectangle within its crop only
// under GL (read back from a framebuffer), and the canvas painted through kstudio-tool.
#include "libkinetstudio/editors/GeneratorEditor.h"
#include "libkinetstudio/editors/SvgEditor.h"
#include "SceneFileSupport.h"
#include "StudioTestCanvas.h"

#include "libcommon/gl/GLWrappers.h"
#include "libcommon/presets/MediaPreset.h"
#include "testsupport/GLTestContext.h"
#include "testsupport/MediaFixtures.h"
#include "testsupport/StudioToolProcess.h"

#include <QCoreApplication>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QProcessEnvironment>
#include <gtest/gtest.h>

using namespace KStudio;
using StudioTest::Doc;
using StudioTest::writeBytes;

namespace {

// A 200 x 100 picture whose top-left quarter is green on blue: orientation shows.
const QByteArray Picture = "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 200 100\" width=\"200\" "
                           "height=\"100\"><rect width=\"200\" height=\"100\" fill=\"#0000ff\"/>"
                           "<rect width=\"100\" height=\"50\" fill=\"#00ff00\"/></svg>\n";

// Paints a scene with the raster engine at one pixel per scene unit: source and target are the
// same rectangle, so a scene coordinate is also the pixel to look at. The image starts out
// transparent, so an alpha of 0 means that nothing was painted there.
QImage paintScene(SceneEditor* scene, QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    const QRectF area(QPointF(0, 0), QSizeF(size));
    scene->graphicsScene()->render(&painter, area, area);
    return image;
}

class SvgGenerator : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir = tqtest::scratchDir();
        // A fatal failure in SetUp keeps the test body from running, so the tests can rely on both
        // files being there.
        ASSERT_TRUE(writeBytes(dir->filePath("logo.svg"), Picture));
        ASSERT_TRUE(writeBytes(dir->filePath("broken.svg"), "<svg><rect"));
    }
    BaseEditor* make(Doc& d, const char* kind, QMap<QString, PropertyValue> map)
    {
        return d.doc->createEditorObject(d.scene, kind, map, false, true, true);
    }
    // The media path goes into the map only when one is given. The generator and the media preset
    // case use the map without it.
    QMap<QString, PropertyValue> init(const QString& mediaPath = QString())
    {
        QMap<QString, PropertyValue> map;
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        if (!mediaPath.isEmpty())
            map.insert("mediaPath", PropertyValue{PT_STRING, mediaPath, QString()});
        return map;
    }

    LibKinetStudio library;
    // The same size as the images the tests paint, so positions can be read straight as pixels.
    StudioTest::Canvas canvas{640, 360};
    std::unique_ptr<QTemporaryDir> dir;
};

} // namespace

TEST_F(SvgGenerator, TheSvgTakesItsViewBoxAndDrawsOnlyAReadablePicture)
{
    Doc d(library);
    d.newScene();
    auto* svg = dynamic_cast<SvgEditor*>(make(d, "Svg", init(dir->filePath("logo.svg"))));
    ASSERT_TRUE(svg);
    // The name is a generated one in braces. The map gives no alias, so the kind's name is used.
    EXPECT_TRUE(svg->name().startsWith('{'));
    EXPECT_EQ(svg->aliasName(), "Svg");
    // The view box of 200 x 100 is centred on the object's origin.
    EXPECT_EQ(svg->baseRect(), QRectF(-100, -50, 200, 100));
    EXPECT_EQ(int(svg->animationTypes()), 0x1019FA);
    EXPECT_TRUE(svg->animationTypes() & AnimationOpacity);
    EXPECT_TRUE(svg->isCachingEnabled());
    EXPECT_EQ(svg->maximumCacheSize(), QSize(1024, 768));

    // Centred on (300, 200), the picture covers x 200 to 400 and y 150 to 250, with its green
    // quarter up to (300, 200). The points below lie inside the green, inside the blue, 5 pixels
    // to the left and 5 pixels below.
    svg->setPosition({300, 200});
    const QImage shown = paintScene(d.scene, {640, 360});
    EXPECT_EQ(shown.pixel(210, 160), qRgb(0, 255, 0)) << "top-left quarter";
    EXPECT_EQ(shown.pixel(390, 240), qRgb(0, 0, 255));
    EXPECT_EQ(qAlpha(shown.pixel(195, 200)), 0) << "nothing outside the base rectangle";
    EXPECT_EQ(qAlpha(shown.pixel(300, 255)), 0);

    // One file exists but breaks off in the middle of a tag, the other isn't there. Either way the
    // object is still created, with an empty base rectangle.
    for (const QString& file : {dir->filePath("broken.svg"), dir->filePath("missing.svg")}) {
        Doc other(library);
        other.newScene();
        auto* bad = dynamic_cast<SvgEditor*>(make(other, "Svg", init(file)));
        ASSERT_TRUE(bad);
        EXPECT_EQ(bad->baseRect().size(), QSizeF(0, 0));
        const QImage nothing = paintScene(other.scene, {640, 360});
        // The whole image is compared with an untouched one, so a single stray pixel fails the
        // test.
        EXPECT_EQ(nothing, [] {
            QImage empty(640, 360, QImage::Format_ARGB32_Premultiplied);
            empty.fill(Qt::transparent);
            return empty;
        }());
    }

    // From a media preset: its path and the file's base name as alias.
    MediaPreset preset;
    preset.mediaInfo()->url = dir->filePath("logo.svg");
    // Made without a media path, so the path checked below can only have come from the preset.
    QMap<QString, PropertyValue> fromPreset = init();
    fromPreset.insert("mediaPreset", PropertyValue{PT_MEDIA_PRESET, QVariant::fromValue(preset), QString()});
    auto* picked = dynamic_cast<SvgEditor*>(make(d, "Svg", fromPreset));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->mediaPath(), dir->filePath("logo.svg"));
    EXPECT_EQ(picked->aliasName(), "logo");
}

TEST_F(SvgGenerator, TheGeneratorDrawsNothingOnARasterPainter)
{
    Doc d(library);
    d.newScene();
    auto* generator = dynamic_cast<GeneratorEditor*>(make(d, "Generator", init()));
    ASSERT_TRUE(generator);
    EXPECT_EQ(generator->aliasName(), "") << "no name in the map: none given";
    EXPECT_FALSE(generator->animationTypes() & AnimationOpacity);
    // This mask differs from the Svg kind's 0x1019FA in the one bit 0x800, in line with the
    // missing opacity animation.
    EXPECT_EQ(int(generator->animationTypes()), 0x1011FA);
    // A 100 x 100 rectangle placed at (100, 100) has its centre at pixel (150, 150), where a drawn
    // rectangle would show.
    generator->setNativeRect({0, 0, 100, 100});
    generator->setPosition({100, 100});
    const QImage shown = paintScene(d.scene, {640, 360});
    EXPECT_EQ(qAlpha(shown.pixel(150, 150)), 0);
}

// Has its own library and canvas because it builds on the GL test base and not on the fixture
// above. The creation map is therefore put together in the test.
class GeneratorGL : public tqtest::GLTest {
protected:
    LibKinetStudio library;
    StudioTest::Canvas canvas{320, 180};
};

TEST_F(GeneratorGL, ABlackSquareWithinTheCropUnderGL)
{
    Doc d(library);
    d.newScene();
    QMap<QString, PropertyValue> map;
    map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    auto* generator = dynamic_cast<GeneratorEditor*>(d.doc->createEditorObject(d.scene, "Generator", map, false, true, true));
    ASSERT_TRUE(generator);
    generator->setNativeRect({0, 0, 100, 100});
    generator->setCrop({10, 10, 0, 0});
    // A crop of 10 at the left and top moves the corner to (10, 10) and leaves 90 x 90.
    EXPECT_EQ(generator->baseRect(), QRectF(10, 10, 90, 90));
    generator->setPosition({50, 40});

    // The OpenGL 2 paint engine uses the stencil buffer for clipping, so the framebuffer needs one
    // attached.
    GLFramebufferObject target(QSize(320, 180), QGLFramebufferObject::CombinedDepthStencil);
    ASSERT_TRUE(target.isValid());
    {
        // The inner block ends the painter before the picture is read back, so all its drawing has
        // reached the framebuffer.
        QPainter painter(&target);
        // On another paint engine the generator may draw nothing, as the raster test shows, so the
        // pixel checks would say little about the GL path.
        ASSERT_EQ(painter.paintEngine()->type(), QPaintEngine::OpenGL2);
        // On white, the generator's black can be told from places it left alone.
        painter.fillRect(QRect(0, 0, 320, 180), Qt::white);
        const QRectF area(0, 0, 320, 180);
        d.scene->graphicsScene()->render(&painter, area, area);
    }
    const QImage image = target.toImage();
    ASSERT_EQ(image.size(), QSize(320, 180));
    // The base rectangle (10, 10, 90, 90) again cut by the crop: black from (70, 60) to (150, 140).
    EXPECT_EQ(image.pixel(110, 100), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(72, 62), qRgb(0, 0, 0));
    EXPECT_EQ(image.pixel(147, 137), qRgb(0, 0, 0));
    // With the object at (50, 40) the base rectangle starts at (60, 50). This point and the next
    // lie inside it but outside the second cut at (70, 60), so they must stay white.
    EXPECT_EQ(image.pixel(65, 100), qRgb(255, 255, 255)) << "left of the crop";
    EXPECT_EQ(image.pixel(110, 55), qRgb(255, 255, 255)) << "above the crop";
    EXPECT_EQ(image.pixel(155, 100), qRgb(255, 255, 255));
    expectNoGLError("generator");
}

// The scene is painted once as built and once after loading its saved file, and both pictures go
// through the same checks. The red background occurs nowhere in the picture, so each pixel shows
// whether it belongs to the picture or to the canvas.
TEST_F(SvgGenerator, TheToolPaintsThePictureExactlyOverItsBaseRectangle)
{
    const QString script = "new\n"
                           "set @Scene fill {\"type\":1,\"color\":\"#ff0000\"}\n"
                           "create Svg - Pic {\"mediaPath\":\"" + dir->filePath("logo.svg") + "\",\"position\":[300,180]}\n"
                           "save " + dir->filePath("svg.ksprj") + "\n"
                           "paint " + dir->filePath("before.png") + "\n"
                           "load " + dir->filePath("svg.ksprj") + "\n"
                           "paint " + dir->filePath("after.png") + "\n";
    const studiotool::ToolRun run = studiotool::runTool({"edit", "--canvas", "640x360"}, script);
    ASSERT_EQ(run.exitCode, 0) << qPrintable(run.err);
    for (const char* file : {"before.png", "after.png"}) {
        // Names the image in a failure message, since the same checks run for both.
        SCOPED_TRACE(file);
        const QImage image(dir->filePath(file));
        ASSERT_EQ(image.size(), QSize(640, 360));
        // The base rectangle (-100, -50, 200, 100) at (300, 180), a place the saved canvas-relative
        // form keeps exactly at 640 x 360: x 200 to 399, y 130 to 229.
        EXPECT_EQ(image.pixel(200, 130), qRgb(0, 255, 0));
        // The last green pixel of the quarter. Its diagonal neighbour (300, 180) is already blue,
        // so the inner edge falls exactly between them.
        EXPECT_EQ(image.pixel(299, 179), qRgb(0, 255, 0));
        EXPECT_EQ(image.pixel(300, 180), qRgb(0, 0, 255));
        EXPECT_EQ(image.pixel(399, 229), qRgb(0, 0, 255));
        // This and the next three points lie one pixel outside the left, right, top and bottom
        // edges. Pure red there means that no edge is shifted or blended into the background.
        EXPECT_EQ(image.pixel(199, 130), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(400, 229), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(200, 129), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(399, 230), qRgb(255, 0, 0));
        EXPECT_EQ(image.pixel(10, 10), qRgb(255, 0, 0));
    }
}
