#pragma once
// How loaded the machine is while a show runs: CPU, memory, network and disk throughput (and
// GPU values where a sampler exists). Samples once per second on a pulse thread of its own and
// publishes every value as a signal (queued to receivers on other threads). A fresh sampler
// publishes one sample and then waits for play(); pause() stops the sampling.
//
// Thread: made, initialised, played and paused on the user-interface thread; the signals come
// from the pulse thread.

#include "libcommon/timing/IPulseTimerCallBack.h"

#include <QFlags>
#include <QObject>
#include <QString>

#include <atomic>
#include <memory>

class CpuUsage;
class DiskUsage;
class GpuUsage;
class MemoryUsage;
class NetworkUsage;
class PulseTimer;

enum SystemUsageType {
    UsageCpu = 0x1,
    UsageMemory = 0x2,
    UsageGpu = 0x4,
    UsageGpuMemory = 0x8,
    UsageGpuEngine = 0x10,
    UsageNetwork = 0x20,
    UsageNetworkDownload = 0x40,
    UsageNetworkUpload = 0x80,
    UsageDiskRead = 0x100,
    UsageDiskWrite = 0x200,
};
Q_DECLARE_FLAGS(SystemUsageTypes, SystemUsageType)
Q_DECLARE_OPERATORS_FOR_FLAGS(SystemUsageTypes)

class SystemUsage : public QObject, public IPulseTimerCallBack {
    Q_OBJECT
public:
    explicit SystemUsage(QObject* parent = nullptr);
    ~SystemUsage() override;

    // The folder the kernel's files are read under ("/" unless set before initialize).
    void setRoot(const QString& root) { m_root = root; }
    // Starts the requested samplers (UsageCpu, UsageMemory, UsageGpu, UsageNetwork,
    // UsageDiskRead) and the pulse thread. Call once. period: the sampling period in
    // milliseconds (one second unless a test asks for less).
    void initialize(SystemUsageTypes requested, int gpuVendor, const QString& gpuName, unsigned int periodMs = 1000);
    // The values that are really measured.
    SystemUsageTypes usageTypes() const { return m_types; }
    // The network link's rate in bytes per second (96 %), 0 when unknown.
    int networkLinkSpeed() const;

    void play() { runState.store(Running); }
    void pause() { runState.store(Paused); }

    // One tick: samples and publishes (the pulse thread calls it).
    void timerCallback() override;

signals:
    void cpuUsage(double value);
    void memoryUsage(double value);
    void networkDownloadUsage(int value);
    void networkUploadUsage(int value);
    void diskReadUsage(int value);
    void diskWriteUsage(int value);
    void gpuUsage(double value);
    void gpuMemoryUsage(double value);
    void gpuEngineUsage(double value);

private:
    enum RunState { SampleOnce = -1, Paused = 0, Running = 1 };

    std::unique_ptr<PulseTimer> pulseTimer;
    std::unique_ptr<CpuUsage> cpuSampler;
    std::unique_ptr<MemoryUsage> memorySampler;
    std::unique_ptr<NetworkUsage> networkSampler;
    std::unique_ptr<DiskUsage> diskSampler;
    std::unique_ptr<GpuUsage> gpuSampler;
    SystemUsageTypes m_types;
    std::atomic<int> runState{SampleOnce};
    QString m_root = QStringLiteral("/");
};
