#include "libwebview/browser/CefManager.h"

#include "libwebview/browser/BrowserApp.h"
#include "libwebview/browser/CaptureGate.h"
#include "libwebview/browser/GuiThread.h"
#include "libwebview/input/InputMapping.h"

#ifdef TQ_WITH_BROWSER
#include "libwebview/webengine/BrowserManager.h"
#include "libwebview/webengine/BrowserProfile.h"
#else
// Without the browser no browser is ever made; the forwarding calls compile against this.
class BrowserManager {
public:
    void loadUrl(const QString&) {}
    void reload() {}
    void goBack() {}
    void goForward() {}
    void resized() {}
    void mouseEvent(const MouseInput&) {}
    void wheelEvent(const WheelInput&) {}
    void keyEvent(const KeyInput&) {}
};
#endif

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QObject>
#include <QPointer>
#include <QStandardPaths>
#include <QThread>
#include <QWheelEvent>
#include <QtDebug>

std::atomic<CefManager*> CefManager::s_instance{nullptr};

namespace {

QMutex g_folderMutex;
QString g_storageFolder;
QString g_schemeRoot;

// Queues work for the user-interface thread with guard as its context: work queued for a
// manager that is gone is dropped.
void postTo(QObject* guard, std::function<void()> work)
{
    if (GuiThread::isCurrent()) {
        work();
        return;
    }
    QMetaObject::invokeMethod(guard, std::move(work), Qt::QueuedConnection);
}

} // namespace

CefManager::CefManager()
{
    CefManager* none = nullptr;
    s_instance.compare_exchange_strong(none, this);
    m_guard = new QObject;
    if (QThread* gui = GuiThread::thread())
        m_guard->moveToThread(gui);
}

CefManager::~CefManager()
{
    qDebug("destroy Start CefManager");
    QObject* guard = m_guard;
    QList<BrowserManager*> remaining;
    BrowserProfile* profile = m_profile;
    // Pages go before their profile.
    GuiThread::run(
        [this, guard, profile] {
#ifdef TQ_WITH_BROWSER
            for (BrowserManager* browser : browsers)
                delete browser;
            browsers.clear();
            delete profile;
#else
            Q_UNUSED(profile);
#endif
            delete guard;
        },
        "CefManager shutdown");
    m_profile = nullptr;
    {
        QMutexLocker lock(&m_gateMutex);
        for (auto& entry : m_gates)
            entry.second->clear();
        m_gates.clear();
    }
    CefManager* self = this;
    s_instance.compare_exchange_strong(self, nullptr);
    qDebug("destroy End CefManager");
}

bool CefManager::available()
{
#ifdef TQ_WITH_BROWSER
    return true;
#else
    return false;
#endif
}

bool CefManager::initialize()
{
    if (!m_thread) {
        m_thread = GuiThread::thread();
        if (!m_thread)
            m_thread = QThread::currentThread();
#ifdef TQ_WITH_BROWSER
        BrowserApp::prepare();
#endif
    }
    return true;
}

void CefManager::setStorageFolder(const QString& folder)
{
    QMutexLocker lock(&g_folderMutex);
    g_storageFolder = folder;
}

void CefManager::setLocalSchemeRoot(const QString& folder)
{
    QMutexLocker lock(&g_folderMutex);
    g_schemeRoot = folder;
}

QString CefManager::storageFolder()
{
    QMutexLocker lock(&g_folderMutex);
    if (!g_storageFolder.isEmpty())
        return g_storageFolder;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/browser");
}

QString CefManager::localSchemeRoot()
{
    QMutexLocker lock(&g_folderMutex);
    if (!g_schemeRoot.isEmpty())
        return g_schemeRoot;
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/pages");
}

BrowserProfile* CefManager::profile()
{
#ifdef TQ_WITH_BROWSER
    if (!m_profile)
        m_profile = new BrowserProfile(storageFolder(), localSchemeRoot());
#endif
    return m_profile;
}

