/*
 * Turns configured addresses and DNS-SD announcements into one stream of device changes.
 * Configured entries are parsed and probed by a short-lived socket object that reports a name or
 * an empty string, and an empty one schedules another probe. Browsed records are compared with the
 * previous list: new ones are resolved to a host, and vanished ones are reported gone. Both paths
 * store the control port under the host before announcing it, so that a connection can later be
 * made from the host alone.
 */
#include "librouter/backend/VideohubDiscovery.h"

#include "librouter/backend/VideohubConnection.h"
#include "libingest/dnssd/BonjourServiceBrowser.h"
#include "libingest/dnssd/BonjourServiceResolver.h"

#include <QDebug>
#include <QHostAddress>
#include <QSettings>
#include <QTcpSocket>
#include <QTimer>

namespace {

// Asks one router for its device block and reports the name it gives (empty when it does not
// answer in time). Deletes itself.
class DeviceProbe : public QObject {
public:
    DeviceProbe(const QString& host, quint16 port, QObject* parent, std::function<void(QString)> done)
        : QObject(parent), m_done(std::move(done))
    {
        connect(&m_socket, &QTcpSocket::readyRead, this, [this] { read(); });
        connect(&m_socket, &QTcpSocket::errorOccurred, this, [this] { finish(QString()); });
        // An answer, a socket error and this timeout all end in finish(), and the first of them
        // wins. The timer is tied to this object, so it does not fire after deletion.
        QTimer::singleShot(VideohubDiscovery::kProbeTimeoutMs, this, [this] { finish(QString()); });
        m_socket.connectToHost(host, port);
    }

private:
    void read()
    {
        for (const VideohubBlock& block : m_protocol.feed(m_socket.readAll())) {
            if (block.header != QLatin1String("VIDEOHUB DEVICE:"))
                continue;
            QString friendly, model;
            for (const QString& line : block.lines) {
                QString key, value;
                if (!VideohubProtocol::keyValue(line, &key, &value))
                    continue;
                if (key == QLatin1String("Friendly name"))
                    friendly = value;
                else if (key == QLatin1String("Model name"))
                    model = value;
            }
            // The fixed name at the end keeps a router that answered without naming itself
            // distinct from silence, which is reported as an empty string.
            const QString name = !friendly.isEmpty() ? friendly : model;
            finish(name.isEmpty() ? QStringLiteral("Videohub") : name);
            return;
        }
    }
    void finish(const QString& name)
    {
        if (m_finished)
            return;
        m_finished = true;
        // Disconnecting first keeps the abort from signalling back into this object. Deletion is
        // deferred because this usually runs inside a signal of the member socket.
        m_socket.disconnect(this);
        m_socket.abort();
        m_done(name.left(VideohubProtocol::kMaxLineBytes));
        deleteLater();
    }

    QTcpSocket m_socket;
    VideohubProtocol m_protocol;
    std::function<void(QString)> m_done;
    bool m_finished = false;
};

} // namespace

VideohubDiscovery::VideohubDiscovery(QObject* parent) : QObject(parent) {}

VideohubDiscovery::~VideohubDiscovery() = default;

// The port is set to the default even when parsing fails, while the host is written only on
// success.
bool VideohubDiscovery::parseAddress(const QString& entry, QString* host, quint16* port)
{
    QString text = entry.trimmed();
    *port = kControlPort;
    if (text.isEmpty())
        return false;
    QString portText;
    if (text.startsWith(QLatin1Char('['))) {
        // For "[v6]:9991" the bracket closes at 3, so the host is the two characters from 1 and
        // the port text is 9991 once its colon is dropped.
        const int close = text.indexOf(QLatin1Char(']'));
        if (close < 0)
            return false;
        portText = text.mid(close + 1);
        if (!portText.isEmpty() && !portText.startsWith(QLatin1Char(':')))
            return false;
        portText = portText.mid(1);
        text = text.mid(1, close - 1);
    } else if (text.count(QLatin1Char(':')) == 1) {
        portText = text.section(QLatin1Char(':'), 1);
        text = text.section(QLatin1Char(':'), 0, 0);
    }
    if (!portText.isEmpty()) {
        bool ok = false;
        const int value = portText.toInt(&ok);
        if (!ok || value < 1 || value > 65535)
            return false;
        *port = quint16(value);
    }
    if (text.isEmpty() || text.contains(QLatin1Char(' ')))
        return false;
    *host = text;
    return true;
}

