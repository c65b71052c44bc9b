/*
 * Converts typed property values to JSON and back, choosing the conversion by the property type
 * tag. toJson() and fromJson() each switch on that tag and hand the value to an overloaded toJ()
 * or fromJ(), or to a dedicated builder where the type has no plain field access. Records are
 * described once by a field-list template, which a Writer visits to build an object and a Reader
 * visits to fill one. Reading starts from a default-constructed value, so keys absent from the
 * JSON leave defaults in place. Malformed input is not reported; it ends as defaults, zeros or
 * empty values.
 */
#include "ValueJson.h"

#include "libkinetstudio/values/PainterPathMetaType.h"
#include "libkinetstudio/values/ValueMetaTypes.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QRect>
#include <QSizeF>
#include <QVector2D>

namespace KStudio::ValueJson {

namespace {

// ---- leaves

QJsonValue toJ(int v) { return v; }
QJsonValue toJ(double v) { return v; }
QJsonValue toJ(bool v) { return v; }
QJsonValue toJ(const QString& v) { return v; }
// HexArgb keeps the alpha channel, so opaque red is written as "#ffff0000". An invalid colour
// becomes null, which the matching fromJ() turns back into an invalid colour.
QJsonValue toJ(const QColor& c) { return c.isValid() ? QJsonValue(c.name(QColor::HexArgb)) : QJsonValue(); }
QJsonValue toJ(const QPointF& p) { return QJsonArray{p.x(), p.y()}; }
QJsonValue toJ(const QVector2D& v) { return QJsonArray{double(v.x()), double(v.y())}; }
QJsonValue toJ(const QVector3D& v) { return QJsonArray{double(v.x()), double(v.y()), double(v.z())}; }
// Rectangles are stored as x, y, width and height, not as two corners; the reader passes the four
// numbers to the constructor in the same order.
QJsonValue toJ(const QRect& r) { return QJsonArray{r.x(), r.y(), r.width(), r.height()}; }
QJsonValue toJ(const QStringList& l) { return QJsonArray::fromStringList(l); }
QJsonValue toJ(const QFont& f)
{
    return QJsonObject{{"family", f.family()},
                       {"pointSize", f.pointSizeF()},
                       {"bold", f.bold()},
                       {"italic", f.italic()},
                       {"underline", f.underline()}};
}
// Only the dimensions are written, not the pixels, so reading this back gives a blank image of the
// same size. A null image becomes JSON null.
QJsonValue toJ(const QImage& image)
{
    return image.isNull() ? QJsonValue() : QJsonObject{{"width", image.width()}, {"height", image.height()}};
}
QJsonValue toJ(const QPixmap& pixmap)
{
    return pixmap.isNull() ? QJsonValue() : QJsonObject{{"width", pixmap.width()}, {"height", pixmap.height()}};
}
QJsonValue toJ(const QList<int>& l)
{
    QJsonArray a;
    for (int v : l)
        a.append(v);
    return a;
}
// Each stop becomes a pair of position and colour, for example [0.5, "#ff00ff00"]. The reader
// relies on that order.
QJsonValue toJ(const QGradientStops& stops)
{
    QJsonArray a;
    for (const QGradientStop& s : stops)
        a.append(QJsonArray{s.first, toJ(s.second)});
    return a;
}

// The scalar readers pass the current value as the fallback, so JSON of the wrong kind leaves the
// field as it was. For int that includes numbers with a fraction: reading 3.5 into a field holding
// 7 keeps 7.
void fromJ(const QJsonValue& j, int& v) { v = j.toInt(v); }
void fromJ(const QJsonValue& j, double& v) { v = j.toDouble(v); }
void fromJ(const QJsonValue& j, bool& v) { v = j.toBool(v); }
void fromJ(const QJsonValue& j, QString& v) { v = j.toString(v); }
// Unlike the scalars, a colour does not keep its old value: anything but a string, null included,
// resets it to invalid.
void fromJ(const QJsonValue& j, QColor& c) { c = j.isString() ? QColor(j.toString()) : QColor(); }
// Indexing past the end of a QJsonArray gives an undefined value, which converts to 0. A short
// array is therefore padded with zeros, [4] giving (4, 0), and a non-array gives (0, 0). The
// vector and rectangle readers work the same way.
void fromJ(const QJsonValue& j, QPointF& p)
{
    const QJsonArray a = j.toArray();
    p = QPointF(a.at(0).toDouble(), a.at(1).toDouble());
}
void fromJ(const QJsonValue& j, QVector2D& v)
{
    const QJsonArray a = j.toArray();
    v = QVector2D(float(a.at(0).toDouble()), float(a.at(1).toDouble()));
}
void fromJ(const QJsonValue& j, QVector3D& v)
{
    const QJsonArray a = j.toArray();
    v = QVector3D(float(a.at(0).toDouble()), float(a.at(1).toDouble()), float(a.at(2).toDouble()));
}
void fromJ(const QJsonValue& j, QRect& r)
{
    const QJsonArray a = j.toArray();
    r = QRect(a.at(0).toInt(), a.at(1).toInt(), a.at(2).toInt(), a.at(3).toInt());
}
void fromJ(const QJsonValue& j, QStringList& l)
{
    l.clear();
    for (const QJsonValue& v : j.toArray())
        l.append(v.toString());
}
// Updates the font in place: only attributes present with a usable value change, and everything
// else about the font stays.
void fromJ(const QJsonValue& j, QFont& f)
{
    const QJsonObject o = j.toObject();
    if (o.contains("family"))
        f.setFamily(o.value("family").toString());
    // Qt reports a point size of -1 for a font sized in pixels, and setPointSizeF() needs a value
    // above zero, so such sizes are skipped.
    if (o.value("pointSize").toDouble() > 0)
        f.setPointSizeF(o.value("pointSize").toDouble());
    f.setBold(o.value("bold").toBool(f.bold()));
    f.setItalic(o.value("italic").toBool(f.italic()));
    f.setUnderline(o.value("underline").toBool(f.underline()));
}
// Builds a transparent placeholder from the stored width and height. It is a separate function
// rather than a fromJ() overload because both the pixmap reader and fromJson() need the image as a
// result.
QImage imageOf(const QJsonValue& j)
{
    const QJsonObject o = j.toObject();
    const int w = o.value("width").toInt(), h = o.value("height").toInt();
    // The product is taken in 64 bits because two large ints would overflow before the comparison.
    // The limit is on area, 16777216 pixels, not on each side: 8192 x 2048 just passes, while 8192
    // x 2049 gives a null image.
    if (w <= 0 || h <= 0 || qint64(w) * h > 4096LL * 4096LL)
        return QImage();
    QImage image(w, h, QImage::Format_ARGB32);
    // A QImage created from a size has uninitialised pixels, so it must be filled before use.
    image.fill(Qt::transparent);
    return image;
}
void fromJ(const QJsonValue& j, QPixmap& pixmap)
{
    const QImage image = imageOf(j);
    pixmap = image.isNull() ? QPixmap() : QPixmap::fromImage(image);
}
// Replaces the whole list. An element that is not a whole number becomes 0 rather than being
// dropped, so positions in the list are preserved.
void fromJ(const QJsonValue& j, QList<int>& l)
{
    l.clear();
    for (const QJsonValue& v : j.toArray())
        l.append(v.toInt());
}
void fromJ(const QJsonValue& j, QGradientStops& stops)
{
    stops.clear();
    for (const QJsonValue& v : j.toArray()) {
        QColor c;
        // An entry that is not a pair still adds a stop, with position 0 and an invalid colour.
        fromJ(v.toArray().at(1), c);
        stops.append({v.toArray().at(0).toDouble(), c});
    }
}

// ---- records: one field list serves both directions

struct Writer {
    // Gathers one entry per visited field. The call operator is only declared here; its body has
    // to follow the toJ() overloads it chooses between.
    QJsonObject o;
    template <class T>
    void operator()(const char* name, const T& field);
};

// Counterpart of Writer with the same call shape, so one field list can drive either. Fields are
// bound by non-const reference, which allows no conversion: a float or enum member, for instance,
// would not compile without a fromJ() overload of its own.
struct Reader {
    QJsonObject o;
    template <class T>
    void operator()(const char* name, T& field);
};

// Shared by FillStyle and StrokeStyle. F is deduced as const when writing and non-const when
// reading, which is how one template serves both directions. The strings are the JSON keys, so
// renaming one stops existing JSON from filling that field.
template <class V, class F> void fields(V& v, F& f)
{
    v("type", f.type);
    v("color", f.color);
    v("alpha", f.alpha);
    v("stops", f.stops);
    v("activeStop", f.activeStop);
    v("linearStart", f.linearStart);
    v("linearEnd", f.linearEnd);
    v("radialCenter", f.radialCenter);
    v("radialEdge", f.radialEdge);
    v("textureOffset", f.textureOffset);
    v("textureScale", f.textureScale);
    v("textureAlpha", f.textureAlpha);
    // The const must be stripped because the writer passes a const StrokeStyle; without that the
    // comparison would fail and these keys would vanish from the output without an error. The test
    // must be made at compile time, since the branch is also instantiated for FillStyle.
    if constexpr (std::is_same_v<std::remove_const_t<F>, StrokeStyle>) {
        v("lineStyle", f.lineStyle);
        v("capStyle", f.capStyle);
        v("joinStyle", f.joinStyle);
        v("width", f.width);
        v("position", f.position);
    }
}

template <class V, class F> void charFormatFields(V& v, F& f)
{
    v("text", f.text);
    v("font", f.font);
    // Fill and stroke are records themselves, so each becomes a nested object built by its own
    // field list.
    v("fill", f.fill);
    v("stroke", f.stroke);
    v("rotation", f.rotation);
    v("letterSpacing", f.letterSpacing);
    v("baselineShift", f.baselineShift);
}

template <class V, class S> void shadowFields(V& v, S& s)
{
    v("color", s.color);
    v("opacity", s.opacity);
    v("blur", s.blur);
    v("distance", s.distance);
    v("angle", s.angle);
    v("flag", s.flag);
}

template <class V, class G> void glowFields(V& v, G& g)
{
    v("color", g.color);
    v("opacity", g.opacity);
    v("blur", g.blur);
}

template <class V, class R> void reflectionFields(V& v, R& r)
{
    v("radius", r.radius);
    v("opacity", r.opacity);
    v("offset", r.offset);
}

template <class V, class E> void extrusionFields(V& v, E& e)
{
    v("color", e.color);
    v("opacity", e.opacity);
    v("distance", e.distance);
    v("angle", e.angle);
}

// Each sub-effect is a nested object, and reading merges at every level: {"dropShadow": {"blur":
// 4}} sets that one blur and leaves the other shadow fields and the other effects untouched.
template <class V, class E> void layerEffectFields(V& v, E& e)
{
    v("type", e.type);
    v("dropShadow", e.dropShadow);
    v("innerShadow", e.innerShadow);
    v("outerGlow", e.outerGlow);
    v("innerGlow", e.innerGlow);
    v("reflection", e.reflection);
    v("extrusion", e.extrusion);
}

template <class V, class G> void geometryDataFields(V& v, G& g)
{
    v("point", g.point);
    v("controlPoint1", g.controlPoint1);
    v("controlPoint2", g.controlPoint2);
    v("properties", g.properties);
    v("activeControlPoint1", g.activeControlPoint1);
    v("activeControlPoint2", g.activeControlPoint2);
}

template <class V, class G> void guideFields(V& v, G& g)
{
    v("orientation", g.orientation);
    v("position", g.position);
    v("switches", g.switches);
    v("rect", g.rect);
}

template <class V, class P> void rectangleFields(V& v, P& p)
{
    v("cornerRadiusX", p.cornerRadiusX);
    v("cornerRadiusY", p.cornerRadiusY);
    v("topRight", p.topRight);
    v("bottomRight", p.bottomRight);
    v("bottomLeft", p.bottomLeft);
    v("topLeft", p.topLeft);
}

template <class V, class P> void ellipseFields(V& v, P& p)
{
    v("type", p.type);
    v("startAngle", p.startAngle);
    v("endAngle", p.endAngle);
}

template <class V, class P> void polygonFields(V& v, P& p)
{
    v("cornerCount", p.cornerCount);
    v("rotation", p.rotation);
    v("baseRadius", p.baseRadius);
    v("tipRadius", p.tipRadius);
    v("baseRoundness", p.baseRoundness);
    v("tipRoundness", p.tipRoundness);
}

template <class V, class P> void cameraFields(V& v, P& p)
{
    v("position", p.position);
    v("rotate", p.rotate);
    v("scale", p.scale);
    v("thumbnail", p.thumbnail);
    v("name", p.name);
    v("uuid", p.uuid);
}

template <class V, class P> void transitionFields(V& v, P& p)
{
    v("position", p.position);
    v("rotate", p.rotate);
    v("scale", p.scale);
}

template <class V, class P> void virtualFields(V& v, P& p)
{
    v("layoutType", p.layoutType);
    v("layoutIndex", p.layoutIndex);
    v("placement", p.placement);
    v("name", p.name);
}

template <class V, class P> void rollTextFields(V& v, P& p)
{
    v("direction", p.direction);
    v("speed", p.speed);
    v("color", p.color);
    v("html", p.html);
    v("oscMode", p.oscMode);
    v("font", p.font);
    v("oscPort", p.oscPort);
    v("oscAddress", p.oscAddress);
}

template <class V, class P> void chatFields(V& v, P& p)
{
    v("width", p.width);
    v("height", p.height);
    v("fontSize", p.fontSize);
    v("fontFamily", p.fontFamily);
    v("backgroundColor", p.backgroundColor);
    v("messageColor", p.messageColor);
    v("useBackground", p.useBackground);
    v("bold", p.bold);
    v("messageUnderName", p.messageUnderName);
    v("hideWebIcon", p.hideWebIcon);
    v("hideUserIcon", p.hideUserIcon);
    v("showYouTube", p.showYouTube);
    v("showTwitch", p.showTwitch);
}

template <class V, class P> void videoFormatFields(V& v, P& f)
{
    v("name", f.name);
    v("pixelFormat", f.pixelFormat);
    v("width", f.width);
    v("height", f.height);
    v("frameRate", f.frameRate);
    v("fieldOrder", f.fieldOrder);
    v("colorimetry", f.colorimetry);
    v("driverMode", f.driverMode);
}

template <class V, class P> void videoDeviceFields(V& v, P& d)
{
    v("name", d.name);
    v("connection", d.connection);
    v("format", d.format);
    v("connections", d.connections);
    v("formats", d.formats);
    v("deviceIndex", d.deviceIndex);
}

template <class V, class P> void audioFormatFields(V& v, P& f)
{
    v("name", f.name);
    v("channels", f.channels);
    v("sampleRate", f.sampleRate);
    v("bitsPerSample", f.bitsPerSample);
}

template <class V, class P> void audioDeviceFields(V& v, P& d)
{
    v("id", d.id);
    v("name", d.name);
    v("connection", d.connection);
    v("format", d.format);
    v("connections", d.connections);
    v("formats", d.formats);
}

template <class V, class P> void mediaInfoFields(V& v, P& m)
{
    v("id", m.id);
    v("url", m.url);
    v("width", m.width);
    v("height", m.height);
    v("duration", m.duration);
    v("deinterlace", m.deinterlace);
    v("videoDelay", m.videoDelay);
    v("audioDelay", m.audioDelay);
    v("playlist", m.playlist);
    v("bandwidth", m.bandwidth);
    v("transport", m.transport);
    v("connect", m.connect);
    v("kind", m.kind);
    v("live", m.live);
    v("useAlpha", m.useAlpha);
    v("remoteMode", m.remoteMode);
    v("remoteText1", m.remoteText1);
    v("remoteText2", m.remoteText2);
    v("display", m.display);
    v("source", m.source);
    v("ndiUrl", m.ndiUrl);
    v("lowBandwidth", m.lowBandwidth);
    v("audioOnly", m.audioOnly);
}

template <class V, class P> void screenFields(V& v, P& c)
{
    v("screenId", c.screenId);
    v("rect", c.rect);
    v("className", c.className);
    v("windowName", c.windowName);
    v("exeName", c.exeName);
    v("cursor", c.cursor);
    v("lowLatency", c.lowLatency);
}

// Generates the toJ() and fromJ() pair for one record type. The field list must be declared above
// the line that uses the macro. fromJ() does not reset the record first, and a value that is not
// an object reads as an empty one, changing nothing.
#define TQ_RECORD_JSON(Type, fieldList)                                                                              \
    QJsonValue toJ(const Type& r)                                                                                    \
    {                                                                                                                \
        Writer w;                                                                                                    \
        fieldList(w, r);                                                                                             \
        return w.o;                                                                                                  \
    }                                                                                                                \
    void fromJ(const QJsonValue& j, Type& r)                                                                         \
    {                                                                                                                \
        Reader rd{j.toObject()};                                                                                     \
        fieldList(rd, r);                                                                                            \
    }

template <class T> QJsonValue toJ(const QList<T>& list);
template <class T> void fromJ(const QJsonValue& j, QList<T>& list);
QJsonValue toJ(const QRectF& r) { return QJsonArray{r.x(), r.y(), r.width(), r.height()}; }
void fromJ(const QJsonValue& j, QRectF& r)
{
    const QJsonArray a = j.toArray();
    r = QRectF(a.at(0).toDouble(), a.at(1).toDouble(), a.at(2).toDouble(), a.at(3).toDouble());
}
// Taking the array by reference keeps its length. Without this overload the array would decay to a
// pointer and match toJ(bool), writing a single true.
QJsonValue toJ(const bool (&s)[5])
{
    QJsonArray a;
    for (bool b : s)
        a.append(b);
    return a;
}
// Entries are matched by position. A shorter array leaves the remaining flags alone, so [true,
// false] sets the first two of five, and anything past the fifth is ignored.
void fromJ(const QJsonValue& j, bool (&s)[5])
{
    const QJsonArray a = j.toArray();
    for (int i = 0; i < 5 && i < a.size(); ++i)
        s[i] = a.at(i).toBool(s[i]);
}

// A new record type needs a field list and a line like these, placed before the bodies of the
// Reader and Writer call operators. If it is also a property value of its own, it needs a case in
// both toJson() and fromJson().
TQ_RECORD_JSON(FillStyle, fields)
TQ_RECORD_JSON(StrokeStyle, fields)
TQ_RECORD_JSON(Text::CharFormat, charFormatFields)
TQ_RECORD_JSON(LayerEffect::Shadow, shadowFields)
TQ_RECORD_JSON(LayerEffect::Glow, glowFields)
TQ_RECORD_JSON(LayerEffect::Reflection, reflectionFields)
TQ_RECORD_JSON(LayerEffect::Extrusion, extrusionFields)
TQ_RECORD_JSON(LayerEffect, layerEffectFields)
TQ_RECORD_JSON(GeometryData, geometryDataFields)
TQ_RECORD_JSON(Guide, guideFields)
TQ_RECORD_JSON(RectanglePreset, rectangleFields)
TQ_RECORD_JSON(EllipsePreset, ellipseFields)
TQ_RECORD_JSON(PolygonPreset, polygonFields)
TQ_RECORD_JSON(CameraPreset, cameraFields)
TQ_RECORD_JSON(TransitionPreset, transitionFields)
TQ_RECORD_JSON(VirtualPreset, virtualFields)
TQ_RECORD_JSON(RollTextPreset, rollTextFields)
TQ_RECORD_JSON(ChatPreset, chatFields)
TQ_RECORD_JSON(MediaModel::VideoDeviceFormat, videoFormatFields)
TQ_RECORD_JSON(MediaModel::VideoDevice, videoDeviceFields)
TQ_RECORD_JSON(MediaModel::AudioDeviceFormat, audioFormatFields)
TQ_RECORD_JSON(MediaModel::AudioDevice, audioDeviceFields)
TQ_RECORD_JSON(MediaModel::MediaInfo, mediaInfoFields)
TQ_RECORD_JSON(MediaModel::ScreenCaptureInfo, screenFields)

template <class V, class L> void lineFields(V& v, L& l)
{
    v("leading", l.leading);
    v("alignment", l.alignment);
    v("formats", l.formats);
}
TQ_RECORD_JSON(Text::Line, lineFields)

template <class V, class T> void textFields(V& v, T& t)
{
    v("lines", t.lines);
}
TQ_RECORD_JSON(Text, textFields)

template <class V, class E> void effectValueFields(V& v, E& e)
{
    // The JSON keys "kind" and "flag" differ from the member names here: they carry type and
    // checked.
    v("kind", e.type);
    v("name", e.name);
    v("comment", e.comment);
    v("minimum", e.minimum);
    v("maximum", e.maximum);
    v("value", e.value);
    v("flag", e.checked);
    v("items", e.items);
    v("text", e.text);
    v("color", e.color);
}
TQ_RECORD_JSON(EffectValue, effectValueFields)

template <class T> QJsonValue toJ(const QList<T>& list)
{
    QJsonArray a;
    for (const T& e : list)
        a.append(toJ(e));
    return a;
}

// Replaces the list's contents rather than merging with them. Overloads for an exact type, such as
// the QList<int> one, win over this template. Nested lists work because the inner fromJ() call can
// resolve to this template again.
template <class T> void fromJ(const QJsonValue& j, QList<T>& list)
{
    list.clear();
    for (const QJsonValue& v : j.toArray()) {
        // A fresh element for each entry keeps fields absent from one entry from inheriting the
        // previous entry's values.
        T e;
        fromJ(v, e);
        list.append(e);
    }
}

// These two bodies sit below the overloads on purpose. Ordinary name lookup in a template sees
// only what is declared before its definition, and argument-dependent lookup does not search this
// unnamed namespace for Qt or built-in types.
template <class T>
void Reader::operator()(const char* name, T& field)
{
    // A missing key leaves the field alone, but a key holding null still reaches fromJ(): a number
    // then keeps its value, while a colour turns invalid and a list is emptied.
    if (o.contains(QLatin1String(name)))
        fromJ(o.value(QLatin1String(name)), field);
}

template <class T>
void Writer::operator()(const char* name, const T& field)
{
    o.insert(QLatin1String(name), toJ(field));
}

// Written by hand instead of through a field list because the model exposes its data through
// getters and a setter, not as members a Reader could bind to.
QJsonValue toJ(const EffectModel& m)
{
    return QJsonObject{{"categoryName", m.categoryName()}, {"effectName", m.effectName()}, {"values", toJ(m.values())}};
}

EffectModel effectOf(const QJsonValue& j)
{
    const QJsonObject o = j.toObject();
    EffectModel m(o.value("categoryName").toString(), o.value("effectName").toString());
    QList<EffectValue> values;
    // Without a "values" key this yields an empty list, and setValues() is still called with it.
    fromJ(o.value("values"), values);
    m.setValues(values);
    return m;
}

// The accessors return pointers to the four sub-records, and each is dereferenced here, so none
// may be null.
QJsonValue toJ(const MediaPreset& p)
{
    return QJsonObject{{"videoDevice", toJ(*p.videoDevice())},
                       {"audioDevice", toJ(*p.audioDevice())},
                       {"mediaInfo", toJ(*p.mediaInfo())},
                       {"screenCaptureInfo", toJ(*p.screenCaptureInfo())}};
}

// Fills the sub-records of a new preset in place through its accessors; sections absent from the
// JSON keep what the default constructor gave them.
MediaPreset mediaOf(const QJsonValue& j)
{
    const QJsonObject o = j.toObject();
    MediaPreset p;
    if (o.contains("videoDevice"))
        fromJ(o.value("videoDevice"), *p.videoDevice());
    if (o.contains("audioDevice"))
        fromJ(o.value("audioDevice"), *p.audioDevice());
    if (o.contains("mediaInfo"))
        fromJ(o.value("mediaInfo"), *p.mediaInfo());
    if (o.contains("screenCaptureInfo"))
        fromJ(o.value("screenCaptureInfo"), *p.screenCaptureInfo());
    return p;
}

// Writes each path element as [type, x, y], using Qt's numbers: 0 move, 1 line, 2 curve start, 3
// curve data. A cubic curve takes three successive elements: first control point, second control
// point, end point. The fill rule is not part of the output.
QJsonValue toJ(const QPainterPath& path)
{
    QJsonArray a;
    for (int i = 0; i < path.elementCount(); ++i) {
        const QPainterPath::Element e = path.elementAt(i);
        a.append(QJsonArray{int(e.type), e.x, e.y});
    }
    return a;
}

// Rebuilds the path by replaying its elements. For example [[0,0,0],[2,10,0],[3,20,10],[3,30,30]]
// becomes a move to (0, 0) and one cubic through control points (10, 0) and (20, 10) to (30, 30).
QPainterPath pathOf(const QJsonValue& j)
{
    QPainterPath path;
    const QJsonArray a = j.toArray();
    for (int i = 0; i < a.size(); ++i) {
        const QJsonArray e = a.at(i).toArray();
        const int type = e.at(0).toInt();
        const QPointF p(e.at(1).toDouble(), e.at(2).toDouble());
        if (type == QPainterPath::MoveToElement) {
            path.moveTo(p);
        } else if (type == QPainterPath::CurveToElement && i + 2 < a.size()) {
            // The type numbers of these two entries are not checked; following a curve start is
            // enough for them to be taken as its second control point and end point.
            const QJsonArray c2 = a.at(i + 1).toArray(), end = a.at(i + 2).toArray();
            path.cubicTo(p, QPointF(c2.at(1).toDouble(), c2.at(2).toDouble()),
                         QPointF(end.at(1).toDouble(), end.at(2).toDouble()));
            // Skips the two entries just used, which would otherwise be replayed as lines.
            i += 2;
        } else {
            // Takes lines and every other leftover type, including a curve start with fewer than
            // two entries after it: a final [2,5,5] draws a line to (5, 5).
            path.lineTo(p);
        }
    }
    return path;
}

template <class T>
QVariant recordOf(const QJsonValue& j)
{
    // The braces value-initialise the record, so even plain built-in members without initialisers
    // start at zero before fromJ() fills in what the JSON holds.
    T r{};
    fromJ(j, r);
    return QVariant::fromValue(r);
}

} // namespace

// The tag in pv.type decides the format, not the type held by the variant. If the two do not match
// and Qt cannot convert, value<T>() returns a default-constructed T, and that is what gets
// written.
QJsonValue toJson(const PropertyValue& pv)
{
    const QVariant& v = pv.value;
    // An unset value is written as null. The default case returns null as well, so null alone does
    // not tell an unset value from a type without a case.
    if (!v.isValid())
        return QJsonValue();
    switch (pv.type) {
    case PT_SHORT:
    case PT_UNSIGNED_SHORT:
    case PT_INT:
    case PT_UNSIGNED_INT:
    case PT_LONG:
    case PT_UNSIGNED_LONG:
    case PT_REAL:
        // All numeric types travel as double, which is exact for integers up to 2^53. Beyond that
        // neighbours merge: 9007199254740993 is written as 9007199254740992.
        return v.toDouble();
    case PT_STRING:
        return v.toString();
    case PT_BOOL:
        return v.toBool();
    case PT_VECTOR2:
        return toJ(v.value<QVector2D>());
    case PT_VECTOR3:
        return toJ(v.value<QVector3D>());
    case PT_SIZE:
        return QJsonArray{v.toSizeF().width(), v.toSizeF().height()};
    case PT_RECT:
        return toJ(v.toRectF());
    case PT_POINT:
        return toJ(v.toPointF());
    case PT_INT_RECT:
        return toJ(v.toRect());
    case PT_STRING_LIST:
        return toJ(v.toStringList());
    case PT_BYTE_ARRAY:
        // JSON has no binary type, so the bytes go out as base64, whose characters are all ASCII
        // and survive the Latin-1 conversion unchanged.
        return QString::fromLatin1(v.toByteArray().toBase64());
    case PT_PAINTER_PATH:
        return toJ(v.value<QPainterPath>());
    case PT_GEOMETRY:
        return toJ(v.value<QList<GeometryList>>());
    case PT_FILL:
        return toJ(v.value<FillStyle>());
    case PT_STROKE:
        return toJ(v.value<StrokeStyle>());
    case PT_TEXT:
        return toJ(v.value<Text>());
    case PT_LAYER_EFFECT:
        return toJ(v.value<LayerEffect>());
    case PT_GEOMETRY_DATA:
        return toJ(v.value<GeometryData>());
    case PT_GUIDES:
        return toJ(v.value<QList<Guide>>());
    case PT_EFFECT:
        return toJ(v.value<EffectModel>());
    case PT_MEDIA_PRESET:
        return toJ(v.value<MediaPreset>());
    case PT_POINT_LIST:
        return toJ(v.value<QList<QPointF>>());
    case PT_RECTANGLE_PRESET:
        return toJ(v.value<RectanglePreset>());
    case PT_ELLIPSE_PRESET:
        return toJ(v.value<EllipsePreset>());
    case PT_POLYGON_PRESET:
        return toJ(v.value<PolygonPreset>());
    case PT_CAMERA_PRESETS:
        return toJ(v.value<QList<CameraPreset>>());
    case PT_IMAGE:
        return toJ(v.value<QImage>());
    case PT_VIRTUAL_PRESET:
        return toJ(v.value<VirtualPreset>());
    case PT_CHAT_PRESET:
        return toJ(v.value<ChatPreset>());
    case PT_TRANSITION_PRESETS:
        return toJ(v.value<QList<TransitionPreset>>());
    case PT_ROLL_TEXT_PRESET:
        return toJ(v.value<RollTextPreset>());
    default:
        return QJsonValue();
    }
}

// Inverse of toJson(), except that null does not bring back an invalid variant: it reads as the
// type's empty value, such as 0, false or an empty string. The two switches must keep the same
// cases and formats.
QVariant fromJson(PropertyType type, const QJsonValue& j)
{
    switch (type) {
    case PT_SHORT:
    case PT_UNSIGNED_SHORT:
    case PT_INT:
        // The cast drops the fraction, so 3.9 gives 3 and -2.7 gives -2, whereas an int field
        // inside a record ignores such numbers. The short types are also held as int in the
        // variant.
        return int(j.toDouble());
    case PT_UNSIGNED_INT:
        return uint(j.toDouble());
    case PT_LONG:
        return qint64(j.toDouble());
    case PT_UNSIGNED_LONG:
        return quint64(j.toDouble());
    case PT_REAL:
        return j.toDouble();
    case PT_STRING:
        return j.toString();
    case PT_BOOL:
        return j.toBool();
    case PT_VECTOR2:
        return recordOf<QVector2D>(j);
    case PT_VECTOR3:
        return recordOf<QVector3D>(j);
    case PT_SIZE:
        // There is no toJ() or fromJ() overload for QSizeF, so both switches handle the [width,
        // height] array directly.
        return QSizeF(j.toArray().at(0).toDouble(), j.toArray().at(1).toDouble());
    case PT_RECT:
        return recordOf<QRectF>(j);
    case PT_POINT:
        return recordOf<QPointF>(j);
    case PT_INT_RECT:
        return recordOf<QRect>(j);
    case PT_STRING_LIST:
        return recordOf<QStringList>(j);
    case PT_BYTE_ARRAY:
        return QByteArray::fromBase64(j.toString().toLatin1());
    case PT_PAINTER_PATH:
        return QVariant::fromValue(pathOf(j));
    case PT_GEOMETRY:
        return recordOf<QList<GeometryList>>(j);
    case PT_FILL:
        return recordOf<FillStyle>(j);
    case PT_STROKE:
        return recordOf<StrokeStyle>(j);
    case PT_TEXT:
        return recordOf<Text>(j);
    case PT_LAYER_EFFECT:
        return recordOf<LayerEffect>(j);
    case PT_GEOMETRY_DATA:
        return recordOf<GeometryData>(j);
    case PT_GUIDES:
        return recordOf<QList<Guide>>(j);
    case PT_EFFECT:
        // Effects, media presets, painter paths and images have no fromJ() overload for recordOf()
        // to call, so each uses its own builder and is wrapped in a variant here.
        return QVariant::fromValue(effectOf(j));
    case PT_MEDIA_PRESET:
        return QVariant::fromValue(mediaOf(j));
    case PT_POINT_LIST:
        return recordOf<QList<QPointF>>(j);
    case PT_RECTANGLE_PRESET:
        return recordOf<RectanglePreset>(j);
    case PT_ELLIPSE_PRESET:
        return recordOf<EllipsePreset>(j);
    case PT_POLYGON_PRESET:
        return recordOf<PolygonPreset>(j);
    case PT_CAMERA_PRESETS:
        return recordOf<QList<CameraPreset>>(j);
    case PT_IMAGE:
        return QVariant::fromValue(imageOf(j));
    case PT_VIRTUAL_PRESET:
        return recordOf<VirtualPreset>(j);
    case PT_CHAT_PRESET:
        return recordOf<ChatPreset>(j);
    case PT_TRANSITION_PRESETS:
        return recordOf<QList<TransitionPreset>>(j);
    case PT_ROLL_TEXT_PRESET:
        return recordOf<RollTextPreset>(j);
    default:
        // An invalid variant marks a type without a case, so a caller can tell it apart from the
        // handled types, which return a valid variant even for malformed JSON.
        return QVariant();
    }
}

} // namespace KStudio::ValueJson
