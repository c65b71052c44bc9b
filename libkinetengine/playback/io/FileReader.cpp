/*
 * Serves a local file through one QFile, which holds the position that seek(), peek() and read()
 * share. Until open() succeeds, reads give an empty array and seeks fail.
 */
#include "libkinetengine/playback/io/FileReader.h"

#include <QDebug>
#include <cstdlib>

FileReader::~FileReader()
{
    file.close();
}

bool FileReader::open(QString path)
{
    file.close();
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qWarning().noquote() << "FileReader: cannot open" << path << ":" << file.errorString();
        return false;
    }
    size = file.size();
    return true;
}

bool FileReader::seek(long long offset, int whence)
{
    long long target;
    switch (whence) {
    case 0: target = std::llabs(offset); break;
    case 1: target = file.pos() + offset; break;
    // Back from the end whatever the sign: in a 1000-byte file both 100 and -100 lead to 900.
    case 2: target = file.size() - std::llabs(offset); break;
    default: return false;
    }
    if (target < 0)
        return false;
    return file.seek(target);
}

QByteArray FileReader::peek(long long n) const
{
    if (n <= 0 || !file.isOpen())
        return QByteArray();
    return file.peek(n);
}

QByteArray FileReader::read(long long n)
{
    if (n <= 0 || !file.isOpen())
        return QByteArray();
    return file.read(n);
}
