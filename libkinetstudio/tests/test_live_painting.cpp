// Shapes inside the production system under OpenGL: a live input's picture laid into the path
// (filling it or placed in a corner), the engine's buses over the base rectangle, and the
// Transition's live picture. The input is a real engine still-image source of a solid-colour
// PNG, handed out by a stand-in for the program's input slots.

#include "libkinetengine/sources/image/Image.h"
#include "libkinetengine/tests/EngineRunFixture.h"
#include "libkinetstudio/editors/ShapeEditor.h"
#include "libkinetstudio/editors/TransitionEditor.h"
#include "libkinetstudio/facade/ITornquil.h"
#include "libkinetstudio/gl/TexturePainter.h"
#include "libkinetstudio/tests/AnimationTestDoc.h"
#include "libkinetengine/gpu/GLTexture.h"
#include "libkinetengine/gpu/TextureManager.h"
#include "testsupport/GLTestContext.h"
#include "testsupport/MediaFixtures.h"

#include <QGLFramebufferObject>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <cmath>

using namespace KStudio;

namespace {

class Slots : public ITornquil {
public:
    Media* media(int layout, int index) override { return layout == 1 && index == 0 ? camera : nullptr; }
    bool enableEffect() override { return true; }
    Media* camera = nullptr;
};

bool near(const QColor& c, const QColor& e, int tolerance = 8)
{
    return qAbs(c.red() - e.red()) <= tolerance && qAbs(c.green() - e.green()) <= tolerance &&
           qAbs(c.blue() - e.blue()) <= tolerance && qAbs(c.alpha() - e.alpha()) <= tolerance;
}

class LivePainting : public enginetest::EngineRunTest {
protected:
    void SetUp() override
    {
        EngineRunTest::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        dir = tqtest::scratchDir();
        const QString png = dir->filePath("green.png");
        QImage picture(320, 180, QImage::Format_RGB32);
        picture.fill(QColor(0, 200, 0));
        ASSERT_TRUE(picture.save(png));
        engine->registry()->setCreator(kKind, [](MediaPreset& p) -> Media* { return new Image(p); });
        MediaPreset p(preset);
        p.mediaInfo()->kind = kKind;
        p.mediaInfo()->id = png;
        p.mediaInfo()->url = png;
        image = engine->createMedia(&owner, p, false);
        ASSERT_TRUE(image);
        engine->setProgram(0, image);
        engine->fadeToBlack(false, 0.04);
        // The picture loads on the pool and draws on a later frame.
        for (int i = 0; i < 200 && !(image->texture() && image->texture()->textureFbo()); ++i) {
            ASSERT_TRUE(tick());
            QThread::msleep(5);
        }
        for (int i = 0; i < 10; ++i)
            ASSERT_TRUE(tick());
        ASSERT_TRUE(image->texture() && image->texture()->textureFbo()) << "the image source made no picture";
        host.camera = image;
        a.library.setTornquil(&host);
        a.library.setInternalMode(true);
    }
    void TearDown() override
    {
        a.library.setTornquil(nullptr);
        // The picture source is no solid source of the fixture's: it goes first, on its own.
        if (engine && image) {
            engine->setProgram(0, nullptr);
            tick();
            engine->deleteMedia(&owner, image);
            tick();
        }
        EngineRunTest::TearDown();
    }

    ShapeEditor* shape(const QPainterPath& path, const VirtualPreset& preset)
    {
        QMap<QString, PropertyValue> map;
        map.insert("painterPath", PropertyValue{PT_PAINTER_PATH, QVariant::fromValue(path), QString()});
        auto* s = a.layer<ShapeEditor>("Shape", map);
        s->setStroke(StrokeStyle(FillStyle::None));
        s->setVirtualPreset(preset);
        return s;
    }
    // The item painted with its origin at offset of a 200 x 200 framebuffer, read back upright.
    QImage painted(QGraphicsItem* item, const QPointF& offset = QPointF(50, 50))
    {
        tqtest::GLTestContext::shared()->makeCurrent();
        QGLFramebufferObject fbo(200, 200);
        {
            QPainter painter(&fbo);
            painter.setCompositionMode(QPainter::CompositionMode_Source);
            painter.fillRect(QRect(0, 0, 200, 200), Qt::transparent);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            EXPECT_TRUE(paintsWithOpenGL(&painter));
            painter.translate(offset);
            item->paint(&painter, nullptr, nullptr);
        }
        return fbo.toImage();
    }

