#pragma once
// Fixtures of the updater tests: a local HTTPS server on 127.0.0.1 with a certificate made for
// the run (trusted through the default SSL configuration, never by ignoring errors), Ed25519
// keys and signatures made by the openssl tool, and packages laid out as installed programs.

#include <QByteArray>
#include <QMap>
#include <QSslCertificate>
#include <QSslKey>
#include <QString>
#include <QTcpServer>
#include <QTemporaryDir>

struct Answer {
    int status = 200;
    QByteArray body;
    bool slow = false; // the body's first bytes, then nothing more until the client gives up
    QByteArray location{}; // sent as the Location of a redirect (status 302)
};

class LocalHttps : public QTcpServer {
public:
    explicit LocalHttps(const QString& folder, bool trusted = true);
    QString url(const QString& path) const;
    QMap<QString, Answer> answers;
    int requests = 0;
    QString caFile;

protected:
    void incomingConnection(qintptr handle) override;

private:
    QSslCertificate m_certificate;
    QSslKey m_key;
};

// Runs the openssl tool; its standard output, or empty on failure.
QByteArray openssl(const QStringList& arguments, const QString& folder);

struct SigningKey {
    explicit SigningKey(const QString& folder);
    QByteArray publicKey;           // raw 32 bytes
    QString sign(const QString& file) const; // Base64 signature
    QString pem;
};
