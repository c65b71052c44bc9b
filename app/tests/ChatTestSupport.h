#pragma once
// What the chat reader tests and benchmarks share: certificates made by the openssl tool for the test (a CA,
// a server certificate it signs for 127.0.0.1, and a self-signed one nobody trusts), an IRC
// server on 127.0.0.1 speaking TLS with one of them that records the lines it gets and sends
// lines of its own, and a receiver that records what a reader hands it.

#include "libkinetengine/sources/chat/ChatInterface.h"

#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QStringList>
#include <QTcpServer>
#include <QTemporaryDir>

#include <functional>
#include <ostream>

// Texts shown as text in failure messages.
inline void PrintTo(const QString& text, std::ostream* out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace apptest {

class TestCertificates {
public:
    TestCertificates()
    {
        const QString d = dir.path() + "/";
        ok = run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", d + "ca.key",
                 "-out", d + "ca.crt", "-days", "2", "-subj", "/CN=Tornquil Test CA"})
            && run({"req", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout", d + "server.key",
                "-out", d + "server.csr", "-subj", "/CN=127.0.0.1"})
            && writeFile(d + "ext.cnf", "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\n")
            && run({"x509", "-req", "-in", d + "server.csr", "-CA", d + "ca.crt", "-CAkey", d + "ca.key", "-CAcreateserial", "-out",
                d + "server.crt", "-days", "2", "-extfile", d + "ext.cnf"})
            && run({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
                d + "rogue.key", "-out", d + "rogue.crt", "-days", "2", "-subj", "/CN=127.0.0.1", "-addext",
                "subjectAltName=IP:127.0.0.1"});
        if (!ok)
            return;
        ca = certificate(d + "ca.crt");
        server = certificate(d + "server.crt");
        serverKey = key(d + "server.key");
        rogue = certificate(d + "rogue.crt");
        rogueKey = key(d + "rogue.key");
        ok = !ca.isNull() && !server.isNull() && !serverKey.isNull() && !rogue.isNull() && !rogueKey.isNull();
    }

    // Clients made from now on in this process trust the test CA (and the system's CAs).
    void trustTestCa() const
    {
        QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
        configuration.setCaCertificates(configuration.caCertificates() << ca);
        QSslConfiguration::setDefaultConfiguration(configuration);
    }

    bool ok = false;
    QString error; // why ok is false
    QSslCertificate ca, server, rogue;
    QSslKey serverKey, rogueKey;

private:
    bool run(const QStringList& arguments)
    {
        QProcess openssl;
        openssl.start("openssl", arguments);
        if (!openssl.waitForFinished(20000) || openssl.exitCode() != 0) {
            error = "openssl " + arguments.join(' ') + ": " + QString::fromLocal8Bit(openssl.readAllStandardError()) + openssl.errorString();
            return false;
        }
        return true;
    }
    static bool writeFile(const QString& path, const QByteArray& data)
    {
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
    }
    static QSslCertificate certificate(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QSslCertificate(&file, QSsl::Pem);
    }
    static QSslKey key(const QString& path)
    {
        QFile file(path);
        file.open(QIODevice::ReadOnly);
        return QSslKey(&file, QSsl::Ec, QSsl::Pem);
    }

    QTemporaryDir dir;
};

// An IRC server on 127.0.0.1 over TLS. lines holds every complete line a client sent, in order.
class IrcMock : public QTcpServer {
public:
    IrcMock(const QSslCertificate& certificate, const QSslKey& key) : m_certificate(certificate), m_key(key)
    {
        listen(QHostAddress::LocalHost, 0);
    }
    void send(const QByteArray& bytes)
    {
        if (client && client->isEncrypted())
            client->write(bytes);
    }
    bool encrypted() const { return client && client->isEncrypted(); }

    QStringList lines;
    QByteArray received; // every byte the TLS session delivered
    int connections = 0;
    int handshakeErrors = 0;
    QSslSocket* client = nullptr;

protected:
    void incomingConnection(qintptr descriptor) override
    {
        ++connections;
        auto* socket = new QSslSocket(this);
        socket->setSocketDescriptor(descriptor);
        socket->setLocalCertificate(m_certificate);
        socket->setPrivateKey(m_key);
        client = socket;
        QObject::connect(socket, &QSslSocket::readyRead, socket, [this, socket] {
            received += socket->peek(socket->bytesAvailable());
            while (socket->canReadLine())
                lines << QString::fromUtf8(socket->readLine());
        });
        QObject::connect(socket, &QAbstractSocket::errorOccurred, socket, [this](QAbstractSocket::SocketError error) {
            if (error == QAbstractSocket::SslHandshakeFailedError)
                ++handshakeErrors;
        });
        socket->startServerEncryption();
    }

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

class RecordingReceiver : public ChatInterface {
public:
    void chatDebugMessage(const QString& title, const QString& text) override { debug << qMakePair(title, text); }
    void setChatBuffer(const ChatDesc& message) override
    {
        messages << message;
        if (onMessage)
            onMessage(message);
    }
    void chatConnected() override { ++connected; }
    void updateImage(const QImage&) override {}
    QStringList debugTitles() const
    {
        QStringList titles;
        for (const auto& entry : debug)
            titles << entry.first;
        return titles;
    }

    QList<QPair<QString, QString>> debug;
    QList<ChatDesc> messages;
    int connected = 0;
    std::function<void(const ChatDesc&)> onMessage;
};

} // namespace apptest
