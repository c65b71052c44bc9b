/*
 * Splits both versions at the dots and compares the parts in pairs from the left; the first pair
 * that differs decides.
 */
#include "app/updater/VersionComparator.h"

#include <QStringList>

int VersionComparator::comparator(const QString& a, const QString& b)
{
    const QStringList left = a.split(QLatin1Char('.'));
    const QStringList right = b.split(QLatin1Char('.'));
    const int n = qMax(left.size(), right.size());
    for (int i = 0; i < n; ++i) {
        // A missing part counts as 0, so "4.1" equals "4.1.0".
        const QString l = i < left.size() ? left.at(i) : QStringLiteral("0");
        const QString r = i < right.size() ? right.at(i) : QStringLiteral("0");
        bool lNumber = false;
        bool rNumber = false;
        const qlonglong ln = l.toLongLong(&lNumber);
        const qlonglong rn = r.toLongLong(&rNumber);
        // One part that is no number makes the pair compare as text: "10" against "9b" gives -1,
        // as '1' sorts before '9'.
        if (lNumber && rNumber) {
            if (ln != rn)
                return ln > rn ? 1 : -1;
        } else if (const int c = l.compare(r)) {
            return c > 0 ? 1 : -1;
        }
    }
    return 0;
}

int VersionComparator::majorNumber(const QString& version)
{
    if (version.isEmpty())
        return 0;
    return version.split(QLatin1Char('.')).first().toInt();
}
