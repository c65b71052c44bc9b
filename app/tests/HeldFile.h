#pragma once
// A file held under a write lease: whoever opens it waits until it is let go (or the kernel's
// lease-break time, 45 s by default, has run out), as a file on a slow disk keeps its reader
// waiting. The lease's break signal is ignored while it is held.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace apptest {

class HeldFile {
public:
    HeldFile() = default;
    HeldFile(const HeldFile&) = delete;
    HeldFile& operator=(const HeldFile&) = delete;
    ~HeldFile() { release(); }
    bool hold(const QString& path)
    {
        struct sigaction ignore = {};
        ignore.sa_handler = SIG_IGN;
        sigaction(SIGIO, &ignore, &m_signal);
        m_fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
        return m_fd >= 0 && fcntl(m_fd, F_SETLEASE, F_WRLCK) == 0;
    }
    // A reader waits on the file: the kernel is breaking the lease.
    bool readerWaits() const
    {
        QFile locks(QStringLiteral("/proc/locks"));
        if (m_fd < 0 || !locks.open(QIODevice::ReadOnly))
            return false;
        struct stat held = {};
        if (fstat(m_fd, &held) != 0)
            return false;
        const QByteArray inode = ':' + QByteArray::number(qulonglong(held.st_ino)) + ' ';
        for (const QByteArray& line : locks.readAll().split('\n'))
            if (line.contains(inode) && line.contains("LEASE") && line.contains("BREAKING"))
                return true;
        return false;
    }
    void release()
    {
        if (m_fd < 0)
            return;
        fcntl(m_fd, F_SETLEASE, F_UNLCK);
        ::close(m_fd);
        m_fd = -1;
        sigaction(SIGIO, &m_signal, nullptr);
    }

private:
    int m_fd = -1;
    struct sigaction m_signal = {};
};

} // namespace apptest