void CefManager::createBrowser(ICefCaptureCallback* client)
{
    if (!client)
        return;
#ifdef TQ_WITH_BROWSER
    auto gate = std::make_shared<CaptureGate>(client);
    {
        QMutexLocker lock(&m_gateMutex);
        m_gates.append({client, gate});
    }
    QPointer<QObject> guard(m_guard);
    GuiThread::run(
        [this, guard, client, gate] {
            if (!guard || !gate->isSet())
                return; // the manager went, or the client was deleted while this waited
            browsers.append(new BrowserManager(client, gate, profile()));
            qDebug() << "CefManager::createBrowser" << browsers.size();
        },
        "CefManager::createBrowser");
#else
    qDebug() << "CefManager::createBrowser: this build has no browser";
#endif
}

void CefManager::deleteBrowser(ICefCaptureCallback* client)
{
    std::shared_ptr<CaptureGate> gate;
    {
        QMutexLocker lock(&m_gateMutex);
        for (int i = 0; i < m_gates.size(); ++i) {
            if (m_gates[i].first == client) {
                gate = m_gates.takeAt(i).second;
                break;
            }
        }
    }
    if (!gate)
        return;
#ifdef TQ_WITH_BROWSER
    QPointer<QObject> guard(m_guard);
    GuiThread::run(
        [this, guard, gate] {
            if (!guard)
                return;
            for (int i = 0; i < browsers.size(); ++i) {
                if (browsers[i]->usesGate(gate.get())) {
                    BrowserManager* browser = browsers.takeAt(i);
                    browser->clearRenderCallback();
                    delete browser;
                    qDebug() << "CefManager::deleteBrowser" << browsers.size();
                    break;
                }
            }
        },
        "CefManager::deleteBrowser");
#endif
    gate->clear(); // also when the user-interface thread did not answer in time
}

BrowserManager* CefManager::findOnGui(ICefCaptureCallback* client) const
{
#ifdef TQ_WITH_BROWSER
    for (BrowserManager* browser : browsers) {
        if (browser->contains(client))
            return browser;
    }
#else
    Q_UNUSED(client);
#endif
    return nullptr;
}

BrowserManager* CefManager::findBrowser(ICefCaptureCallback* client)
{
    if (GuiThread::isCurrent())
        return findOnGui(client);
    auto found = std::make_shared<std::atomic<BrowserManager*>>(nullptr);
    QPointer<QObject> guard(m_guard);
    GuiThread::run(
        [this, guard, client, found] {
            if (guard)
                found->store(findOnGui(client));
        },
        "CefManager::findBrowser");
    return found->load();
}

int CefManager::browserCount()
{
    auto count = std::make_shared<std::atomic<int>>(0);
    QPointer<QObject> guard(m_guard);
    GuiThread::run(
        [this, guard, count] {
            if (guard)
                count->store(browsers.size());
        },
        "CefManager::browserCount");
    return count->load();
}

template <class Work>
void CefManager::forward(ICefCaptureCallback* client, Work work)
{
#ifdef TQ_WITH_BROWSER
    QPointer<QObject> guard(m_guard);
    postTo(m_guard, [this, guard, client, work] {
        if (!guard)
            return;
        if (BrowserManager* browser = findOnGui(client))
            work(browser);
    });
#else
    Q_UNUSED(client);
    Q_UNUSED(work);
#endif
}

void CefManager::loadUrl(ICefCaptureCallback* client, const QString& url)
{
    forward(client, [url](BrowserManager* browser) { browser->loadUrl(url); });
}

void CefManager::reload(ICefCaptureCallback* client)
{
    forward(client, [](BrowserManager* browser) { browser->reload(); });
}

void CefManager::goBack(ICefCaptureCallback* client)
{
    forward(client, [](BrowserManager* browser) { browser->goBack(); });
}

void CefManager::goForward(ICefCaptureCallback* client)
{
    forward(client, [](BrowserManager* browser) { browser->goForward(); });
}

