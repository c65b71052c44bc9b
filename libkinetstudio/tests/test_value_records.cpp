// Value records: defaults, equality, the meta-type names their QVariants carry, the payload
// stream version and the settings form of the two styles.
#include "StudioTestCanvas.h"

#include "libkinetstudio/values/PayloadStream.h"
#include "libkinetstudio/values/ValueMetaTypes.h"

#include <QFile>
#include <QSettings>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <cmath>

using namespace KStudio;

TEST(ValueRecords, Defaults)
{
    const FillStyle fill;
    EXPECT_EQ(fill.type, 1);
    EXPECT_EQ(fill.color, QColor(Qt::white));
    EXPECT_EQ(fill.alpha, 255);
    // The extra parentheses keep the commas inside the braces from splitting the macro's
    // arguments; the preset comparisons below need them for the same reason.
    EXPECT_EQ(fill.stops, (QGradientStops{{0, Qt::white}, {1, Qt::black}}));
    // The colour given to the constructor is the fill's colour.
    EXPECT_EQ(FillStyle(1, QColor(85, 170, 255)).color, QColor(85, 170, 255));
    const StrokeStyle stroke;
    EXPECT_EQ(stroke.type, 0);
    EXPECT_EQ(stroke.width, 6);
    EXPECT_EQ(stroke.capStyle, 2);
    EXPECT_EQ(stroke.joinStyle, 2);
    EXPECT_EQ(stroke.color, QColor(85, 170, 255));
    const VirtualPreset input;
    EXPECT_EQ(input, (VirtualPreset{-1, -1, -1, QString()}));
    EXPECT_EQ(PolygonPreset(), (PolygonPreset{5, 0, 25, 50, 0, 0}));
    EXPECT_EQ(RectanglePreset(), (RectanglePreset{0, 0, true, true, true, true}));
    const RollTextPreset roll;
    EXPECT_EQ(roll.speed, 1);
    EXPECT_EQ(roll.direction, 0);
    EXPECT_EQ(roll.oscMode, 0);
    EXPECT_EQ(roll.font.pointSize(), 48);
    EXPECT_EQ(roll.oscPort, 8000);
    EXPECT_EQ(roll.oscAddress, "/text");
    // The HTML carries its own copy of the size, so the 48 of the font and the 48pt here have to
    // change together.
    EXPECT_TRUE(roll.html.contains("font-size:48pt;"));
    // Taken out of a QVariant that holds something else: the record's default.
    EXPECT_EQ(QVariant().value<StrokeStyle>(), StrokeStyle());
    // An int has no conversion to a guide list, so value() falls back to a default-constructed,
    // empty one.
    EXPECT_TRUE(QVariant(5).value<QList<Guide>>().isEmpty());
}

TEST(ValueRecords, MetaTypeNames)
{
    // QDataStream writes a custom type inside a QVariant under its registered name, so a renamed
    // or moved type could no longer be found when older data is read. The spelling counts to the
    // letter, including which names carry the KStudio prefix and which do not.
    const struct {
        int id;
        const char* name;
    } cases[] = {
        {qMetaTypeId<QPainterPath>(), "QPainterPath"},
        {qMetaTypeId<QList<GeometryList>>(), "QList<KStudio::GeometryList>"},
        {qMetaTypeId<GeometryData>(), "KStudio::GeometryData"},
        {qMetaTypeId<FillStyle>(), "KStudio::FillStyle"},
        {qMetaTypeId<StrokeStyle>(), "KStudio::StrokeStyle"},
        {qMetaTypeId<Text>(), "KStudio::Text"},
        {qMetaTypeId<LayerEffect>(), "KStudio::LayerEffect"},
        {qMetaTypeId<QList<Guide>>(), "QList<KStudio::Guide>"},
        {qMetaTypeId<EffectModel>(), "EffectModel"},
        {qMetaTypeId<MediaPreset>(), "MediaPreset"},
        {qMetaTypeId<QList<QPointF>>(), "QList<QPointF>"},
        {qMetaTypeId<RectanglePreset>(), "KStudio::RectanglePreset"},
        {qMetaTypeId<EllipsePreset>(), "KStudio::EllipsePreset"},
        {qMetaTypeId<PolygonPreset>(), "KStudio::PolygonPreset"},
        {qMetaTypeId<QList<CameraPreset>>(), "QList<KStudio::CameraPreset>"},
        {qMetaTypeId<QList<TransitionPreset>>(), "QList<KStudio::TransitionPreset>"},
        {qMetaTypeId<VirtualPreset>(), "KStudio::VirtualPreset"},
        {qMetaTypeId<ChatPreset>(), "ChatPreset"},
        {qMetaTypeId<RollTextPreset>(), "KStudio::RollTextPreset"},
    };
    // EXPECT_STREQ compares the characters; EXPECT_EQ on two char pointers would compare
    // addresses.
    for (const auto& c : cases)
        EXPECT_STREQ(QMetaType::typeName(c.id), c.name);
}

