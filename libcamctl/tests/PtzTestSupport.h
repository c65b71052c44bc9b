#pragma once
// Helpers of the camera-control tests: commands from their fields and bytes from hex text.

#include "libcamctl/ptz/PtzCommand.h"

#include <QByteArray>
#include <QString>

namespace ptztest {

inline PtzCommand cmd(int type, int address = 1, int preset = 0, int pan = 0, int tilt = 0, int zoom = 0)
{
    PtzCommand c;
    c.type = type;
    c.address = address;
    c.preset = preset;
    c.panSpeed = pan;
    c.tiltSpeed = tilt;
    c.zoomSpeed = zoom;
    return c;
}

// "81 01 FF" -> the bytes.
inline QByteArray hex(const char* text)
{
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

inline QString spaced(const QByteArray& bytes)
{
    return QString::fromLatin1(bytes.toHex(' ').toUpper());
}

} // namespace ptztest

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QThread>

#include <functional>

namespace ptztest {

// Runs the event loop until the condition holds; false after timeoutMs.
inline bool pumpUntil(const std::function<bool()>& condition, int timeoutMs = 3000)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

// Runs the event loop for a while (to show that nothing arrives).
inline void pumpFor(int ms)
{
    pumpUntil([] { return false; }, ms);
}

} // namespace ptztest
