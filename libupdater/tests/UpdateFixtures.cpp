/*
 * Supplies the updater tests with real TLS and real signatures by calling the openssl tool and
 * reading back the files it writes. The server makes its certificate when constructed, then
 * answers each request from a table that the test fills, keyed by path and query. The signing key
 * is also made on construction, and its public half is what a test gives to the code that
 * verifies.
 */
#include "libupdater/tests/UpdateFixtures.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QTimer>

QByteArray openssl(const QStringList& arguments, const QString& folder)
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(QStringLiteral("openssl"), arguments);
    // A tool that is missing, runs longer than 30 seconds or exits with an error gives the same
    // empty result.
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return QByteArray();
    return process.readAllStandardOutput();
}

LocalHttps::LocalHttps(const QString& folder, bool trusted)
{
    // The two kinds use different file names, so a trusted and an untrusted server can share one
    // folder.
    const QString name = trusted ? QStringLiteral("trusted") : QStringLiteral("untrusted");
    openssl({"req", "-x509", "-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes", "-keyout",
             name + ".key", "-out", name + ".crt", "-days", "1", "-subj", "/CN=127.0.0.1", "-addext",
             "subjectAltName=IP:127.0.0.1"},
            folder);
    caFile = folder + "/" + name + ".crt";
    QFile cert(caFile), key(folder + "/" + name + ".key");
    cert.open(QIODevice::ReadOnly);
    key.open(QIODevice::ReadOnly);
    m_certificate = QSslCertificate(cert.readAll());
    m_key = QSslKey(key.readAll(), QSsl::Ec);
    if (trusted) {
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // This replaces the process-wide list, so from here on default connections accept this
        // certificate alone.
        ssl.setCaCertificates({m_certificate});
        QSslConfiguration::setDefaultConfiguration(ssl);
    }
    // Port 0 lets the system pick a free port; url() reads it back.
    listen(QHostAddress::LocalHost, 0);
}

QString LocalHttps::url(const QString& path) const
{
    return QStringLiteral("https://127.0.0.1:%1%2").arg(serverPort()).arg(path);
}

void LocalHttps::incomingConnection(qintptr handle)
{
    auto* socket = new QSslSocket(this);
    socket->setSocketDescriptor(handle);
    socket->setLocalCertificate(m_certificate);
    socket->setPrivateKey(m_key);
    // A request may arrive in several pieces, so the buffer lives on the heap until the socket
    // disconnects.
    auto* request = new QByteArray;
    connect(socket, &QSslSocket::disconnected, socket, [socket, request] {
        delete request;
        socket->deleteLater();
    });
    connect(socket, &QSslSocket::readyRead, socket, [this, socket, request] {
        request->append(socket->readAll());
        // Nothing is answered before the blank line that ends the headers.
        if (!request->contains("\r\n\r\n") || request->isEmpty())
            return;
        const QByteArray line = request->left(request->indexOf("\r\n"));
        request->clear();
        // The second word of the request line is the target: "GET /a.zip?x=1 HTTP/1.1" gives
        // "/a.zip?x=1", query included.
        const QString path = QString::fromLatin1(line.split(' ').value(1));
        ++requests;
        const Answer answer = answers.value(path, Answer{404, "not here"});
        const QByteArray reason = answer.status == 200 ? " OK" : answer.status == 302 ? " Found" : " Not Found";
        QByteArray head = "HTTP/1.1 " + QByteArray::number(answer.status) + reason + "\r\n";
        if (!answer.location.isEmpty())
            head += "Location: " + answer.location + "\r\n";
        head += "Content-Length: " + QByteArray::number(answer.body.size()) + "\r\nConnection: close\r\n\r\n";
        // The header announces the full length but only a quarter of the body follows, and the
        // connection stays open, so the client keeps waiting.
        if (answer.slow) {
            socket->write(head + answer.body.left(answer.body.size() / 4));
            return;
        }
        socket->write(head + answer.body);
        socket->disconnectFromHost();
    });
    socket->startServerEncryption();
}

SigningKey::SigningKey(const QString& folder)
{
    pem = folder + "/signing.pem";
    openssl({"genpkey", "-algorithm", "ed25519", "-out", pem}, folder);
    // The DER form of an Ed25519 public key ends with the 32 raw key bytes, after a fixed header.
    publicKey = openssl({"pkey", "-in", pem, "-pubout", "-outform", "DER"}, folder).right(32);
}

QString SigningKey::sign(const QString& file) const
{
    return QString::fromLatin1(openssl({"pkeyutl", "-sign", "-rawin", "-inkey", pem, "-in", file}, QFileInfo(file).path()).toBase64());
}
