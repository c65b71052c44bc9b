#pragma once
// Fetches the update package a feed names into the user's update folder, repeats the
// transfer's progress and reports one result code once per transfer: 0 stored and its
// signature verified, 1 no signature, no key or a mismatch, 2 the stored package cannot be
// read back, 3 the transfer failed (network or HTTP error, or cancelled).
//
// Owned by the updater (Qt parent). Thread: the user-interface thread; the signature check
// of a complete package runs on Qt's global thread pool.

#include <QByteArray>
#include <QFutureWatcher>
#include <QNetworkReply>
#include <QObject>
#include <QString>

class Appcast;
class QFile;
class QNetworkAccessManager;

class Downloader : public QObject {
    Q_OBJECT
public:
    enum ResultCode {
        Verified = 0,
        NotVerified = 1,
        Unreadable = 2,
        TransferFailed = 3,
        NoResult = 65535,
    };

    explicit Downloader(QObject* parent = nullptr);

    // The raw 32-byte Ed25519 key packages are verified with; nothing installs without it.
    void setPublicKey(QByteArray key);
    int errorCode() const { return lastError; }
    QString installerFile() const { return filePath; }

public slots:
    void downloadUpdate(const Appcast& appcast);
    void cancelDownload();

signals:
    void downloadFinished(int errorCode, QString pathToFile);
    void downloadProgress(qint64 bytesReceived, qint64 bytesTotal);

private slots:
    void error(QNetworkReply::NetworkError code);
    void finished();
    void progress(qint64 bytesReceived, qint64 bytesTotal);
    void readyRead();
    void checked();

private:
    // Stores the verified package's signature beside it, where the second stage reads it.
    bool storeSignature() const;
    QNetworkAccessManager* m_network = nullptr;
    QNetworkReply* m_reply = nullptr;
    QFile* m_file = nullptr;
    QFutureWatcher<int>* m_check = nullptr; // the signature check of a complete package
    QString filePath;
    QString m_signature;
    QByteArray m_publicKey;
    int lastError = NoResult;
};
