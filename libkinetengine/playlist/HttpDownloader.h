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

class HttpDownloader : public QThread {
    Q_OBJECT
public:
    using Headers = QVector<QPair<QByteArray, QByteArray>>;

    static const char* const USER_AGENT;
    static constexpr int MAX_REDIRECTS = 10;
    static constexpr int DEFAULT_TIMEOUT_MS = 10000;

    HttpDownloader();
    ~HttpDownloader() override;

    bool download(const QString& url, QIODevice& device);
    bool download(const QString& url, QIODevice& device, const Headers& headers);

    // One hop with the current request, no redirect followed.
    void request(QIODevice* device);

    int error() const { return errorCode; }
    QString getRedirectURL() const { return redirectUrl; }
    bool isRedirect() const { return !location.isEmpty(); }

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
};
