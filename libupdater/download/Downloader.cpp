#include "libupdater/download/Downloader.h"

#include "libupdater/download/DownloadFolder.h"
#include "libupdater/download/PackageSignature.h"
#include "libupdater/feed/Appcast.h"

#include <QDir>
#include <QFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>

Downloader::Downloader(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

void Downloader::setPublicKey(QByteArray key)
{
    m_publicKey = std::move(key);
}

void Downloader::downloadUpdate(const Appcast& appcast)
{
    if (m_reply)
        cancelDownload();
    m_signature = appcast.signature();
    const QString folder = DownloadFolder::path();
    if (folder.isEmpty())
        return;
    const QString named = appcast.fileName().isEmpty() ? appcast.downloadUrl() : appcast.fileName();
    const QString name = named.mid(named.lastIndexOf(QLatin1Char('/')) + 1);
    // A name of its own only: nothing that leaves the folder or hides as a dot entry.
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String(".."))
        return;
    filePath = QDir(folder).absoluteFilePath(name);
    m_file = new QFile(filePath, this);
    if (!m_file->open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        delete m_file;
        m_file = nullptr;
        filePath.clear();
        return;
    }
    QNetworkRequest request(QUrl(appcast.downloadUrl(), QUrl::TolerantMode));
    request.setAttribute(QNetworkRequest::FollowRedirectsAttribute, true);
    m_reply = m_network->get(request);
    connect(m_reply, &QNetworkReply::readyRead, this, &Downloader::readyRead);
    connect(m_reply, &QNetworkReply::errorOccurred, this, &Downloader::error);
    connect(m_reply, &QNetworkReply::finished, this, &Downloader::finished);
    connect(m_reply, &QNetworkReply::downloadProgress, this, &Downloader::progress);
}

void Downloader::readyRead()
{
    if (!m_reply || !m_file)
        return;
    const QByteArray bytes = m_reply->readAll();
    if (m_file->write(bytes) != bytes.size()) {
        // A full disk: the package is incomplete, so the transfer failed.
        error(QNetworkReply::UnknownContentError);
    }
}

void Downloader::progress(qint64 bytesReceived, qint64 bytesTotal)
{
    emit downloadProgress(bytesReceived, bytesTotal);
}

void Downloader::error(QNetworkReply::NetworkError code)
{
    if (code == QNetworkReply::NoError)
        return;
    lastError = TransferFailed;
    emit downloadFinished(TransferFailed, QString());
    cancelDownload();
}

void Downloader::finished()
{
    if (!m_reply || m_reply->error() != QNetworkReply::NoError)
        return;
    if (m_file) {
        readyRead();
        if (!m_file)
            return;
        m_file->close();
        m_file->deleteLater();
        m_file = nullptr;
    }
    m_reply->deleteLater();
    m_reply = nullptr;

    QFile package(filePath);
    int result = Unreadable;
    if (package.open(QIODevice::ReadOnly))
        result = PackageSignature::verify(package, m_signature, m_publicKey) ? Verified : NotVerified;
    lastError = result;
    emit downloadFinished(result, result == Verified ? filePath : QString());
    package.close();
}

void Downloader::cancelDownload()
{
    filePath.clear();
    if (m_reply) {
        if (m_reply->isRunning() && m_reply->error() == QNetworkReply::NoError)
            m_reply->abort();
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->deleteLater();
            m_reply = nullptr;
        }
    }
    if (m_file) {
        m_file->remove();
        m_file->deleteLater();
        m_file = nullptr;
    }
}
