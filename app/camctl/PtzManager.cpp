#include "app/camctl/PtzManager.h"

PtzManager::PtzManager(QObject* parent) : QObject(parent) {}
PtzManager::~PtzManager() = default;

void PtzManager::clearItems() {}
