/*
 * GoogleTest finds these PrintTo overloads by argument-dependent lookup, so a failed comparison
 * shows quoted text.
 */
#pragma once
// Readable Qt values in test failure messages.

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <ostream>

// Qt may be built inside a namespace; the overloads must share it to be found.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}
inline void PrintTo(const QStringList& l, std::ostream* os)
{
    *os << '{';
    for (int i = 0; i < l.size(); ++i)
        *os << (i ? ", \"" : "\"") << l[i].toStdString() << '"';
    *os << '}';
}
inline void PrintTo(const QByteArray& b, std::ostream* os)
{
    *os << '"' << b.toStdString() << '"';
}
QT_END_NAMESPACE