void VideohubDiscovery::start()
{
    const QStringList entries = QSettings().value(QStringLiteral("videohubAddresses")).toStringList();
    for (const QString& entry : entries) {
        QString host;
        quint16 port = 0;
        if (parseAddress(entry, &host, &port))
            probe(host, port);
        else
            qWarning() << "Videohub: address ignored:" << entry.left(80);
    }
    // The browser and resolver are made once, so a second call only probes the configured
    // addresses again. The signals are connected before browsing begins.
    if (!m_browser) {
        registerBonjourTypes();
        m_browser = new BonjourServiceBrowser(this);
        m_resolver = new BonjourServiceResolver(this);
        connect(m_browser, &BonjourServiceBrowser::currentBonjourRecordsChanged, this, &VideohubDiscovery::recordsChanged);
        connect(m_resolver, &BonjourServiceResolver::bonjourRecordResolved, this, &VideohubDiscovery::resolved);
        connect(m_browser, &BonjourServiceBrowser::error, this,
                [](DNSServiceErrorType error) { qDebug() << "Videohub: DNS-SD browsing unavailable" << error; });
        m_browser->browseForServiceType(QStringLiteral("_blackmagic._tcp"));
    }
}

void VideohubDiscovery::probe(const QString& host, quint16 port)
{
    new DeviceProbe(host, port, this, [this, host, port](const QString& name) {
        if (name.isEmpty()) {
            // The wait starts after the probe has ended, so a silent address is asked about every
            // 8 seconds: 3 for the timeout and 5 here.
            QTimer::singleShot(kProbeRetryMs, this, [this, host, port] { probe(host, port); });
            return;
        }
        m_ports.insert(host, port);
        emit deviceChange(1, name, host);
    });
}

// Going from records A and B to B and C resolves C, reports A gone and leaves B alone.
void VideohubDiscovery::recordsChanged(const QList<BonjourRecord>& records)
{
    for (const BonjourRecord& record : records) {
        if (!m_records.contains(record))
            m_resolver->resolveBonjourRecord(record);
    }
    for (const BonjourRecord& record : qAsConst(m_records)) {
        // A record that was never resolved was never announced, so it disappears without a signal.
        // take() also forgets the host.
        if (!records.contains(record) && m_recordHosts.contains(record.serviceName))
            emit deviceChange(-1, record.serviceName, m_recordHosts.take(record.serviceName));
    }
    // Replaced last, because both loops above need the previous list.
    m_records = records;
}

void VideohubDiscovery::resolved(const BonjourRecord& record, const QString& host, int port)
{
    // An answer may come after its record has vanished; announcing it then would leave a device
    // that is never reported gone.
    if (!m_records.contains(record) || port <= 0 || port > 65535)
        return;
    QString address = host;
    // DNS names may end in a root dot; "hub.local." is stored and announced as "hub.local", so
    // callers look up the port under the same text.
    if (address.endsWith(QLatin1Char('.')))
        address.chop(1);
    m_ports.insert(address, quint16(port));
    m_recordHosts.insert(record.serviceName, address);
    emit deviceChange(1, record.serviceName.left(VideohubProtocol::kMaxLineBytes), address);
}

VideohubConnection* VideohubDiscovery::connection(const QString& host, QObject* parent) const
{
    // A host that was never found gets the default control port. The caller must still call
    // open().
    return new VideohubConnection(host, m_ports.value(host, kControlPort), parent);
}
