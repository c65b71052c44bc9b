// A small program installed like the real one (R/bin/fakeapp, R/version) for the install
// tests. It runs an update's second stage when asked to; otherwise it appends its version to
// the marker file TQ_FAKEAPP_MARKER and, when its version is TQ_FAKEAPP_UPDATE_FROM, checks
// the feed TQ_FAKEAPP_FEED (trusting the certificate TQ_FAKEAPP_CA, verifying packages with
// the Base64 key TQ_FAKEAPP_KEY) and presses Install Update when it is offered (and OK on a failure, then ends).

#include "libupdater/check/Updater.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("TornquilTests"));
    QCoreApplication::setApplicationName(QStringLiteral("FakeApp"));
    QFile versionFile(QCoreApplication::applicationDirPath() + QStringLiteral("/../version"));
    versionFile.open(QIODevice::ReadOnly);
    const QString version = QString::fromUtf8(versionFile.readAll()).trimmed();
    QCoreApplication::setApplicationVersion(version);

    if (Updater::isUpdateMode(argc, argv, QByteArray::fromBase64(qgetenv("TQ_FAKEAPP_KEY"))))
        return 0;

    QFile marker(qEnvironmentVariable("TQ_FAKEAPP_MARKER"));
    if (marker.open(QIODevice::Append))
        marker.write(version.toUtf8() + '\n');
    marker.close();
    if (version != qEnvironmentVariable("TQ_FAKEAPP_UPDATE_FROM"))
        return 0;

    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.setCaCertificates(QSslCertificate::fromPath(qEnvironmentVariable("TQ_FAKEAPP_CA")));
    QSslConfiguration::setDefaultConfiguration(ssl);
    Updater updater;
    updater.feedUrl = qEnvironmentVariable("TQ_FAKEAPP_FEED");
    updater.setPublicKey(QByteArray::fromBase64(qgetenv("TQ_FAKEAPP_KEY")));
    QTimer press;
    QObject::connect(&press, &QTimer::timeout, [] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        if (auto* install = modal->findChild<QPushButton*>(QStringLiteral("installUpdateButton")))
            install->click();
        // A failed update: its message is answered and the program ends.
        auto* ok = modal->findChild<QPushButton*>(QStringLiteral("pushButton"));
        if (ok && ok->text() == QLatin1String("OK")) {
            if (auto* status = modal->findChild<QLabel*>(QStringLiteral("statusText")))
                qWarning("Update failed: %s", qPrintable(status->text()));
            ok->click();
            QTimer::singleShot(100, qApp, &QCoreApplication::quit);
        }
    });
    press.start(50);
    QTimer::singleShot(20000, &application, &QCoreApplication::quit);
    return application.exec();
}
