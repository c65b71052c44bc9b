#pragma once
// Browses one DNS-SD service type and keeps the instances announced now, in order of first
// announcement; emits the list whenever the daemon has nothing more coming.
//
// Threads: everything on the owning thread, which needs a running Qt event loop; the reply
// runs inside the notifier's slot. Destroying the browser ends the browse.

#include "libingest/dnssd/BonjourRecord.h"

#include <QObject>

#include <dns_sd.h>

class QSocketNotifier;

class BonjourServiceBrowser : public QObject {
    Q_OBJECT
public:
    explicit BonjourServiceBrowser(QObject* parent = nullptr);
    ~BonjourServiceBrowser() override;

    void browseForServiceType(const QString& serviceType);
    QList<BonjourRecord> currentRecords() const { return bonjourRecords; }

signals:
    void currentBonjourRecordsChanged(const QList<BonjourRecord>& list);
    void error(DNSServiceErrorType err);

private slots:
    void bonjourSocketReadyRead();

private:
    static void DNSSD_API bonjourBrowseReply(DNSServiceRef, DNSServiceFlags flags, quint32, DNSServiceErrorType errorCode,
                                             const char* serviceName, const char* regType, const char* replyDomain,
                                             void* context);
    DNSServiceRef dnssref = nullptr;
    QSocketNotifier* bonjourSocket = nullptr;
    QList<BonjourRecord> bonjourRecords;
};
