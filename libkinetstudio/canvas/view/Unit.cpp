/*
 * Converts lengths between points and eight units through tables indexed by the unit type, and
 * reads numbers with a unit suffix from text. Parsing first splits the text at its first unit
 * letter, then looks the suffix up and multiplies by the points per unit. Display values are cut
 * to a fixed number of decimals, while unit-to-unit conversion keeps full precision.
 */
#include "libkinetstudio/canvas/view/Unit.h"

#include <QDebug>

#include <cmath>
#include <cstdlib>

namespace KStudio {

namespace {

// Points per unit, by type.
const qreal pointsPerUnit[] = {2.83465058, 1.0, 72.0, 28.3465058, 283.465058, 12.0, 12.840103, 1.0};
// Indexed by Type, like the factors above and the descriptions below, so a new type needs an entry
// at its enum position in each table.
const char* const symbols[] = {"mm", "pt", "in", "cm", "dm", "pi", "cc", "px"};
const char* const descriptions[] = {"Millimeters (mm)", "Points (pt)", "Inches (in)", "Centimeters (cm)",
                                    "Decimeters (dm)", "Pica (pi)", "Cicero (cc)", "Pixels (px)"};
// The user-interface order of the types.
const Unit::Type uiOrder[] = {Unit::Millimeter, Unit::Centimeter, Unit::Decimeter, Unit::Inch,
                              Unit::Pica, Unit::Cicero, Unit::Point, Unit::Pixel};

bool validType(int type)
{
    return type >= 0 && type <= Unit::Pixel;
}

// The letter e is left out so that an exponent stays part of the number: "1.5e2mm" splits into 150
// and "mm". Only the lower-case e is exempt.
bool isUnitLetter(QChar c)
{
    if (c.unicode() < 128)
        return ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))) &&
               c != QLatin1Char('e');
    return c.isLetter();
}

// Splits a value text into its number and its symbol; false when it holds no letter.
bool splitValue(const QString& text, qreal* number, QString* symbol)
{
    // simplified() turns tabs and line breaks into spaces, which are then removed, so "1 000 pt"
    // reads as 1000 and "pt".
    QString value = text.simplified();
    value.remove(QLatin1Char(' '));
    int first = -1;
    for (int i = 0; i < value.size(); ++i) {
        if (isUnitLetter(value.at(i))) {
            first = i;
            break;
        }
    }
    // The symbol is left untouched in this case. atof gives 0 for text that does not start with a
    // number.
    if (first < 0) {
        *number = std::atof(value.toLatin1().constData());
        return false;
    }
    *symbol = value.mid(first);
    *number = std::atof(value.left(first).toLatin1().constData());
    return true;
}

} // namespace

QString Unit::unitDescription(Type type)
{
    if (!validType(type))
        return QStringLiteral("Unsupported unit");
    return QString::fromLatin1(descriptions[type]);
}

QStringList Unit::listOfUnitNameForUi(ListOptions options)
{
    QStringList names;
    for (Type type : uiOrder) {
        // Pixel comes last in the order, so hiding it does not shift the index of another unit.
        if (type == Pixel && (options & HidePixel))
            continue;
        names << unitDescription(type);
    }
    return names;
}

Unit Unit::fromListForUi(int index, ListOptions options, qreal factor)
{
    // An index outside the list gives points, and so does index 7 while pixels are hidden.
    Type type = Point;
    if (index >= 0 && index <= 6)
        type = uiOrder[index];
    else if (index == 7)
        type = (options & HidePixel) ? Point : Pixel;
    return Unit(type, factor);
}

int Unit::indexInListForUi(ListOptions options) const
{
    if (m_type == Pixel && (options & HidePixel))
        return -1;
    for (int i = 0; i < 8; ++i)
        if (uiOrder[i] == m_type)
            return i;
    return -1;
}

// Cuts downwards instead of rounding: 10 pt in millimetres is 3.52777167, shown as 3.5277, and -10
// pt gives -3.5278. Use ptToUnit() where the lost digits matter.
qreal Unit::toUserValue(qreal points) const
{
    switch (m_type) {
    case Millimeter:
        return std::floor(points * 0.352777167 * 10000.0) / 10000.0;
    case Centimeter:
        return std::floor(points * 0.0352777167 * 10000.0) / 10000.0;
    case Decimeter:
        return std::floor(points * 0.00352777167 * 10000.0) / 10000.0;
    case Inch:
        return std::floor(points * 0.01388888888889 * 100000.0) / 100000.0;
    case Pica:
        return std::floor(points * 0.083333333 * 100000.0) / 100000.0;
    case Cicero:
        return std::floor(points * 0.077880997 * 100000.0) / 100000.0;
    case Pixel:
        // Pixels are rounded to whole numbers, halves upwards: 10 pt at a factor of 1.25 is 12.5
        // and gives 13.
        return std::floor(points * m_pixelFactor + 0.5);
    case Point:
    default:
        return std::floor(points * 1000.0) / 1000.0;
    }
}

