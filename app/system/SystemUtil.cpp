/*
 * Answers each question with a fresh read of the kernel's files, a system call, Qt or OpenCL, and
 * keeps nothing between calls. A source that cannot be read gives an empty text rather than an
 * error, but a GPU whose memory query fails shows as 0 MB. Start at login has no state besides one
 * desktop entry file: its presence means on, and its contents are not read back.
 */
#include "app/system/SystemUtil.h"

#include "libkinetengine/opencl/wrapper/QCLDevice.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QNetworkInterface>
#include <QOpenGLContext>
#include <QOpenGLFunctions>
#include <QSaveFile>
#include <QStandardPaths>
#include <QSysInfo>
#include <QTextStream>

#include <sys/sysinfo.h>
#include <sys/utsname.h>

namespace {
// The key is matched as a prefix of the line and the first match wins, so with several processors
// the first one's block answers.
QString procField(const QString& file, const QString& key)
{
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QTextStream in(&f);
    // A blank line is empty but not null, so the blank lines between processor blocks do not end
    // the loop.
    for (QString line = in.readLine(); !line.isNull(); line = in.readLine())
        if (line.startsWith(key)) {
            const int colon = line.indexOf(QLatin1Char(':'));
            return colon < 0 ? QString() : line.mid(colon + 1).trimmed();
        }
    return QString();
}

QString glRenderer()
{
    QOpenGLContext* context = QOpenGLContext::currentContext();
    if (!context)
        return QString();
    const auto* text = reinterpret_cast<const char*>(context->functions()->glGetString(GL_RENDERER));
    return text ? QString::fromUtf8(text) : QString();
}

// An argument of a desktop entry's Exec key, quoted as the entry format asks.
QString desktopQuoted(const QString& path)
{
    QString quoted;
    // For a folder named a$b this loop gives a\$b and the doubling below a\\$b; a single backslash
    // ends up as four.
    for (const QChar c : path) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
            quoted += QLatin1Char('\\');
        quoted += c;
    }
    // The entry's own escapes double every backslash once more.
    quoted.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}
} // namespace

QString SystemUtil::machine()
{
    QFile f(QStringLiteral("/sys/devices/virtual/dmi/id/product_name"));
    if (f.open(QIODevice::ReadOnly)) {
        const QString name = QString::fromUtf8(f.readAll()).trimmed();
        if (!name.isEmpty())
            return name;
    }
    utsname names{};
    return uname(&names) == 0 ? QString::fromUtf8(names.machine) : QString();
}

QString SystemUtil::osVersion()
{
    return QSysInfo::productVersion();
}

QString SystemUtil::cpu()
{
    return procField(QStringLiteral("/proc/cpuinfo"), QStringLiteral("model name"));
}

QString SystemUtil::memoryText(quint64 bytes)
{
    return QString::number(bytes >> 30) + QStringLiteral(" GB");
}

QString SystemUtil::memory()
{
    struct sysinfo info {};
    if (sysinfo(&info) != 0)
        return QString();
    // totalram counts units of mem_unit bytes. Both are widened first so that the product cannot
    // wrap at 32 bits.
    return memoryText(quint64(info.totalram) * quint64(info.mem_unit));
}

QString SystemUtil::gpu()
{
    QStringList names;
    for (const QCLDevice& device : QCLDevice::devices(CL_DEVICE_TYPE_GPU))
        names << device.name();
    if (names.isEmpty())
        return glRenderer();
    return names.join(QStringLiteral(", "));
}

QString SystemUtil::gpuMemory()
{
    QStringList sizes;
    for (const QCLDevice& device : QCLDevice::devices(CL_DEVICE_TYPE_GPU)) {
        cl_ulong bytes = 0;
        if (clGetDeviceInfo(device.deviceId(), CL_DEVICE_GLOBAL_MEM_SIZE, sizeof(bytes), &bytes, nullptr) != CL_SUCCESS)
            bytes = 0;
        // A failed query's 0 still takes its place, so the sizes line up with the names from
        // gpu(). 8,589,934,592 bytes give 8192 MB.
        sizes << QString::number(quint64(bytes) >> 20) + QStringLiteral(" MB");
    }
    return sizes.join(QStringLiteral(", "));
}

QString SystemUtil::localIP()
{
    const auto bound = [](const char* text) { return QHostAddress(QLatin1String(text)).toIPv4Address(); };
    const quint32 ranges[3][2] = {{bound("10.0.0.0"), bound("10.255.255.255")},
                                  {bound("192.168.0.0"), bound("192.168.255.255")},
                                  {bound("172.16.0.0"), bound("172.31.255.255")}};
    for (const QHostAddress& address : QNetworkInterface::allAddresses()) {
        if (address.protocol() != QAbstractSocket::IPv4Protocol || address == QHostAddress(QHostAddress::LocalHost))
            continue;
        const quint32 ip = address.toIPv4Address();
        for (const auto& range : ranges)
            if (ip >= range[0] && ip <= range[1])
                return address.toString();
    }
    return QString();
}

QString SystemUtil::startupEntryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/autostart/tornquil.desktop");
}

bool SystemUtil::getStartOnSystemStartup()
{
    return QFileInfo(startupEntryPath()).isFile();
}

bool SystemUtil::setStartOnSystemStartup(bool on)
{
    const QString path = startupEntryPath();
    if (!on)
        return !QFileInfo::exists(path) || QFile::remove(path);
    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Text))
        return false;
    // Both values go into one arg() call, so a %2 within the application's name is not taken for a
    // placeholder.
    const QString entry = QStringLiteral("[Desktop Entry]\nType=Application\nName=%1\nExec=%2\nX-GNOME-Autostart-enabled=true\n")
                              .arg(QCoreApplication::applicationName(), desktopQuoted(QCoreApplication::applicationFilePath()));
    // The result of write() is not tested here because commit() gives false after a failed write
    // and then leaves an earlier entry as it was.
    file.write(entry.toUtf8());
    return file.commit();
}
