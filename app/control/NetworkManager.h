#pragma once
// The remote-control servers' switch as the command dispatcher sees it. The WebSocket and
// HTTP servers come with the remote-control work; until then no server can start, so
// startServer() answers false and "RUNNING SERVER" springs back to "0".
//
// One instance (Singleton). Thread: the user-interface thread.

#include "libcommon/core/Singleton.h"

#include <QObject>

class NetworkManager : public QObject, public Singleton<NetworkManager> {
    Q_OBJECT
public:
    explicit NetworkManager(QObject* parent = nullptr);
    ~NetworkManager() override;

    // True when both servers listen.
    bool startServer();
    void stopServer();
};
