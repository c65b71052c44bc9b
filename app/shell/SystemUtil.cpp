/*
 * Collects short descriptions of the machine from Qt, /proc, /sys and OpenGL. cpu and memory look
 * their line up through procField and gpu goes through glText; both helpers return an empty string
 * when the source gives nothing.
 */
#include "app/shell/SystemUtil.h"

#include <QFile>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSysInfo>
#include <QTextStream>

namespace {
// Uses the first line that starts with key, so /proc/cpuinfo yields the entry of the first
// processor listed. "MemTotal:   16384000 kB" gives "16384000 kB".
QString procField(const QString& file, const QString& key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    // readLine returns a null string only at the end; a blank line is empty but not null, so it
    // does not stop the search.
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine())
        if (line.startsWith(key)) {
            const int colon = line.indexOf(QLatin1Char(':'));
            return colon < 0 ? QString() : line.mid(colon + 1).trimmed();
        }
    return QString();
}

QString glText(unsigned int name)
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return QString();
    const auto* text = reinterpret_cast<const char*>(context->functions()->glGetString(name));
    return text ? QString::fromUtf8(text) : QString();
}
} // namespace

QString SystemUtil::localIP()
{
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address.isLoopback())
            continue;
        const quint32 ip = address.toIPv4Address();
        if ((ip >> 24) == 10 || (ip >> 20) == 0xAC1 || (ip >> 16) == 0xC0A8)
            return address.toString();
    }
    return QString();
}

QString SystemUtil::osVersion()
{
    return QSysInfo::prettyProductName();
}

QString SystemUtil::machine()
{
    QFile f(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    if (f.open(QIODevice::ReadOnly))
        return QString::fromUtf8(f.readAll()).trimmed();
    // Reached when the product name cannot be opened; the processor architecture stands in for it.
    return QSysInfo::currentCpuArchitecture();
}

QString SystemUtil::cpu()
{
    return procField(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name"));
}

QString SystemUtil::memory()
{
    const QString total = procField(QStringLiteral("/proc/meminfo"), QStringLiteral("MemTotal"));
    // Takes the number in front of the unit: 16384000 / 1024 / 1024 is 15.625, shown as "15.6 GB".
    // A missing field converts to 0 and gives an empty text.
    const double kb = total.section(QLatin1Char(' '), 0, 0).toDouble();
    return kb > 0 ? QString::number(kb / 1024.0 / 1024.0, 'f', 1) + QStringLiteral(" GB") : QString();
}

QString SystemUtil::gpu()
{
    return glText(0x1F01); // GL_RENDERER
}

QString SystemUtil::gpuMemory()
{
    return QString();
}
