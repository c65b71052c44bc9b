#include "app/inputs/NotifycationManager.h"

#include "app/inputs/MediaGroup.h"

NotifycationManager::NotifycationManager(QObject* parent) : QObject(parent)
{
    // Broadcasts from engine threads reach their listeners queued, with the slot's pointer.
    qRegisterMetaType<MediaGroup*>("MediaGroup*");
}

NotifycationManager::~NotifycationManager() = default;

void NotifycationManager::addNotifycation(int kind, MediaGroup* slot)
{
    emit notifycation(kind, slot);
}