TEST(ValueRecords, PointsCompareWithinAnAbsoluteTolerance)
{
    FillStyle a, b;
    b.linearStart.rx() += 1e-13;
    EXPECT_EQ(a, b);
    // The offsets add up: x is now about 1.01e-11 away from the default, past the tolerance that
    // absorbed 1e-13.
    b.linearStart.rx() += 1e-11;
    EXPECT_NE(a, b);
    FillStyle c;
    // The tolerance covers points only. The same 1e-13 that was ignored in linearStart makes two
    // fills differ when it sits in this plain number.
    c.textureScale += 1e-13;
    EXPECT_NE(a, c);
    GeometryData g, h;
    h.selected = true; // the editor's selection is not part of the value
    EXPECT_EQ(g, h);
    // h.selected is still true, but the check above showed that it does not count, so the point
    // alone makes the two differ.
    h.controlPoint2 = QPointF(0, 2e-12);
    EXPECT_NE(g, h);
    LayerEffect nanEffect;
    nanEffect.reflection.radius = std::nan("");
    // Comparing an object with itself shows that equality has no shortcut by address: the radius
    // is really compared, and NaN never equals NaN.
    EXPECT_NE(nanEffect, nanEffect);
}

TEST(ValueRecords, TextEquality)
{
    Text::CharFormat format;
    format.text = "A";
    format.font = StudioTest::pinnedFont(30);
    Text::Line line;
    // Two runs in the line let the recolouring below change the second one, which a comparison
    // stopping at the first would miss.
    line.formats = {format, format};
    Text text;
    text.lines = {line};

    Text copy;
    copy.lines = {line}; // separate list, equal content
    EXPECT_EQ(text, copy);
    Text recoloured = copy;
    // Non-const indexing detaches the implicitly shared lists, so only recoloured changes and copy
    // can still serve as the base for longer.
    recoloured.lines[0].formats[1].fill.color = Qt::red;
    EXPECT_NE(text, recoloured);
    Text longer = copy;
    longer.lines.append(line);
    EXPECT_NE(text, longer);
    // A NaN makes a separate copy unequal; a shared one is the same value.
    Text withNan = text;
    withNan.lines[0].leading = std::nan("");
    Text nanCopy;
    nanCopy.lines = {withNan.lines[0]};
    nanCopy.lines.detach();
    EXPECT_NE(withNan, nanCopy);
    // Copying a Text shares its line list, and Qt's list equality returns true for shared data
    // before it looks at an element, so the NaN is never reached. Detaching either side first
    // would make the two unequal.
    EXPECT_EQ(withNan, Text(withNan));
}

