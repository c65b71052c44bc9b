// End to end at full HD: a scene of a red rectangle, a green ellipse, a blue star and a
// two-line white title on black, played on program by the real engine and recorded; the decoded
// file's regions of each colour against the objects' geometry rasterised on the CPU; and a group
// carrying the default drop shadow around a white rectangle on grey, as a scene made with
// kstudio-tool holds it.

#include "libkinetstudio/document/SceneManager.h"
#include "libkinetstudio/editors/ParametricShapeEditors.h"
#include "libkinetstudio/editors/NodeEditor.h"
#include "libkinetstudio/editors/SceneEditor.h"
#include "libkinetstudio/editors/TextEditor.h"
#include "libkinetstudio/facade/LibKinetStudio.h"
#include "libkinetstudio/media/BaseKinet.h"
#include "libkinetstudio/tests/StudioTestCanvas.h"

#include "libkinetengine/tests/EngineRunFixture.h"
#include "testsupport/MediaFixtures.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

using namespace KStudio;

namespace {

// Records scenes of known geometry through the engine and compares one decoded frame with what the
// geometry predicts. Every mask is a row-by-row vector of kW x kH flags, so the references drawn
// on the CPU and the masks taken from the decoded frame can be compared index by index. The
// fixture starts an engine whose frames advance only when a test ticks it. Both tests build the
// scene first, then put the player on program, record ten ticks, take the player down and only
// then read the file.
constexpr int kW = 1920;
constexpr int kH = 1080;

using Mask = std::vector<bool>;

// The path in canvas coordinates filled without antialiasing: a pixel is in when its centre is.
Mask rasterised(const QPainterPath& path)
{
    QImage image(kW, kH, QImage::Format_Grayscale8);
    // A new QImage holds uninitialised memory, so it must be cleared before the path is filled.
    image.fill(0);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillPath(path, Qt::white);
    // Painting has to be finished before the pixels are read back.
    painter.end();
    Mask mask(size_t(kW) * kH);
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            mask[size_t(y) * kW + x] = qGray(image.pixel(x, y)) >= 128;
    return mask;
}

// Intersection over union: 1.0 for identical masks, less for pixels missing or extra. Both masks
// must have the same size, because b is indexed by a's length. Two empty masks give 0, so a shape
// that never appeared cannot count as a match.
double iou(const Mask& a, const Mask& b)
{
    size_t both = 0, either = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        both += a[i] && b[i];
        either += a[i] || b[i];
    }
    return either ? double(both) / double(either) : 0.0;
}

// Runs of rows holding at least one set pixel, as [first, last] pairs.
QList<QPair<int, int>> rowBands(const Mask& mask)
{
    QList<QPair<int, int>> bands;
    int start = -1;
    // The loop goes one row past the image so that a band touching the bottom edge is closed too:
    // rows 1070 to 1079 are appended at y = 1080, where no pixel is read because y < kH is tested
    // before the mask.
    for (int y = 0; y <= kH; ++y) {
        bool any = false;
        for (int x = 0; y < kH && x < kW && !any; ++x)
            any = mask[size_t(y) * kW + x];
        if (any && start < 0)
            start = y;
        if (!any && start >= 0) {
            // The current row is already empty, so the band ended on the row before.
            bands.append({start, y - 1});
            start = -1;
        }
    }
    return bands;
}

// Each character carries its own font, fill and stroke. White without an outline lets the title be
// found in the decoded frame by brightness in all three channels.
Text::CharFormat glyph(QChar c)
{
    Text::CharFormat f;
    f.text = QString(c);
    f.font = StudioTest::pinnedFont(100);
    f.fill = FillStyle(FillStyle::Solid, Qt::white);
    f.stroke = StrokeStyle(FillStyle::None);
    return f;
}

// Builds one line per string and one format per character, so "Tornquil" becomes a line of 8
// formats and "Live" one of 4.
Text title(const QStringList& lines)
{
    Text text;
    for (const QString& s : lines) {
        Text::Line line;
        line.alignment = 1;
        for (QChar c : s)
            line.formats.append(glyph(c));
        text.lines.append(line);
    }
    return text;
}

