/*
 * Finds a child by scanning the status file of each numeric entry in /proc.
 */
#include "testsupport/ChildProcess.h"

#include <QDir>
#include <QFile>

#include <unistd.h>

namespace tqtest {

qint64 childProcessNamed(const QByteArray& name)
{
    qint64 found = 0;
    int count = 0;
    const QByteArray parent = QByteArray("PPid:\t") + QByteArray::number(getpid()) + '\n';
    for (const QString& entry : QDir("/proc").entryList(QDir::Dirs)) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid)
            continue;
        QFile status("/proc/" + entry + "/status");
        // A process may end between the listing and this open; it is then skipped.
        if (!status.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = status.readAll();
        // The closing newline makes the parent match exact: parent 12 doesn't match 123.
        if (text.contains("Name:\t" + name + '\n') && !text.contains("State:\tZ") && text.contains(parent)) {
            found = pid;
            ++count;
        }
    }
    return count == 1 ? found : 0;
}

} // namespace tqtest