// Qt 5.15 writes a font at its own version longer than the stored form; payloads keep 5.6's.
TEST(ValueRecords, FontsStreamAtTheStoredVersion)
{
    const QFont fonts[] = {QFont("Arial", 36), StudioTest::pinnedFont(31)};
    for (const QFont& font : fonts) {
        QByteArray stored, current;
        {
            QDataStream out(&stored, QIODevice::WriteOnly);
            // The version picks the layout of the font, so it has to be set before the first
            // write.
            out.setVersion(Payload::Version);
            out << font;
            QDataStream now(&current, QIODevice::WriteOnly);
            now.setVersion(QDataStream::Qt_5_15);
            now << font;
        }
        // The family, then 35 bytes of style name, sizes, hints, weight, flags and spacing.
        EXPECT_EQ(stored.size(), 4 + 2 * font.family().size() + 35);
        EXPECT_GT(current.size(), stored.size());
        QDataStream in(stored);
        // The reader needs the writer's version; a new stream starts at the library's own and
        // would expect the longer layout.
        in.setVersion(Payload::Version);
        QFont back;
        in >> back;
        EXPECT_EQ(back, font);
        // Reaching the end proves that no byte was left over, which would shift whatever follows a
        // font in a payload.
        EXPECT_TRUE(in.atEnd());
    }
    QByteArray arial;
    QDataStream out(&arial, QIODevice::WriteOnly);
    out.setVersion(Payload::Version);
    out << QFont("Arial", 36);
    EXPECT_EQ(Payload::Version, 17);
    // For "Arial" that is 4 bytes of length, 5 characters of 2 bytes each and the 35 fixed bytes:
    // 4 + 10 + 35 = 49.
    EXPECT_EQ(arial.size(), 49);
}

TEST(ValueRecords, StylesInTheSettingsFileReadBackEqual)
{
    QTemporaryDir config;
    ASSERT_TRUE(config.isValid());
    // QSettings takes its user folder from the environment once per process: set it directly.
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, config.path());
    // QSettings can store a custom type only through its stream operators, so both registrations
    // have to come before the first setValue.
    qRegisterMetaTypeStreamOperators<FillStyle>("FillStyle");
    qRegisterMetaTypeStreamOperators<StrokeStyle>("StrokeStyle");
    StudioTest::Canvas canvas(1920, 1080);
    FillStyle fill(3, QColor(10, 20, 30, 40));
    // The new stop goes behind the default ones, giving positions 0, 1, 0.5. The list must come
    // back in just that order, so sorting it on the way would fail the comparison.
    fill.stops.append({0.5, QColor(Qt::green)});
    fill.radialEdge = QPointF(0.25, 0.75);
    StrokeStyle stroke(1);
    stroke.width = 12;
    stroke.color = Qt::yellow;
    QString path;
    {
        // The inner scope matters: the destructor writes pending values to disk, and the file is
        // read right after it.
        QSettings settings(QSettings::IniFormat, QSettings::UserScope, "BrellinTest", "StudioStyles");
        path = settings.fileName();
        settings.setValue("ks.fill.color", QVariant::fromValue(fill));
        settings.setValue("ks.stroke.color", QVariant::fromValue(stroke));
    }
    // This stops the test if the redirection did not take effect and the file landed outside the
    // temporary folder.
    ASSERT_TRUE(path.startsWith(config.path()));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // QSettings uses this prefix for values without a plain text form, so finding it shows that
    // the styles went through their stream operators.
    EXPECT_TRUE(file.readAll().contains("@Variant("));
    QSettings settings(path, QSettings::IniFormat);
    EXPECT_EQ(settings.value("ks.fill.color").value<FillStyle>(), fill);
    EXPECT_EQ(settings.value("ks.stroke.color").value<StrokeStyle>(), stroke);
}

TEST(ValueRecords, StyleBytesDoNotDependOnTheStreamVersion)
{
    StudioTest::Canvas canvas(1920, 1080);
    const StrokeStyle stroke(2);
    QByteArray old, current;
    {
        QDataStream a(&old, QIODevice::WriteOnly);
        a.setVersion(QDataStream::Qt_4_0);
        // The stroke is written under a layout the operator chooses itself. The caller's version
        // has to come back afterwards, or later values on the same stream would be written in the
        // wrong layout.
        a << stroke;
        QDataStream b(&current, QIODevice::WriteOnly);
        b.setVersion(QDataStream::Qt_5_15);
        b << stroke;
        EXPECT_EQ(a.version(), QDataStream::Qt_4_0); // the stream's own version is restored
    }
    EXPECT_EQ(old, current);
}
