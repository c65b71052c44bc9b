#pragma once
// The machine-load samplers of SystemUsage, each reading the kernel's counters from files under
// a root folder ("/" on a running system; a folder of snapshots in tests): CPU from /proc/stat,
// memory from /proc/meminfo, network from /proc/net/dev over every interface, disk from
// /proc/diskstats over whole disks, the link rate from /sys/class/net/<default route>/speed.
// There is no GPU sampler on this system: GpuUsage does not start.
//
// Each sampler is used by one thread at a time (the sampling pulse thread).

#include <QString>

#include <cstdint>

class CpuUsage {
public:
    explicit CpuUsage(const QString& root) : root(root) {}
    bool initialize() { return true; }
    // The load since the previous call (the first: since the machine started), in percent;
    // untouched when the counters cannot be read.
    void getCpuUsage(double& percent);

private:
    QString root;
    uint64_t lastTotalTicks = 0;
    uint64_t lastIdleTicks = 0;
};

class MemoryUsage {
public:
    explicit MemoryUsage(const QString& root) : root(root) {}
    bool initialize() { return true; }
    // Memory in use (total less available) in percent; untouched when it cannot be read.
    void getMemoryUsage(double& percent);

private:
    QString root;
};

class NetworkUsage {
public:
    explicit NetworkUsage(const QString& root) : root(root) {}
    bool initialize();
    // Bytes received and sent since the previous call (untouched at the first call).
    void getNetwotkUsage(int& received, int& sent);
    // 96 % of the link rate in bytes per second; 0 when unknown.
    int linkSpeed() const;

private:
    QString root;
    int64_t linkRate = 0;
    int64_t lastBytesSent = 0;
    int64_t lastBytesReceived = 0;
};

class DiskUsage {
public:
    explicit DiskUsage(const QString& root) : root(root) {}
    bool initialize();
    // Bytes read and written by whole disks since the previous call (0 at the first call).
    void getDiskUsage(int& read, int& written);

private:
    QString root;
    int64_t lastBytesRead = 0;
    int64_t lastBytesWritten = 0;
};

class GpuUsage {
public:
    bool initialize(int gpuVendor, const QString& gpuName);
    void getGpuUsage(double& usage, double& memory, double& engine);
    bool enableMem() const { return false; }
    bool enableVideoEngien() const { return false; }
};

// The link rate in bits per second of the interface of the default route (0 when unknown).
int64_t netLinkSpeed(const QString& root);
