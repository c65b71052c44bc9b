#pragma once
// VISCA: one packet of the serial camera-control protocol, header 0x80 | address, terminator
// 0xFF. Speeds and presets go out unchanged (low byte); zoom speeds 0-24 become the protocol's
// 0-7.

#include "libcamctl/ptz/IProtocol.h"

#include <QtGlobal>

class Visca : public IProtocol {
public:
    Visca();

    QByteArray command(const PtzCommand& command) override;

    // The packet of a command kind 0-18; empty for any other kind. Shared with VISCA over IP.
    static QByteArray packet(const PtzCommand& command);
    // The zoom nibble 0-7 for a zoom speed on the scale 0-24 (the low byte is read).
    static quint8 zoomNibble(int zoomSpeed);

    static quint8 maxPanSpeed() { return 24; }
    static quint8 maxTiltSpeed() { return 24; }
    static quint8 maxZoomSpeed() { return 24; }
};
