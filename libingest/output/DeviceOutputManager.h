#pragma once
// The device outputs of a project: one output device per configured entry (a monitor window
// made by the entry's factory, an NDI sender, a DeckLink or AJA playout, the system audio
// output), started together and fed with the engine's pictures and audio blocks by usage and
// index. Stopping the outputs means deleting the manager.
//
// Threads: initialize and start on the thread that starts the outputs, before any feeding;
// enqueueVideo on the download thread and enqueueAudio on the audio thread, both under the
// list mutex, as is removeOutput (user-interface thread). The size, format and flag queries
// read without the lock. Owns its devices (except those taken out with removeOutput).

#include "libingest/output/OutputInfo.h"

#include <QList>
#include <QMap>
#include <QMutex>

#include <atomic>

class IOutputDevice;
class ProjectPreset;
struct TimeStamp;

class DeviceOutputManager {
public:
    DeviceOutputManager();
    virtual ~DeviceOutputManager();
    DeviceOutputManager(const DeviceOutputManager&) = delete;
    DeviceOutputManager& operator=(const DeviceOutputManager&) = delete;

    // Makes and initialises one device per entry; false at the first entry that cannot be
    // made or opened (devices made before it stay listed). An empty list gives true.
    bool initialize(ProjectPreset* preset, const QList<OutputInfo>& outputs);
    // Starts the devices in order; false at the first that fails.
    bool start();
    int isInitialize() const { return m_started.load(); }
    // True once a device that takes the engine's pictures or sound was made.
    bool needData() const { return m_needData.load(); }
    QSize requestMaxSize(int usage, int index, const QSize& size, int flag) const;
    int requestMaxFormat(int usage, int index, int format, int flag) const;
    QMap<int, int> requestSources(int flag) const;
    void enqueueVideo(const QList<VideoOutputData>& frames, TimeStamp* stamp);
    void enqueueAudio(const QList<AudioOutputData>& list, int size);
    // Takes a device out of the list without deleting it (a window closing itself).
    void removeOutput(IOutputDevice* device);

    // The device made for an output type (null for types without one); replaceable in tests.
    using DeviceMaker = IOutputDevice* (*)(int type);
    static void setDeviceMaker(DeviceMaker maker);
    static IOutputDevice* makeDevice(int type);

    QList<IOutputDevice*> devices() const;

private:
    bool takesPart(const IOutputDevice* device, int usage, int index) const;

    QList<IOutputDevice*> m_devices;
    std::atomic<int> m_started{0};
    std::atomic<bool> m_needData{false};
    mutable QMutex m_listMutex;
};
