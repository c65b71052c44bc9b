/*
 * Ends each request in one of two ways, a reply with an open file or UrlNotFound; a path that does
 * not resolve and a file that cannot be opened look the same to the page.
 */
#include "libwebview/webengine/BrowserSchemeHandler.h"

#include "libwebview/scheme/LocalSchemePath.h"

#include <QFile>
#include <QUrl>
#include <QWebEngineUrlRequestJob>
#include <QtDebug>

BrowserSchemeHandler::BrowserSchemeHandler(const QString& root, QObject* parent)
    : QWebEngineUrlSchemeHandler(parent)
    , m_root(root)
{
}

void BrowserSchemeHandler::requestStarted(QWebEngineUrlRequestJob* job)
{
    const QString path = LocalSchemePath::decode(job->requestUrl().path(QUrl::FullyEncoded).toUtf8());
    const QString file = LocalSchemePath::resolve(m_root, path);
    if (file.isEmpty()) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    // The job owns the file, so it stays open while the reply is read and is deleted with the job.
    auto* device = new QFile(file, job);
    if (!device->open(QIODevice::ReadOnly)) {
        job->fail(QWebEngineUrlRequestJob::UrlNotFound);
        return;
    }
    QString mime = LocalSchemePath::mimeType(path);
    if (mime.isEmpty())
        mime = QStringLiteral("application/octet-stream");
    job->reply(mime.toUtf8(), device);
}