// The real engine at 1920 x 1080 with its frames driven by hand.
class ScenePlayerShapes : public tqtest::GLTest {
protected:
    void SetUp() override
    {
        tqtest::GLTest::SetUp();
        // A fatal failure or a skip in the base SetUp returns only from that function, so it has
        // to be checked here before an engine is started.
        if (HasFatalFailure() || IsSkipped())
            return;
        project = enginetest::runProject(kW, kH, 25.0);
        enginetest::startEngine(engine, project, EnumType::MediaCapture, [](MediaPreset&) -> Media* { return nullptr; },
                                view);
    }
    void TearDown() override
    {
        // The engine is shut down before the base class tears down its GL side, the reverse of the
        // order in SetUp.
        enginetest::shutDownEngine(engine, view, owner, {});
        tqtest::GLTest::TearDown();
    }

    // Creates an object directly in the player's scene. The map is taken by value, so adding
    // "init" leaves the caller's copy alone. The result is null when the created object is not an
    // Editor, which callers assert against.
    template <class Editor>
    Editor* make(BaseKinet& player, const QString& kind, QMap<QString, PropertyValue> map)
    {
        map.insert("init", PropertyValue{PT_STRING, QString(), QString()});
        return dynamic_cast<Editor*>(
            player.sceneManager()->createEditorObject(player.scene(), kind, map, false, true, true));
    }
    // The rectangle is in the object's own coordinates. The callers centre it on the origin, so
    // that the position set later is where the middle of the shape lands.
    static QMap<QString, PropertyValue> sized(const QRectF& rect)
    {
        QMap<QString, PropertyValue> map;
        map.insert("size", PropertyValue{PT_RECT, rect, QString()});
        return map;
    }
    // Without a stroke the coloured area is exactly the filled path, which is what the reference
    // masks hold.
    static void paintFlat(ShapeEditor* shape, const QColor& colour, const QPointF& position)
    {
        shape->setFill(FillStyle(FillStyle::Solid, colour));
        shape->setStroke(StrokeStyle(FillStyle::None));
        shape->setPosition(position);
    }

    ProjectPreset project;
    std::unique_ptr<KinetEngine> engine;
    enginetest::ReadBackView view;
    enginetest::NullOwner owner;
    LibKinetStudio library;
    StudioTest::Canvas canvas{kW, kH};
};

