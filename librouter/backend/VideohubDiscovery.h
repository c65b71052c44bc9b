#pragma once
// Finds routers: each address of the settings list "videohubAddresses" ("host" or "host:port",
// port 9990 when none) is asked for its device block and announced under the name it gives,
// and routers announcing the service "_blackmagic._tcp" by DNS-SD are announced under their
// service name (and reported gone when the announcement ends). An address that does not answer
// is asked again every few seconds. Keeps the control port of every router it announced, since
// callers connect by host alone.
//
// Thread: the user-interface thread; nothing blocks.

#include "libingest/dnssd/BonjourRecord.h"

#include <QHash>
#include <QObject>
#include <QPointer>

class BonjourServiceBrowser;
class BonjourServiceResolver;
class QTcpSocket;
class VideohubConnection;

class VideohubDiscovery : public QObject {
    Q_OBJECT
public:
    explicit VideohubDiscovery(QObject* parent = nullptr);
    ~VideohubDiscovery() override;

    // Starts asking the configured addresses and browsing DNS-SD.
    void start();
    // A closed connection to the router at host (on the port it was found at).
    VideohubConnection* connection(const QString& host, QObject* parent) const;

    static constexpr quint16 kControlPort = 9990;
    static constexpr int kProbeTimeoutMs = 3000;
    static constexpr int kProbeRetryMs = 5000;
    // "host" or "host:port" ("[v6]:port" for IPv6); false for an entry that is neither.
    static bool parseAddress(const QString& entry, QString* host, quint16* port);

signals:
    void deviceChange(int state, QString name, QString address);

private:
    void probe(const QString& host, quint16 port);
    void recordsChanged(const QList<BonjourRecord>& records);
    void resolved(const BonjourRecord& record, const QString& host, int port);

    QHash<QString, quint16> m_ports; // host -> control port
    BonjourServiceBrowser* m_browser = nullptr;
    BonjourServiceResolver* m_resolver = nullptr;
    QList<BonjourRecord> m_records;
    QHash<QString, QString> m_recordHosts; // service name -> host, once resolved
};
