#include "libupdater/version/VersionComparator.h"

#include <algorithm>
#include <limits>

using EnumType::Number;
using EnumType::Separator;
using EnumType::String;

int characterType(QChar c)
{
    if (c.isPunct() || c.isSpace())
        return Separator;
    if ((c >= QLatin1Char('0') && c <= QLatin1Char('9'))
        || (c.unicode() >= 0x80 && c.category() == QChar::Number_DecimalDigit))
        return Number;
    return String;
}

QList<VersionPart> splitVersionString(const QString& text)
{
    QList<VersionPart> parts;
    if (text.isEmpty())
        return parts;
    VersionPart open;
    open.type = characterType(text.at(0));
    open.text = text.at(0);
    for (int i = 1; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const int type = characterType(c);
        if (type == open.type && type != Separator) {
            open.text.append(c);
            continue;
        }
        parts.append(open);
        open = VersionPart();
        open.type = type;
        open.text = c;
    }
    parts.append(open);
    for (VersionPart& part : parts) {
        if (part.type != Number)
            continue;
        // Decimal digits of any script read through their digit values; a run that does not
        // fit in 64 bits counts as 0.
        qint64 value = 0;
        bool fits = true;
        for (const QChar c : part.text) {
            const int digit = c.digitValue();
            if (value > (std::numeric_limits<qint64>::max() - digit) / 10) {
                fits = false;
                break;
            }
            value = value * 10 + digit;
        }
        part.number = fits ? value : 0;
    }
    return parts;
}

int VersionComparator::comparator(const QString& a, const QString& b)
{
    const QList<VersionPart> left = splitVersionString(a);
    const QList<VersionPart> right = splitVersionString(b);
    const int n = std::min(left.size(), right.size());
    for (int i = 0; i < n; ++i) {
        const VersionPart& l = left.at(i);
        const VersionPart& r = right.at(i);
        if (l.type == r.type) {
            if (l.type == Number) {
                if (l.number != r.number)
                    return l.number < r.number ? -1 : 1;
            } else if (l.type == String) {
                if (const int c = l.text.compare(r.text, Qt::CaseSensitive))
                    return c;
            }
            // Separators count as equal whatever their characters.
            continue;
        }
        // A number or a separator beats text.
        if (r.type == String)
            return 1;
        if (l.type == String)
            return -1;
        // A separator against a number: the side with the separator is the newer one.
        return l.type == Number ? -1 : 1;
    }
    if (left.size() == right.size())
        return 0;
    // Text after the common parts makes a version older; a number or separator, newer.
    const bool leftLonger = left.size() > right.size();
    const VersionPart& extra = leftLonger ? left.at(n) : right.at(n);
    const bool longerIsNewer = extra.type != String;
    return leftLonger == longerIsNewer ? 1 : -1;
}

int VersionComparator::majorNumber(const QString& version)
{
    const QList<VersionPart> parts = splitVersionString(version);
    if (parts.isEmpty() || parts.first().type != Number)
        return 0;
    return static_cast<int>(parts.first().number);
}
