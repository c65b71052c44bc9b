// Guest-call signalling over TLS, in the running program: a CAM slot hosting a call with an
// https:// server signals over WSS and checks the server's certificate. The relay (the socket.io
// relay of the peer bridge's tests on 127.0.0.1) sits behind a TLS front with a certificate made
// for 127.0.0.1 at test time. Runs in a private network with only the loopback interface.
#include "app/config/pages/CameraConfig.h"
#include "app/config/pages/WebrtcConfig.h"
#include "app/tests/ConfigDialogFixture.h"
#include "librtcpeer/tests/BrowserGuest.h"
#include "libwidgets/widgets/lists/ComboBox.h"

#include <QFile>
#include <QProcess>
#include <QPushButton>
#include <QScopeGuard>
#include <QSettings>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QSslSocket>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>

using apptest::waitUntil;
using configtest::ConfigDialogTest;

namespace {

// A TLS front for the relay: takes HTTPS/WSS connections on 127.0.0.1 with a certificate made
// for 127.0.0.1 at test time (openssl, self-signed) and passes the bytes on to the relay's
// plain port.
class TlsFront : public QTcpServer {
public:
    bool start(const QString& folder, quint16 relayPort)
    {
        target = relayPort;
        const QString key = folder + "/relay.key", cert = folder + "/relay.crt";
        QProcess openssl;
        openssl.setProcessChannelMode(QProcess::ForwardedChannels);
        openssl.start("openssl", {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", key, "-out", cert,
                                  "-days", "1", "-subj", "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1"});
        if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
            return false;
        QFile k(key), c(cert);
        if (!k.open(QIODevice::ReadOnly) || !c.open(QIODevice::ReadOnly))
            return false;
        privateKey = QSslKey(&k, QSsl::Rsa);
        certificate = QSslCertificate(&c);
        return !privateKey.isNull() && !certificate.isNull() && listen(QHostAddress::LocalHost, 0);
    }
    QSslCertificate certificate;
    int handshakes = 0;

protected:
    void incomingConnection(qintptr handle) override
    {
        auto* client = new QSslSocket(this);
        if (!client->setSocketDescriptor(handle)) {
            delete client;
            return;
        }
        client->setPrivateKey(privateKey);
        client->setLocalCertificate(certificate);
        auto* relay = new QTcpSocket(client);
        relay->connectToHost(QHostAddress::LocalHost, target);
        QObject::connect(client, &QSslSocket::encrypted, [this] { ++handshakes; });
        QObject::connect(client, &QSslSocket::readyRead, [client, relay] { relay->write(client->readAll()); });
        QObject::connect(relay, &QTcpSocket::readyRead, [client, relay] { client->write(relay->readAll()); });
        QObject::connect(client, &QSslSocket::disconnected, relay, &QTcpSocket::disconnectFromHost);
        QObject::connect(relay, &QTcpSocket::disconnected, client, &QSslSocket::disconnectFromHost);
        QObject::connect(client, &QSslSocket::disconnected, client, &QObject::deleteLater);
        client->startServerEncryption();
    }

private:
    QSslKey privateKey;
    quint16 target = 0;
};

} // namespace

// The hosted call signals over WSS to an https:// server: a certificate the system does not
// trust is refused (the host never joins); once it is trusted the host joins its room through
// the TLS front.
TEST_F(ConfigDialogTest, AHostedCallSignalsOverWssAndChecksTheServersCertificate)
{
    if (!browsertest::inPrivateNetwork()) {
        browsertest::runInPrivateNetwork("ConfigDialogTest.AHostedCallSignalsOverWssAndChecksTheServersCertificate");
        return;
    }
    browsertest::Relay relay;
    ASSERT_TRUE(relay.start(0)) << "node signal-server.js did not start";
    TlsFront front;
    ASSERT_TRUE(front.start(folder.path(), quint16(relay.listening)));
    QSettings().setValue("tq.webrtc.server", QString("https://127.0.0.1:%1").arg(front.serverPort()));
    const QSslConfiguration systemTrust = QSslConfiguration::defaultConfiguration();
    auto restore = qScopeGuard([&] { QSslConfiguration::setDefaultConfiguration(systemTrust); });

    dialog->setLayoutType(LayoutType::Cam, 1, 0);
    CameraConfig* camera = dialog->form()->cameraConfig;
    dialog->show();
    auto hide = qScopeGuard([&] { dialog->hide(); });
    ComboBox* kinds = camera->inputType();
    kinds->setFocus();
    while (kinds->currentIndex() < CameraConfig::Webrtc)
        QTest::keyClick(kinds, Qt::Key_Down);
    ASSERT_EQ(kinds->currentText(), "Webrtc");
    Ui_WebrtcConfig* ui = camera->form()->webrtcConfig->form();

    // Not trusted: TLS handshakes fail, nobody joins.
    QTest::mouseClick(ui->connect, Qt::LeftButton);
    ASSERT_TRUE(ui->connect->isChecked());
    waitUntil([&] { relay.read(); return relay.joins > 0; }, 3000);
    EXPECT_EQ(relay.joins, 0) << "a self-signed certificate the system does not trust is refused";
    EXPECT_EQ(front.handshakes, 0);
    QTest::mouseClick(ui->connect, Qt::LeftButton);
    EXPECT_FALSE(ui->connect->isChecked());

    // Trusted: the host joins through the TLS front.
    QSslConfiguration trusting = systemTrust;
    trusting.addCaCertificate(front.certificate);
    QSslConfiguration::setDefaultConfiguration(trusting);
    QTest::mouseClick(ui->connect, Qt::LeftButton);
    ASSERT_TRUE(ui->connect->isChecked());
    EXPECT_TRUE(waitUntil([&] { relay.read(); return relay.joins > 0; }, 10000)) << "the host joins over WSS";
    EXPECT_GT(front.handshakes, 0);
    QTest::mouseClick(ui->connect, Qt::LeftButton);
}