    const QColor green{0, 200, 0};
    Media* image = nullptr;
    std::unique_ptr<QTemporaryDir> dir;
    Slots host;
    StudioTest::AnimationDoc a;
};

QPainterPath circle()
{
    QPainterPath p;
    p.addEllipse(0, 0, 100, 100);
    return p;
}

} // namespace

TEST_F(LivePainting, AnInputFillsThePathOrSitsInItsCorner)
{
    VirtualPreset fill;
    fill.layoutType = 1;
    fill.layoutIndex = 0;
    fill.placement = -1;
    ShapeEditor* s = shape(circle(), fill);
    s->setFill(FillStyle(FillStyle::Solid, Qt::red));
    QImage image = painted(s);
    EXPECT_TRUE(near(image.pixelColor(100, 100), green)) << "the input at the centre";
    EXPECT_TRUE(near(image.pixelColor(100, 140), green)) << "the middle part fills the whole path";
    EXPECT_EQ(image.pixelColor(53, 53).alpha(), 0) << "clipped to the circle, the brush not drawn";
    EXPECT_EQ(image.pixelColor(100, 160).alpha(), 0) << "nothing outside the shape";

    // Placement 0: the 16:9 picture fitted into the 100 x 100 rectangle, moved to its top.
    VirtualPreset corner = fill;
    corner.placement = 0;
    s->setVirtualPreset(corner);
    image = painted(s);
    EXPECT_TRUE(near(image.pixelColor(100, 70), green));
    EXPECT_EQ(image.pixelColor(100, 130).alpha(), 0) << "below the picture";

    // At half opacity; outside its frames nothing.
    s->setOpacity(50);
    image = painted(s);
    EXPECT_NEAR(image.pixelColor(100, 70).alpha(), 128, 8);
    s->setOpacity(100);
    s->setEndFrame(-1);
    image = painted(s);
    EXPECT_EQ(image.pixelColor(100, 70).alpha(), 0);
}

// An upright rectangle on whole pixels (drawn through a scissor) and one on half pixels (drawn
// through the clip's mask) give the picture the same edges: every pixel inside whole, none
// outside, the first column, which the left edge halves, half covered. Under a turn the mask
// clips as before.
TEST_F(LivePainting, ARectangleClipsThePictureToItsPixelsWhereverItLies)
{
    VirtualPreset fill;
    fill.layoutType = 1;
    fill.layoutIndex = 0;
    fill.placement = -1;
    QPainterPath box;
    box.addRect(0, 0, 80, 40);
    ShapeEditor* s = shape(box, fill);
    const struct {
        QPointF offset;
        int inside; // the last column wholly inside
        bool halved; // the left edge halves the first column
    } rows[] = {{QPointF(50, 50), 129, false}, {QPointF(50.5, 50), 129, true}};
    for (const auto& r : rows) {
        const QImage image = painted(s, r.offset);
        const int first = int(std::ceil(r.offset.x()));
        EXPECT_TRUE(near(image.pixelColor(first, 50), green)) << r.offset.x();
        EXPECT_TRUE(near(image.pixelColor(r.inside, 89), green)) << r.offset.x();
        EXPECT_EQ(image.pixelColor(100, 49).alpha(), 0) << "above the rectangle, at " << r.offset.x();
        EXPECT_EQ(image.pixelColor(100, 90).alpha(), 0) << "below it, at " << r.offset.x();
        EXPECT_EQ(image.pixelColor(131, 70).alpha(), 0) << "right of it, at " << r.offset.x();
        if (r.halved) {
            EXPECT_NEAR(image.pixelColor(50, 70).alpha(), 128, 24) << "the halved first column";
        } else {
            EXPECT_EQ(image.pixelColor(49, 70).alpha(), 0) << "left of it";
            EXPECT_EQ(image.pixelColor(130, 70).alpha(), 0) << "right of it";
        }
    }

    // Turned by 45 degrees about its corner, the rectangle is a diamond: its clip is no
    // rectangle and the mask cuts the picture along the slanted edges.
    tqtest::GLTestContext::shared()->makeCurrent();
    QGLFramebufferObject fbo(200, 200);
    {
        QPainter painter(&fbo);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.fillRect(QRect(0, 0, 200, 200), Qt::transparent);
        painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter.translate(100, 20);
        painter.rotate(45);
        s->paint(&painter, nullptr, nullptr);
    }
    const QImage turned = fbo.toImage();
    EXPECT_TRUE(near(turned.pixelColor(100, 50), green)) << "inside the turned rectangle";
    EXPECT_EQ(turned.pixelColor(130, 30).alpha(), 0) << "beside its upper slanted edge";
    EXPECT_EQ(turned.pixelColor(70, 30).alpha(), 0) << "left of its corner";

    // At opacity 0 nothing is added.
    s->setOpacity(0);
    EXPECT_EQ(painted(s).pixelColor(100, 70).alpha(), 0);
}

