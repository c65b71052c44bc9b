/*
 * Passes a page's signals on to the client behind the gate and to the sound handler. An address
 * the gate delivered is kept in m_address, and a successful load repeats that one instead of
 * asking the page. The crash count links two handlers: each abnormal end raises it, a successful
 * load clears it, and it sets both the pause before a reload and the point where reloading stops.
 */
#include "libwebview/webengine/BrowserClient.h"

#include "libwebview/browser/CaptureGate.h"
#include "libwebview/scripting/PageScripts.h"
#include "libwebview/webengine/RenderHandler.h"

#include <QPointer>
#include <QTimer>
#include <QWebEngineScript>
#include <QWebEngineView>
#include <QtDebug>

BrowserClient::BrowserClient(QWebEngineView* view, QWebEnginePage* page, RenderHandler* handler,
                             std::shared_ptr<CaptureGate> gate)
    : m_view(view)
    , m_page(page)
    , m_handler(handler)
    , m_gate(std::move(gate))
{
    connect(page, &QWebEnginePage::urlChanged, this, &BrowserClient::addressChanged);
    connect(page, &QWebEnginePage::loadFinished, this, &BrowserClient::loadEnded);
    connect(page, &QWebEnginePage::loadStarted, handler, &RenderHandler::stopAudio);
    connect(page, &QWebEnginePage::recentlyAudibleChanged, handler, [handler](bool audible) {
        if (!audible)
            handler->stopAudio();
    });
    connect(page, &QWebEnginePage::renderProcessTerminated, this, &BrowserClient::renderProcessEnded);
}

void BrowserClient::addressChanged(const QUrl& url)
{
    m_view->setFocus();
    const bool told = m_gate->with([&](ICefCaptureCallback* client) { client->urlChange(url); });
    // When with() returns false the earlier address stays, and loadEnded repeats that one.
    if (told)
        m_address = url.toString();
}

void BrowserClient::loadEnded(bool ok)
{
    if (!ok) {
        const QUrl failed = m_page->requestedUrl();
        m_gate->with([&](ICefCaptureCallback* client) { client->urlChange(failed); });
        return;
    }
    m_crashesInARow = 0;
    m_page->runJavaScript(PageScripts::styleLinkScript(QString()), QWebEngineScript::MainWorld);
    const QUrl stored(m_address, QUrl::TolerantMode);
    m_gate->with([&](ICefCaptureCallback* client) { client->urlChange(stored); });
}

void BrowserClient::renderProcessEnded(QWebEnginePage::RenderProcessTerminationStatus status, int code)
{
    m_handler->stopAudio();
    if (status == QWebEnginePage::NormalTerminationStatus)
        return;
    qWarning() << "browser render process ended, status" << int(status) << "code" << code;
    // With kMaxReloads at 5, five ends in a row each get a reload and the sixth stops here; a
    // failed load in between does not clear the count.
    if (m_crashesInARow >= kMaxReloads) {
        qWarning() << "browser page keeps ending its render process; not reloading" << m_page->url().toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo);
        return;
    }
    ++m_crashesInARow;
    QPointer<QWebEnginePage> page(m_page);
    // Waits 200 ms after the first end and 1000 ms after the fifth. The page may be deleted
    // meanwhile, hence the QPointer.
    QTimer::singleShot(200 * m_crashesInARow, this, [this, page] {
        if (!page)
            return;
        ++m_restarts;
        page->triggerAction(QWebEnginePage::Reload);
    });
}
