/*
 * Creates a recording file and writes to it through an unbuffered QFile, keeping the system's
 * error of a failed open or write for the caller.
 */
#include "libencoder/mux/FileWriter.h"

#include <QFileInfo>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>

FileWriter::~FileWriter()
{
    if (m_file.isOpen())
        m_file.close();
}

bool FileWriter::open(QString path)
{
    m_existed = false;
    m_file.setFileName(path);
    errno = 0;
    if (!m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered)) {
        m_lastError = errno;
        m_existed = QFileInfo::exists(path);
        return false;
    }
    return true;
}

bool FileWriter::seek(long long offset, int whence)
{
    switch (whence) {
    case 0: return m_file.seek(std::llabs(offset));
    case 1: return m_file.seek(m_file.pos() + offset);
    // The sign is dropped: in a file of 1000 bytes, both 100 and -100 lead to position 900.
    case 2: return m_file.seek(m_file.size() - std::llabs(offset));
    default: return false;
    }
}

long long FileWriter::write(const QByteArray& data)
{
    errno = 0;
    const long long written = m_file.write(data);
    // A short write that left errno at 0 is noted as EIO, so lastError() is not 0 after it.
    if (written != data.size())
        m_lastError = errno != 0 ? errno : EIO;
    m_sinceAdvice += written > 0 ? written : 0;
    // Keep recordings out of the page cache: flush and drop what was written every few MB.
    if (m_sinceAdvice >= 8 * 1024 * 1024) {
        m_sinceAdvice = 0;
        posix_fadvise(m_file.handle(), 0, 0, POSIX_FADV_DONTNEED);
    }
    return written;
}
