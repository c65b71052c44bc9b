#pragma once
// The NDI discovery thread: polls the runtime's source list (paced by a 100 ms wait), groups
// the sources by host into NdiInfo records and emits ndiChanged() whenever the list differs
// from the last one emitted. Owned by the NDI manager, which borrows it the runtime's table.
//
// Threads: ndiChanged() is emitted on the finder's own thread; construction, initialize() and
// destruction on the owner's. The destructor waits for the pass in progress.

#include "libcommon/threads/IThreadCallback.h"
#include "libingest/ndi/NdiInfo.h"

#include <QList>
#include <QObject>

struct NDIlib_v4;
class ThreadCallback;

class NdiFinder : public QObject, public IThreadCallback {
    Q_OBJECT
public:
    NdiFinder(NDIlib_v4* lib, QObject* parent);
    ~NdiFinder() override;

    // Creates the runtime's finder and starts the thread; false when the runtime made none.
    // Connect to ndiChanged() first: the first list may be emitted before this returns.
    bool initialize();
    void threadCallback() override;

signals:
    void ndiChanged(QList<NdiInfo> infos);

private:
    ThreadCallback* m_thread = nullptr;
    void* m_finder = nullptr;
    QList<NdiInfo> m_infos;
    NDIlib_v4* m_lib;
};
