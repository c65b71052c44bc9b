/*
 * Initialization ignores its arguments, reports success and emits no signal.
 */
#include "app/devices/DeviceManager.h"

DeviceManager::DeviceManager() = default;
DeviceManager::~DeviceManager() = default;

bool DeviceManager::initialize(const ProjectPreset&, bool, bool)
{
    return true;
}
