#pragma once
// VISCA over IP: the VISCA packet behind an eight-byte header (payload type 01 00, payload
// length, sequence number, both big-endian). The sequence number counts every call, whatever
// the kind, from 1 for a new builder, and wraps at 2^32.

#include "libcamctl/ptz/IProtocol.h"

#include <QtGlobal>

class ViscaOverIP : public IProtocol {
public:
    ViscaOverIP();

    QByteArray command(const PtzCommand& command) override;

    quint32 sequenceNumber() const { return m_sequenceNumber; }
    void setSequenceNumber(quint32 value) { m_sequenceNumber = value; }

    static quint8 maxPanSpeed() { return 24; }
    static quint8 maxTiltSpeed() { return 24; }
    static quint8 maxZoomSpeed() { return 24; }

private:
    quint32 m_sequenceNumber = 0;
};
