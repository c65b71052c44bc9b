/*
 * Maps a command to two command bytes and two data bytes, then frames them with sync byte, address
 * and checksum. No state is kept between calls.
 */
#include "libcamctl/protocols/PelcoD.h"

PelcoD::PelcoD() : IProtocol(PELCO_D) {}

QByteArray PelcoD::command(const PtzCommand& command)
{
    const quint8 ps = quint8(command.panSpeed & 0xFF);
    const quint8 ts = quint8(command.tiltSpeed & 0xFF);
    const quint8 pp = quint8(command.preset & 0xFF);
    quint8 c1 = 0x00, c2 = 0x00, d1 = 0x00, d2 = 0x00;
    switch (command.type) {
    case PtzCommand::POWER_ON: c1 = 0x88; break;
    case PtzCommand::POWER_OFF: c1 = 0x08; break;
    case PtzCommand::PAN_TILT_RESET: c2 = 0x29; break;
    case PtzCommand::PAN_TILT_HOME: c2 = 0x07; d2 = 0x22; break; // go to preset 34
    // A stop is the frame with all four bytes zero, for pan, tilt and zoom alike.
    case PtzCommand::PAN_TILT_STOP: break;
    // Diagonals combine the bits of their two directions: up 0x08 and left 0x04 make 0x0C.
    case PtzCommand::UP_LEFT: c2 = 0x0C; d1 = ps; d2 = ts; break;
    case PtzCommand::UP: c2 = 0x08; d2 = ts; break;
    case PtzCommand::UP_RIGHT: c2 = 0x0A; d1 = ps; d2 = ts; break;
    case PtzCommand::RIGHT: c2 = 0x02; d1 = ps; break;
    case PtzCommand::DOWN_RIGHT: c2 = 0x12; d1 = ps; d2 = ts; break;
    case PtzCommand::DOWN: c2 = 0x10; d2 = ts; break;
    case PtzCommand::DOWN_LEFT: c2 = 0x14; d1 = ps; d2 = ts; break;
    case PtzCommand::LEFT: c2 = 0x04; d1 = ps; break;
    case PtzCommand::ZOOM_STOP: break;
    case PtzCommand::ZOOM_TELE: c2 = 0x20; d2 = 0x20; break;
    case PtzCommand::ZOOM_WIDE: c2 = 0x40; d2 = 0x20; break;
    case PtzCommand::PRESET_SET: c2 = 0x03; d2 = pp; break;
    case PtzCommand::PRESET_RECALL: c2 = 0x07; d2 = pp; break;
    case PtzCommand::PRESET_CLEAR: c2 = 0x05; d2 = pp; break;
    // Empty means unsupported; PtzControl::command then writes nothing.
    default: return QByteArray();
    }
    const quint8 address = quint8(command.address & 0xFF);
    // Address 1, right at pan speed 32: 01 + 00 + 02 + 20 + 00 = 23 hex, so the frame is FF 01 00
    // 02 20 00 23.
    const quint8 sum = quint8(address + c1 + c2 + d1 + d2);
    const char frame[7] = {char(0xFF), char(address), char(c1), char(c2), char(d1), char(d2), char(sum)};
    return QByteArray(frame, 7);
}
