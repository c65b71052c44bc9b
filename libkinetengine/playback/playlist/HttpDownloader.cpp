/*
 * Fetches an http or https address into a QIODevice and blocks the caller until that is done. Each
 * hop runs on the object's own thread: downloadInternal() prepares networkRequest, request()
 * starts the thread and waits, and run() does the transfer in an event loop and leaves its outcome
 * in location and errorCode. Back in the caller's thread, downloadInternal() follows a redirect by
 * calling itself or returns the result. The caller waits while the thread works, so the two take
 * turns on these members; the mutex keeps separate downloads apart.
 */
#include "libkinetengine/playback/playlist/HttpDownloader.h"

#include "libcommon/presets/SecretMask.h"

#include <QDebug>
#include <QMutexLocker>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSslConfiguration>
#include <QTimer>

const char* const HttpDownloader::USER_AGENT =
    "Mozilla/5.0 (Macintosh; Intel Mac OS X 10_13_6) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/68.0.3440.106 Safari/537.36";

HttpDownloader::HttpDownloader() : QThread(nullptr) {}

HttpDownloader::~HttpDownloader()
{
    // Qt aborts the program when a QThread is destroyed while it still runs.
    wait();
}

bool HttpDownloader::download(const QString& url, QIODevice& device)
{
    return download(url, device, Headers());
}

bool HttpDownloader::download(const QString& url, QIODevice& device, const Headers& headers)
{
    // Held across the redirect hops as well, since they reuse the same request, device and result
    // members.
    QMutexLocker lock(&mutex);
    return downloadInternal(url, device, headers, MAX_REDIRECTS);
}

bool HttpDownloader::redirectAllowed(const QUrl& from, const QUrl& to)
{
    const QString scheme = to.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return false;
    if (to.host().isEmpty())
        return false;
    // A step down from https to http is refused; http to https and a change of host are allowed.
    return !(from.scheme().toLower() == QLatin1String("https") && scheme == QLatin1String("http"));
}

bool HttpDownloader::downloadInternal(const QString& url, QIODevice& output,
                                      const Headers& headers, int redirectsLeft)
{
    // Checked at the start of each hop, so a stop that falls between two hops sends no further
    // request.
    if (interrupt && interrupt->load()) {
        location.clear();
        errorCode = QNetworkReply::OperationCanceledError;
        return false;
    }
    networkRequest = QNetworkRequest(QUrl(url, QUrl::TolerantMode));
    const QString scheme = networkRequest.url().scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https")) {
        qWarning().noquote() << "HttpDownloader: not an http or https address:"
                             << SecretMask::url(url);
        location.clear();
        errorCode = QNetworkReply::ProtocolUnknownError;
        return false;
    }
    if (scheme == QLatin1String("https"))
        networkRequest.setSslConfiguration(QSslConfiguration::defaultConfiguration());
    // Set before the caller's headers, so that a User-Agent among those replaces it.
    networkRequest.setRawHeader("User-Agent", USER_AGENT);
    // Qt hands a redirect back instead of following it, which lets redirectAllowed() judge each
    // target first.
    networkRequest.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                                QNetworkRequest::ManualRedirectPolicy);
    networkRequest.setTransferTimeout(timeoutMs);
    for (const auto& header : headers)
        networkRequest.setRawHeader(header.first, header.second);

    request(&output);

    // A target is looked at before errorCode, as the outcome of a redirected download is that of
    // its last hop.
    if (!location.isEmpty()) {
        const QUrl from = networkRequest.url();
        const QUrl to(location);
        if (!redirectAllowed(from, to)) {
            qWarning().noquote() << "HttpDownloader: redirect refused from"
                                 << SecretMask::url(from.toString()) << "to"
                                 << SecretMask::url(location);
            location.clear();
            errorCode = QNetworkReply::ProtocolUnknownError;
            return false;
        }
        // With redirectsLeft at 1 one more target is requested; that hop gets 0 and fails if it is
        // redirected again.
        if (redirectsLeft <= 0) {
            qWarning().noquote() << "HttpDownloader: too many redirects at"
                                 << SecretMask::url(location);
            location.clear();
            errorCode = QNetworkReply::TooManyRedirectsError;
            return false;
        }
        return downloadInternal(location, output, headers, redirectsLeft - 1);
    }
    if (errorCode != QNetworkReply::NoError)
        qWarning().noquote() << "HttpDownloader: download of"
                             << SecretMask::url(networkRequest.url().toString())
                             << "failed with error" << errorCode;
    return errorCode == QNetworkReply::NoError;
}

