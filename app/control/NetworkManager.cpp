#include "app/control/NetworkManager.h"

NetworkManager::NetworkManager(QObject* parent) : QObject(parent) {}
NetworkManager::~NetworkManager() = default;

bool NetworkManager::startServer()
{
    return false;
}

void NetworkManager::stopServer() {}
