/*
 * Runs one transfer at a time, from request to verified package. Arriving bytes go straight to the
 * file; when the reply finishes, the file is closed and checked on the thread pool, and checked()
 * stores the signature and reports the result. m_reply is set during the transfer and m_check
 * during the check, and cancelDownload clears whichever is active. The signals of the reply can
 * re-enter these methods, so members are tested again after calls that may have cleared them.
 */
#include "libupdater/download/Downloader.h"

#include "libupdater/download/DownloadFolder.h"
#include "libupdater/download/PackageSignature.h"
#include "libupdater/feed/Appcast.h"
#include "libupdater/install/SecondStage.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QUrl>
#include <QtConcurrent>

Downloader::Downloader(QObject* parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

// The key is copied when a transfer finishes, so it has to be set before then to count for that
// package.
void Downloader::setPublicKey(QByteArray key)
{
    m_publicKey = std::move(key);
}

void Downloader::downloadUpdate(const Appcast& appcast)
{
    if (m_reply || m_check)
        cancelDownload();
    m_signature = appcast.signature();
    const QString folder = DownloadFolder::path();
    if (folder.isEmpty())
        return;
    const QString named = appcast.fileName().isEmpty() ? appcast.downloadUrl() : appcast.fileName();
    // Only the part after the last slash is kept: "stable/app-2.zip" becomes "app-2.zip". Without
    // a slash lastIndexOf gives -1, so mid(0) keeps the whole name.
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
    // Redirects are followed, but not from https to http.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    m_reply = m_network->get(request);
    // Taken in bounded pieces, so no single write holds up the user-interface thread.
    m_reply->setReadBufferSize(qint64(1) << 20);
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

// Receivers hear of the failure before cancelDownload clears the path and removes the partial
// file.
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
        // Takes what is still buffered in the reply. If that write fails, error() has already
        // cancelled everything and cleared m_file, hence the second test.
        readyRead();
        if (!m_file)
            return;
        // Closing flushes the file, so the check, which opens it again by path, sees every byte.
        m_file->close();
        m_file->deleteLater();
        m_file = nullptr;
    }
    m_reply->deleteLater();
    m_reply = nullptr;

    // The check reads the whole package: it runs on the thread pool so the dialog keeps
    // answering.
    m_check = new QFutureWatcher<int>(this);
    connect(m_check, &QFutureWatcher<int>::finished, this, &Downloader::checked);
    // The pool thread works on copies, because cancelDownload may clear filePath while the check
    // is still running.
    const QString path = filePath;
    const QString signature = m_signature;
    const QByteArray key = m_publicKey;
    m_check->setFuture(QtConcurrent::run(QThreadPool::globalInstance(), [path, signature, key] {
        QFile package(path);
        if (!package.open(QIODevice::ReadOnly))
            return int(Unreadable);
        return PackageSignature::verify(package, signature, key) ? int(Verified) : int(NotVerified);
    }));
}

void Downloader::checked()
{
    if (!m_check)
        return;
    const int result = m_check->result();
    m_check->deleteLater();
    // Cleared before the signal, so a receiver that starts another download does not find this
    // check still pending.
    m_check = nullptr;
    lastError = result;
    // A verified package whose signature cannot be stored counts as Unreadable, and its path is
    // not passed on.
    if (result == Verified && !storeSignature()) {
        qWarning("Update: the signature of %s could not be stored for the install", qPrintable(filePath));
        lastError = Unreadable;
    }
    emit downloadFinished(lastError, lastError == Verified ? filePath : QString());
}

bool Downloader::storeSignature() const
{
    // QSaveFile puts the file in place only on commit, so a failed write leaves no half-written
    // signature under this name.
    QSaveFile file(SecondStage::signaturePath(filePath));
    return file.open(QIODevice::WriteOnly) && file.write(m_signature.trimmed().toLatin1() + '\n') > 0 && file.commit();
}

void Downloader::cancelDownload()
{
    filePath.clear();
    if (m_check) {
        // A check still running is forgotten; its package stays, as a checked one does.
        m_check->disconnect(this);
        m_check->deleteLater();
        m_check = nullptr;
    }
    if (m_reply) {
        // Aborting a live reply raises its error signal, which reports TransferFailed and enters
        // this method again. The inner call sees the reply's error, skips the abort and clears
        // m_reply and m_file, so both are tested afresh afterwards.
        if (m_reply->isRunning() && m_reply->error() == QNetworkReply::NoError)
            m_reply->abort();
        if (m_reply) {
            m_reply->disconnect(this);
            m_reply->deleteLater();
            m_reply = nullptr;
        }
    }
    // Still set only while the transfer is incomplete, so this removes a partial package and
    // leaves a complete one alone.
    if (m_file) {
        m_file->remove();
        m_file->deleteLater();
        m_file = nullptr;
    }
}