void HttpDownloader::request(QIODevice* output)
{
    device = output;
    // The hop's thread sets its outcome: a thread that never ran (the system had none to give)
    // leaves a failure, never a success nobody reported.
    errorCode = QNetworkReply::UnknownNetworkError;
    location.clear();
    start();
    if (!isRunning() && !isFinished())
        qWarning().noquote() << "HttpDownloader: no thread could be started for"
                             << SecretMask::url(networkRequest.url().toString());
    wait();
    device = nullptr;
}

void HttpDownloader::received()
{
    exit(0);
}

void HttpDownloader::run()
{
    // Created inside run() so that it belongs to this thread and its reply is served by the event
    // loop below.
    QNetworkAccessManager manager;
    QNetworkReply* reply = manager.get(networkRequest);
    // Direct, because this object lives in the thread that created it. A queued call would wait
    // for that thread's event loop, and a caller blocked in wait() would not get to it.
    connect(reply, &QNetworkReply::finished, this, &HttpDownloader::received,
            Qt::DirectConnection);
    oversized = false;
    // The body stays in the reply until it has ended: a larger one than a play list can be is
    // given up as it comes, before it fills the memory.
    connect(reply, &QNetworkReply::downloadProgress, reply, [this, reply](qint64 received, qint64 total) {
        // The total is -1 while the length is unknown, so the bytes received are checked too; a
        // stated length over the limit ends the transfer early.
        if (received > maxBytes || total > maxBytes) {
            // Set before abort(), which makes the reply finish with a cancel error; the flag lets
            // the end of run() report the size instead.
            oversized = true;
            reply->abort();
        }
    }, Qt::DirectConnection);
    QTimer watch;
    if (interrupt) {
        // The owner's stop ends the transfer without waiting for the time-out.
        connect(&watch, &QTimer::timeout, reply, [this, reply] {
            if (interrupt->load())
                reply->abort();
        }, Qt::DirectConnection);
        watch.start(50);
    }
    // A reply that has already finished sends no further signal to end the loop.
    if (!reply->isFinished())
        exec();
    watch.stop();

    const QUrl redirect = reply->header(QNetworkRequest::LocationHeader).toUrl();
    location = redirect.toString();
    // The raw header is the fallback for a value that Qt does not give as a URL.
    if (location.isEmpty())
        location = QString::fromUtf8(reply->rawHeader("Location"));
    if (!location.isEmpty()) {
        const QUrl target(location);
        if (target.host().isEmpty()) {
            // A host-less target is relative to the request: scheme, host and port stay.
            location = networkRequest.url().resolved(target).toString();
        }
        // Unlike location, this is not cleared by the next hop, so after a chain of redirects it
        // still holds the last target.
        redirectUrl = location;
    } else if (oversized) {
        qWarning().noquote() << "HttpDownloader: the answer of" << SecretMask::url(networkRequest.url().toString())
                             << "is larger than" << maxBytes << "bytes, refused";
    } else if (device) {
        // An error answer's body is written as well, so callers must go by the result and not by
        // what the device holds. A reply that abort() closed gives an empty body.
        const QByteArray body = reply->isOpen() ? reply->readAll() : QByteArray();
        // A device that came closed is opened and closed again here; one that came open stays open
        // for its owner.
        if (!device->isOpen()) {
            if (device->open(QIODevice::WriteOnly)) {
                device->write(body);
                device->close();
            }
        } else {
            device->write(body);
        }
    }
    errorCode = oversized ? QNetworkReply::UnknownContentError : reply->error();
    delete reply;
}
