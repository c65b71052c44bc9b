#pragma once
// The values the router control hands to the user interface, registered meta-types so that
// they travel in queued signals: one discovered router, and one video output with its route.

#include <QList>
#include <QMetaType>
#include <QString>

struct VideohubInfo {
    QString name; // as discovery reports it
    QString url;  // "http://" + the router's address; the address is the URL's host
};

struct VideohubState {
    int output = -1; // output port index from 0
    int input = -1;  // input routed to it from 0; -1 when none
    QString lockState = QStringLiteral("Unlocked");  // "Unlocked", "Owned" or "Locked"
    QString hardwareType = QStringLiteral("Unknown"); // "BNC", "Unplugged", "Optical", "RS422", "Unknown"
    QString portLabel;
};

Q_DECLARE_METATYPE(VideohubInfo)
Q_DECLARE_METATYPE(VideohubState)
Q_DECLARE_METATYPE(QList<VideohubState>)

// Registers "VideohubInfo", "VideohubState" and "QList<VideohubState>" (once is enough; again
// is harmless).
void registerVideohubTypes();

// The 32-bit value of a four-character code: 'voup' is 0x766F7570.
constexpr quint32 fourCharCode(const char (&code)[5])
{
    return (quint32(quint8(code[0])) << 24) | (quint32(quint8(code[1])) << 16) | (quint32(quint8(code[2])) << 8) |
           quint32(quint8(code[3]));
}

// Port type of the video outputs, the only one routed here.
constexpr quint32 kVideoOutputPort = fourCharCode("voup");