TEST_F(ScenePlayerShapes, DecodedRegionsMatchEachShapesGeometry)
{
    MediaPreset p;
    p.videoOutput()->width = kW;
    p.videoOutput()->height = kH;
    p.mediaInfo()->kind = EnumType::MediaScene;
    auto* player = new BaseKinet(p, true);
    ASSERT_TRUE(player->newScene());

    // Centred at (400, 260) this rectangle covers x 140 to 660 and y 110 to 410; the ellipse at
    // (1000, 250) covers x 750 to 1250, so the two stay apart.
    auto* rect = make<RectangleShapeEditor>(*player, "RectangleShape", sized(QRectF(-260, -150, 520, 300)));
    auto* ellipse = make<EllipseShapeEditor>(*player, "EllipseShape", sized(QRectF(-250, -160, 500, 320)));
    QMap<QString, PropertyValue> starMap = sized(QRectF(-50, -50, 100, 100));
    starMap.insert("starShape", PropertyValue{PT_BOOL, true, QString()});
    auto* star = make<PolygonShapeEditor>(*player, "PolygonShape", starMap);
    QMap<QString, PropertyValue> textMap;
    textMap.insert("text", PropertyValue{PT_TEXT, QVariant::fromValue(title({"Tornquil", "Live"})), QString()});
    auto* text = make<TextEditor>(*player, "Text", textMap);
    ASSERT_TRUE(rect && ellipse && star && text);

    paintFlat(rect, Qt::red, QPointF(400, 260));
    paintFlat(ellipse, Qt::green, QPointF(1000, 250));
    PolygonPreset points = star->preset();
    points.tipRadius = 280;
    points.baseRadius = 140;
    points.rotation = 0.3; // no edge along a pixel row or column
    star->setPreset(points);
    paintFlat(star, Qt::blue, QPointF(0, 0));
    // The star was just placed at (0, 0), so the centre of its bounding box is the offset between
    // its position and its middle. Subtracting it puts the middle at (1600, 330): an offset of (5,
    // -8) would give the position (1595, 338).
    star->setPosition(QPointF(1600, 330) - star->sceneBoundingRect().center());
    text->setPosition(QPointF(700, 560));

    // The references, in canvas coordinates: the rectangle and the ellipse from the size they
    // were given, which is also where their outlines lie.
    for (ShapeEditor* shape : {static_cast<ShapeEditor*>(rect), static_cast<ShapeEditor*>(ellipse)}) {
        // The references below are built from nativeRect, not from the drawn path. This first
        // confirms that both corners of the two agree within half a pixel.
        const QRectF drawn = shape->path().boundingRect();
        const QRectF given = shape->nativeRect();
        EXPECT_LT((drawn.topLeft() - given.topLeft()).manhattanLength(), 0.5) << shape->editorType();
        EXPECT_LT((drawn.bottomRight() - given.bottomRight()).manhattanLength(), 0.5) << shape->editorType();
    }
    QPainterPath rectPath;
    rectPath.addRect(rect->nativeRect());
    QPainterPath ellipsePath;
    ellipsePath.addEllipse(ellipse->nativeRect());
    const QPainterPath rectRef = rect->sceneTransform().map(rectPath);
    const QPainterPath ellipseRef = ellipse->sceneTransform().map(ellipsePath);
    // The star's reference is its own path, so the comparison covers how that path is rendered and
    // recorded, not how the star's points are computed.
    const QPainterPath starRef = star->sceneTransform().map(star->path());
    const QRectF textRect = text->sceneBoundingRect();
    const QRectF canvasRect(0, 0, kW, kH);
    const QList<QRectF> boxes{rectRef.boundingRect(), ellipseRef.boundingRect(), starRef.boundingRect(), textRect};
    // The colour masks can stand for single shapes only if no object covers another or leaves the
    // canvas. The width check rules out a shape that collapsed to almost nothing.
    for (int i = 0; i < boxes.size(); ++i) {
        ASSERT_TRUE(canvasRect.contains(boxes[i])) << i;
        ASSERT_GT(boxes[i].width(), 200) << i;
        for (int j = i + 1; j < boxes.size(); ++j)
            ASSERT_FALSE(boxes[i].intersects(boxes[j])) << i << " " << j;
    }
    // The title's glyphs painted alone on the CPU, where the canvas puts them.
    QImage glyphs(kW, kH, QImage::Format_ARGB32_Premultiplied);
    glyphs.fill(Qt::black);
    {
        QPainter painter(&glyphs);
        painter.setTransform(text->sceneTransform());
        text->paint(&painter, nullptr, nullptr);
    }
    Mask glyphRef(size_t(kW) * kH);
    // The cut at 128 is the one used on the decoded colours, so soft glyph edges are split at the
    // same level on both sides.
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x)
            glyphRef[size_t(y) * kW + x] = qGray(glyphs.pixel(x, y)) >= 128;
    const QList<QPair<int, int>> refBands = rowBands(glyphRef);
    // The comparison at the end indexes two bands. The gap under the dot of an i does not split a
    // line, because a taller letter such as T or L fills those rows.
    ASSERT_EQ(refBands.size(), 2) << "two lines painted apart";

    engine->addMedia(player);
    engine->setProgram(0, player);
    engine->fadeToBlack(false, 0.04);
    auto dir = tqtest::scratchDir();
    const QString folder = dir->filePath("rec");
    QDir().mkpath(folder);
    engine->addRecordingProfile(enginetest::mp4Profile(folder, kW, kH, "rec %C", 40000));
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(enginetest::waitFor([&] { return engine->isRecording(); }));
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(enginetest::tickEngine(*engine, view));
        QCoreApplication::processEvents();
    }
    engine->stopRecording();
    engine->setProgram(0, nullptr);
    ASSERT_TRUE(enginetest::tickEngine(*engine, view));
    engine->deleteMedia(&owner, player);

    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString raw = dir->filePath("frame.rgb");
    // Frames are numbered from 0, so this writes the seventh one, which needs at least seven of
    // the ten ticks in the file. The backslash keeps ffmpeg from reading the comma as the start of
    // another filter.
    ASSERT_TRUE(tqtest::ffmpeg({"-i", folder + "/" + files[0], "-vf", "select=gte(n\\,6)", "-frames:v", "1", "-f",
                                "rawvideo", "-pix_fmt", "rgb24", raw}));
    QFile file(raw);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    // Three bytes per pixel, 6220800 in all. The lambda below indexes the buffer without checks
    // and depends on this size.
    ASSERT_EQ(bytes.size(), kW * kH * 3);
    auto decoded = [&](const std::function<bool(int, int, int)>& is) {
        Mask mask(size_t(kW) * kH);
        const auto* px = reinterpret_cast<const uchar*>(bytes.constData());
        for (size_t i = 0; i < mask.size(); ++i)
            mask[i] = is(px[3 * i], px[3 * i + 1], px[3 * i + 2]);
        return mask;
    };
    // The channels are cut at half scale instead of being compared exactly, since encoding shifts
    // colours a little. The four conditions exclude each other, and black matches none of them.
    const Mask red = decoded([](int r, int g, int b) { return r >= 128 && g < 128 && b < 128; });
    const Mask green = decoded([](int r, int g, int b) { return g >= 128 && r < 128 && b < 128; });
    const Mask blue = decoded([](int r, int g, int b) { return b >= 128 && r < 128 && g < 128; });
    const Mask white = decoded([](int r, int g, int b) { return r >= 128 && g >= 128 && b >= 128; });

    // For the 520 pixel wide rectangle a sideways shift of 2 pixels gives 518 / 522 = 0.992 and
    // passes, while 3 pixels give 517 / 523 = 0.989 and fail.
    EXPECT_GE(iou(red, rasterised(rectRef)), 0.99);
    EXPECT_GE(iou(green, rasterised(ellipseRef)), 0.99);
    EXPECT_GE(iou(blue, rasterised(starRef)), 0.99);

    // The title: every glyph pixel within its base rectangle, in two bands where the CPU put
    // its lines, and about as many as the CPU painted.
    const QRect textBox = textRect.toAlignedRect();
    size_t inside = 0, outside = 0, reference = 0;
    for (int y = 0; y < kH; ++y)
        for (int x = 0; x < kW; ++x) {
            // A white pixel anywhere beyond the title's box counts as outside, so stray white
            // around the other shapes fails the test too. The aligned box is rounded outwards,
            // which keeps partly covered edge pixels inside.
            const bool on = white[size_t(y) * kW + x];
            (textBox.contains(x, y) ? inside : outside) += on;
            reference += glyphRef[size_t(y) * kW + x];
        }
    EXPECT_EQ(outside, 0u);
    // The reference cannot be zero here, because two bands of glyph pixels were asserted earlier.
    EXPECT_NEAR(double(inside) / double(reference), 1.0, 0.05);
    const QList<QPair<int, int>> bands = rowBands(white);
    ASSERT_EQ(bands.size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_NEAR(bands[i].first, refBands[i].first, 2) << i;
        EXPECT_NEAR(bands[i].second, refBands[i].second, 2) << i;
    }
    EXPECT_GT(bands[1].first - bands[0].second, 10) << "the lines stand apart";
}

