/*
 * Registers a service and holds the registration through dnssref, whose release in the destructor
 * withdraws it. registerService sends the request; the daemon's answer comes later through the
 * socket notifier and processResult to bonjourRegisterService, which stores the accepted record
 * and emits it. Until then registeredRecord returns an empty record.
 */
#include "libingest/dnssd/BonjourServiceRegister.h"

#include "libingest/dnssd/DnsSdCalls.h"

#include <QSocketNotifier>
#include <QtDebug>
#include <QtEndian>

BonjourServiceRegister::BonjourServiceRegister(QObject* parent) : QObject(parent)
{
    registerBonjourTypes();
}

BonjourServiceRegister::~BonjourServiceRegister()
{
    // Deleted while its descriptor is still open; the release below closes it.
    delete bonjourSocket;
    bonjourSocket = nullptr;
    if (dnssref)
        dnsSdCalls().refDeallocate(dnssref);
}

void BonjourServiceRegister::registerService(const BonjourRecord& record, quint16 servicePort)
{
    // A set reference means this object already holds a registration, and a second would overwrite
    // it.
    if (dnssref) {
        qWarning("Warning: Already registered a service for this object, aborting new register");
        return;
    }
    const QByteArray name = record.serviceName.toUtf8();
    const QByteArray type = record.registeredType.toUtf8();
    const QByteArray domain = record.replyDomain.toUtf8();
    // The library takes the port in network byte order: 8080 is 0x1F90 and must lie in memory as
    // 1F 90.
    const quint16 bigEndianPort = qToBigEndian<quint16>(servicePort);
    // A null name makes the daemon use the computer's name, and a null domain its default domains.
    // The byte arrays are named variables so that their pointers last through the call.
    DNSServiceErrorType err = dnsSdCalls().registerService(
        &dnssref, 0, 0, name.isEmpty() ? nullptr : name.constData(), type.constData(),
        domain.isEmpty() ? nullptr : domain.constData(), nullptr, bigEndianPort, 0, nullptr, bonjourRegisterService, this);
    if (err == kDNSServiceErr_NoError) {
        const int fd = dnsSdCalls().refSockFD(dnssref);
        if (fd == -1) {
            err = kDnsSdBadParam;
        } else {
            bonjourSocket = new QSocketNotifier(fd, QSocketNotifier::Read, this);
            connect(bonjourSocket, &QSocketNotifier::activated, this, &BonjourServiceRegister::bonjourSocketReadyRead);
        }
    }
    if (err != kDNSServiceErr_NoError)
        emit error(err);
}

void BonjourServiceRegister::bonjourSocketReadyRead()
{
    const DNSServiceErrorType err = dnsSdCalls().processResult(dnssref);
    if (err != kDNSServiceErr_NoError)
        emit error(err);
}

void BonjourServiceRegister::bonjourRegisterService(DNSServiceRef, DNSServiceFlags, DNSServiceErrorType errorCode,
                                                    const char* name, const char* regtype, const char* domain,
                                                    void* context)
{
    auto* self = static_cast<BonjourServiceRegister*>(context);
    if (errorCode != kDNSServiceErr_NoError) {
        emit self->error(errorCode);
        return;
    }
    // The daemon's values are kept rather than the requested ones, as it may fill in a missing
    // name or rename the service on a conflict.
    self->finalRecord = BonjourRecord(QString::fromUtf8(name), QString::fromUtf8(regtype), QString::fromUtf8(domain));
    emit self->serviceRegistered(self->finalRecord);
}
