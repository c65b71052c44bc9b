#include "app/system/FileReaders.h"

#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

namespace FileReaders {

QThreadPool* pool()
{
    static QThreadPool* const readers = new QThreadPool;
    return readers;
}

void finish(int code)
{
    QThreadPool* readers = pool();
    readers->clear();
    // True at once without a read under way; the idle threads end with it.
    if (readers->waitForDone(0))
        return;
    std::fprintf(stderr, "A file was still being read at the program's end: the program ends without waiting for it\n");
    std::fflush(nullptr);
    std::_Exit(code);
}

} // namespace FileReaders
