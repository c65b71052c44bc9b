#pragma once
// Short texts about the machine the program runs on (model, system version, CPU, memory, the
// graphics processors, a private local IPv4 address), read from the system each time, and
// whether the program starts at login (an XDG autostart entry of the user).
//
// Stateless. Thread: the user-interface thread.

#include <QString>

class SystemUtil {
public:
    SystemUtil() = default;

    // The DMI product name, else the machine type (uname).
    static QString machine();
    // The system's product version (for example "12").
    static QString osVersion();
    // The CPU's "model name".
    static QString cpu();
    // The physical memory in whole GiB, for example "16 GB".
    static QString memory();
    // The GPU devices' names and global memory ("<MiB> MB"), each joined with ", " in one
    // order; empty without an OpenCL GPU driver (gpu() then names the GL renderer when a GL
    // context is current).
    static QString gpu();
    static QString gpuMemory();
    // The first address in 10/8, 172.16/12 or 192.168/16; empty when there is none.
    static QString localIP();

    // The autostart entry of the program ($XDG_CONFIG_HOME/autostart/tornquil.desktop).
    static QString startupEntryPath();
    static bool getStartOnSystemStartup();
    // Writes or removes the entry; true when the entry is as asked afterwards.
    static bool setStartOnSystemStartup(bool on);

    // "<bytes / 2^30, rounded down> GB".
    static QString memoryText(quint64 bytes);
};
