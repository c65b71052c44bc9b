#include "libwebview/webengine/BrowserManager.h"

#include "libwebview/browser/CaptureGate.h"
#include "libwebview/webengine/BrowserClient.h"
#include "libwebview/webengine/BrowserPage.h"
#include "libwebview/webengine/BrowserProfile.h"
#include "libwebview/webengine/PagePopups.h"
#include "libwebview/webengine/RenderHandler.h"
#include "libwebview/scripting/PageScripts.h"

#include <QApplication>
#include <QFile>
#include <QFocusEvent>
#include <QQuickItem>
#include <QQuickWidget>
#include <QWebChannel>
#include <QWebEngineScript>
#include <QWebEngineScriptCollection>
#include <QWebEngineView>
#include <QtDebug>

namespace {

QString resourceText(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// The web channel's client library followed by the audio tap, as one script so that the tap
// always finds the library.
QWebEngineScript audioTapScript()
{
    static const QString source = resourceText(QStringLiteral(":/qtwebchannel/qwebchannel.js")) + "\n" +
                                  resourceText(QStringLiteral(":/libwebview/audio-tap.js"));
    QWebEngineScript script;
    script.setName(QStringLiteral("tornquil-audio-tap"));
    script.setInjectionPoint(QWebEngineScript::DocumentCreation);
    script.setWorldId(QWebEngineScript::MainWorld);
    script.setRunsOnSubFrames(true);
    script.setSourceCode(source);
    return script;
}

} // namespace

BrowserManager::BrowserManager(ICefCaptureCallback* callback, std::shared_ptr<CaptureGate> gate,
                               BrowserProfile* profile)
    : m_captureCallback(callback)
    , m_gate(std::move(gate))
{
    const QSize size = callback->viewSize();
    const bool windowed = callback->handleID() != 0;
    const int rate = callback->frameRate();
    const QString first = callback->url();

    m_view = new QWebEngineView;
    m_page = new BrowserPage(profile->profile(), m_view);
    m_page->setBackgroundColor(Qt::transparent);
    m_page->setAudioMuted(true);
    m_channel = new QWebChannel(m_page);
    m_page->setWebChannel(m_channel, QWebEngineScript::MainWorld);
    m_page->scripts().insert(audioTapScript());
    m_view->setPage(m_page);

    m_renderHandler = std::make_unique<RenderHandler>(m_view, m_gate, rate);
    // The page sees only this object on its channel; it carries the sound and nothing else.
    m_channel->registerObject(QStringLiteral("tornquilAudio"), m_renderHandler->audioBridge());
    m_browserClient = std::make_unique<BrowserClient>(m_view, m_page, m_renderHandler.get(), m_gate);

    if (windowed) {
        m_renderHandler->stopCapture();
        m_view->setGeometry(100, 100, size.width(), size.height());
    } else {
        m_view->setAttribute(Qt::WA_DontShowOnScreen);
        m_view->resize(size);
    }
    // A page view is never one of the program's windows: closing the main window ends the
    // program whatever pages are open.
    m_view->setAttribute(Qt::WA_QuitOnClose, false);
    m_view->show();
    m_page->load(QUrl(first));
}

BrowserManager::~BrowserManager()
{
    m_renderHandler->stopAudio();
    m_renderHandler->stopCapture();
    m_browserClient.reset();
    m_page->triggerAction(QWebEnginePage::Stop);
    m_view->hide();
    if (QObject* bridge = m_renderHandler->audioBridge()) // a page may have deleted it
        m_channel->deregisterObject(bridge);
    delete m_view; // and with it the page and its channel
    m_renderHandler.reset();
}

void BrowserManager::clearRenderCallback()
{
    m_renderHandler->stopAudio();
    m_gate->clear();
}

void BrowserManager::loadUrl(const QString& url)
{
    if (!url.startsWith(QLatin1String("qrc:/"))) {
        m_page->load(QUrl(url));
        return;
    }
    // Only the leading "qrc" goes: ":/pages/qrcode.html" keeps its name.
    QFile file(url.mid(3));
    if (!file.open(QIODevice::ReadOnly))
        return;
    m_page->setHtml(QString::fromUtf8(file.readAll()), QUrl(QString::fromLatin1(kResourceBase)));
}

void BrowserManager::reload()
{
    m_page->triggerAction(QWebEnginePage::Reload);
}

void BrowserManager::goBack()
{
    m_page->triggerAction(QWebEnginePage::Back);
}

void BrowserManager::goForward()
{
    m_page->triggerAction(QWebEnginePage::Forward);
}

void BrowserManager::resized()
{
    QSize wanted;
    m_gate->with([&](ICefCaptureCallback* client) { wanted = client->viewSize(); });
    if (wanted.isValid() && !wanted.isEmpty() && wanted != m_view->size())
        m_view->resize(wanted);
}

void BrowserManager::sendToPage(std::unique_ptr<QEvent> event, QWidget* target)
{
    if (!target)
        target = m_view->focusProxy();
    if (!event || !target)
        return;
    QApplication::sendEvent(target, event.get());
}

void BrowserManager::mouseEvent(const MouseInput& input)
{
    // On an open popup of the page (a drop-down list's menu, drawn over the page in its
    // picture) the mouse works the popup; keys stay with the page, which passes them on.
    MouseInput onPage = input;
    QPointF local;
    QWidget* popup = m_renderHandler->popups().at(input.position, &local);
    if (popup)
        onPage.position = local;
    sendToPage(pageMouseEvent(onPage), popup);
}

void BrowserManager::wheelEvent(const WheelInput& input)
{
    WheelInput onPage = input;
    QPointF local;
    QWidget* popup = m_renderHandler->popups().at(input.position, &local);
    if (popup)
        onPage.position = local;
    sendToPage(pageWheelEvent(onPage, QApplication::wheelScrollLines()), popup);
}

void BrowserManager::keyEvent(const KeyInput& input)
{
    sendToPage(pageKeyEvent(input));
}

void BrowserManager::focusOut()
{
    // The page's view is never the active window, so the page never has the widgets' focus to
    // lose: the loss is told to the page's scene item, which hands it to the engine.
    auto* scene = qobject_cast<QQuickWidget*>(m_view->focusProxy());
    QQuickItem* item = scene ? scene->rootObject() : nullptr;
    if (!item)
        return;
    QFocusEvent out(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
    QApplication::sendEvent(item, &out);
}

bool BrowserManager::sendProcessMessage(const QString& name, const QVariantList& arguments)
{
    const PageScripts::Message message = PageScripts::message(name, arguments);
    if (!message.script.isEmpty())
        m_page->runJavaScript(message.script, QWebEngineScript::MainWorld);
    return message.claimed;
}
