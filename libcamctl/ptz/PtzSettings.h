#pragma once
// The settings of one camera link: its transport, where the camera is, the protocol it speaks
// and the presets the operator stored. A copyable value, meta-type "PtzSettings" (registered by
// the registry), kept in projects and input slots.

#include <QMap>
#include <QMetaType>
#include <QPixmap>
#include <QString>

struct PtzSettings {
    // Link types (values of `type`); a link not opened yet holds LINK_NONE.
    enum LinkType {
        LINK_NONE = -1,
        LINK_SERIAL = 0,
        LINK_TCP = 1,
        LINK_UDP = 2,
        LINK_NDI = 3
    };

    int type = LINK_NONE;
    int port = 0;        // camera's TCP or UDP port; for UDP also the local port
    QString portName;    // serial port, or the camera's host or IP address; the registry's key
    int baudRate = 0;
    int protocol = 0;    // a CameraProtocol
    int address = 1;     // copied by callers into each command's address
    int currentPreset = 0;
    QMap<int, QString> presets;    // preset number to name
    QMap<int, QPixmap> snapshots;  // preset number to the picture taken when it was stored
};

Q_DECLARE_METATYPE(PtzSettings)
