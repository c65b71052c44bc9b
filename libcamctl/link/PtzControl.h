#pragma once
// One camera link: a transport (serial line, TCP connection or UDP socket, by the settings'
// type) and the three command builders. Sending a command picks the builder of the requested
// protocol and writes its bytes on the transport. Camera replies are not evaluated; a UDP link
// reads only what its own camera sends and drops the rest.
//
// Thread: the user-interface thread; transport signals arrive through its event loop. Opening a
// TCP link blocks for up to 2000 ms. Owned by the registry once added.

#include "libcamctl/ptz/IProtocol.h"
#include "libcamctl/ptz/PtzSettings.h"

#include <QAbstractSocket>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QSerialPort>

class QTcpSocket;
class QTimer;
class QUdpSocket;

class PtzControl : public QObject {
    Q_OBJECT
public:
    explicit PtzControl(QObject* parent = nullptr);
    ~PtzControl() override;

    // Copies the settings in and opens the transport of their type. True when the transport is
    // ready, and for types without one.
    bool openSerialPort(const PtzSettings& settings);
    // Builds one command with the builder of the protocol and writes it.
    void command(CameraProtocol protocol, const PtzCommand& command);
    // Writes one command's bytes on the transport; failures are logged.
    void writeData(const QByteArray& data);
    // The raw write: bytes written or -1; 0 for types without a transport.
    qint64 write(const QByteArray& data);

    const QString& portName() const { return m_settings.portName; }
    const PtzSettings& settings() const { return m_settings; }

    // Datagrams read from the camera itself so far (others are dropped unread).
    int cameraReplies() const { return m_cameraReplies; }
    // How long a serial write may take before it is reported as timed out.
    static constexpr int kSerialWriteTimeoutMs = 2000;

private slots:
    void handleBytesWritten(qint64 bytes);
    void handleTimeout();
    void handleError(QSerialPort::SerialPortError error);
    void clientConnect();
    void clientDisconnect();
    void udpReadyRead();
    void onSocketError(QAbstractSocket::SocketError error);

private:
    bool openSerial();
    bool openTcp();
    bool openUdp();

    QTcpSocket* m_tcpSocket = nullptr;
    QUdpSocket* m_udpSocket = nullptr;
    QSerialPort* m_serialPort = nullptr;
    QByteArray m_writeData;
    qint64 m_bytesWritten = 0;
    QTimer* m_timer = nullptr;
    QList<IProtocol*> m_protocols;
    PtzSettings m_settings;
    QHostAddress m_cameraAddress; // UDP: where datagrams go and the only sender read
    int m_cameraReplies = 0;
};
