#pragma once
// One canvas format a project can be given: name ("HD", "CUSTOM"; empty for a list separator),
// size and its progressive and interlaced (field) rates in display order. Travels in a
// QVariant as the meta type "SizeDefinition". canvasSizes() is the table the project dialog
// offers; ntscCountries() the countries whose users start at 59.94 rather than 50.

#include <QList>
#include <QMetaType>
#include <QSize>
#include <QString>
#include <QStringList>

struct SizeDefinition {
    QString name;
    QSize size{-1, -1};
    QList<double> progressive;
    QList<double> interlaced;

    bool operator==(const SizeDefinition& o) const
    {
        return name == o.name && size == o.size && progressive == o.progressive && interlaced == o.interlaced;
    }

    static const QList<SizeDefinition>& canvasSizes();
    static const QStringList& ntscCountries();
    // A rate as the lists show it: two decimals when fractional (59.94), else as is (50).
    static QString rateText(double rate);
    // A rate as the project document stores it: general format, six significant digits.
    static QString rateValue(double rate);
    // "W x H" or "WxH" into a size; -1 x -1 unless there are exactly two parts.
    static QSize parseResolution(const QString& text);
};

Q_DECLARE_METATYPE(SizeDefinition)
