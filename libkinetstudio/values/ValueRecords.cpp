// Defaults and equality of the value records, and the stream forms of the two styles, the text
// and the layer effect (the records that convert their own lengths).
#include "libkinetstudio/values/CanvasScale.h"
#include "libkinetstudio/values/FuzzyCompare.h"
#include "libkinetstudio/values/GeometryData.h"
#include "libkinetstudio/values/Guide.h"
#include "libkinetstudio/values/LayerEffect.h"
#include "libkinetstudio/values/PayloadStream.h"
#include "libkinetstudio/values/RollTextPreset.h"
#include "libkinetstudio/values/ScenePresets.h"
#include "libkinetstudio/values/Text.h"

#include <cmath>

namespace KStudio {

namespace {

// Both style constructors start from these two stops, so a new style has a complete gradient from
// white to black.
QGradientStops defaultStops()
{
    return {{0.0, QColor(Qt::white)}, {1.0, QColor(Qt::black)}};
}

// The fields from color to textureAlpha, common to both styles.
template <class Style>
bool sameFill(const Style& a, const Style& b)
{
    // Numbers and colours must match exactly, while the gradient and texture points are compared
    // with a tolerance.
    return a.color == b.color && a.alpha == b.alpha && a.stops == b.stops && a.activeStop == b.activeStop &&
           fuzzyPointEqual(a.linearStart, b.linearStart) && fuzzyPointEqual(a.linearEnd, b.linearEnd) &&
           fuzzyPointEqual(a.radialCenter, b.radialCenter) && fuzzyPointEqual(a.radialEdge, b.radialEdge) &&
           fuzzyPointEqual(a.textureOffset, b.textureOffset) && a.textureScale == b.textureScale &&
           a.textureAlpha == b.textureAlpha;
}

// Writes the part both styles share, straight after their own leading fields. The gradient and
// texture points are written as they are, without a canvas conversion.
template <class Style>
void writeFillPart(QDataStream& s, const Style& f)
{
    s << f.color << qint32(f.alpha);
    // The stop count is written by hand as 32 bits and read back by readCount; each stop follows
    // as a double and a colour.
    s << qint32(f.stops.size());
    for (const QGradientStop& stop : f.stops)
        s << double(stop.first) << stop.second;
    s << qint32(f.activeStop) << f.linearStart << f.linearEnd << f.radialCenter << f.radialEdge << f.textureOffset
      << f.textureScale << qint32(f.textureAlpha);
}

template <class Style>
void readFillPart(QDataStream& s, Style& f)
{
    // The three integers are stored as 32 bits, so they are read into locals of that width and
    // copied to the fields at the end.
    qint32 alpha = 0, activeStop = 0, textureAlpha = 0;
    s >> f.color >> alpha;
    // The target may already hold stops, such as the default pair, and the loop below only
    // appends.
    f.stops.clear();
    // A stop is a real and a colour: at least 19 bytes.
    const int count = Payload::readCount(s, 19);
    f.stops.reserve(count);
    for (int i = 0; i < count; ++i) {
        double position = 0;
        QColor color;
        s >> position >> color;
        f.stops.append({position, color});
        // Leaves the loop as soon as the data runs out, so a count larger than the stops present
        // does not append empty ones up to that count.
        if (Payload::failed(s) || s.atEnd())
            break;
    }
    s >> activeStop >> f.linearStart >> f.linearEnd >> f.radialCenter >> f.radialEdge >> f.textureOffset >>
        f.textureScale >> textureAlpha;
    f.alpha = alpha;
    f.activeStop = activeStop;
    f.textureAlpha = textureAlpha;
}

// Replaces NaN only; infinities, zero and negative numbers pass through unchanged.
double orDefault(double value, double fallback)
{
    return std::isnan(value) ? fallback : value;
}

// Blur and distance are lengths and are stored as fractions of the canvas width w; opacity and
// angle do not depend on the canvas.
void writeShadow(QDataStream& s, const LayerEffect::Shadow& sh, double w)
{
    s << sh.color << qint32(sh.opacity) << sh.blur / w << sh.distance / w << sh.angle << sh.flag;
}

void readShadow(QDataStream& s, LayerEffect::Shadow& sh, double w)
{
    qint32 opacity = 0;
    s >> sh.color >> opacity >> sh.blur >> sh.distance >> sh.angle >> sh.flag;
    sh.opacity = opacity;
    // NaN times the width is still NaN, so one test after scaling is enough. A blur of 10 saved at
    // width 1000 is stored as 0.01 and becomes 20 at width 2000; a stored NaN becomes 10 at either
    // width.
    sh.blur = orDefault(sh.blur * w, 10);
    sh.distance = orDefault(sh.distance * w, 10);
    sh.angle = orDefault(sh.angle, 135);
}

void writeGlow(QDataStream& s, const LayerEffect::Glow& g, double w)
{
    s << g.color << qint32(g.opacity) << g.blur / w;
}

// Mirrors writeGlow; a blur stored as NaN becomes 50 pixels at the current canvas, not a fraction
// of it.
void readGlow(QDataStream& s, LayerEffect::Glow& g, double w)
{
    qint32 opacity = 0;
    s >> g.color >> opacity >> g.blur;
    g.opacity = opacity;
    g.blur = orDefault(g.blur * w, 50);
}

// The comparison is exact, so a NaN would make a shadow differ from itself. readShadow replaces
// NaN in these numbers, which keeps a loaded shadow equal to its own copy.
bool sameShadow(const LayerEffect::Shadow& a, const LayerEffect::Shadow& b)
{
    return a.color == b.color && a.opacity == b.opacity && a.blur == b.blur && a.distance == b.distance &&
           a.angle == b.angle && a.flag == b.flag;
}

bool sameGlow(const LayerEffect::Glow& a, const LayerEffect::Glow& b)
{
    return a.color == b.color && a.opacity == b.opacity && a.blur == b.blur;
}

} // namespace

// ---- FillStyle

FillStyle::FillStyle(int type, const QColor& color)
    : type(type), color(color), stops(defaultStops())
{
}

bool FillStyle::operator==(const FillStyle& o) const
{
    return type == o.type && sameFill(*this, o);
}

QDataStream& operator<<(QDataStream& s, const FillStyle& f)
{
    // These operators also run on streams that are not opened by the property text code, such as
    // the one of the settings file. Each record therefore sets up its own guard before its first
    // byte.
    Payload::VersionGuard version(s);
    s << qint32(f.type);
    writeFillPart(s, f);
    return s;
}

QDataStream& operator>>(QDataStream& s, FillStyle& f)
{
    Payload::VersionGuard version(s);
    qint32 type = 0;
    s >> type;
    f.type = type;
    // The type has to come off the stream first, since the shared part begins with the colour.
    readFillPart(s, f);
    return s;
}

// ---- StrokeStyle

StrokeStyle::StrokeStyle(int type) : type(type), stops(defaultStops()) {}

bool StrokeStyle::operator==(const StrokeStyle& o) const
{
    // The cheap integer and width tests come before sameFill, which has to walk the stops.
    return type == o.type && lineStyle == o.lineStyle && capStyle == o.capStyle && joinStyle == o.joinStyle &&
           width == o.width && position == o.position && sameFill(*this, o);
}

QDataStream& operator<<(QDataStream& s, const StrokeStyle& st)
{
    Payload::VersionGuard version(s);
    // The width is the only canvas-dependent field of a stroke and is stored as a fraction of the
    // canvas width.
    s << qint32(st.type) << qint32(st.lineStyle) << qint32(st.capStyle) << qint32(st.joinStyle)
      << st.width / CanvasScale::width() << qint32(st.position);
    writeFillPart(s, st);
    return s;
}

QDataStream& operator>>(QDataStream& s, StrokeStyle& st)
{
    Payload::VersionGuard version(s);
    qint32 type = 0, lineStyle = 0, capStyle = 0, joinStyle = 0, position = 0;
    s >> type >> lineStyle >> capStyle >> joinStyle >> st.width >> position;
    st.type = type;
    st.lineStyle = lineStyle;
    st.capStyle = capStyle;
    st.joinStyle = joinStyle;
    st.position = position;
    readFillPart(s, st);
    // Until this line st.width holds the stored fraction. A 4 pixel stroke saved at width 1920
    // comes back as 2 pixels at width 960.
    st.width *= CanvasScale::width();
    return s;
}

// ---- Text

bool Text::CharFormat::operator==(const CharFormat& o) const
{
    // Fill and stroke are compared last because they are the costly part. Spacing, shift and
    // rotation are compared exactly, so a NaN in one of them makes a format unequal even to
    // itself.
    return text == o.text && font == o.font && letterSpacing == o.letterSpacing && baselineShift == o.baselineShift &&
           rotation.x() == o.rotation.x() && rotation.y() == o.rotation.y() && rotation.z() == o.rotation.z() &&
           fill == o.fill && stroke == o.stroke;
}

bool Text::Line::operator==(const Line& o) const
{
    if (!(leading == o.leading && alignment == o.alignment))
        return false;
    // Copies of a line usually share their format list, and this test spares them a walk over each
    // character. Leading and alignment lie outside the list and so are checked before it.
    if (formats.isSharedWith(o.formats))
        return true;
    return formats == o.formats;
}

bool Text::operator==(const Text& o) const
{
    if (lines.isSharedWith(o.lines))
        return true;
    return lines == o.lines;
}

QDataStream& operator<<(QDataStream& s, const Text::CharFormat& f)
{
    Payload::VersionGuard version(s);
    // The size goes through the reciprocal of the width, as stored files have it.
    s << f.text << f.font << f.font.pointSizeF() * (1.0 / CanvasScale::width()) << f.letterSpacing
      << f.baselineShift << f.rotation << f.fill << f.stroke;
    return s;
}

QDataStream& operator>>(QDataStream& s, Text::CharFormat& f)
{
    Payload::VersionGuard version(s);
    double size = 0;
    // The font brings a size of its own, which the separately stored relative size replaces below
    // if it is usable.
    s >> f.text >> f.font >> size >> f.letterSpacing >> f.baselineShift >> f.rotation >> f.fill >> f.stroke;
    // 48 points at width 1920 are stored as 0.025; at width 1010 that gives 25.25, cut to 25. A
    // font sized in pixels reports a point size of -1, so its ratio is negative and its own size
    // stays. NaN fails both comparisons below as well, and the upper bound keeps the conversion to
    // int in range.
    const double points = std::trunc(CanvasScale::width() * size);
    // A size that is not a whole positive number of points keeps the stored font's own.
    if (points >= 1 && points < 1e6)
        f.font.setPointSize(int(points));
    return s;
}

QDataStream& operator<<(QDataStream& s, const Text& t)
{
    Payload::VersionGuard version(s);
    s << qint32(t.lines.size());
    for (const Text::Line& line : t.lines) {
        // The leading is written as it is, without a canvas conversion, unlike the font sizes and
        // stroke widths inside the formats.
        s << line.leading << qint32(line.alignment);
        Payload::writeList(s, line.formats);
    }
    return s;
}

QDataStream& operator>>(QDataStream& s, Text& t)
{
    Payload::VersionGuard version(s);
    // A line is at least 16 bytes, a character format at least 60.
    Payload::readList(s, t.lines, 16, [](QDataStream& in, Text::Line& line) {
        // The 16 bytes of a line are 8 for the leading, 4 for the alignment and 4 for the count of
        // its formats, so a line without characters is valid.
        qint32 alignment = 0;
        in >> line.leading >> alignment;
        line.alignment = alignment;
        // Each format is read by its own stream operator, which in turn reads a fill and a stroke.
        Payload::readList(in, line.formats, 60);
    });
    return s;
}

// ---- LayerEffect

bool LayerEffect::operator==(const LayerEffect& o) const
{
    // All parts are compared whatever the type is, so a change to the settings of one effect
    // counts even while the type names another.
    return type == o.type && sameShadow(dropShadow, o.dropShadow) && sameShadow(innerShadow, o.innerShadow) &&
           sameGlow(outerGlow, o.outerGlow) && sameGlow(innerGlow, o.innerGlow) &&
           reflection.radius == o.reflection.radius && reflection.opacity == o.reflection.opacity &&
           reflection.offset == o.reflection.offset && extrusion.color == o.extrusion.color &&
           extrusion.opacity == o.extrusion.opacity && extrusion.distance == o.extrusion.distance &&
           extrusion.angle == o.extrusion.angle;
}

QDataStream& operator<<(QDataStream& s, const LayerEffect& e)
{
    Payload::VersionGuard version(s);
    // The width is fetched once, so all lengths of one record are stored against the same canvas.
    const double w = CanvasScale::width();
    s << qint32(e.type);
    writeShadow(s, e.dropShadow, w);
    writeShadow(s, e.innerShadow, w);
    writeGlow(s, e.outerGlow, w);
    writeGlow(s, e.innerGlow, w);
    // Only the offset of the reflection is a length here; radius and opacity are stored unscaled.
    s << e.reflection.radius << e.reflection.opacity << e.reflection.offset / w;
    s << e.extrusion.color << qint32(e.extrusion.opacity) << e.extrusion.distance / w << e.extrusion.angle;
    return s;
}

QDataStream& operator>>(QDataStream& s, LayerEffect& e)
{
    Payload::VersionGuard version(s);
    const double w = CanvasScale::width();
    // This opacity serves the extrusion only; the shadows and glows read theirs in their helpers.
    qint32 type = 0, opacity = 0;
    s >> type;
    e.type = type;
    readShadow(s, e.dropShadow, w);
    readShadow(s, e.innerShadow, w);
    readGlow(s, e.outerGlow, w);
    readGlow(s, e.innerGlow, w);
    s >> e.reflection.radius >> e.reflection.opacity >> e.reflection.offset;
    // The fallbacks replace a stored NaN: 60 for the radius, 80 for the opacity and an offset of
    // 0. Only the offset is multiplied by the width first.
    e.reflection.radius = orDefault(e.reflection.radius, 60);
    e.reflection.opacity = orDefault(e.reflection.opacity, 80);
    e.reflection.offset = orDefault(e.reflection.offset * w, 0);
    s >> e.extrusion.color >> opacity >> e.extrusion.distance >> e.extrusion.angle;
    e.extrusion.opacity = opacity;
    e.extrusion.distance = orDefault(e.extrusion.distance * w, 10);
    e.extrusion.angle = orDefault(e.extrusion.angle, 135);
    return s;
}

// ---- Guide, GeometryData, scene presets

bool Guide::operator==(const Guide& o) const
{
    // The five switches are compared one by one, because comparing the arrays by name would
    // compare addresses.
    for (int i = 0; i < 5; ++i)
        if (switches[i] != o.switches[i])
            return false;
    return orientation == o.orientation && fuzzyPointEqual(position, o.position) && rect == o.rect;
}

bool GeometryData::operator==(const GeometryData& o) const
{
    // The three points are compared with a tolerance, so rounding in a save and load does not by
    // itself make a point differ; the type bits and flags must match exactly.
    return fuzzyPointEqual(point, o.point) && fuzzyPointEqual(controlPoint1, o.controlPoint1) &&
           fuzzyPointEqual(controlPoint2, o.controlPoint2) && properties == o.properties &&
           activeControlPoint1 == o.activeControlPoint1 && activeControlPoint2 == o.activeControlPoint2;
}

bool CameraPreset::operator==(const CameraPreset& o) const
{
    // The thumbnail takes no part, so two presets that differ only in their picture are equal.
    return fuzzyPointEqual(position, o.position) && rotate.x() == o.rotate.x() && rotate.y() == o.rotate.y() &&
           rotate.z() == o.rotate.z() && scale == o.scale && name == o.name && uuid == o.uuid;
}

bool TransitionPreset::operator==(const TransitionPreset& o) const
{
    return fuzzyPointEqual(position, o.position) && rotate.x() == o.rotate.x() && rotate.y() == o.rotate.y() &&
           rotate.z() == o.rotate.z() && scale.x() == o.scale.x() && scale.y() == o.scale.y();
}

// ---- RollTextPreset

RollTextPreset::RollTextPreset() : html(defaultHtml())
{
    // The same size as the 48pt span in the default HTML; change the two together.
    font.setPointSize(48);
}

QString RollTextPreset::defaultHtml()
{
    return QStringLiteral(
        "<!DOCTYPE HTML PUBLIC \"-//W3C//DTD HTML 4.0//EN\" \"http://www.w3.org/TR/REC-html40/strict.dtd\">\n"
        "<html><head><meta name=\"qrichtext\" content=\"1\" /><meta http-equiv=\"Content-Type\" "
        "content=\"text/html; charset=utf-8\" /><style type=\"text/css\">\n"
        "p, li { white-space: pre-wrap; }\n"
        "</style></head><body style=\" font-family:'Arial'; font-size:12px; font-weight:400; "
        "font-style:normal;\">\n"
        "<p style=\" margin-top:0px; margin-bottom:0px; margin-left:0px; margin-right:0px; "
        "-qt-block-indent:0; text-indent:0px;\"><span style=\" font-size:48pt;\">It can be used to display "
        "HTML and other rich document formats.</span></p></body></html>");
}

} // namespace KStudio
