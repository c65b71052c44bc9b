/*
 * Passes a slot change on to the connected listeners, with both arguments unchanged.
 */
#include "app/config/NotifycationManager.h"

NotifycationManager::NotifycationManager(QObject* parent) : QObject(parent) {}
NotifycationManager::~NotifycationManager() = default;

void NotifycationManager::addNotifycation(int kind, MediaGroup* slot)
{
    emit notifycation(kind, slot);
}
