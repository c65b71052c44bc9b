#pragma once
// Pelco-D: one seven-byte frame (0xFF, address, command 1, command 2, data 1, data 2, checksum
// of bytes 1-5 modulo 256). Speeds and presets go out unchanged (low byte); zoom frames ignore
// the zoom speed.

#include "libcamctl/ptz/IProtocol.h"

#include <QtGlobal>

class PelcoD : public IProtocol {
public:
    PelcoD();

    QByteArray command(const PtzCommand& command) override;

    static quint8 maxPanSpeed() { return 63; }
    static quint8 maxTiltSpeed() { return 63; }
    static quint8 maxZoomSpeed() { return 3; }
};
