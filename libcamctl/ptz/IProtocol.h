#pragma once
// A command builder: turns one PtzCommand into the complete bytes of its protocol, or an empty
// array when there is nothing to send. Each builder also offers its largest speeds as static
// operations (maxPanSpeed, maxTiltSpeed, maxZoomSpeed) for callers to scale to.

#include "libcamctl/ptz/PtzCommand.h"

#include <QByteArray>

class IProtocol {
public:
    explicit IProtocol(CameraProtocol protocol) : m_protocol(protocol) {}
    virtual ~IProtocol() = default;
    IProtocol(const IProtocol&) = delete;
    IProtocol& operator=(const IProtocol&) = delete;

    virtual QByteArray command(const PtzCommand& command) = 0;

    CameraProtocol protocol() const { return m_protocol; }

private:
    CameraProtocol m_protocol;
};
