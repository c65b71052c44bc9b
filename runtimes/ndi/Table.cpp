// The runtime's export: the function table over the loopback calls.
#include "runtimes/ndi/Runtime.h"
#include "runtimes/ndi/Wire.h"

#include <cstdlib>
#include <cstring>

namespace {

bool initialize()
{
    // A switch for checking how callers treat a runtime that cannot start.
    const char* refuse = std::getenv("TQ_NDI_REFUSE_INITIALIZE");
    // Only the exact text "1" refuses; unset, empty, "0" or "true" all let the runtime start.
    return !(refuse && std::strcmp(refuse, "1") == 0);
}

void destroy() {}

const char* version()
{
    return "Tornquil loopback NDI runtime 4.0";
}

// These six fit differing signatures to the one shape recvPtz takes: an operation, two floats and
// a preset, with zero for what an operation doesn't use. The speed of a recall goes in the first
// float: recallPreset(r, 3, 0.5f) passes 0.5, 0 and 3.
bool panTiltSpeed(NdiRecvHandle r, float pan, float tilt) { return ndirt::recvPtz(r, ndiwire::PanTiltSpeed, pan, tilt, 0); }
bool zoomSpeed(NdiRecvHandle r, float zoom) { return ndirt::recvPtz(r, ndiwire::ZoomSpeed, zoom, 0.f, 0); }
bool panTilt(NdiRecvHandle r, float pan, float tilt) { return ndirt::recvPtz(r, ndiwire::PanTilt, pan, tilt, 0); }
bool zoom(NdiRecvHandle r, float value) { return ndirt::recvPtz(r, ndiwire::Zoom, value, 0.f, 0); }
bool storePreset(NdiRecvHandle r, int preset) { return ndirt::recvPtz(r, ndiwire::StorePreset, 0.f, 0.f, preset); }
bool recallPreset(NdiRecvHandle r, int preset, float speed) { return ndirt::recvPtz(r, ndiwire::RecallPreset, speed, 0.f, preset); }

// The entries are matched to the struct's members by position alone. Two neighbours of the same
// signature, such as storePreset's and zoom's kin panTiltSpeed and panTilt, could be swapped
// without a compile error and would then send the wrong command.
NDIlib_v4 table = {
    initialize,
    destroy,
    version,
    ndirt::findCreate,
    ndirt::findDestroy,
    ndirt::findWait,
    ndirt::findSources,
    ndirt::recvCreate,
    ndirt::recvDestroy,
    ndirt::recvCapture,
    ndirt::recvFreeVideo,
    ndirt::recvFreeAudio,
    ndirt::recvFreeMetadata,
    ndirt::recvSetTally,
    ndirt::recvPtzSupported,
    panTiltSpeed,
    zoomSpeed,
    panTilt,
    zoom,
    storePreset,
    recallPreset,
    ndirt::sendCreate,
    ndirt::sendDestroy,
    ndirt::sendVideoAsync,
    ndirt::sendConnections,
    ndirt::sendConnectionMetadata,
    ndirt::sendAudio16,
    ndirt::audioTo16,
};

} // namespace

extern "C" __attribute__((visibility("default"))) NDIlib_v4* NDIlib_v4_load(void)
{
    // Every call returns the same static table, so callers have nothing to free.
    return &table;
}
