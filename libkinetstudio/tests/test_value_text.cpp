// Saved texts of property values: the documented examples, written at one canvas size and read
// at another, and damaged or crafted texts that must neither hang nor exhaust memory.
#include "StudioTestCanvas.h"

#include "libkinetstudio/model/PropertySet.h"
#include "libkinetstudio/values/Utils.h"
#include "libkinetstudio/values/ValueMetaTypes.h"

#include <QBuffer>
#include <QElapsedTimer>
#include <QImage>
#include <QSizeF>
#include <QVector2D>
#include <gtest/gtest.h>
#include <cmath>

using namespace KStudio;
using StudioTest::Canvas;

namespace {

// Fills in only the type and the value, so the text comes from the value alone. Canvas-relative
// kinds also depend on the Canvas alive during this call, so a test must create one first.
QString write(PropertyType type, const QVariant& value)
{
    PropertyValue pv;
    pv.type = type;
    pv.value = value;
    return Utils::getValueString(pv);
}

// Drops the type and the kept text and returns the value alone. A null QVariant therefore means
// that the text did not parse for this type; a test that needs the kept text has to call
// createFromString itself.
QVariant read(PropertyType type, const QString& text)
{
    return PropertyValue::createFromString(type, text).value;
}

// The smallest text that carries a font: one line holding one run, "A". The pinned font makes the
// point size the only thing that varies between calls.
Text textOfSize(double points)
{
    Text::CharFormat format;
    format.text = "A";
    format.font = StudioTest::pinnedFont(points);
    Text::Line line;
    line.formats.append(format);
    Text text;
    text.lines.append(line);
    return text;
}

// Writes a font size at one canvas width and reads it at another. The heights stay at 1080 and 720
// whatever the widths are, so a case with equal widths also shows that the height has no
// influence.
int pointSizeAfter(double points, int writeWidth, int readWidth)
{
    QString text;
    {
        // The block ends the life of the writing canvas before the reading one is built, so the
        // two never overlap. The text has to be declared outside to outlive it.
        Canvas canvas(writeWidth, 1080);
        text = write(PT_TEXT, QVariant::fromValue(textOfSize(points)));
    }
    Canvas canvas(readWidth, 720);
    const Text back = read(PT_TEXT, text).value<Text>();
    // value(0) gives a default-constructed element when a list is empty, so a text that failed to
    // load shows up as a failed comparison and not as an access out of range.
    return back.lines.value(0).formats.value(0).font.pointSize();
}

QByteArray bytesOf(const QString& base64)
{
    return QByteArray::fromBase64(base64.toLatin1());
}

// The CRC-32 of PNG chunks.
quint32 crc32(const QByteArray& data)
{
    // The register starts with all bits set and is inverted at the end, as PNG requires.
    quint32 crc = 0xffffffffu;
    for (char c : data) {
        // The cast matters where char is signed: a byte such as 0xff would otherwise widen to
        // 0xffffffff and disturb the upper 24 bits too.
        crc ^= quint8(c);
        // One pass per bit, lowest bit first. The term 0u - (crc & 1u) is either all zeros or all
        // ones, so the polynomial is mixed in only when the bit shifted out is 1.
        for (int k = 0; k < 8; ++k)
            crc = (crc >> 1) ^ (0xedb88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

} // namespace

// Horizontal values are saved as fractions of the canvas width and vertical ones as fractions of
// the height: 960 / 1920 and 540 / 1080 both give 0.5. Read at 1280 x 720, the same text gives 640
// and 360.
TEST(ValueText, PointsAndRectanglesAreCanvasRelative)
{
    QString point, rect;
    {
        Canvas canvas(1920, 1080);
        point = write(PT_POINT, QPointF(960, 540));
        rect = write(PT_RECT, QRectF(480, 270, 960, 540));
    }
    EXPECT_EQ(point, "0.5 0.5");
    EXPECT_EQ(rect, "0.25 0.25 0.5 0.5");
    Canvas canvas(1280, 720);
    EXPECT_EQ(read(PT_POINT, point).toPointF(), QPointF(640, 360));
    EXPECT_EQ(read(PT_RECT, rect).toRectF(), QRectF(320, 180, 640, 360));
    // "nan" in any letter case: the whole canvas, or the origin.
    EXPECT_EQ(read(PT_RECT, "nan 0 0.5 0.5").toRectF(), QRectF(0, 0, 1280, 720));
    // One field that is not a number discards the whole point; the valid 0.5 beside it is not
    // kept.
    EXPECT_EQ(read(PT_POINT, "0.5 NAN").toPointF(), QPointF(0, 0));
}

// Pins the exact text of each kind, because saved documents depend on it. The size and the integer
// rectangle are written as plain numbers, unlike the fractions used for PT_POINT and PT_RECT.
TEST(ValueText, DocumentedExamples)
{
    Canvas canvas(1920, 1080);
    struct Case {
        PropertyType type;
        QVariant value;
        QString text;
    };
    EllipsePreset ellipse;
    ellipse.type = 1;
    ellipse.startAngle = 2;
    ellipse.endAngle = 3;
    // Reals keep six significant digits, so 0.1234567 becomes 0.123457. An empty string inside a
    // list leaves two commas side by side. The last two codes write an empty text even though a
    // value of 5 is given.
    const QList<Case> cases = {
        {PT_ELLIPSE_PRESET, QVariant::fromValue(ellipse), "AAAAAQAAAAIAAAAD"},
        {PT_POINT_LIST, QVariant::fromValue(QList<QPointF>{{0.5, 0.25}}), "AAAAAT/gAAAAAAAAP9AAAAAAAAA="},
        {PT_BOOL, true, "1"},
        {PT_REAL, 1234567.0, "1.23457e+06"},
        {PT_REAL, 0.1234567, "0.123457"},
        {PT_REAL, std::nan(""), "nan"},
        {PT_STRING_LIST, QStringList(), ""},
        {PT_STRING_LIST, QStringList{"a", "", "b"}, "a,,b"},
        {PT_VECTOR3, QVariant::fromValue(QVector3D(1, 2.5f, -3)), "1 2.5 -3"},
        {PT_SIZE, QSizeF(1920, 1080), "1920 1080"},
        {PT_INT_RECT, QRect(1, 2, 30, 40), "1 2 30 40"},
        {PT_SHORT, -5, "-5"},
        {PT_BYTE_ARRAY, QByteArray("abc"), "YWJj"},
        {PT_UNUSED_19, 5, ""},
        {PT_NONE, 5, ""},
    };
    // The code is printed with a failure because all rows share this one check.
    for (const Case& c : cases)
        EXPECT_EQ(write(c.type, c.value), c.text) << "code " << c.type;
}

TEST(ValueText, ReadingPlainCodes)
{
    Canvas canvas(1920, 1080);
    // 70000 fits neither a signed nor an unsigned 16-bit number. The result is 0, not the value
    // wrapped around, which would be 70000 - 65536 = 4464.
    EXPECT_EQ(read(PT_SHORT, "70000"), QVariant(0));
    EXPECT_EQ(read(PT_UNSIGNED_SHORT, "70000"), QVariant(0));
    // A number other than 1 also counts as true, although true itself is written as "1".
    EXPECT_TRUE(read(PT_BOOL, "2").toBool());
    EXPECT_EQ(read(PT_INT, "x"), QVariant(0));
    // The digits dropped on writing do not come back: 1234567 is saved as 1.23457e+06 and reads as
    // 1234570.
    EXPECT_EQ(read(PT_REAL, "1.23457e+06").toDouble(), 1234570.0);
    // An empty text reads as a list with one empty string. Since an empty list is also written as
    // an empty text, the two cannot be told apart after saving.
    EXPECT_EQ(read(PT_STRING_LIST, "").toStringList(), QStringList{""});
    EXPECT_EQ(read(PT_STRING, ""), QVariant(QString("")));
    EXPECT_EQ(read(PT_INT_RECT, "1 2 30 40").toRect(), QRect(1, 2, 30, 40));
    // Tuples need exactly their count of fields, one blank apart; the text is kept.
    for (const QString& text : {QString("1  2"), QString("1 2 "), QString(" 1 2"), QString("1"), QString("")}) {
        // Uses createFromString directly, since the helper above would drop the text that is
        // checked here. Two blanks, a trailing blank, a leading blank, a missing field and an
        // empty text are all refused.
        const PropertyValue v = PropertyValue::createFromString(PT_VECTOR2, text);
        EXPECT_TRUE(v.value.isNull()) << qPrintable(text);
        EXPECT_EQ(v.text, text);
    }
    // A code without a readable value still keeps its type and its text, so nothing from the file
    // is lost on loading.
    const PropertyValue none = PropertyValue::createFromString(PT_UNUSED_19, "1 2");
    EXPECT_EQ(none.type, PT_UNUSED_19);
    EXPECT_TRUE(none.value.isNull());
    EXPECT_EQ(none.text, "1 2");
}

// The size scales by reading width over writing width: 48 * 1280 / 1920 = 32.
TEST(ValueText, FontSizesFollowTheCanvasWidth)
{
    struct Case {
        double points;
        int writeWidth, readWidth, expected;
    };
    // Fractions are cut off, not rounded: 36 * 1000 / 1920 = 18.75 gives 18. At an unchanged width
    // 48 stays 48, while 31 and 62 come back one point smaller; the last two rows pin that result.
    const Case cases[] = {
        {48, 1920, 1280, 32}, {36, 1920, 1280, 24}, {36, 1920, 1000, 18},
        {48, 1920, 1920, 48}, {31, 1920, 1920, 30}, {62, 1920, 1920, 61},
    };
    for (const Case& c : cases)
        EXPECT_EQ(pointSizeAfter(c.points, c.writeWidth, c.readWidth), c.expected)
            << c.points << " pt " << c.writeWidth << " -> " << c.readWidth;
}

// Widths and radii are divided by the canvas width on writing and multiplied on reading: 192 /
// 1920 = 0.1, and 0.1 * 1280 = 128. The fill is the counterexample whose texture offset has to
// stay in its own units.
TEST(ValueText, StrokeWidthsAndRadiiFollowTheWidthFillsDoNot)
{
    StrokeStyle stroke(1);
    stroke.width = 6;
    RectanglePreset rectangle;
    rectangle.cornerRadiusX = 192;
    FillStyle fill(2, Qt::red);
    fill.textureOffset = QPointF(10, 20);
    QString strokeText, rectangleText, fillText;
    {
        Canvas canvas(1920, 1080);
        strokeText = write(PT_STROKE, QVariant::fromValue(stroke));
        rectangleText = write(PT_RECTANGLE_PRESET, QVariant::fromValue(rectangle));
        fillText = write(PT_FILL, QVariant::fromValue(fill));
    }
    // The stored width: four ints, then the real 0.003125.
    QDataStream in(bytesOf(strokeText));
    // The stream carries no field names, so these four ints must be read in full to bring it to
    // the width.
    qint32 ints[4];
    double stored = 0;
    for (qint32& i : ints)
        in >> i;
    in >> stored;
    // 6 / 1920. Checking the raw number, besides the round trip, proves that the fraction itself
    // is stored and not the pixels.
    EXPECT_EQ(stored, 0.003125);

    Canvas canvas(1280, 720);
    // 0.003125 * 1280 = 4.
    EXPECT_EQ(read(PT_STROKE, strokeText).value<StrokeStyle>().width, 4);
    // A preset saved at one canvas width loads scaled at another.
    EXPECT_EQ(read(PT_RECTANGLE_PRESET, rectangleText).value<RectanglePreset>().cornerRadiusX, 128);
    // The whole fill is compared, so the offset (10, 20) must return unchanged although the canvas
    // is now smaller.
    EXPECT_EQ(read(PT_FILL, fillText).value<FillStyle>(), fill);
}

// Writes and reads under a single canvas, so scaling cancels out and any difference comes from the
// record format. Fields are set to unusual values because a field that was skipped would otherwise
// come back as its default and go unnoticed.
TEST(ValueText, EveryRecordRoundTripsAtOneCanvasSize)
{
    Canvas canvas(1280, 720);
    GeometryData point;
    point.point = QPointF(100.5, 200.25);
    point.controlPoint1 = QPointF(90, 190);
    point.properties = GeometryData::StartPoint | GeometryData::Smooth;
    point.activeControlPoint1 = true;
    Guide guide;
    guide.orientation = 2;
    guide.position = QPointF(640, 0);
    guide.switches[3] = false;
    LayerEffect effect;
    effect.type = LayerEffect::OuterGlow;
    effect.outerGlow.blur = 12.5;
    effect.extrusion.distance = 3;
    TransitionPreset transition;
    transition.position = QPointF(-640, 360);
    transition.rotate = QVector3D(0, 90, 0);
    transition.scale = QVector2D(0.5f, 2);
    CameraPreset camera;
    camera.position = QPointF(10, 20);
    camera.name = "Wide";
    camera.uuid = "{00000000-0000-0000-0000-000000000001}";
    QImage thumb(4, 3, QImage::Format_ARGB32);
    thumb.fill(Qt::blue);
    camera.thumbnail = QPixmap::fromImage(thumb);
    VirtualPreset input;
    input.layoutType = 7;
    input.layoutIndex = 2;
    input.name = "Cam 2";
    input.placement = 1;
    RollTextPreset roll;
    roll.font = StudioTest::pinnedFont(20);
    roll.oscMode = 1;
    ChatPreset chat;
    chat.hideUserIcon = true;
    chat.showTwitch = false;
    EffectModel model("Colour", "Tint");
    model.setValues({EffectValue("amount", "how much", 0, 100, 42.5), EffectValue("label", "a text"),
                     EffectValue("mode", "", QStringList{"a", "b"}, "b"), EffectValue("tint", "", Qt::red)});
    // The parts of a media preset are filled in through the pointers its accessors return, and are
    // compared field by field after loading.
    MediaPreset media;
    media.mediaInfo()->url = "rtmp://127.0.0.1/live";
    media.mediaInfo()->kind = 4;
    media.videoDevice()->formats.append(MediaModel::VideoDeviceFormat{"1080p", 1, 1920, 1080, 50, 0, 1, false, 0});
    media.audioDevice()->formats.append(MediaModel::AudioDeviceFormat{"stereo", 2, 48000, 16});
    media.screenCaptureInfo()->rect = QRect(0, 0, 1920, 1080);
    QPainterPath path;
    path.moveTo(10, 10);
    path.lineTo(100, 10);
    path.cubicTo(120, 20, 120, 80, 100, 90);
    path.closeSubpath();
    QImage picture(5, 7, QImage::Format_ARGB32);
    // The colour is partly transparent, so a format that dropped the alpha channel would fail the
    // comparison at the end.
    picture.fill(QColor(10, 20, 30, 40));

    // Writes a value and reads it straight back as the same type. The caller names the expected
    // class in value<>(), which gives a default-constructed object if the variant holds something
    // else.
    const auto same = [](PropertyType type, const QVariant& value) {
        return PropertyValue::createFromString(type, write(type, value)).value;
    };
    EXPECT_EQ(same(PT_GEOMETRY_DATA, QVariant::fromValue(point)).value<GeometryData>(), point);
    // Inner lists of different lengths, two points and one, show that the borders between them
    // survive as well as the points.
    const QList<GeometryList> geometry{{point, point}, {point}};
    EXPECT_EQ(same(PT_GEOMETRY, QVariant::fromValue(geometry)).value<QList<GeometryList>>(), geometry);
    const QList<Guide> guides{guide};
    EXPECT_EQ(same(PT_GUIDES, QVariant::fromValue(guides)).value<QList<Guide>>(), guides);
    EXPECT_EQ(same(PT_LAYER_EFFECT, QVariant::fromValue(effect)).value<LayerEffect>(), effect);
    // The second, default preset must start exactly where the first one ends; a field read too
    // many or too few in the first would shift it.
    const QList<TransitionPreset> transitions{transition, TransitionPreset()};
    EXPECT_EQ(same(PT_TRANSITION_PRESETS, QVariant::fromValue(transitions)).value<QList<TransitionPreset>>(),
              transitions);
    const QList<CameraPreset> cameras =
        same(PT_CAMERA_PRESETS, QVariant::fromValue(QList<CameraPreset>{camera})).value<QList<CameraPreset>>();
    // ASSERT ends the test here if the list is empty, since the next lines index element 0.
    ASSERT_EQ(cameras.size(), 1);
    EXPECT_EQ(cameras[0], camera);
    EXPECT_EQ(cameras[0].thumbnail.size(), QSize(4, 3));
    EXPECT_EQ(same(PT_VIRTUAL_PRESET, QVariant::fromValue(input)).value<VirtualPreset>(), input);
    EXPECT_EQ(same(PT_ROLL_TEXT_PRESET, QVariant::fromValue(roll)).value<RollTextPreset>(), roll);
    EXPECT_EQ(same(PT_CHAT_PRESET, QVariant::fromValue(chat)).value<ChatPreset>(), chat);
    EXPECT_TRUE(ForeignStreams::sameEffect(same(PT_EFFECT, QVariant::fromValue(model)).value<EffectModel>(), model));
    const MediaPreset mediaBack = same(PT_MEDIA_PRESET, QVariant::fromValue(media)).value<MediaPreset>();
    EXPECT_EQ(mediaBack.mediaInfo()->url, media.mediaInfo()->url);
    EXPECT_EQ(mediaBack.mediaInfo()->kind, 4);
    ASSERT_EQ(mediaBack.videoDevice()->formats.size(), 1);
    EXPECT_EQ(mediaBack.videoDevice()->formats[0].frameRate, 50);
    ASSERT_EQ(mediaBack.audioDevice()->formats.size(), 1);
    EXPECT_EQ(mediaBack.audioDevice()->formats[0].channels, 2);
    EXPECT_EQ(mediaBack.screenCaptureInfo()->rect, QRect(0, 0, 1920, 1080));
    EXPECT_EQ(same(PT_PAINTER_PATH, QVariant::fromValue(path)).value<QPainterPath>(), path);
    EXPECT_EQ(same(PT_IMAGE, picture).value<QImage>(), picture);
}

// A record read from no data gets zeros and invalid members, which need not match what its
// constructor sets. Lists come back empty.
TEST(ValueText, EmptyPayloadsReadAsRecordsFromNoData)
{
    Canvas canvas(1920, 1080);
    const FillStyle fill = read(PT_FILL, "").value<FillStyle>();
    EXPECT_EQ(fill.type, 0);
    EXPECT_FALSE(fill.color.isValid());
    EXPECT_TRUE(fill.stops.isEmpty());
    EXPECT_EQ(fill.textureScale, 0);
    EXPECT_TRUE(read(PT_CAMERA_PRESETS, "").value<QList<CameraPreset>>().isEmpty());
    EXPECT_TRUE(read(PT_TRANSITION_PRESETS, "").value<QList<TransitionPreset>>().isEmpty());
    EXPECT_TRUE(read(PT_TEXT, "").value<Text>().lines.isEmpty());
    // An empty Text does not write an empty string, though reading an empty string also gives a
    // Text without lines.
    EXPECT_EQ(write(PT_TEXT, QVariant::fromValue(Text())), "AAAAAA==");
}

// Each length that is not a number is replaced on its own by the default of its field. The
// extrusion angle follows the same rule although it is not a length.
TEST(ValueText, LayerEffectLengthsThatAreNotNumbersReadAsDefaults)
{
    Canvas canvas(1920, 1080);
    LayerEffect effect;
    effect.dropShadow.distance = std::nan("");
    effect.innerGlow.blur = std::nan("");
    effect.reflection.offset = std::nan("");
    effect.extrusion.angle = std::nan("");
    const LayerEffect back = read(PT_LAYER_EFFECT, write(PT_LAYER_EFFECT, QVariant::fromValue(effect))).value<LayerEffect>();
    // The replacements differ by field: 10, 50, 0 and 135. A single shared fallback value would
    // fail here.
    EXPECT_EQ(back.dropShadow.distance, 10);
    EXPECT_EQ(back.innerGlow.blur, 50);
    EXPECT_EQ(back.reflection.offset, 0);
    EXPECT_EQ(back.extrusion.angle, 135);
    // The blur beside the bad distance was a normal number and must be left as it was.
    EXPECT_EQ(back.dropShadow.blur, 10);
}

// Counts from a file are trusted only as far as the data reaches.
TEST(ValueText, CraftedCountsReturnAtOnceWithTheElementsPresent)
{
    Canvas canvas(1920, 1080);
    QElapsedTimer timer;
    // Started before the first read, so the limit checked at the end covers all the crafted texts
    // together.
    timer.start();
    const QPainterPath path = read(PT_PAINTER_PATH, "f////w==").value<QPainterPath>();
    EXPECT_TRUE(path.isEmpty());

    // A fill claiming 2,000,000,000 stops whose data ends after two.
    QByteArray bytes;
    {
        // The stream version fixes how Qt types such as QColor are encoded, so the bytes do not
        // change with the Qt release used for the build. The block closes the stream before its
        // bytes are used.
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_6);
        out << qint32(2) << QColor(Qt::red) << qint32(255) << qint32(2000000000);
        // Two complete stops, each a position and a colour, and then the data ends.
        out << 0.0 << QColor(Qt::white) << 1.0 << QColor(Qt::black);
    }
    const FillStyle fill = read(PT_FILL, QString::fromLatin1(bytes.toBase64())).value<FillStyle>();
    EXPECT_EQ(fill.type, 2);
    // The claimed count must not show in the result: only the two stops present are kept, with no
    // default-made ones after them. ASSERT also guards the index in the next check.
    ASSERT_EQ(fill.stops.size(), 2);
    EXPECT_EQ(fill.stops[1].second, QColor(Qt::black));

    // Every list code with a count of 2^31 - 1 and nothing behind it.
    for (PropertyType type : {PT_GEOMETRY, PT_GUIDES, PT_POINT_LIST, PT_CAMERA_PRESETS, PT_TRANSITION_PRESETS,
                              PT_TEXT, PT_PAINTER_PATH})
        EXPECT_FALSE(read(type, "f////w==").isNull()) << type;
    // An effect claiming a huge item list in its one value.
    QByteArray effect;
    {
        QDataStream out(&effect, QIODevice::WriteOnly);
        out.setVersion(QDataStream::Qt_5_6);
        // One value is announced, with its fields in stream order. Its item list claims 0x7fffffff
        // strings, but a single one, "only", follows.
        out << QString("c") << QString("e") << qint32(1) << qint32(3) << QString("n") << QString("") << 0.0 << 1.0
            << 0.5 << false << qint32(0x7fffffff) << QString("only");
    }
    const EffectModel model = read(PT_EFFECT, QString::fromLatin1(effect.toBase64())).value<EffectModel>();
    ASSERT_EQ(model.values().size(), 1);
    EXPECT_EQ(model.values()[0].items, QStringList{"only"});
    // Reserving room for the claimed counts, or looping up to them after the data has run out,
    // would break this limit or exhaust memory.
    EXPECT_LT(timer.elapsed(), 1000);
}

// Builds a small file that claims a huge picture: a real 1 x 1 PNG whose header is rewritten to
// 60000 x 60000. At 4 bytes a pixel that would need 14.4 billion bytes, so it must be refused
// before the pixels are allocated.
TEST(ValueText, OversizedImagesAreRefused)
{
    Canvas canvas(1920, 1080);
    QImage small(1, 1, QImage::Format_ARGB32);
    small.fill(Qt::red);
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        small.save(&buffer, "PNG");
    }
    // IHDR after the 8-byte signature: length, "IHDR", width, height ..., CRC.
    QByteArray ihdr = png.mid(12, 17);
    const quint32 side = 60000;
    // Offsets 4 and 8 are the width and the height, just after the four letters of the chunk type.
    // PNG stores them highest byte first, so 60000 becomes 00 00 ea 60.
    for (int at : {4, 8})
        for (int i = 0; i < 4; ++i)
            ihdr[at + i] = char((side >> (24 - 8 * i)) & 0xff);
    // The replacement is as long as the original, 17 bytes, so everything behind it stays in
    // place.
    png.replace(12, 17, ihdr);
    // The checksum covers the chunk type and its 13 data bytes but not the length field, which is
    // exactly this slice. With the old checksum the file could be refused as damaged, and the size
    // limit would go untested.
    const quint32 crc = crc32(ihdr);
    // The checksum follows the slice directly: 12 + 17 = 29.
    for (int i = 0; i < 4; ++i)
        png[29 + i] = char((crc >> (24 - 8 * i)) & 0xff);
    QByteArray bytes;
    {
        QDataStream out(&bytes, QIODevice::WriteOnly);
        out << qint32(1);
        // Raw writing adds no length in front, as streaming a QByteArray would, so the PNG follows
        // the int directly.
        out.writeRawData(png.constData(), png.size());
    }
    QElapsedTimer timer;
    timer.start();
    EXPECT_TRUE(read(PT_IMAGE, QString::fromLatin1(bytes.toBase64())).value<QImage>().isNull());
    EXPECT_LT(timer.elapsed(), 1000);
}

// The new type parses the kept text and does not convert the old value. As a point on this canvas
// "3 4" means 5760, 4320, so a converted value would not equal (3, 4).
TEST(ValueText, ChangingTheCodeReadsTheKeptText)
{
    Canvas canvas(1920, 1080);
    PropertyValue value = PropertyValue::createFromString(PT_POINT, "3 4");
    PropertySet::changePropertyType(&value, PT_VECTOR2);
    EXPECT_EQ(value.type, PT_VECTOR2);
    EXPECT_EQ(value.value.value<QVector2D>(), QVector2D(3, 4));
    EXPECT_EQ(value.text, "3 4");
}

TEST(ValueText, ExtractFilePath)
{
    // The result runs up to and including the last separator of either kind, and the separators
    // stay as they are. Without one the folder is empty; a path that ends in one is returned
    // whole.
    const struct {
        QString path, folder;
    } cases[] = {
        {"a/b\\c/d.otl", "a/b\\c/"}, {"a\\b/c\\d", "a\\b/c\\"}, {"name.otl", ""}, {"/x/y/", "/x/y/"}, {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Utils::extractFilePath(c.path), c.folder) << qPrintable(c.path);
}

// Written at 1920 x 1080 and read at 1280 x 720, every canvas-dependent value keeps its place
// and size relative to the canvas: two thirds of the pixels in both directions.
TEST(ValueText, CanvasRelativeKindsScaleToTheReadingCanvas)
{
    GeometryData node;
    node.point = QPointF(960, 540);
    node.controlPoint1 = QPointF(300, 150);
    node.controlPoint2 = QPointF(1920, 1080);
    Guide guide;
    guide.position = QPointF(600, 300);
    CameraPreset camera;
    // Negative coordinates scale like positive ones: (-300, 90) has to come back as (-200, 60).
    camera.position = QPointF(-300, 90);
    TransitionPreset transition;
    transition.position = QPointF(1920, -540);
    LayerEffect effect;
    effect.dropShadow.blur = 30;
    effect.outerGlow.blur = 60;
    effect.extrusion.distance = 90;
    QPainterPath path;
    path.moveTo(0, 0);
    path.lineTo(1920, 1080);
    path.cubicTo(960, 0, 960, 1080, 300, 150);

    // Holds the texts by type so that they outlive the writing canvas, which must be gone before
    // the reading one is made.
    QMap<PropertyType, QString> texts;
    {
        Canvas canvas(1920, 1080);
        texts[PT_GEOMETRY_DATA] = write(PT_GEOMETRY_DATA, QVariant::fromValue(node));
        texts[PT_GEOMETRY] = write(PT_GEOMETRY, QVariant::fromValue(QList<GeometryList>{{node}}));
        texts[PT_GUIDES] = write(PT_GUIDES, QVariant::fromValue(QList<Guide>{guide}));
        texts[PT_CAMERA_PRESETS] = write(PT_CAMERA_PRESETS, QVariant::fromValue(QList<CameraPreset>{camera}));
        texts[PT_TRANSITION_PRESETS] =
            write(PT_TRANSITION_PRESETS, QVariant::fromValue(QList<TransitionPreset>{transition}));
        texts[PT_LAYER_EFFECT] = write(PT_LAYER_EFFECT, QVariant::fromValue(effect));
        texts[PT_PAINTER_PATH] = write(PT_PAINTER_PATH, QVariant::fromValue(path));
        texts[PT_POINT_LIST] = write(PT_POINT_LIST, QVariant::fromValue(QList<QPointF>{{960, 540}}));
    }
    Canvas canvas(1280, 720);
    // One factor serves both directions because 1280 / 1920 and 720 / 1080 are both 2 / 3.
    const auto scaled = [](const QPointF& p) { return QPointF(p.x() * 2 / 3, p.y() * 2 / 3); };
    // Going through a fraction and back can change the last digits of a double, so the coordinates
    // are compared with a small absolute tolerance.
    const auto near = [](const QPointF& a, const QPointF& b) {
        return std::abs(a.x() - b.x()) < 1e-9 && std::abs(a.y() - b.y()) < 1e-9;
    };
    const GeometryData nodeBack = read(PT_GEOMETRY_DATA, texts[PT_GEOMETRY_DATA]).value<GeometryData>();
    EXPECT_TRUE(near(nodeBack.point, scaled(node.point)));
    EXPECT_TRUE(near(nodeBack.controlPoint1, scaled(node.controlPoint1)));
    EXPECT_TRUE(near(nodeBack.controlPoint2, scaled(node.controlPoint2)));
    const auto geometry = read(PT_GEOMETRY, texts[PT_GEOMETRY]).value<QList<GeometryList>>();
    ASSERT_EQ(geometry.size(), 1);
    // The node must load the same inside a list as on its own. An exact comparison is used because
    // both hold the same input scaled between the same canvases.
    EXPECT_EQ(geometry[0].value(0), nodeBack);
    EXPECT_TRUE(near(read(PT_GUIDES, texts[PT_GUIDES]).value<QList<Guide>>().value(0).position, scaled(guide.position)));
    EXPECT_TRUE(near(read(PT_CAMERA_PRESETS, texts[PT_CAMERA_PRESETS]).value<QList<CameraPreset>>().value(0).position,
                     scaled(camera.position)));
    EXPECT_TRUE(near(
        read(PT_TRANSITION_PRESETS, texts[PT_TRANSITION_PRESETS]).value<QList<TransitionPreset>>().value(0).position,
        scaled(transition.position)));
    const LayerEffect effectBack = read(PT_LAYER_EFFECT, texts[PT_LAYER_EFFECT]).value<LayerEffect>();
    // 30, 60 and 90 pixels shrink to two thirds.
    EXPECT_DOUBLE_EQ(effectBack.dropShadow.blur, 20);
    EXPECT_DOUBLE_EQ(effectBack.outerGlow.blur, 40);
    EXPECT_DOUBLE_EQ(effectBack.extrusion.distance, 60);
    EXPECT_EQ(effectBack.dropShadow.angle, 135); // angles are not lengths
    const QPainterPath pathBack = read(PT_PAINTER_PATH, texts[PT_PAINTER_PATH]).value<QPainterPath>();
    // Equal counts are required before the loop, which indexes both paths with the same i.
    ASSERT_EQ(pathBack.elementCount(), path.elementCount());
    // QPainterPath stores a cubic curve as three elements, so this path has five, and the loop
    // checks the control points along with the end points.
    for (int i = 0; i < path.elementCount(); ++i) {
        EXPECT_EQ(pathBack.elementAt(i).type, path.elementAt(i).type);
        EXPECT_TRUE(near(pathBack.elementAt(i), scaled(path.elementAt(i)))) << i;
    }
    // The points of code 33 are not canvas-relative.
    EXPECT_EQ(read(PT_POINT_LIST, texts[PT_POINT_LIST]).value<QList<QPointF>>(), (QList<QPointF>{{960, 540}}));
}
