/*
 * Judges a GL driver from its renderer and version texts alone, and words the warning from that
 * verdict, so the warning is empty exactly when the test says false.
 */
#include "libkinetengine/engine/linux/SoftwareRasteriser.h"

#include <QRegularExpression>

namespace SoftwareRasteriser {

namespace {

constexpr int kFixedMajor = 25;

} // namespace

bool racesAcrossContexts(const QString& renderer, const QString& version)
{
    if (!renderer.contains(QLatin1String("llvmpipe")) && !renderer.contains(QLatin1String("softpipe")))
        return false;
    static const QRegularExpression mesa(QStringLiteral("\\bMesa (\\d+)\\.(\\d+)"));
    const QRegularExpressionMatch match = mesa.match(version);
    if (!match.hasMatch())
        return false;
    // The major number decides alone: "Mesa 22.3.6" captures 22, below 25, so true, while "Mesa
    // 25.0.1" gives false.
    return match.captured(1).toInt() < kFixedMajor;
}

QString warning(const QString& renderer, const QString& version)
{
    if (!racesAcrossContexts(renderer, version))
        return QString();
    return QStringLiteral("The software GL driver (%1, OpenGL %2) can crash when the studio's window and the "
                          "engine draw at the same moment; Mesa 25 or later does not (on Debian 12 from "
                          "bookworm-backports).")
        .arg(renderer, version);
}

} // namespace SoftwareRasteriser
