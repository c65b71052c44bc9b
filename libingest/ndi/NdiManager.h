#pragma once
// The process's owner of the NDI runtime (one instance, Singleton<NdiManager>::instance()).
// initialize() loads the runtime ("libndi.so.4" from the library folder beside the program's,
// or the file $TQ_NDI_RUNTIME names), keeps its function table for every NDI user, and runs the
// source finder, whose lists it republishes on its own thread with ndiChanged(). Without a
// runtime, or when the runtime cannot start, the table stays null: no NDI source is listed,
// no NDI input loads and no NDI output is made.
//
// Threads: made, initialised, reset and destroyed on the user-interface thread; ndiLib() may
// be read from any thread once initialize() returned. Resetting or destroying waits for the
// finder's pass in progress (at most about 100 ms).

#include "libcommon/core/Singleton.h"
#include "libingest/ndi/NdiInfo.h"

#include <QLibrary>
#include <QList>
#include <QObject>

#include <atomic>

struct NDIlib_v4;
class NdiFinder;

class NdiManager : public QObject, public Singleton<NdiManager> {
    Q_OBJECT
public:
    NdiManager();
    ~NdiManager() override;

    // Loads the runtime and starts discovery; false when there is no usable runtime.
    bool initialize();
    // Replaces the finder with a new one (a new search); nothing without a runtime.
    void resetFinder();

    NDIlib_v4* ndiLib() const { return m_lib.load(std::memory_order_acquire); }
    // The same table, under the name the engine's outputs use.
    NDIlib_v4* library() const { return ndiLib(); }
    QList<NdiInfo> ndiInfos() const { return m_infos; }

    // The file initialize() loads.
    static QString runtimePath();

signals:
    void ndiChanged(QList<NdiInfo> infos);

public slots:
    void ndiChange(QList<NdiInfo> infos);

private:
    QLibrary m_loader;
    std::atomic<NDIlib_v4*> m_lib{nullptr};
    NdiFinder* m_finder = nullptr;
    QList<NdiInfo> m_infos;
};