// The group's layer effect on program: the rectangle inside it white at its middle, the shadow
// dark at its offset below and to the right, the grey untouched above and to the left.
TEST_F(ScenePlayerShapes, AGroupWithADropShadowShowsItsRectangleAndTheShadowInTheRecording)
{
    MediaPreset p;
    p.videoOutput()->width = kW;
    p.videoOutput()->height = kH;
    p.mediaInfo()->kind = EnumType::MediaScene;
    auto* player = new BaseKinet(p, true);
    ASSERT_TRUE(player->newScene());
    // The grey rectangle spans the whole canvas once its centre is at the canvas centre. It is
    // made before the group, which is expected to be drawn over it.
    auto* back = make<RectangleShapeEditor>(*player, "RectangleShape", sized(QRectF(-kW / 2, -kH / 2, kW, kH)));
    ASSERT_TRUE(back);
    paintFlat(back, QColor(128, 128, 128), QPointF(kW / 2, kH / 2));
    QMap<QString, PropertyValue> groupMap;
    groupMap.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    // The group's frame range reaches far beyond the ten frames that are ticked, so it does not
    // end during the recording.
    groupMap.insert("startFrame", PropertyValue{PT_INT, 0, QString()});
    groupMap.insert("endFrame", PropertyValue{PT_INT, 199, QString()});
    auto* group = dynamic_cast<NodeEditor*>(
        player->sceneManager()->createEditorObject(player->scene(), "Group", groupMap, false, true, true));
    ASSERT_TRUE(group);
    LayerEffect shadow;
    // Only the type is set. Offset, blur and colour stay at their defaults, which is what the grey
    // levels below are measured against.
    shadow.type = LayerEffect::DropShadow;
    group->setLayerEffect(shadow);
    QMap<QString, PropertyValue> rectMap = sized(QRectF(-150, -100, 300, 200));
    rectMap.insert("init", PropertyValue{PT_STRING, QString(), QString()});
    // The helper make puts objects straight into the scene, so the rectangle is created by hand
    // with the group as its parent, and "init" is added here for the same reason.
    auto* rect = dynamic_cast<RectangleShapeEditor*>(
        player->sceneManager()->createEditorObject(group, "RectangleShape", rectMap, false, true, true));
    ASSERT_TRUE(rect);
    paintFlat(rect, Qt::white, QPointF(550, 550));
    const QRect box = rect->sceneTransform().mapRect(rect->nativeRect()).toAlignedRect();
    // QRect's centre is rounded down: the box from 400 to 699 has its centre at 549, not 550. An
    // odd width gets the pixel back, as 400 to 700 has its centre at 550.
    ASSERT_EQ(box.center(), QPoint(550, 550) - QPoint(1, 1) + QPoint(box.width() % 2, box.height() % 2));

    engine->addMedia(player);
    engine->setProgram(0, player);
    engine->fadeToBlack(false, 0.04);
    auto dir = tqtest::scratchDir();
    const QString folder = dir->filePath("rec");
    QDir().mkpath(folder);
    engine->addRecordingProfile(enginetest::mp4Profile(folder, kW, kH, "rec %C", 40000));
    ASSERT_TRUE(engine->startRecording());
    ASSERT_TRUE(enginetest::waitFor([&] { return engine->isRecording(); }));
    for (int i = 0; i < 10; ++i) {
        ASSERT_TRUE(enginetest::tickEngine(*engine, view));
        QCoreApplication::processEvents();
    }
    engine->stopRecording();
    engine->setProgram(0, nullptr);
    ASSERT_TRUE(enginetest::tickEngine(*engine, view));
    engine->deleteMedia(&owner, player);

    const QStringList files = QDir(folder).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    const QString frame = dir->filePath("frame.png");
    ASSERT_TRUE(tqtest::ffmpeg({"-i", folder + "/" + files[0], "-vf", "select=gte(n\\,6)", "-frames:v", "1", frame}));
    const QImage decoded(frame);
    // An image that failed to load has size 0 x 0 and stops here, before any pixel is read.
    ASSERT_EQ(decoded.size(), QSize(kW, kH));
    auto grey = [&](QPoint at) { return qGray(decoded.pixel(at)); };
    EXPECT_GE(grey(QPoint(550, 550)), 235) << "the rectangle in the middle";
    EXPECT_GE(grey(box.topLeft() + QPoint(4, 4)), 235);
    // The default shadow falls about seven pixels right and down, blurred.
    const int below = grey(box.bottomRight() + QPoint(3, 3));
    const int right = grey(QPoint(box.right() + 3, box.center().y()));
    // Untouched grey may read as low as 116 in the checks below, so a value under 105 cannot be
    // mistaken for background.
    EXPECT_LT(below, 105) << "the shadow below and to the right";
    EXPECT_LT(right, 105);
    EXPECT_NEAR(grey(QPoint(box.left() - 20, box.center().y())), 128, 12) << "no shadow to the left";
    EXPECT_NEAR(grey(QPoint(box.center().x(), box.top() - 20)), 128, 12) << "no shadow above";
    EXPECT_NEAR(grey(QPoint(100, 100)), 128, 12) << "the background";
}

} // namespace
