// The saved text of every property code: numbers and small tuples as plain text, records and
// lists as the Base64 text of a stream payload, canvas-dependent values relative to the canvas.
#include "libkinetstudio/values/Utils.h"

#include "libkinetstudio/values/CanvasScale.h"
#include "libkinetstudio/values/PayloadStream.h"
#include "libkinetstudio/values/ValueMetaTypes.h"
#include "libkinetstudio/values/ValuePayloads.h"

#include <QBuffer>
#include <QRect>
#include <QSizeF>
#include <QVector2D>
#include <QVector3D>
#include <QVector>

namespace KStudio {

namespace {

// Keeps six significant digits and switches to exponent form for large or tiny values: 1234567 is
// saved as 1.23457e+06.
QString real(double v)
{
    return QString::number(v, 'g', 6);
}

// Joins the numbers with single spaces, the form tupleFields splits again. A NaN is written as the
// word nan, which the reader looks for.
QString tuple(std::initializer_list<double> values)
{
    QString text;
    for (double v : values) {
        if (!text.isEmpty())
            text += QLatin1Char(' ');
        text += real(v);
    }
    return text;
}

// A write-only device that only appends: the many small writes of a payload cost less than
// through a QBuffer, which seeks and resizes on every write.
class AppendDevice : public QIODevice {
public:
    // Opens itself, so a stream can write to it at once. It keeps only a reference, so the byte
    // array must outlive the device.
    explicit AppendDevice(QByteArray& bytes) : m_bytes(bytes) { open(QIODevice::WriteOnly | QIODevice::Unbuffered); }
    // A sequential device has no position to seek to, which fits one that can only append.
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char*, qint64) override { return -1; }
    qint64 writeData(const char* data, qint64 len) override
    {
        m_bytes.append(data, int(len));
        // Reports the full length as written; a smaller number would count as a failed write in
        // the stream.
        return len;
    }

private:
    QByteArray& m_bytes;
};

// Runs the given writer on a fresh stream and returns the bytes as Base64 text, which can stand in
// a text file without escaping binary data.
template <class Write>
QString payload(Write write)
{
    QByteArray bytes;
    // Room for 4096 bytes up front spares small payloads the repeated growth of the array.
    bytes.reserve(4096);
    {
        AppendDevice device(bytes);
        QDataStream s(&device);
        // A fixed version keeps the bytes the same whichever Qt writes them; readPayload sets the
        // same one.
        s.setVersion(Payload::Version);
        write(s);
    }
    return QString::fromLatin1(bytes.toBase64());
}

// The reverse of payload: decodes the text and lets the given reader fill a value of type T. The
// stream status is not handed on, so the result holds a T in any case, with whatever content the
// reader left in it.
template <class T, class Read>
QVariant readPayload(const QString& text, Read read)
{
    QByteArray bytes = QByteArray::fromBase64(text.toLatin1());
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QDataStream s(&buffer);
    s.setVersion(Payload::Version);
    // Value initialisation gives plain numbers and flags a defined start before the reader runs.
    T value{};
    read(s, value);
    return QVariant::fromValue(value);
}

// For the types that have a stream operator of their own; the others name their reader function
// directly.
template <class T>
QVariant readRecord(const QString& text)
{
    return readPayload<T>(text, [](QDataStream& s, T& v) { s >> v; });
}

// The fields of a tuple text, or none when their count is not exactly n.
bool tupleFields(const QString& text, int n, QVector<double>& values, bool& hasNan)
{
    // Empty parts are kept so that a doubled space changes the count: "1", two spaces and "2" give
    // three fields and are refused as a pair.
    const QStringList fields = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
    if (fields.size() != n)
        return false;
    // The outputs are touched only after the count has matched.
    hasNan = false;
    values.clear();
    for (const QString& field : fields) {
        // A field that is no number counts as 0 and does not refuse the tuple.
        values.append(field.toDouble());
        // NaN is looked for in the text and reported for the tuple as a whole, so the caller can
        // replace all fields together.
        if (field.contains(QLatin1String("nan"), Qt::CaseInsensitive))
            hasNan = true;
    }
    return true;
}

} // namespace

