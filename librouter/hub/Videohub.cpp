/*
 * Stands between the callers and the router backend, owning one discovery object and at most one
 * connection. Discovery is started by initialize(), which must succeed before connectHub() can
 * open a router. Signals from both reach listeners through the event loop rather than from inside
 * the backend's own calls.
 */
#include "librouter/hub/Videohub.h"

#include "librouter/backend/VideohubConnection.h"
#include "librouter/backend/VideohubDiscovery.h"

#include <QDebug>
#include <QPointer>
#include <QTimer>

namespace {

Videohub::DiscoveryFactory& discoveryFactory()
{
    static Videohub::DiscoveryFactory factory = [] { return new VideohubDiscovery; };
    return factory;
}

} // namespace

void Videohub::setDiscoveryFactory(DiscoveryFactory factory)
{
    // An empty factory restores the default. A discovery object that already exists is kept, so a
    // new factory must be set before initialize().
    discoveryFactory() = factory ? std::move(factory) : DiscoveryFactory([] { return new VideohubDiscovery; });
}

Videohub::Videohub() : QObject(nullptr)
{
    registerVideohubTypes();
}

Videohub::~Videohub()
{
    disconnectHub();
    delete m_discovery;
}

bool Videohub::initialize()
{
    if (!m_discovery)
        m_discovery = discoveryFactory()();
    if (!m_discovery) {
        qDebug() << "Unable to obtain an IVideohubDiscovery instance.";
        return false;
    }
    // Queued delivery lets start() return before any device is announced. The unique flag keeps a
    // repeated initialize() from delivering each announcement twice.
    connect(m_discovery, &VideohubDiscovery::deviceChange, this, &Videohub::deviceChanged,
            Qt::ConnectionType(Qt::QueuedConnection | Qt::UniqueConnection));
    m_discovery->start();
    return true;
}

bool Videohub::connectHub(const QString& address)
{
    // With a router already held, this succeeds without looking at the address; changing routers
    // takes disconnectHub() first.
    if (address.isEmpty() || m_hub)
        return true;
    if (!m_discovery)
        return false;
    m_hub = m_discovery->connection(address, this);
    // Router events are handed on through the event loop; those of a router that was let go in
    // the meantime are dropped.
    const QPointer<VideohubConnection> hub(m_hub);
    auto queued = [this, hub](auto call) {
        QTimer::singleShot(0, this, [this, hub, call] {
            // The null test matters: after disconnectHub() both pointers are null and would
            // compare equal.
            if (hub && hub == m_hub)
                call();
        });
    };
    using Entries = void (VideohubConnection::*)(QList<VideohubState>);
    using Entry = void (VideohubConnection::*)(VideohubState);
    using Counts = void (VideohubConnection::*)(int, int);
    // The casts pick one of three signals with the same name. Arguments are captured by value
    // because the call runs later.
    connect(m_hub, static_cast<Entries>(&VideohubConnection::stateChange), this,
            [this, queued](QList<VideohubState> states) { queued([this, states] { stateChanged(states); }); });
    connect(m_hub, static_cast<Entry>(&VideohubConnection::stateChange), this,
            [this, queued](VideohubState state) { queued([this, state] { stateChanged(state); }); });
    connect(m_hub, static_cast<Counts>(&VideohubConnection::stateChange), this,
            [this, queued](int inputs, int outputs) { queued([this, inputs, outputs] { stateChanged(inputs, outputs); }); });
    m_hub->open();
    return true;
}

bool Videohub::disconnectHub()
{
    if (m_hub) {
        m_hub->disconnect(this);
        delete m_hub;
        // Clearing the pointer lets connectHub() make a new connection and the destructor call
        // this at any time.
        m_hub = nullptr;
    }
    return true;
}

bool Videohub::setRoute(quint32 portType, quint32 output, quint32 input)
{
    // Having no router counts as success; false means that the connection turned the request down,
    // for example while it was waiting to reconnect.
    if (!m_hub)
        return true;
    if (!m_hub->setRoute(portType, output, input)) {
        qDebug() << "Route Error";
        return false;
    }
    return true;
}

void Videohub::deviceChanged(int state, QString name, QString address)
{
    qDebug() << "deviceChanged" << state << name << address;
    emit deviceChange(state, name, address);
}

void Videohub::stateChanged(QList<VideohubState> states)
{
    emit stateChange(states);
}

void Videohub::stateChanged(VideohubState state)
{
    emit stateChange(state);
}

void Videohub::stateChanged(int inputs, int outputs)
{
    emit stateChange(inputs, outputs);
}
