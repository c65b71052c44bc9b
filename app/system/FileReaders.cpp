#include "app/system/FileReaders.h"

#include <QCoreApplication>
#include <QThreadPool>

#include <cstdio>
#include <cstdlib>

namespace FileReaders {

namespace {
// How long an application object that goes without finish() (a test program, a tool) waits for
// the reads under way: a picked file's thumbnail takes milliseconds, a file that does not come
// ends the process.
constexpr int kEndWaitMs = 20000;

// With the application object, as it goes: whatever a host did not finish is finished here, so
// that no reader is at work while the application object, Qt's plugins and the static objects
// are destroyed.
void finishWithTheApplication()
{
    QThreadPool* readers = pool();
    readers->clear();
    if (readers->waitForDone(kEndWaitMs))
        return;
    std::fprintf(stderr, "A file was still being read as the application ended: the process ends without waiting for it\n");
    std::fflush(nullptr);
    std::_Exit(EXIT_FAILURE);
}
} // namespace

QThreadPool* pool()
{
    static QThreadPool* const readers = [] {
        auto* made = new QThreadPool;
        if (QCoreApplication::instance())
            qAddPostRoutine(finishWithTheApplication);
        return made;
    }();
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
