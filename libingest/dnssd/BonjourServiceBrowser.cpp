/*
 * Keeps a list of service instances in step with the DNS-SD daemon. browseForServiceType opens the
 * browse and watches its socket; when data arrives, bonjourSocketReadyRead has the library process
 * it, which calls bonjourBrowseReply on the same thread to edit the list and emit it.
 */
#include "libingest/dnssd/BonjourServiceBrowser.h"

#include "libingest/dnssd/DnsSdCalls.h"

#include <QSocketNotifier>

BonjourServiceBrowser::BonjourServiceBrowser(QObject* parent) : QObject(parent)
{
    registerBonjourTypes();
}

BonjourServiceBrowser::~BonjourServiceBrowser()
{
    // The notifier goes first, since releasing the reference closes the socket it watches.
    delete bonjourSocket;
    bonjourSocket = nullptr;
    if (dnssref)
        dnsSdCalls().refDeallocate(dnssref);
}

void BonjourServiceBrowser::browseForServiceType(const QString& serviceType)
{
    const QByteArray type = serviceType.toUtf8();
    // Interface 0 and a null domain leave the choice of both to the daemon. The object holds one
    // reference and one notifier, so it serves a single browse.
    const DNSServiceErrorType err =
        dnsSdCalls().browse(&dnssref, 0, 0, type.constData(), nullptr, bonjourBrowseReply, this);
    if (err != kDNSServiceErr_NoError) {
        emit error(err);
        return;
    }
    const int fd = dnsSdCalls().refSockFD(dnssref);
    if (fd == -1) {
        emit error(kDnsSdBadParam);
        return;
    }
    bonjourSocket = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(bonjourSocket, &QSocketNotifier::activated, this, &BonjourServiceBrowser::bonjourSocketReadyRead);
}

void BonjourServiceBrowser::bonjourSocketReadyRead()
{
    // Called on socket activity because it would block with nothing to read.
    const DNSServiceErrorType err = dnsSdCalls().processResult(dnssref);
    if (err != kDNSServiceErr_NoError)
        emit error(err);
}

void BonjourServiceBrowser::bonjourBrowseReply(DNSServiceRef, DNSServiceFlags flags, quint32,
                                               DNSServiceErrorType errorCode, const char* serviceName,
                                               const char* regType, const char* replyDomain, void* context)
{
    auto* self = static_cast<BonjourServiceBrowser*>(context);
    if (errorCode != kDNSServiceErr_NoError) {
        emit self->error(errorCode);
        return;
    }
    const BonjourRecord record(QString::fromUtf8(serviceName), QString::fromUtf8(regType), QString::fromUtf8(replyDomain));
    if (flags & kDNSServiceFlagsAdd) {
        // One instance can be announced on several interfaces; the list holds it once.
        if (!self->bonjourRecords.contains(record))
            self->bonjourRecords.append(record);
    } else {
        self->bonjourRecords.removeAll(record);
    }
    // Batches the updates: three additions, the first two flagged as having more to come, give one
    // signal with all three in the list.
    if (!(flags & kDNSServiceFlagsMoreComing))
        emit self->currentBonjourRecordsChanged(self->bonjourRecords);
}
