#include "app/config/NotifycationManager.h"

NotifycationManager::NotifycationManager(QObject* parent) : QObject(parent) {}
NotifycationManager::~NotifycationManager() = default;
