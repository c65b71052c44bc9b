#pragma once
// The device outputs of a project: one output per configured entry, fed with the engine's
// pictures and audio blocks by usage and index.
//
// This build has no device backend: no entry can be turned into an output, so initialize()
// refuses every non-empty list, start() has nothing to start and the manager never reports
// itself initialised. Sizes and formats asked for are handed back unchanged.

#include "libingest/output/OutputInfo.h"

#include <QList>
#include <QMutex>

class ProjectPreset;
struct TimeStamp;

class DeviceOutputManager {
public:
    DeviceOutputManager();
    virtual ~DeviceOutputManager();
    DeviceOutputManager(const DeviceOutputManager&) = delete;
    DeviceOutputManager& operator=(const DeviceOutputManager&) = delete;

    // One output per entry; false (logged) when an entry has no device to drive it.
    bool initialize(ProjectPreset* preset, const QList<OutputInfo>& outputs);
    // Starts every output; false when there is none.
    bool start();
    int isInitialize() const;
    // True when some configured output takes pictures or sound from the engine.
    bool needData() const;
    QSize requestMaxSize(int usage, int index, const QSize& size, int flag) const;
    int requestMaxFormat(int usage, int index, int format, int flag) const;
    void enqueueVideo(const QList<VideoOutputData>& frames, TimeStamp* stamp);
    void enqueueAudio(const QList<AudioOutputData>& list, int size);

private:
    mutable QMutex m_listMutex;
    int m_started = 0;
    int m_outputCount = 0; // outputs made by initialize (none without a backend)
};