TEST_F(LivePainting, BusPresetsDrawTheEnginesFramebuffers)
{
    // A red source on preview, the green picture on program.
    constexpr int kSolid = kKind + 1;
    engine->registry()->setCreator(kSolid, [](MediaPreset& p) -> Media* {
        return new enginetest::SolidSource(p, Qt::red, kW, kH);
    });
    MediaPreset p(preset);
    p.mediaInfo()->kind = kSolid;
    p.mediaInfo()->url = "solid-preview";
    Media* red = engine->createMedia(&owner, p, false);
    ASSERT_TRUE(red);
    sources.push_back(red);
    engine->setPreview(0, red, true);
    for (int i = 0; i < 10; ++i)
        ASSERT_TRUE(tick());
    TextureManager* textures = engine->textureManager();
    ASSERT_TRUE(textures->fbos(0) && textures->fbos(2));
    QPainterPath square;
    square.addRect(0, 0, 100, 100);
    const struct {
        int index;
    } rows[] = {{0}, {2}};
    QColor seen[2];
    for (int i = 0; i < 2; ++i) {
        VirtualPreset bus;
        bus.layoutType = i == 0 ? 7 : 10;
        bus.layoutIndex = rows[i].index;
        ShapeEditor* s = shape(square, bus);
        s->setBaseRect(QRectF(0, 0, 100, 100));
        const QImage image = painted(s);
        seen[i] = image.pixelColor(100, 100);
        EXPECT_EQ(seen[i].alpha(), 255) << "bus " << rows[i].index << " drawn over the base rectangle";
        EXPECT_EQ(image.pixelColor(20, 20).alpha(), 0);
    }
    EXPECT_TRUE(near(seen[0], green)) << "the program shows the input";
    EXPECT_TRUE(near(seen[1], QColor(Qt::red))) << "the preview shows its own source";
}

TEST_F(LivePainting, TheTransitionShowsItsInputLiveAndItsPlaceholderInTheEditor)
{
    QMap<QString, PropertyValue> map;
    map.insert("name", PropertyValue{PT_STRING, QString("Wipe"), QString()});
    map.insert("size", PropertyValue{PT_RECT, QRectF(-50, -50, 100, 100), QString()});
    auto* wipe = a.layer<TransitionEditor>("Transition", map);
    ASSERT_TRUE(wipe);
    VirtualPreset live;
    live.layoutType = 1;
    live.layoutIndex = 0;
    wipe->setVirtualPreset(live);
    wipe->setBaseRect(QRectF(-50, -50, 100, 100));
    QImage image = painted(wipe, QPointF(100, 100));
    EXPECT_TRUE(near(image.pixelColor(100, 100), green)) << "the live picture fitted into the rectangle";
    EXPECT_EQ(image.pixelColor(100, 60).alpha(), 0) << "16:9 in a square leaves the top free";
    // No input: nothing.
    live.layoutIndex = 3;
    wipe->setVirtualPreset(live);
    EXPECT_EQ(painted(wipe, QPointF(100, 100)).pixelColor(100, 100).alpha(), 0);
    // In the editor: the placeholder.
    a.library.setInternalMode(false);
    wipe->setFill(FillStyle(FillStyle::Solid, Qt::blue));
    wipe->load(true);
    image = painted(wipe, QPointF(100, 100));
    EXPECT_GT(image.pixelColor(55, 55).blue(), 200);
}
