#pragma once
// A scripted NDI function table for the receiver and finder tests: it records the receiver's
// settings, tally and PTZ calls, lists the sources a test sets, and answers captures with a
// status change when one is pending, otherwise with nothing after the time-out (or sooner when
// the test wakes it). One state per process; reset() at the start of each test.

#include "runtimes/ndi/NdiLib.h"

#include <QString>
#include <QStringList>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace fakendi {

struct State {
    std::mutex mutex;
    QStringList calls; // "pan_tilt_speed -0.5 0.25", "tally 1 0", ...
    bool ptzSupported = false;
    int statusChanges = 0; // captures that return a status change before timing out
    int captures = 0;
    int bandwidth = -1000;
    bool allowFields = false;
    int colorFormat = -1;
    std::string recvName, sourceName, sourceAddress;
    std::vector<std::pair<std::string, std::string>> sources; // {name, address}
    std::vector<NDIlib_source_t> listed;
    int finderPasses = 0;
};

State& state();
void reset();
NDIlib_v4* table();
QStringList calls();

} // namespace fakendi