QString Utils::getValueString(PropertyValue& pv)
{
    // The value types must be known to Qt's meta-type system before variants are unpacked; after
    // the first call this costs next to nothing.
    registerValueTypes();
    const QVariant& v = pv.value;
    switch (pv.type) {
    case PT_SHORT:
        // The cast keeps the low 16 bits, so 40000 is saved as -25536.
        return QString::number(qint16(v.toInt()));
    case PT_UNSIGNED_SHORT:
        return QString::number(quint16(v.toUInt()));
    case PT_INT:
        return QString::number(v.toInt());
    case PT_UNSIGNED_INT:
        return QString::number(v.toUInt());
    case PT_LONG:
        return QString::number(v.toLongLong());
    case PT_UNSIGNED_LONG:
        return QString::number(v.toULongLong());
    case PT_REAL:
        return real(v.toDouble());
    case PT_STRING:
        return v.toString();
    case PT_VECTOR2: {
        const QVector2D p = v.value<QVector2D>();
        return tuple({p.x(), p.y()});
    }
    case PT_VECTOR3: {
        const QVector3D p = v.value<QVector3D>();
        return tuple({p.x(), p.y(), p.z()});
    }
    case PT_BOOL:
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    case PT_SIZE: {
        // A variant that cannot become a size is saved as "-1 -1", which is Qt's invalid size.
        const QSizeF size = v.canConvert<QSizeF>() ? v.toSizeF() : QSizeF(-1, -1);
        return tuple({size.width(), size.height()});
    }
    case PT_RECT: {
        const QRectF r = v.toRectF();
        // Horizontal values are relative to the width and vertical ones to the height. On a 1920
        // by 1080 canvas a rectangle at 960, 270 sized 480 by 540 is saved as "0.5 0.25 0.25 0.5".
        const double w = CanvasScale::width(), h = CanvasScale::height();
        return tuple({r.x() * (1.0 / w), r.y() * (1.0 / h), r.width() * (1.0 / w), r.height() * (1.0 / h)});
    }
    case PT_POINT: {
        const QPointF p = CanvasScale::toRelative(v.toPointF());
        return tuple({p.x(), p.y()});
    }
    case PT_INT_RECT: {
        // Integer rectangles are saved in whole units and do not follow the canvas size, unlike
        // the real ones above.
        const QRect r = v.toRect();
        return QStringLiteral("%1 %2 %3 %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    }
    case PT_STRING_LIST:
        return v.toStringList().join(QLatin1Char(','));
    case PT_BYTE_ARRAY:
        return QString::fromLatin1(v.toByteArray().toBase64());
    case PT_PAINTER_PATH:
        // The path is mapped to its saved form first and then written by Qt's own operator, whose
        // layout Payload::readPainterPath expects.
        return payload([&](QDataStream& s) { s << CanvasScale::saveMatrix().map(v.value<QPainterPath>()); });
    case PT_GEOMETRY:
        return payload([&](QDataStream& s) { Payload::writeGeometry(s, v.value<QList<GeometryList>>()); });
    case PT_FILL:
        return payload([&](QDataStream& s) { s << v.value<FillStyle>(); });
    case PT_STROKE:
        return payload([&](QDataStream& s) { s << v.value<StrokeStyle>(); });
    case PT_TEXT:
        return payload([&](QDataStream& s) { s << v.value<Text>(); });
    case PT_LAYER_EFFECT:
        return payload([&](QDataStream& s) { s << v.value<LayerEffect>(); });
    case PT_GEOMETRY_DATA:
        return payload([&](QDataStream& s) { Payload::writeGeometryData(s, v.value<GeometryData>()); });
    case PT_GUIDES:
        return payload([&](QDataStream& s) { Payload::writeGuides(s, v.value<QList<Guide>>()); });
    case PT_EFFECT:
        return payload([&](QDataStream& s) { ForeignStreams::write(s, v.value<EffectModel>()); });
    case PT_MEDIA_PRESET:
        return payload([&](QDataStream& s) { ForeignStreams::write(s, v.value<MediaPreset>()); });
    case PT_POINT_LIST:
        return payload([&](QDataStream& s) { Payload::writePoints(s, v.value<QList<QPointF>>()); });
    case PT_RECTANGLE_PRESET:
        return payload([&](QDataStream& s) { Payload::writeRectanglePreset(s, v.value<RectanglePreset>()); });
    case PT_ELLIPSE_PRESET:
        return payload([&](QDataStream& s) { Payload::writeEllipsePreset(s, v.value<EllipsePreset>()); });
    case PT_POLYGON_PRESET:
        return payload([&](QDataStream& s) { Payload::writePolygonPreset(s, v.value<PolygonPreset>()); });
    case PT_CAMERA_PRESETS:
        return payload([&](QDataStream& s) { Payload::writeCameraPresets(s, v.value<QList<CameraPreset>>()); });
    case PT_IMAGE:
        return payload([&](QDataStream& s) { s << v.value<QImage>(); });
    case PT_VIRTUAL_PRESET:
        return payload([&](QDataStream& s) { Payload::writeVirtualPreset(s, v.value<VirtualPreset>()); });
    case PT_CHAT_PRESET:
        return payload([&](QDataStream& s) { ForeignStreams::write(s, v.value<ChatPreset>()); });
    case PT_TRANSITION_PRESETS:
        return payload(
            [&](QDataStream& s) { Payload::writeTransitionPresets(s, v.value<QList<TransitionPreset>>()); });
    case PT_ROLL_TEXT_PRESET:
        return payload([&](QDataStream& s) {
            const RollTextPreset p = v.value<RollTextPreset>();
            // The roll text preset has no stream functions of its own, so this field order is the
            // format; the matching case in createFromString reads the same order.
            s << p.html << p.color << qint32(p.direction) << qint32(p.speed) << qint32(p.oscMode) << p.font
              << qint32(p.oscPort) << p.oscAddress;
        });
    default:
        // A type without a case is saved as empty text.
        return QString();
    }
}

// Turns saved text back into a value, case by case the reverse of getValueString. Canvas-relative
// values are scaled to the canvas size at the time of the call, so that size has to be set before
// a file is loaded.
PropertyValue PropertyValue::createFromString(PropertyType type, QString text)
{
    registerValueTypes();
    PropertyValue pv;
    pv.type = type;
    // The source text is kept beside the value, also when the text cannot be converted.
    pv.text = text;
    // Scratch space shared by the tuple cases. Where tupleFields refuses the text, pv.value keeps
    // its initial state.
    QVector<double> f;
    bool nan = false;
    switch (type) {
    case PT_SHORT:
        // Text outside the 16-bit range converts to 0, so "70000" gives 0 and not a wrapped
        // number.
        pv.value = int(text.toShort());
        break;
    case PT_UNSIGNED_SHORT:
        pv.value = int(text.toUShort());
        break;
    case PT_INT:
    // A bool comes back as an int variant of 0 or 1, not as a bool variant; toBool reads it
    // correctly.
    case PT_BOOL:
        pv.value = text.toInt();
        break;
    case PT_UNSIGNED_INT:
        pv.value = text.toUInt();
        break;
    case PT_LONG:
        pv.value = text.toLongLong();
        break;
    case PT_UNSIGNED_LONG:
        pv.value = text.toULongLong();
        break;
    case PT_REAL:
        pv.value = text.toDouble();
        break;
    case PT_STRING:
        pv.value = text;
        break;
    case PT_VECTOR2:
        if (tupleFields(text, 2, f, nan))
            pv.value = QVector2D(float(f[0]), float(f[1]));
        break;
    case PT_VECTOR3:
        if (tupleFields(text, 3, f, nan))
            pv.value = QVector3D(float(f[0]), float(f[1]), float(f[2]));
        break;
    case PT_SIZE:
        // Sizes are not scaled, so the "-1 -1" written for a missing size returns as an invalid
        // size.
        if (tupleFields(text, 2, f, nan))
            pv.value = QSizeF(f[0], f[1]);
        break;
    case PT_RECT:
        if (tupleFields(text, 4, f, nan)) {
            // One NaN discards all four fields and gives the whole canvas, for example 0, 0, 1920,
            // 1080 on a canvas of that size.
            const QRectF r = nan ? QRectF(0, 0, 1, 1) : QRectF(f[0], f[1], f[2], f[3]);
            const double w = CanvasScale::width(), h = CanvasScale::height();
            pv.value = QRectF(r.x() * w, r.y() * h, r.width() * w, r.height() * h);
        }
        break;
    case PT_POINT:
        if (tupleFields(text, 2, f, nan))
            pv.value = CanvasScale::fromRelative(nan ? QPointF(0, 0) : QPointF(f[0], f[1]));
        break;
    case PT_INT_RECT: {
        // The fields are converted as integers here, so tupleFields with its doubles is not used;
        // a count other than four leaves the value unset.
        const QStringList fields = text.split(QLatin1Char(' '), Qt::KeepEmptyParts);
        if (fields.size() == 4)
            pv.value = QRect(fields[0].toInt(), fields[1].toInt(), fields[2].toInt(), fields[3].toInt());
        break;
    }
    case PT_STRING_LIST:
        pv.value = text.split(QLatin1Char(','), Qt::KeepEmptyParts);
        break;
    case PT_BYTE_ARRAY:
        pv.value = QByteArray::fromBase64(text.toLatin1());
        break;
    case PT_PAINTER_PATH:
        // The path is read in its saved form and mapped to the current canvas afterwards, the
        // reverse order of saving.
        pv.value = readPayload<QPainterPath>(text, [](QDataStream& s, QPainterPath& path) {
            Payload::readPainterPath(s, path);
            path = CanvasScale::loadMatrix().map(path);
        });
        break;
    case PT_GEOMETRY:
        pv.value = readPayload<QList<GeometryList>>(text, Payload::readGeometry);
        break;
    case PT_FILL:
        pv.value = readRecord<FillStyle>(text);
        break;
    case PT_STROKE:
        pv.value = readRecord<StrokeStyle>(text);
        break;
    case PT_TEXT:
        pv.value = readRecord<Text>(text);
        break;
    case PT_LAYER_EFFECT:
        pv.value = readRecord<LayerEffect>(text);
        break;
    case PT_GEOMETRY_DATA:
        pv.value = readPayload<GeometryData>(text, Payload::readGeometryData);
        break;
    case PT_GUIDES:
        pv.value = readPayload<QList<Guide>>(text, Payload::readGuides);
        break;
    case PT_EFFECT:
        // ForeignStreams::read is called with several types, and the lambda fixes which one is
        // meant through its parameter.
        pv.value = readPayload<EffectModel>(text, [](QDataStream& s, EffectModel& m) { ForeignStreams::read(s, m); });
        break;
    case PT_MEDIA_PRESET:
        pv.value = readPayload<MediaPreset>(text, [](QDataStream& s, MediaPreset& m) { ForeignStreams::read(s, m); });
        break;
    case PT_POINT_LIST:
        pv.value = readPayload<QList<QPointF>>(text, Payload::readPoints);
        break;
    case PT_RECTANGLE_PRESET:
        pv.value = readPayload<RectanglePreset>(text, Payload::readRectanglePreset);
        break;
    case PT_ELLIPSE_PRESET:
        pv.value = readPayload<EllipsePreset>(text, Payload::readEllipsePreset);
        break;
    case PT_POLYGON_PRESET:
        pv.value = readPayload<PolygonPreset>(text, Payload::readPolygonPreset);
        break;
    case PT_CAMERA_PRESETS:
        pv.value = readPayload<QList<CameraPreset>>(text, Payload::readCameraPresets);
        break;
    case PT_IMAGE:
        // Qt's own operator wrote the picture, but it is read through readImage so that the size
        // limits apply.
        pv.value = readPayload<QImage>(text, Payload::readImage);
        break;
    case PT_VIRTUAL_PRESET:
        pv.value = readPayload<VirtualPreset>(text, Payload::readVirtualPreset);
        break;
    case PT_CHAT_PRESET:
        pv.value = readPayload<ChatPreset>(text, [](QDataStream& s, ChatPreset& p) { ForeignStreams::read(s, p); });
        break;
    case PT_TRANSITION_PRESETS:
        pv.value = readPayload<QList<TransitionPreset>>(text, Payload::readTransitionPresets);
        break;
    case PT_ROLL_TEXT_PRESET:
        pv.value = readPayload<RollTextPreset>(text, [](QDataStream& s, RollTextPreset& p) {
            // The integers were written as 32 bits and are read at that width before they go into
            // the fields.
            qint32 direction = 0, speed = 0, oscMode = 0, oscPort = 0;
            s >> p.html >> p.color >> direction >> speed >> oscMode >> p.font >> oscPort >> p.oscAddress;
            p.direction = direction;
            p.speed = speed;
            p.oscMode = oscMode;
            p.oscPort = oscPort;
        });
        break;
    // An unknown type returns with only its type and text filled in.
    default:
        break;
    }
    return pv;
}

QString Utils::extractFilePath(const QString& path)
{
    // The later of the two separators wins, so mixed paths work: in C:/work\a.png they stand at 2
    // and 7, and the first 8 characters are returned. Without either, both searches give -1.
    const int at = qMax(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return at >= 0 ? path.left(at + 1) : QString();
}

} // namespace KStudio
