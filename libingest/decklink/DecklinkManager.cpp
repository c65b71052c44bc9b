#include "libingest/decklink/DecklinkManager.h"

DecklinkManager::DecklinkManager() = default;
DecklinkManager::~DecklinkManager() = default;
