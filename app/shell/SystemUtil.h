#pragma once
// Texts describing this machine, read from the system (/proc, the GL the display offers).
// Stateless; the GL texts need a current context and are empty without one.

#include <QString>

class SystemUtil {
public:
    // The first private IPv4 address, empty when there is none.
    static QString localIP();
    static QString osVersion();
    static QString machine();
    static QString cpu();
    // The memory size, e.g. "15.6 GB".
    static QString memory();
    static QString gpu();
    static QString gpuMemory();
};
