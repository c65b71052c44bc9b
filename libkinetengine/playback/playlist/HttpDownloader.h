#pragma once
// Fetches one resource over HTTP or HTTPS into a caller's device, following redirects, and
// blocks the caller until the transfer has ended. The network access manager and its event
// loop live on the downloader's own thread.

#include <QByteArray>
#include <QIODevice>
#include <QMutex>
#include <QNetworkRequest>
#include <QPair>
#include <QString>
#include <QThread>
#include <QUrl>
#include <QVector>

#include <atomic>

class HttpDownloader : public QThread {
    Q_OBJECT
public:
    using Headers = QVector<QPair<QByteArray, QByteArray>>;

    static const char* const USER_AGENT;
    static constexpr int MAX_REDIRECTS = 10;
    static constexpr int DEFAULT_TIMEOUT_MS = 10000;
    // Largest body a download keeps: play lists are small, anything larger is refused.
    static constexpr qint64 DEFAULT_MAX_BYTES = 4 * 1024 * 1024;

    HttpDownloader();
    ~HttpDownloader() override;

    bool download(const QString& url, QIODevice& device);
    bool download(const QString& url, QIODevice& device, const Headers& headers);

    // One hop with the current request, no redirect followed, on the downloader's thread; a
    // thread that cannot be started fails the hop (UnknownNetworkError).
    void request(QIODevice* device);

    int error() const { return errorCode; }
    QString getRedirectURL() const { return redirectUrl; }
    bool isRedirect() const { return !location.isEmpty(); }

    // A flag of the owner that ends a transfer in progress once true (checked every 50 ms);
    // the download then fails with OperationCanceledError.
    void setInterruptFlag(const std::atomic<bool>* flag) { interrupt = flag; }
    // A body larger than this is given up (error UnknownContentError) and nothing is written.
    void setMaxBytes(qint64 bytes) { maxBytes = bytes; }
    qint64 maxSize() const { return maxBytes; }
    // The last download was given up for its size.
    bool tooLarge() const { return oversized; }

    // Longest pause in a hop's transfer before it is given up (the stream time-out).
    void setTimeout(int ms) { timeoutMs = ms; }
    int timeout() const { return timeoutMs; }

    // Whether a redirect from one URL to another may be followed: only to http or https,
    // and never from https down to http.
    static bool redirectAllowed(const QUrl& from, const QUrl& to);

protected:
    void run() override;

private slots:
    void received();

private:
    bool downloadInternal(const QString& url, QIODevice& device, const Headers& headers,
                          int redirectsLeft);

    QNetworkRequest networkRequest;
    QIODevice* device = nullptr;
    int errorCode = 0;
    QString location;
    QString redirectUrl;
    QMutex mutex;
    int timeoutMs = DEFAULT_TIMEOUT_MS;
    const std::atomic<bool>* interrupt = nullptr;
    qint64 maxBytes = DEFAULT_MAX_BYTES;
    bool oversized = false;
};
