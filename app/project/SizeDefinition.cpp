/*
 * Supplies the fixed tables of canvas formats and countries, and converts rates and resolutions to
 * and from text. Both tables are built at first use and live until the program ends, so the
 * returned references stay valid.
 */
#include "app/project/SizeDefinition.h"

#include <cmath>

namespace {
QList<double> rates(std::initializer_list<double> list)
{
    return QList<double>(list);
}
} // namespace

const QList<SizeDefinition>& SizeDefinition::canvasSizes()
{
    static const QList<SizeDefinition> table = [] {
        const QList<double> full = rates({60, 59.94, 50, 30, 29.97, 25, 24, 23.98});
        const QList<double> web = rates({60, 50, 30, 25, 24, 15, 10});
        const SizeDefinition separator;
        // Neither name nor size identifies a row: "HD" occurs twice, and CUSTOM starts at the size
        // of the first HD row. Interlaced rates count fields, so 59.94 at 720x480 means 29.97
        // frames.
        return QList<SizeDefinition>{
            {"8K", {7680, 4320}, full, {}},
            {"4K", {3840, 2160}, full, {}},
            {"HD", {1920, 1080}, full, rates({60, 59.94, 50})},
            {"HD", {1280, 720}, rates({60, 59.94, 50}), {}},
            {"SD", {720, 480}, rates({29.97}), rates({59.94})},
            {"SD", {720, 576}, rates({25}), rates({50})},
            separator,
            {"WEB", {2560, 1440}, web, {}},
            {"WEB", {960, 540}, web, {}},
            {"WEB", {640, 360}, web, {}},
            separator,
            {"VERTICAL", {1440, 2560}, web, {}},
            {"VERTICAL", {1080, 1920}, web, {}},
            {"VERTICAL", {720, 1280}, web, {}},
            separator,
            {"CUSTOM", {1920, 1080}, web, {}},
        };
    }();
    return table;
}

const QStringList& SizeDefinition::ntscCountries()
{
    // Names are written without spaces, so a lookup must use the same spelling.
    static const QStringList countries{
        "SouthKorea", "UnitedStates", "Japan",     "Taiwan",  "Philippines",       "Myanmar",
        "Micronesia", "Cambodia",     "Guatemala", "CostaRica", "Colombia",        "Chile",
        "TrinidadAndTobago", "Dominica", "Nicaragua", "Haiti", "Panama",           "Bahamas",
        "Bermuda",    "Cuba",         "PuertoRico", "Venezuela", "Honduras",       "Mexico"};
    return countries;
}

QString SizeDefinition::rateText(double rate)
{
    // 59.94 has a fraction and gives "59.94"; 50 gives "50", not "50.00".
    if (std::floor(rate) != rate)
        return QString::number(rate, 'f', 2);
    return QString::number(rate, 'g', 6);
}

QString SizeDefinition::rateValue(double rate)
{
    // Unlike rateText(), keeps more than two decimals: 59.94006 becomes "59.9401".
    return QString::number(rate, 'g', 6);
}

QSize SizeDefinition::parseResolution(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('x'));
    if (parts.size() != 2)
        return QSize(-1, -1);
    // "1920 x 1080" gives 1920x1080. A part that is no number becomes 0, so "ax720" gives 0x720,
    // not the -1 x -1 of a wrong part count.
    return QSize(parts[0].trimmed().toInt(), parts[1].trimmed().toInt());
}
