#pragma once
// One PTZ camera link (serial line, TCP or UDP) and the settings record of a slot's link.
// The link's transports come with camera control: until then a link never opens and its
// commands go nowhere, while the slots keep their settings, preset names and pictures.
//
// Thread: the user-interface thread.

#include "libingest/ptz/PtzCommand.h"

#include <QMap>
#include <QObject>
#include <QPixmap>
#include <QString>

// The camera protocols of a link.
enum CameraProtocol { Visca = 0, ViscaOverIp = 1, PelcoD = 2 };

// One slot's PTZ link: how it is reached, the camera's protocol and address, the preset last
// recalled and the operator's preset names and pictures.
struct PtzSettings {
    // Link types.
    enum Type { None = -1, Serial = 0, Tcp = 1, Udp = 2, Ndi = 3 };

    int type = None;
    int port = 0;
    QString portName;
    int baudRate = 0;
    int protocol = Visca;
    int address = 1;
    int currentPreset = 0;
    QMap<int, QString> presetNames;
    QMap<int, QPixmap> presetSnapshots;
};

class PtzControl : public QObject {
    Q_OBJECT
public:
    explicit PtzControl(QObject* parent = nullptr);
    ~PtzControl() override;

    // Sends the command in the protocol's bytes over the open link; nothing while closed.
    void command(CameraProtocol protocol, const PtzCommand& command);
    // Opens the transport of the settings' type; whether the link is open.
    bool openSerialPort(const PtzSettings& settings);
    bool isOpen() const { return m_open; }
    const QString& portName() const { return m_portName; }

private:
    bool m_open = false;
    QString m_portName;
};
