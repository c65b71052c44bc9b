#include "app/system/FileReaders.h"

#include <QThreadPool>

namespace FileReaders {

QThreadPool* pool()
{
    static QThreadPool* const readers = new QThreadPool;
    return readers;
}

} // namespace FileReaders