qreal Unit::ptToUnit(qreal points, const Unit& unit)
{
    switch (unit.m_type) {
    case Millimeter:
        return points * 0.352777167;
    case Centimeter:
        return points * 0.0352777167;
    case Decimeter:
        return points * 0.00352777167;
    case Inch:
        return points * 0.01388888888889;
    case Pica:
        return points * 0.083333333;
    case Cicero:
        return points * 0.077880997;
    case Pixel:
        return points * unit.m_pixelFactor;
    case Point:
    default:
        return points;
    }
}

QString Unit::toUserStringValue(qreal points) const
{
    // Six significant digits, not six decimals: 1234.567 pt gives "1234.57", and large values
    // switch to exponent form.
    return QString::number(toUserValue(points), 'g', 6);
}

qreal Unit::fromUserValue(qreal value) const
{
    // The factor is pixels per point and must not be 0 here.
    if (m_type == Pixel)
        return value / m_pixelFactor;
    if (!validType(m_type))
        return value;
    return value * pointsPerUnit[m_type];
}

qreal Unit::fromUserValue(const QString& value, bool* ok) const
{
    return value.toDouble(ok);
}

qreal Unit::parseValue(const QString& value, qreal defaultValue)
{
    if (value.isEmpty())
        return defaultValue;
    qreal number = 0;
    QString symbol;
    // A number without a suffix is taken as points, so "12" gives 12 while "1in" gives 72.
    if (!splitValue(value, &number, &symbol))
        return number;
    if (symbol == QLatin1String("pt"))
        return number;
    // fromSymbol() returns points for an unknown symbol, so without this flag an unknown suffix
    // would pass as points.
    bool ok = false;
    const Unit unit = fromSymbol(symbol, &ok);
    if (ok)
        return unit.fromUserValue(number);
    // Metres and kilometres are no unit types and are reckoned in decimetres: "2m" is 2 * 10 *
    // 283.465058 = 5669.30116 pt.
    if (symbol == QLatin1String("m"))
        return number * 10.0 * 283.465058;
    if (symbol == QLatin1String("km"))
        return number * 10000.0 * 283.465058;
    qWarning().nospace() << "KoUnit::parseValue: Unit " << symbol << " is not supported, please report.";
    return defaultValue;
}

Unit Unit::fromSymbol(const QString& symbol, bool* ok)
{
    // A second spelling besides the table's "in". Comparison is case-sensitive, so "MM" is not
    // found.
    if (symbol == QLatin1String("inch")) {
        if (ok)
            *ok = true;
        return Unit(Inch);
    }
    if (ok)
        *ok = false;
    for (int i = 0; i < 8; ++i) {
        if (symbol == QLatin1String(symbols[i])) {
            if (ok)
                *ok = true;
            return Unit(Type(i));
        }
    }
    return Unit(Point);
}

qreal Unit::convertFromUnitToUnit(qreal value, const Unit& from, const Unit& to, qreal factor)
{
    // Goes through points. Pixels use the factor argument, not the factor stored in either unit: 1
    // inch to pixels at factor 2 is 72 * 2 = 144.
    qreal points = value;
    if (from.m_type == Pixel)
        points = value / factor;
    else if (validType(from.m_type))
        points = value * pointsPerUnit[from.m_type];
    if (to.m_type == Pixel)
        return points * factor;
    return ptToUnit(points, to);
}

QString Unit::symbol() const
{
    if (!validType(m_type))
        return QString();
    return QString::fromLatin1(symbols[m_type]);
}

qreal Unit::parseAngle(const QString& value, qreal defaultValue)
{
    if (value.isEmpty())
        return defaultValue;
    qreal number = 0;
    QString symbol;
    // An angle without a suffix is in degrees. "100grad" gives 90.
    if (!splitValue(value, &number, &symbol))
        return number;
    if (symbol == QLatin1String("deg"))
        return number;
    if (symbol == QLatin1String("rad"))
        return number * 180.0 / 3.141592653589793;
    if (symbol == QLatin1String("grad"))
        return number * 0.9;
    return defaultValue;
}

QDebug operator<<(QDebug debug, const Unit& unit)
{
    // Restores the stream's spacing mode on return, so nospace() does not leak into the caller's
    // output.
    QDebugStateSaver saver(debug);
    debug.nospace() << unit.symbol().toLatin1().constData() << ' ';
    return debug;
}

} // namespace KStudio
