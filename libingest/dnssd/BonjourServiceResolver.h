#pragma once
// Resolves DNS-SD service instances to a host name and a port, several at a time. Each resolve
// ends with exactly one bonjourRecordResolved() or error() and is then released.
//
// Threads: everything on the owning thread, which needs a running Qt event loop. The
// destructor releases the resolves still under way.

#include "libingest/dnssd/BonjourRecord.h"

#include <QMap>
#include <QObject>

#include <dns_sd.h>

class QSocketNotifier;

class BonjourServiceResolver : public QObject {
    Q_OBJECT
public:
    // One resolve under way; owns its notifier and its service reference.
    struct ResolveRecord {
        ResolveRecord(const BonjourRecord& r, BonjourServiceResolver* owner) : record(r), resolver(owner) {}
        ~ResolveRecord();
        BonjourRecord record;
        BonjourServiceResolver* resolver;
        DNSServiceRef dnssref = nullptr;
        QSocketNotifier* bonjourSocket = nullptr;
        int bonjourPort = -1;
        int fd = -1;
    };

    explicit BonjourServiceResolver(QObject* parent = nullptr);
    ~BonjourServiceResolver() override;

    void resolveBonjourRecord(const BonjourRecord& record);
    int resolvesUnderWay() const { return resolves.size(); }

signals:
    void bonjourRecordResolved(BonjourRecord record, QString hostname, int port);
    void error(BonjourRecord record, DNSServiceErrorType err);

private slots:
    void bonjourSocketReadyRead(int fd);

private:
    static void DNSSD_API bonjourResolveReply(DNSServiceRef, DNSServiceFlags, quint32, DNSServiceErrorType errorCode,
                                              const char*, const char* hostTarget, quint16 port, quint16,
                                              const unsigned char*, void* context);
    QMap<int, ResolveRecord*> resolves;
    QList<ResolveRecord*> finished; // replied, released on the next turn of the event loop
};
