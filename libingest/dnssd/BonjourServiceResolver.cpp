/*
 * Runs each resolve as its own ResolveRecord, found in the resolves map by its socket descriptor.
 * Socket activity leads through bonjourSocketReadyRead into the library, which calls
 * bonjourResolveReply; that takes the record off the map, emits the result and moves the record to
 * finished, from where a queued call deletes it.
 */
#include "libingest/dnssd/BonjourServiceResolver.h"

#include "libingest/dnssd/DnsSdCalls.h"

#include <QSocketNotifier>
#include <QtEndian>

BonjourServiceResolver::ResolveRecord::~ResolveRecord()
{
    // Must precede the release, which closes the descriptor under the notifier.
    delete bonjourSocket;
    if (dnssref)
        dnsSdCalls().refDeallocate(dnssref);
}

BonjourServiceResolver::BonjourServiceResolver(QObject* parent) : QObject(parent)
{
    registerBonjourTypes();
}

BonjourServiceResolver::~BonjourServiceResolver()
{
    const QList<ResolveRecord*> left = resolves.values();
    resolves.clear();
    qDeleteAll(left);
    // Covers records whose queued deletion has not run; Qt drops those calls along with this
    // object.
    qDeleteAll(finished);
}

void BonjourServiceResolver::resolveBonjourRecord(const BonjourRecord& record)
{
    auto* resolve = new ResolveRecord(record, this);
    const QByteArray name = record.serviceName.toUtf8();
    const QByteArray type = record.registeredType.toUtf8();
    const QByteArray domain = record.replyDomain.toUtf8();
    // The record itself is the callback's context, so it must stay alive until its reference is
    // released.
    DNSServiceErrorType err = dnsSdCalls().resolve(&resolve->dnssref, 0, 0, name.constData(), type.constData(),
                                                    domain.constData(), bonjourResolveReply, resolve);
    if (err == kDNSServiceErr_NoError) {
        const int fd = dnsSdCalls().refSockFD(resolve->dnssref);
        if (fd == -1) {
            err = kDnsSdBadParam;
        } else {
            resolve->fd = fd;
            resolve->bonjourSocket = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            connect(resolve->bonjourSocket, &QSocketNotifier::activated, this,
                    &BonjourServiceResolver::bonjourSocketReadyRead);
            if (ResolveRecord* replaced = resolves.value(fd, nullptr); replaced && replaced != resolve)
                delete replaced;
            resolves.insert(fd, resolve);
        }
    }
    if (err != kDNSServiceErr_NoError) {
        // Emitted before this method returns, so callers must be ready for an error during the
        // call. Deleting the record also releases a reference that was opened but gave no
        // descriptor.
        emit error(record, err);
        delete resolve;
    }
}

void BonjourServiceResolver::bonjourSocketReadyRead(int fd)
{
    ResolveRecord* resolve = resolves.value(fd, nullptr);
    if (!resolve)
        return;
    // Copied first, because the reply run by processResult takes the entry off the map and
    // schedules its deletion.
    const BonjourRecord record = resolve->record;
    const DNSServiceErrorType err = dnsSdCalls().processResult(resolve->dnssref);
    if (err != kDNSServiceErr_NoError)
        emit error(record, err);
}

void BonjourServiceResolver::bonjourResolveReply(DNSServiceRef, DNSServiceFlags, quint32, DNSServiceErrorType errorCode,
                                                 const char*, const char* hostTarget, quint16 port, quint16,
                                                 const unsigned char*, void* context)
{
    auto* resolve = static_cast<ResolveRecord*>(context);
    BonjourServiceResolver* self = resolve->resolver;
    // Taken off before the signals, so slots no longer see it counted in resolvesUnderWay. The
    // comparison spares another record stored under the same descriptor number.
    if (self->resolves.value(resolve->fd, nullptr) == resolve)
        self->resolves.remove(resolve->fd);
    const BonjourRecord record = resolve->record;
    if (errorCode != kDNSServiceErr_NoError) {
        emit self->error(record, errorCode);
    } else {
        // The port arrives in network byte order: bytes 1F 90 become 8080.
        resolve->bonjourPort = qFromBigEndian<quint16>(port);
        emit self->bonjourRecordResolved(record, QString::fromUtf8(hostTarget), resolve->bonjourPort);
    }
    // Released once the reply is over: the library is still inside its processing call.
    if (resolve->bonjourSocket)
        resolve->bonjourSocket->setEnabled(false);
    self->finished.append(resolve);
    QMetaObject::invokeMethod(
        self,
        [self, resolve] {
            // Deletes only if the record is still listed, which keeps each record to one deletion.
            if (self->finished.removeOne(resolve))
                delete resolve;
        },
        Qt::QueuedConnection);
}
