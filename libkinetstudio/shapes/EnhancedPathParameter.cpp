/*
 * Turns the pieces of text in a path or handle into numbers at the moment they are asked for. A
 * constant answers from its own field, a named value reads the view box or stroke of the owning
 * shape, and a reference hands its text back to the shape, which finds the formula or modifier. No
 * computed value is kept here, so a change in the shape shows at the next evaluate().
 */
#include "libkinetstudio/shapes/EnhancedPathParameter.h"

#include "libkinetstudio/shapes/EnhancedPathShape.h"

#include <QRect>

#include <cmath>

namespace KStudio {

namespace {

// Indexed by EnhancedPathNamedParameter::Identifier, so the order must match that enum and
// kIdentifierCount must match the number of entries.
const char* const identifierData[] = {"",          "pi",        "left",    "top",   "right",
                                      "bottom",    "xstretch",  "ystretch", "hasstroke", "hasfill",
                                      "width",     "height",    "logwidth", "logheight"};
constexpr int kIdentifierCount = 14;

// Rounds down to four decimals before the last factor: 100 pixels give 35.2777167, cut to 35.2777,
// so the result is about 3527.77.
double hundredthsOfMillimetre(int pixels)
{
    return std::floor(pixels * 0.352777167 * 10000) / 10000 * 100;
}

} // namespace

EnhancedPathParameter::EnhancedPathParameter(EnhancedPathShape* parent) : m_parent(parent) {}

EnhancedPathParameter::~EnhancedPathParameter() = default;

void EnhancedPathParameter::modify(double) {}

EnhancedPathShape* EnhancedPathParameter::parent() const
{
    return m_parent;
}

EnhancedPathConstantParameter::EnhancedPathConstantParameter(double value, EnhancedPathShape* parent)
    : EnhancedPathParameter(parent), m_value(value)
{
}

double EnhancedPathConstantParameter::evaluate()
{
    return m_value;
}

QString EnhancedPathConstantParameter::toString() const
{
    return QString::number(m_value, 'g', 6);
}

// An identifier outside the table becomes IdentifierUnknown, because toString() uses the field
// directly as an index.
EnhancedPathNamedParameter::EnhancedPathNamedParameter(Identifier identifier, EnhancedPathShape* parent)
    : EnhancedPathParameter(parent),
      m_identifier(identifier >= 0 && identifier < kIdentifierCount ? identifier : IdentifierUnknown)
{
}

EnhancedPathNamedParameter::EnhancedPathNamedParameter(const QString& text, EnhancedPathShape* parent)
    : EnhancedPathParameter(parent), m_identifier(identifierFromString(text))
{
}

EnhancedPathNamedParameter::Identifier EnhancedPathNamedParameter::identifierFromString(const QString& text)
{
    if (text.isEmpty())
        return IdentifierUnknown;
    for (int i = 1; i < kIdentifierCount; ++i)
        if (text == QLatin1String(identifierData[i]))
            return Identifier(i);
    return IdentifierUnknown;
}

double EnhancedPathNamedParameter::evaluate()
{
    EnhancedPathShape* shape = parent();
    const QRect box = shape ? shape->viewBox() : QRect();
    switch (m_identifier) {
    case IdentifierPi:
        return 3.141592653589793;
    case IdentifierLeft:
        return box.left();
    case IdentifierTop:
        return box.top();
    // QRect::right() is left + width - 1, and bottom() works the same way, so a box at 0 with
    // width 100 gives 99 here.
    case IdentifierRight:
        return box.right();
    case IdentifierBottom:
        return box.bottom();
    case IdentifierHasStroke:
        return shape && shape->stroke() ? 1.0 : 0.0;
    case IdentifierWidth:
        return box.width();
    case IdentifierHeight:
        return box.height();
    case IdentifierLogwidth:
        return hundredthsOfMillimetre(box.width());
    case IdentifierLogheight:
        return hundredthsOfMillimetre(box.height());
    default:
        return 0.0;
    }
}

QString EnhancedPathNamedParameter::toString() const
{
    return QString::fromLatin1(identifierData[m_identifier]);
}

EnhancedPathReferenceParameter::EnhancedPathReferenceParameter(const QString& reference, EnhancedPathShape* parent)
    : EnhancedPathParameter(parent), m_reference(reference)
{
}

double EnhancedPathReferenceParameter::evaluate()
{
    return parent() ? parent()->evaluateReference(m_reference) : 0.0;
}

// The shape decides what can be written: a "?name" text is passed on as well, and
// modifyReference() drops it.
void EnhancedPathReferenceParameter::modify(double value)
{
    if (parent())
        parent()->modifyReference(m_reference, value);
}

QString EnhancedPathReferenceParameter::toString() const
{
    return m_reference;
}

} // namespace KStudio
