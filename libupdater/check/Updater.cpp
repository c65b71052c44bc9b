#include "libupdater/check/Updater.h"

#include "libupdater/check/ModuleVersion.h"
#include "libupdater/dialogs/DownloadStatus.h"
#include "libupdater/dialogs/NoUpdate.h"
#include "libupdater/dialogs/ProductName.h"
#include "libupdater/dialogs/UpdateAlert.h"
#include "libupdater/download/Downloader.h"
#include "libupdater/feed/Appcast.h"
#include "libupdater/install/InstallLayout.h"
#include "libupdater/install/SecondStage.h"
#include "libupdater/version/VersionComparator.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QProcess>
#include <QTimer>
#include <QUrl>

namespace {
const QString ignoredVersionsKey = QStringLiteral("IgnoredVersions");
}

Updater::Updater(QObject* parent) : QObject(parent)
{
    const QString locale = QLocale::system().name();
    language = locale.lastIndexOf(QLatin1Char('_')) < 0 ? QString() : locale.left(locale.lastIndexOf(QLatin1Char('_')));
    ignoredVersions = settings.value(ignoredVersionsKey).toStringList();
    m_network = new QNetworkAccessManager(this);
    connect(m_network, &QNetworkAccessManager::finished, this, &Updater::appcastDownloaded);
    m_downloader = new Downloader(this);
    QTimer::singleShot(1000, this, qOverload<>(&Updater::updateCheck));
}

Updater::~Updater()
{
    delete icon;
}

void Updater::setPublicKey(const QByteArray& key)
{
    m_downloader->setPublicKey(key);
}

QString Updater::moduleVersion()
{
    return QString::asprintf("%s %s %s", libupdaterName, libupdaterVersion, libupdaterBuild);
}

void Updater::updateCheck()
{
    updateCheck(true);
}

void Updater::updateCheck(bool silentCheck)
{
    // Builds without a feed address check for nothing.
    if (busy || feedUrl.isEmpty())
        return;
    busy = true;
    silent = silentCheck;
    QNetworkRequest request(QUrl(feedUrl, QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_network->get(request);
}

void Updater::appcastDownloaded(QNetworkReply* reply)
{
    if (reply->error() == QNetworkReply::NoError) {
        Appcast appcast;
        if (appcast.read(reply))
            checkForUpdates(appcast);
    }
    busy = false;
    reply->deleteLater();
}

void Updater::checkForUpdates(const Appcast& appcast)
{
    if (silent && ignoredVersions.contains(appcast.version()))
        return;
    if (VersionComparator::comparator(appcast.version(), QCoreApplication::applicationVersion()) > 0) {
        auto* alert = new UpdateAlert;
        alert->setApplicationIcon(icon);
        alert->setDefaultLanguage(language);
        alert->setAppcast(appcast);
        if (alert->exec() == QDialog::Accepted)
            downloadAndInstall(appcast);
        if (alert->skipVersion() && !ignoredVersions.contains(appcast.version())) {
            ignoredVersions.append(appcast.version());
            settings.setValue(ignoredVersionsKey, ignoredVersions);
            settings.sync();
        }
        alert->deleteLater();
    } else if (!silent) {
        NoUpdate noUpdate;
        noUpdate.setApplicationIcon(icon);
        noUpdate.exec();
    }
}

void Updater::downloadAndInstall(const Appcast& appcast)
{
    m_downloader->downloadUpdate(appcast);
    auto* status = new DownloadStatus;
    status->setApplicationIcon(icon);
    status->setWindowTitle(tr("Updating %1").arg(productName("Updater")));
    connect(m_downloader, &Downloader::downloadProgress, status, &DownloadStatus::downloadProgress);
    connect(m_downloader, &Downloader::downloadFinished, status, &DownloadStatus::downloadFinished);
    const int result = status->exec();
    status->deleteLater();
    if (result != QDialog::Accepted) {
        m_downloader->cancelDownload();
        return;
    }
    if (m_downloader->errorCode() != Downloader::Verified)
        return;
    reLaunch(m_downloader->installerFile());
}

void Updater::reLaunch(const QString& packagePath)
{
    const QString name = InstallLayout::executableName();
    const QString program = InstallLayout::programIn(QFileInfo(packagePath).absolutePath() + QLatin1Char('/') + name, name);
    const QString root = InstallLayout::installRoot();
    const QStringList arguments{QStringLiteral("update"),
                                packagePath,
                                QFileInfo(root).path(),
                                root,
                                QCoreApplication::applicationFilePath(),
                                QString::number(QCoreApplication::applicationPid())};
    if (!QProcess::startDetached(program, arguments))
        qWarning("Update: the new program %s could not be started", qPrintable(program));
    QCoreApplication::quit();
}

bool Updater::isUpdateMode(int argc, char** argv, const QByteArray& key)
{
    if (argc != 7 || !argv || !argv[1] || QString::fromUtf8(argv[1]) != QLatin1String("update"))
        return false;
    SecondStage::run(QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]), QString::fromUtf8(argv[4]),
                     QString::fromUtf8(argv[5]), key);
    return true;
}
