#include "libingest/aja/AjaManager.h"

AjaManager::AjaManager() = default;
AjaManager::~AjaManager() = default;
