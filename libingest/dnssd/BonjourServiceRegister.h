#pragma once
// Advertises one service of this machine over DNS-SD until the object is destroyed.
//
// Threads: everything on the owning thread, which needs a running Qt event loop.

#include "libingest/dnssd/BonjourRecord.h"

#include <QObject>

#include <dns_sd.h>

class QSocketNotifier;

class BonjourServiceRegister : public QObject {
    Q_OBJECT
public:
    explicit BonjourServiceRegister(QObject* parent = nullptr);
    ~BonjourServiceRegister() override;

    void registerService(const BonjourRecord& record, quint16 servicePort);
    BonjourRecord registeredRecord() const { return finalRecord; }

signals:
    void error(DNSServiceErrorType error);
    void serviceRegistered(BonjourRecord record);

private slots:
    void bonjourSocketReadyRead();

private:
    static void DNSSD_API bonjourRegisterService(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType errorCode,
                                                 const char* name, const char* regtype, const char* domain,
                                                 void* context);
    DNSServiceRef dnssref = nullptr;
    QSocketNotifier* bonjourSocket = nullptr;
    BonjourRecord finalRecord;
};
