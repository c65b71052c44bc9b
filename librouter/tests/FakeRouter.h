/*
 * Lets tests run the client code over real TCP without hardware. The constructor listens and wires
 * the sockets; each new client gets greeting or dump(), read() parses what clients send, and
 * accepted routes go through push() to every client, the requester included. Everything runs from
 * the event loop of the thread that made the object, so a test must pump events for the router to
 * answer.
 */
#pragma once
// A scripted router on a loopback TCP port: greets every client with a dump of its device,
// labels, locks, routes and output status, answers route requests with ACK and the new route,
// records what it was sent, and can push blocks of its own.

#include <QByteArray>
#include <QHostAddress>
#include <QList>
#include <QPointer>
#include <QTcpServer>
#include <QTcpSocket>
#include <QVector>

class FakeRouter : public QObject {
public:
    FakeRouter(int inputs, int outputs, const QString& name = QStringLiteral("Studio Router"),
               const QHostAddress& address = QHostAddress(QHostAddress::LocalHost))
        : m_inputs(inputs), m_outputs(outputs), m_name(name)
    {
        routes.resize(outputs);
        // inputs must not be zero when there are outputs. With 4 inputs, outputs 0 to 5 start on
        // inputs 0, 1, 2, 3, 0, 1.
        for (int i = 0; i < outputs; ++i)
            routes[i] = i % inputs;
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* client = m_server.nextPendingConnection()) {
                m_clients << client;
                ++connections;
                connect(client, &QTcpSocket::readyRead, this, [this, client] { read(client); });
                connect(client, &QTcpSocket::disconnected, this, [this, client] {
                    m_clients.removeAll(client);
                    client->deleteLater();
                });
                client->write(greeting ? *greeting : dump());
            }
        });
        // Port 0 lets the system pick a free port, which port() then reports.
        m_server.listen(address, 0);
    }

    ~FakeRouter() override
    {
        // The sockets are children of m_server, and m_clients is destroyed before it. Cutting the
        // connections first keeps a late disconnected signal from running a lambda on a list that
        // is gone.
        for (QTcpSocket* client : qAsConst(m_clients))
            client->disconnect(this);
        m_server.disconnect(this);
    }

    quint16 port() const { return m_server.serverPort(); }
    int clientCount() const { return m_clients.size(); }

    QByteArray dump() const
    {
        QByteArray out = "PROTOCOL PREAMBLE:\nVersion: 2.8\n\nVIDEOHUB DEVICE:\nDevice present: true\nModel name: Test Router 40\n";
        out += "Friendly name: " + m_name.toUtf8() + "\nUnique ID: 7C2E0D021A2B\n";
        out += "Video inputs: " + QByteArray::number(m_inputs) + "\nVideo processing units: 0\n";
        out += "Video outputs: " + QByteArray::number(m_outputs) + "\nVideo monitoring outputs: 0\nSerial ports: 0\n\n";
        out += "INPUT LABELS:\n";
        for (int i = 0; i < m_inputs; ++i)
            out += QByteArray::number(i) + " Camera " + QByteArray::number(i + 1) + "\n";
        out += "\nOUTPUT LABELS:\n";
        for (int i = 0; i < m_outputs; ++i)
            out += QByteArray::number(i) + " Monitor " + QByteArray::number(i + 1) + "\n";
        out += "\nVIDEO OUTPUT LOCKS:\n";
        // Outputs 1 and 2 differ from the rest here and in the status block, so a test can tell
        // lock and hardware values apart by output.
        for (int i = 0; i < m_outputs; ++i)
            out += QByteArray::number(i) + (i == 1 ? " O\n" : i == 2 ? " L\n" : " U\n");
        out += "\nVIDEO OUTPUT ROUTING:\n";
        for (int i = 0; i < m_outputs; ++i)
            out += QByteArray::number(i) + " " + QByteArray::number(routes[i]) + "\n";
        out += "\nVIDEO OUTPUT STATUS:\n";
        for (int i = 0; i < m_outputs; ++i)
            out += QByteArray::number(i) + (i == 1 ? " Optical\n" : i == 2 ? " None\n" : " BNC\n");
        out += "\nEND PRELUDE:\n\n";
        return out;
    }

    // Sends bytes to every client.
    void push(const QByteArray& bytes)
    {
        for (QTcpSocket* client : qAsConst(m_clients))
            client->write(bytes);
    }

    QByteArray received;
    int connections = 0;
    // A test may set the routes before a client connects; there must be an entry for each output,
    // as dump() indexes by output.
    QVector<int> routes;
    // Not owned: the bytes must stay alive while clients can still connect.
    const QByteArray* greeting = nullptr; // replaces the dump when set

private:
    void read(QTcpSocket* client)
    {
        const QByteArray bytes = client->readAll();
        received += bytes;
        // One route per request: "VIDEO OUTPUT ROUTING:\n<out> <in>\n\n".
        const QList<QByteArray> lines = bytes.split('\n');
        if (lines.size() >= 2 && lines[0] == "VIDEO OUTPUT ROUTING:") {
            const QList<QByteArray> parts = lines[1].split(' ');
            const int out = parts.value(0).toInt(), in = parts.value(1).toInt();
            // ACK goes out even for a route out of range; only a valid one changes routes and is
            // reported.
            client->write("ACK\n\n");
            if (out >= 0 && out < m_outputs && in >= 0 && in < m_inputs) {
                routes[out] = in;
                push("VIDEO OUTPUT ROUTING:\n" + QByteArray::number(out) + " " + QByteArray::number(in) + "\n\n");
            }
        }
    }

    QTcpServer m_server;
    QList<QTcpSocket*> m_clients;
    int m_inputs, m_outputs;
    QString m_name;
};
