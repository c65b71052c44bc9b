#pragma once
// Router control as the router panel sees it: discovery of routers, a connection to one, its
// outputs' routes, and route changes. Events reach the owner as queued signals on the
// user-interface thread.
//
// States: no discovery (initialize false: nothing is ever found), discovering, connected.
// Thread: the user-interface thread.

#include "librouter/hub/VideohubTypes.h"

#include <QObject>

#include <functional>

class VideohubConnection;
class VideohubDiscovery;

class Videohub : public QObject {
    Q_OBJECT
public:
    Videohub();
    ~Videohub() override;

    // Starts discovery; false only when there is no discovery.
    bool initialize();
    // Connects to the router at the address (a host). True also when a router is already
    // connected, which is kept; false without discovery.
    bool connectHub(const QString& address);
    // Drops the connection; always true.
    bool disconnectHub();
    // Routes input to output; true when sent or when no router is connected.
    bool setRoute(quint32 portType, quint32 output, quint32 input);

    bool isConnected() const { return m_hub != nullptr; }

    // Where discovery comes from; a factory that gives null leaves the object without one.
    using DiscoveryFactory = std::function<VideohubDiscovery*()>;
    static void setDiscoveryFactory(DiscoveryFactory factory);

signals:
    void deviceChange(int state, QString name, QString address);
    void stateChange(QList<VideohubState> states);
    void stateChange(VideohubState state);
    void stateChange(int inputs, int outputs);

public slots:
    void deviceChanged(int state, QString name, QString address);
    void stateChanged(QList<VideohubState> states);
    void stateChanged(VideohubState state);
    void stateChanged(int inputs, int outputs);

private:
    VideohubDiscovery* m_discovery = nullptr;
    VideohubConnection* m_hub = nullptr;
};
