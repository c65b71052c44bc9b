#pragma once
// How much memory this machine can still give: the kernel's estimate of memory available to
// new allocations without swapping ("MemAvailable" in /proc/meminfo).

#include <QByteArray>
#include <QtGlobal>

#include <functional>

namespace MemoryInfo {

// Bytes available, or -1 when it cannot be read.
qint64 availableBytes();
// The "MemAvailable" value of a /proc/meminfo text in bytes, -1 when absent.
qint64 parseAvailable(const QByteArray& meminfo);
// Replaces the reading (tests); an empty function restores /proc/meminfo.
void setProvider(std::function<qint64()> provider);

} // namespace MemoryInfo
