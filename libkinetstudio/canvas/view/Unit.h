/*
 * Represents a unit as a small copyable value, a type plus a pixel factor, with points as the
 * common measure between units. Type values index the conversion tables, whereas the list methods
 * work with positions in a separate display order, so a list index must not be used as a Type.
 */
#pragma once
// A length unit (millimetre, point, inch, centimetre, decimetre, pica, cicero, pixel): conversion
// to and from points, values cut for display, symbols, the names of user-interface lists and
// parsing of values with a unit suffix.

#include <QFlags>
#include <QString>
#include <QStringList>

class QDebug;

namespace KStudio {

class Unit {
public:
    // The numbers are table indexes and must stay contiguous from 0, with Pixel last, because the
    // range check uses it as the upper bound.
    enum Type {
        Millimeter = 0,
        Point = 1,
        Inch = 2,
        Centimeter = 3,
        Decimeter = 4,
        Pica = 5,
        Cicero = 6,
        Pixel = 7,
    };

    enum ListOption { ListAll = 0, HidePixel = 1 };
    Q_DECLARE_FLAGS(ListOptions, ListOption)

    explicit Unit(Type type = Point, qreal factor = 1.0) : m_type(type), m_pixelFactor(factor) {}

    Type type() const { return m_type; }
    qreal pixelFactor() const { return m_pixelFactor; }
    // The factor counts only for pixels: two inch units with factors 1 and 2 are equal, two such
    // pixel units are not.
    bool operator==(const Unit& other) const
    {
        return m_type == other.m_type && (m_type != Pixel || m_pixelFactor == other.m_pixelFactor);
    }
    bool operator!=(const Unit& other) const { return !(*this == other); }

    static QString unitDescription(Type type);
    static QStringList listOfUnitNameForUi(ListOptions options);
    static Unit fromListForUi(int index, ListOptions options, qreal factor = 1.0);
    int indexInListForUi(ListOptions options) const;

    qreal toUserValue(qreal points) const;
    static qreal ptToUnit(qreal points, const Unit& unit);
    QString toUserStringValue(qreal points) const;
    qreal fromUserValue(qreal value) const;
    qreal fromUserValue(const QString& value, bool* ok) const;

    static qreal parseValue(const QString& value, qreal defaultValue = 0.0);
    static Unit fromSymbol(const QString& symbol, bool* ok = nullptr);
    static qreal convertFromUnitToUnit(qreal value, const Unit& from, const Unit& to, qreal factor = 1.0);
    QString symbol() const;
    static qreal parseAngle(const QString& value, qreal defaultValue = 0.0);

private:
    Type m_type;
    // Pixels per point: points are multiplied by it to get pixels.
    qreal m_pixelFactor;
};

QDebug operator<<(QDebug debug, const Unit& unit);

} // namespace KStudio

// Stands outside the namespace with the qualified name, and lets two ListOption values be joined
// with | into ListOptions.
Q_DECLARE_OPERATORS_FOR_FLAGS(KStudio::Unit::ListOptions)
