/*
 * Reads the memory the kernel says is available, or asks a replacement function when one is set.
 * The replacement sits behind a mutex, so it can be changed while other threads ask; failures come
 * back as -1.
 */
#include "libkinetengine/sources/MemoryInfo.h"

#include <QFile>
#include <QList>
#include <QMutex>
#include <QMutexLocker>

namespace {

QMutex& providerMutex()
{
    static QMutex mutex;
    return mutex;
}

std::function<qint64()>& provider()
{
    static std::function<qint64()> current;
    return current;
}

} // namespace

qint64 MemoryInfo::parseAvailable(const QByteArray& meminfo)
{
    for (const QByteArray& line : meminfo.split('\n')) {
        if (!line.startsWith("MemAvailable:"))
            continue;
        // "MemAvailable:   2048 kB" leaves the fields "2048" and "kB" and gives 2097152; a line
        // with no number gives -1.
        const QList<QByteArray> fields = line.mid(13).simplified().split(' ');
        bool ok = false;
        const qint64 value = fields.value(0).toLongLong(&ok);
        if (!ok || value < 0)
            return -1;
        const QByteArray unit = fields.value(1).toLower();
        if (unit == "kb")
            return value * 1024;
        if (unit.isEmpty() || unit == "b")
            return value;
        return -1;
    }
    return -1;
}

qint64 MemoryInfo::availableBytes()
{
    std::function<qint64()> custom;
    {
        // Copied under the lock and called after it, so a slow function never blocks setProvider.
        QMutexLocker lock(&providerMutex());
        custom = provider();
    }
    if (custom)
        return custom();
    QFile file(QStringLiteral("/proc/meminfo"));
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    return parseAvailable(file.readAll());
}

void MemoryInfo::setProvider(std::function<qint64()> fn)
{
    QMutexLocker lock(&providerMutex());
    provider() = std::move(fn);
}
