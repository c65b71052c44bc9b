/*
 * Reads the machine's load at a fixed period and reports it through signals. initialize() creates
 * the requested samplers, keeps those that start, and then launches the timer thread; each tick
 * runs timerCallback(), which reads the samplers and emits the values. The sampler pointers have
 * no lock: they are set before the thread starts and destroyed after it ends. runState is atomic,
 * as it steers the ticks from outside that thread.
 */
#include "app/system/SystemUsage.h"

#include "app/system/linux/UsageSamplers.h"
#include "libcommon/timing/PulseTimer.h"

SystemUsage::SystemUsage(QObject* parent) : QObject(parent) {}

SystemUsage::~SystemUsage()
{
    // No tick may run into a deleted sampler: the thread goes first.
    if (pulseTimer)
        pulseTimer->shutdown();
    pulseTimer.reset();
}

void SystemUsage::initialize(SystemUsageTypes requested, int gpuVendor, const QString& gpuName, unsigned int periodMs)
{
    // The pattern for each sampler: one that fails to start is dropped again, so m_types lists
    // only what really delivers values.
    if (requested & UsageCpu) {
        cpuSampler = std::make_unique<CpuUsage>(m_root);
        if (cpuSampler->initialize())
            m_types |= UsageCpu;
        else
            cpuSampler.reset();
    }
    if (requested & UsageMemory) {
        memorySampler = std::make_unique<MemoryUsage>(m_root);
        if (memorySampler->initialize())
            m_types |= UsageMemory;
        else
            memorySampler.reset();
    }
    if (requested & UsageGpu) {
        gpuSampler = std::make_unique<GpuUsage>();
        if (gpuSampler->initialize(gpuVendor, gpuName)) {
            m_types |= UsageGpu;
            // Memory and engine readings depend on the GPU sampler: they are tried whenever
            // UsageGpu is requested and it starts, even if their own bits were not set.
            if (gpuSampler->enableMem())
                m_types |= UsageGpuMemory;
            if (gpuSampler->enableVideoEngien())
                m_types |= UsageGpuEngine;
        } else {
            gpuSampler.reset();
        }
    }
    if (requested & UsageNetwork) {
        networkSampler = std::make_unique<NetworkUsage>(m_root);
        if (networkSampler->initialize())
            m_types |= UsageNetwork | UsageNetworkDownload | UsageNetworkUpload;
        else
            networkSampler.reset();
    }
    if (requested & UsageDiskRead) {
        diskSampler = std::make_unique<DiskUsage>(m_root);
        if (diskSampler->initialize())
            m_types |= UsageDiskRead | UsageDiskWrite;
        else
            diskSampler.reset();
    }
    pulseTimer = std::make_unique<PulseTimer>();
    // Sampling is no real-time work: the thread keeps the ordinary scheduling class.
    pulseTimer->setRealtimeScheduling(false);
    // 10,000 units per millisecond: 1000 ms becomes 10,000,000. The product is 32-bit, so periodMs
    // must not exceed 429,496.
    pulseTimer->initialize2(this, periodMs * 10000u);
    pulseTimer->start(QThread::InheritPriority);
}

int SystemUsage::networkLinkSpeed() const
{
    return networkSampler ? networkSampler->linkSpeed() : 0;
}

void SystemUsage::timerCallback()
{
    if (runState.load() == Paused)
        return;
    // Every signal is emitted on each sampled tick; a value without a sampler is reported as 0.
    double cpu = 0, memory = 0, gpu = 0, gpuMemory = 0, engine = 0;
    int received = 0, sent = 0, read = 0, written = 0;
    if (cpuSampler)
        cpuSampler->getCpuUsage(cpu);
    if (memorySampler)
        memorySampler->getMemoryUsage(memory);
    if (networkSampler)
        networkSampler->getNetwotkUsage(received, sent);
    if (diskSampler)
        diskSampler->getDiskUsage(read, written);
    if (gpuSampler)
        gpuSampler->getGpuUsage(gpu, gpuMemory, engine);
    emit cpuUsage(cpu);
    emit memoryUsage(memory);
    emit networkDownloadUsage(received);
    emit networkUploadUsage(sent);
    emit diskReadUsage(read);
    emit diskWriteUsage(written);
    emit gpuUsage(gpu);
    emit gpuMemoryUsage(gpuMemory);
    emit gpuEngineUsage(engine);
    int once = SampleOnce;
    // Ends a single sample by pausing. The exchange happens only if the state is still SampleOnce,
    // so a change made during the reading is not overwritten.
    runState.compare_exchange_strong(once, Paused);
}
