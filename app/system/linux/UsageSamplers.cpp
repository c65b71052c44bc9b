/*
 * Turns text counters found below a root folder into loads and byte counts. CPU, network and disk
 * samplers sum the counters, subtract the totals kept from their previous call and then store the
 * new ones, so a result covers the time between two calls. Memory needs no such state, and the
 * link rate is read once, in initialize().
 */
#include "app/system/linux/UsageSamplers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QVector>

#include <limits>

namespace {
// The file's text (small kernel files; read whole); empty when it cannot be read.
QByteArray readText(const QString& root, const char* path)
{
    // Paths are given without a leading slash: QDir::filePath() returns an absolute path as it is,
    // which would bypass root.
    QFile file(QDir(root).filePath(QString::fromLatin1(path)));
    if (!file.open(QIODevice::ReadOnly))
        return QByteArray();
    return file.read(1 << 20);
}

QList<QByteArray> fields(const QByteArray& line)
{
    // simplified() folds runs of blanks into one, so columns padded for alignment give no empty
    // fields.
    return line.simplified().split(' ');
}

int truncated(int64_t value)
{
    // Keeps the low 32 bits: 4294967301 becomes 5.
    return int(uint32_t(uint64_t(value)));
}
} // namespace

void CpuUsage::getCpuUsage(double& percent)
{
    const QByteArray text = readText(root, "proc/stat");
    const QList<QByteArray> line = fields(text.left(text.indexOf('\n')));
    if (line.size() < 5 || line.at(0) != "cpu")
        return;
    // user nice system idle iowait irq softirq steal (guest time is counted in user already).
    uint64_t ticks[8] = {};
    // Columns the line lacks stay 0, and those past the eighth are ignored.
    for (int i = 0; i < 8 && i + 1 < line.size(); ++i)
        ticks[i] = line.at(i + 1).toULongLong();
    uint64_t total = 0;
    for (uint64_t t : ticks)
        total += t;
    const uint64_t idle = ticks[3] + ticks[4];
    float f = 0.0f;
    // With 200 more ticks in total and 150 more idle, f is 0.75 and the load 25 %. The test keeps
    // the division from a zero divisor.
    if (total != lastTotalTicks)
        f = float(double(idle - lastIdleTicks) / double(total - lastTotalTicks));
    lastTotalTicks = total;
    lastIdleTicks = idle;
    percent = (1.0 - double(f)) * 100.0;
}

void MemoryUsage::getMemoryUsage(double& percent)
{
    const QByteArray text = readText(root, "proc/meminfo");
    // -1 marks a line not found, so percent is written only when both were.
    double total = -1, available = -1;
    for (const QByteArray& line : text.split('\n')) {
        const QList<QByteArray> f = fields(line);
        if (f.size() < 2)
            continue;
        if (f.at(0) == "MemTotal:")
            total = f.at(1).toDouble();
        else if (f.at(0) == "MemAvailable:")
            available = f.at(1).toDouble();
    }
    if (total > 0 && available >= 0)
        percent = double(float((total - available) / total)) * 100.0;
}

bool NetworkUsage::initialize()
{
    linkRate = netLinkSpeed(root);
    return true;
}

int NetworkUsage::linkSpeed() const
{
    // 0.12 is 0.96 / 8: a link of 1000000000 bit/s gives 120000000 bytes. The limit is applied
    // before the cast, as converting a double beyond int's range is undefined.
    const double bytes = double(linkRate) * 0.12;
    return bytes >= double(std::numeric_limits<int>::max()) ? std::numeric_limits<int>::max() : int(bytes);
}

void NetworkUsage::getNetwotkUsage(int& received, int& sent)
{
    const QByteArray text = readText(root, "proc/net/dev");
    // Leaves the stored totals alone, so the next successful call covers the gap too.
    if (text.isEmpty())
        return;
    int64_t recv = 0, send = 0;
    for (const QByteArray& line : text.split('\n')) {
        // The heading lines have no colon. Cutting there also copes with a count that follows the
        // colon without a blank.
        const int colon = line.indexOf(':');
        if (colon < 0)
            continue;
        // interface: rx bytes packets errs drop fifo frame compressed multicast, tx bytes ...
        const QList<QByteArray> f = fields(line.mid(colon + 1));
        if (f.size() < 9)
            continue;
        recv += f.at(0).toLongLong();
        send += f.at(8).toLongLong();
    }
    // A stored 0 stands for no earlier reading.
    if (lastBytesSent != 0)
        sent = truncated(send - lastBytesSent);
    if (lastBytesReceived != 0)
        received = truncated(recv - lastBytesReceived);
    lastBytesSent = send;
    lastBytesReceived = recv;
}

bool DiskUsage::initialize()
{
    return QFileInfo(QDir(root).filePath(QStringLiteral("proc/diskstats"))).isReadable();
}

void DiskUsage::getDiskUsage(int& read, int& written)
{
    const QByteArray text = readText(root, "proc/diskstats");
    if (text.isEmpty())
        return;
    int64_t readSum = 0, writeSum = 0;
    for (const QByteArray& line : text.split('\n')) {
        // major minor name reads merged sectors-read ms writes merged sectors-written ...
        const QList<QByteArray> f = fields(line);
        if (f.size() < 10)
            continue;
        // Whole disks with a device behind them: no partitions, loop, RAM or mapper devices.
        const QString name = QString::fromLatin1(f.at(2));
        // Partitions have no entry of their own directly in sys/block; loop devices have one, but
        // without "device".
        if (name.contains(QLatin1Char('/')) || !QFileInfo::exists(QDir(root).filePath(QStringLiteral("sys/block/%1/device").arg(name))))
            continue;
        // The kernel counts sectors of 512 bytes here whatever the disk's own block size: 2048
        // sectors are 1048576 bytes.
        readSum += f.at(5).toLongLong() * 512;
        writeSum += f.at(9).toLongLong() * 512;
    }
    // Starting from the current sum makes the first difference 0.
    if (lastBytesRead == 0)
        lastBytesRead = readSum;
    if (lastBytesWritten == 0)
        lastBytesWritten = writeSum;
    read = truncated(readSum - lastBytesRead);
    written = truncated(writeSum - lastBytesWritten);
    lastBytesRead = readSum;
    lastBytesWritten = writeSum;
}

bool GpuUsage::initialize(int, const QString&)
{
    return false;
}

void GpuUsage::getGpuUsage(double&, double&, double&) {}

int64_t netLinkSpeed(const QString& root)
{
    // The interface of the default route (destination 0.0.0.0) in the kernel's routing table.
    QString device;
    for (const QByteArray& line : readText(root, "proc/net/route").split('\n')) {
        const QList<QByteArray> f = fields(line);
        if (f.size() > 2 && f.at(1) == "00000000") {
            device = QString::fromLatin1(f.at(0));
            break;
        }
    }
    // The name becomes one folder of a path, so it must not lead elsewhere.
    if (device.isEmpty() || device.contains(QLatin1Char('/')) || device.startsWith(QLatin1Char('.')))
        return 0;
    const QByteArray path = QStringLiteral("sys/class/net/%1/speed").arg(device).toLatin1();
    bool ok = false;
    const int64_t megabits = readText(root, path.constData()).trimmed().toLongLong(&ok);
    // A missing file fails the conversion and an unknown speed can read as -1; both give 0.
    return ok && megabits > 0 ? megabits * 1000000 : 0;
}