void CefManager::resized(ICefCaptureCallback* client)
{
    forward(client, [](BrowserManager* browser) { browser->resized(); });
}

void CefManager::resizeEvent(ICefCaptureCallback* client, QResizeEvent*)
{
    resized(client);
}

void CefManager::mousePressEvent(ICefCaptureCallback* client, QMouseEvent* event)
{
    const MouseInput input = mouseInput(event, MouseAction::Press);
    forward(client, [input](BrowserManager* browser) { browser->mouseEvent(input); });
}

void CefManager::mouseReleaseEvent(ICefCaptureCallback* client, QMouseEvent* event)
{
    const MouseInput input = mouseInput(event, MouseAction::Release);
    forward(client, [input](BrowserManager* browser) { browser->mouseEvent(input); });
}

void CefManager::mouseDoubleClickEvent(ICefCaptureCallback* client, QMouseEvent* event)
{
    const MouseInput input = mouseInput(event, MouseAction::DoubleClick);
    forward(client, [input](BrowserManager* browser) { browser->mouseEvent(input); });
}

void CefManager::mouseMoveEvent(ICefCaptureCallback* client, QMouseEvent* event)
{
    const MouseInput input = mouseInput(event, MouseAction::Move);
    forward(client, [input](BrowserManager* browser) { browser->mouseEvent(input); });
}

void CefManager::wheelEvent(ICefCaptureCallback* client, QWheelEvent* event)
{
    const WheelInput input = wheelInput(event);
    forward(client, [input](BrowserManager* browser) { browser->wheelEvent(input); });
}

void CefManager::keyPressEvent(ICefCaptureCallback* client, QKeyEvent* event)
{
    const KeyInput input = keyInput(event);
    forward(client, [input](BrowserManager* browser) { browser->keyEvent(input); });
}

bool CefManager::sendProcessMessage(ICefCaptureCallback* client, const QString& name, const QVariantList& arguments)
{
#ifdef TQ_WITH_BROWSER
    auto claimed = std::make_shared<std::atomic<bool>>(false);
    QPointer<QObject> guard(m_guard);
    GuiThread::run(
        [this, guard, client, name, arguments, claimed] {
            if (!guard)
                return;
            if (BrowserManager* browser = findOnGui(client))
                claimed->store(browser->sendProcessMessage(name, arguments));
        },
        "CefManager::sendProcessMessage");
    return claimed->load();
#else
    Q_UNUSED(client);
    Q_UNUSED(name);
    Q_UNUSED(arguments);
    return false;
#endif
}

void CefManager::setWebCookie(const QString& domain, const QString& url, const QString& name, const QString& value)
{
#ifdef TQ_WITH_BROWSER
    CefManager* manager = instance();
    if (!manager)
        return;
    QPointer<QObject> guard(manager->m_guard);
    postTo(manager->m_guard, [manager, guard, domain, url, name, value] {
        if (guard)
            manager->profile()->setWebCookie(domain, url, name, value);
    });
#else
    Q_UNUSED(domain);
    Q_UNUSED(url);
    Q_UNUSED(name);
    Q_UNUSED(value);
#endif
}

void CefManager::clearWebCookie(const QString& url, const QString& name)
{
#ifdef TQ_WITH_BROWSER
    CefManager* manager = instance();
    if (!manager)
        return;
    QPointer<QObject> guard(manager->m_guard);
    postTo(manager->m_guard, [manager, guard, url, name] {
        if (guard)
            manager->profile()->clearWebCookie(url, name);
    });
#else
    Q_UNUSED(url);
    Q_UNUSED(name);
#endif
}

void CefManager::deleteCookies(const QList<QString>& names)
{
#ifdef TQ_WITH_BROWSER
    CefManager* manager = instance();
    if (!manager)
        return;
    QPointer<QObject> guard(manager->m_guard);
    GuiThread::run(
        [manager, guard, names] {
            if (guard)
                manager->profile()->deleteCookies(names);
        },
        "CefManager::deleteCookies");
#else
    Q_UNUSED(names);
#endif
}
