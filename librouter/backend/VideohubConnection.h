#pragma once
// One connected router: a TCP connection to its control port, the picture of its video outputs
// built from what it sends, and route changes sent to it. The router's first dump gives the
// port counts (stateChange(inputs, outputs)), then every output's route, lock, hardware type and
// label (stateChange(list)); a route it pushes later gives stateChange(entry) for that output.
// A lost connection is tried again every few seconds; the router then sends its dump again.
//
// Thread: the thread that owns it (the user-interface thread); nothing blocks.

#include "librouter/hub/VideohubTypes.h"
#include "librouter/protocol/VideohubProtocol.h"

#include <QObject>
#include <QTimer>

class QTcpSocket;

class VideohubConnection : public QObject {
    Q_OBJECT
public:
    VideohubConnection(const QString& host, quint16 port, QObject* parent = nullptr);
    ~VideohubConnection() override;

    void open();
    // Sends the route change; false when the router is not connected.
    bool setRoute(quint32 portType, quint32 output, quint32 input);

    const QList<VideohubState>& states() const { return m_states; }
    QString host() const { return m_host; }
    quint16 port() const { return m_port; }

    static constexpr int kRetryMs = 3000;
    // How long the first dump may go without its end marker before the outputs are reported.
    static constexpr int kPreludeWaitMs = 500;

signals:
    void stateChange(QList<VideohubState> states);
    void stateChange(VideohubState state);
    void stateChange(int inputs, int outputs);

private slots:
    void readyRead();
    void connected();
    void disconnected();

private:
    void apply(const VideohubBlock& block);
    void applyDevice(const VideohubBlock& block);
    void applyRouting(const VideohubBlock& block);
    void endPrelude();

    QString m_host;
    quint16 m_port;
    QTcpSocket* m_socket = nullptr;
    VideohubProtocol m_protocol;
    QTimer m_retry;
    QTimer m_preludeWait;
    QList<VideohubState> m_states;
    int m_inputs = -1;
    int m_outputs = -1;
    bool m_preludeDone = false;
    bool m_wasConnected = false;
};
