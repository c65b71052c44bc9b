/*
 * Builds a VISCA packet by choosing a body for the command type and wrapping it in an address byte
 * and the closing 0xFF. Moves share the drive lambda, and zooms take their speed from zoomNibble.
 * No state is kept between calls.
 */
#include "libcamctl/protocols/Visca.h"

namespace {

// Pan and tilt directions of the drive command: pan byte, then tilt byte.
struct Direction {
    quint8 pan;
    quint8 tilt;
};

// Left and up share a value, as do right and down, because pan and tilt travel in separate bytes.
// kHold keeps an axis still.
constexpr quint8 kLeft = 0x01, kRight = 0x02, kUp = 0x01, kDown = 0x02, kHold = 0x03;

char byte(int value)
{
    return char(quint8(value & 0xFF));
}

} // namespace

Visca::Visca() : IProtocol(VISCA) {}

QByteArray Visca::command(const PtzCommand& command)
{
    return packet(command);
}

quint8 Visca::zoomNibble(int zoomSpeed)
{
    const int speed = zoomSpeed & 0xFF;
    // Scales the speed to 0-7; adding half the divisor rounds to the nearest step. Speed 0 gives 0
    // and the maximum gives 7.
    const int nibble = (speed * 7 + maxZoomSpeed() / 2) / maxZoomSpeed();
    // The cap keeps a speed above the maximum from spilling into the upper half of the byte, which
    // holds the zoom direction.
    return quint8(qMin(nibble, 7));
}

QByteArray Visca::packet(const PtzCommand& command)
{
    QByteArray body;
    auto drive = [&](Direction d) {
        body = QByteArray("\x01\x06\x01", 3);
        body.append(byte(command.panSpeed)).append(byte(command.tiltSpeed));
        body.append(char(d.pan)).append(char(d.tilt));
    };
    switch (command.type) {
    // Lengths are explicit because some bodies contain zero bytes.
    case PtzCommand::POWER_ON: body = QByteArray("\x01\x04\x00\x02", 4); break;
    case PtzCommand::POWER_OFF: body = QByteArray("\x01\x04\x00\x03", 4); break;
    case PtzCommand::PAN_TILT_RESET: body = QByteArray("\x01\x06\x05", 3); break;
    case PtzCommand::PAN_TILT_HOME: body = QByteArray("\x01\x06\x04", 3); break;
    case PtzCommand::PAN_TILT_STOP: body = QByteArray("\x01\x06\x01\x18\x18\x03\x03", 7); break;
    case PtzCommand::UP_LEFT: drive({kLeft, kUp}); break;
    case PtzCommand::UP: drive({kHold, kUp}); break;
    case PtzCommand::UP_RIGHT: drive({kRight, kUp}); break;
    case PtzCommand::RIGHT: drive({kRight, kHold}); break;
    case PtzCommand::DOWN_RIGHT: drive({kRight, kDown}); break;
    case PtzCommand::DOWN: drive({kHold, kDown}); break;
    case PtzCommand::DOWN_LEFT: drive({kLeft, kDown}); break;
    case PtzCommand::LEFT: drive({kLeft, kHold}); break;
    case PtzCommand::ZOOM_STOP: body = QByteArray("\x01\x04\x07\x00", 4); break;
    case PtzCommand::ZOOM_TELE:
        body = QByteArray("\x01\x04\x07", 3).append(char(0x20 | zoomNibble(command.zoomSpeed)));
        break;
    case PtzCommand::ZOOM_WIDE:
        body = QByteArray("\x01\x04\x07", 3).append(char(0x30 | zoomNibble(command.zoomSpeed)));
        break;
    case PtzCommand::PRESET_SET: body = QByteArray("\x01\x04\x3F\x01", 4).append(byte(command.preset)); break;
    case PtzCommand::PRESET_RECALL: body = QByteArray("\x01\x04\x3F\x02", 4).append(byte(command.preset)); break;
    case PtzCommand::PRESET_CLEAR: body = QByteArray("\x01\x04\x3F\x00", 4).append(byte(command.preset)); break;
    // Returns before the framing, so an unknown type gives an empty array and not a bare frame.
    default: return QByteArray();
    }
    QByteArray out;
    out.reserve(body.size() + 2);
    // Address 1 gives 0x81; up at speeds 5 and 5 is then 81 01 06 01 05 05 03 01 FF.
    out.append(char(0x80 | quint8(command.address & 0xFF)));
    out.append(body);
    out.append(char(0xFF));
    return out;
}
