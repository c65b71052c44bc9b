#pragma once
// The process's AJA board list, one instance (Singleton). Constructed, it scans the boards once,
// takes each usable board for this application ("TQ4K" with the process id; task mode 2, routing
// cleared) and lists one input record per board video channel, one audio record per input and
// one output record per SDI output. It also keeps the registry of board channels in use, so that
// a capture and a playout never drive the same channel of one board. The destructor hands back
// the boards it took, with their task modes as found; boards it did not take are left alone.
//
// Threads: lists built on the creating thread and read without a lock; the registry from any
// thread under its mutex.

#include "libcommon/core/Singleton.h"
#include "libcommon/presets/MediaPreset.h"

#include <QList>
#include <QMap>
#include <QMutex>

class CNTV2DeviceScanner;

struct DeviceChannelUse {
    int deviceIndex = 0;
    int channel = 0;
    bool flag = false;
};

class AjaManager : public Singleton<AjaManager> {
public:
    static constexpr const char* kApplicationCode = "TQ4K";

    AjaManager();
    virtual ~AjaManager();

    void initialize();
    void findDevices();
    void finished();
    bool registeDeviceChannel(const DeviceChannelUse& use);
    void unRegistDeviceChannel(const DeviceChannelUse& use);

    const QList<MediaModel::VideoDevice>& videoDevices() const { return m_videoDevices; }
    const QList<MediaModel::AudioDevice>& audioDevices() const { return m_audioDevices; }
    const QList<MediaModel::VideoDevice>& outputDevices() const { return m_outputDevices; }
    int channelUseCount() const;
    bool isDeviceChannelRegistered(const DeviceChannelUse& use) const;

private:
    CNTV2DeviceScanner* m_scanner = nullptr;
    QList<MediaModel::VideoDevice> m_videoDevices;
    QList<MediaModel::AudioDevice> m_audioDevices;
    QList<MediaModel::VideoDevice> m_outputDevices;
    QList<DeviceChannelUse> m_channelUses;
    mutable QMutex m_mutex;
    QMap<int, int> m_savedTaskModes; // by board index, for the boards this process acquired
};
