#pragma once
// The NDI runtime the build ships, loaded as the manager loads it, with a private announcement
// folder and machine name per test so that tests running side by side never see each other's
// senders. Everything talks over 127.0.0.1.

#include "libingest/ndi/NdiManager.h"
#include "runtimes/ndi/NdiLib.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLibrary>
#include <QTemporaryDir>
#include <QThread>

#include <functional>

namespace nditest {

class Runtime {
public:
    explicit Runtime(const char* machine = "TQTEST")
    {
        qputenv("TQ_NDI_DIRECTORY", dir.path().toLocal8Bit());
        qputenv("TQ_NDI_MACHINE", machine);
        loader.setFileName(NdiManager::runtimePath());
        if (loader.load()) {
            if (auto load = reinterpret_cast<NdiLoadFunction>(loader.resolve("NDIlib_v4_load")))
                lib = load();
        }
    }
    ~Runtime()
    {
        qunsetenv("TQ_NDI_DIRECTORY");
        qunsetenv("TQ_NDI_MACHINE");
    }
    QTemporaryDir dir;
    QLibrary loader;
    NDIlib_v4* lib = nullptr;
};

// Polls cond, handling queued events, until it holds or timeoutMs passes.
inline bool waitFor(const std::function<bool()>& cond, int timeoutMs = 10000)
{
    QElapsedTimer clock;
    clock.start();
    while (!cond()) {
        if (clock.elapsed() > timeoutMs)
            return false;
        QCoreApplication::processEvents();
        QThread::msleep(2);
    }
    return true;
}

} // namespace nditest
