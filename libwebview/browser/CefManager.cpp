/*
 * Passes calls from other threads to browser objects that live on the user-interface thread. The
 * shared State holds the browsers and the profile and needs no lock, as that one thread works on
 * it; the gate list is guarded by a mutex. createBrowser registers a gate before it asks for the
 * browser; deleteBrowser takes the gate out, deletes the browser that uses it and then clears the
 * gate. Navigation and input go through forward, which looks the client up only when the work
 * runs. The cookie calls are static and reach the State through instance().
 */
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
    void focusOut() {}
};
#endif

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QObject>
#include <QStandardPaths>
#include <QThread>
#include <QWheelEvent>
#include <QtDebug>

// Filled only by a constructor that finds it empty and emptied only by the manager it points to,
// so a second manager neither replaces the first nor clears the slot when it goes.
std::atomic<CefManager*> CefManager::s_instance{nullptr};

namespace {

QMutex g_folderMutex;
QString g_storageFolder;
QString g_schemeRoot;

// Runs work at once on the user-interface thread, or queues it there without waiting.
void post(std::function<void()> work)
{
    GuiThread::post(std::move(work));
}

} // namespace

struct CefManager::State {
    QList<BrowserManager*> browsers; // creation order; user-interface thread only
    BrowserProfile* profile = nullptr;
    bool closed = false;

    // Makes the profile at the first call and returns the same one afterwards. Null once closed
    // and in a build without the browser, so the cookie calls test the result.
    BrowserProfile* ensureProfile()
    {
#ifdef TQ_WITH_BROWSER
        if (!profile && !closed)
            profile = new BrowserProfile(CefManager::storageFolder(), CefManager::localSchemeRoot());
#endif
        return profile;
    }

    // Searches in creation order, so a client with two browsers gets the older one.
    BrowserManager* find(ICefCaptureCallback* client) const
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

    // Pages go before their profile.
    void close()
    {
#ifdef TQ_WITH_BROWSER
        for (BrowserManager* browser : browsers)
            delete browser;
        browsers.clear();
        delete profile;
#endif
        profile = nullptr;
        // Never reset: work queued behind the shutdown then makes no new profile.
        closed = true;
    }
};

CefManager::CefManager()
    : m_state(std::make_shared<State>())
{
    CefManager* none = nullptr;
    s_instance.compare_exchange_strong(none, this);
}

CefManager::~CefManager()
{
    qDebug("destroy Start CefManager");
    // The queued shutdown holds the State, not this, because after a time-out it may run when the
    // manager no longer exists.
    std::shared_ptr<State> state = m_state;
    GuiThread::run([state] { state->close(); }, "CefManager shutdown");
    {
        // After a time-out browsers may still exist here; clearing every gate lets none of their
        // calls through to the clients.
        QMutexLocker lock(&m_gateMutex);
        for (auto& entry : m_gates)
            entry.second->clear();
        m_gates.clear();
    }
    // A failed exchange writes the slot's value into its first argument, so it gets a copy of
    // this.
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
    // m_thread doubles as the mark that this has run. Without an application object the calling
    // thread is taken.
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

// An empty string selects the default, so setting one undoes an earlier choice.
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
    return m_state->ensureProfile();
}

// Each call asks for one more browser, even for a client that has one. After a time-out the work
// stays queued and the browser may still appear later.
void CefManager::createBrowser(ICefCaptureCallback* client)
{
    if (!client)
        return;
#ifdef TQ_WITH_BROWSER
    auto gate = std::make_shared<CaptureGate>(client);
    {
        // Registered before the work is queued, so a deleteBrowser during the wait finds the gate
        // and clears it, and the work then makes nothing. The lock ends before run(): waiting with
        // it held would stall a user-interface thread that is itself in createBrowser or
        // deleteBrowser.
        QMutexLocker lock(&m_gateMutex);
        m_gates.append({client, gate});
    }
    std::shared_ptr<State> state = m_state;
    GuiThread::run(
        [state, client, gate] {
            if (state->closed || !gate->isSet())
                return; // the manager went, or the client was deleted while this waited
            BrowserProfile* profile = state->ensureProfile();
            state->browsers.append(new BrowserManager(client, gate, profile));
            qDebug() << "CefManager::createBrowser" << state->browsers.size();
        },
        "CefManager::createBrowser");
#else
    qDebug() << "CefManager::createBrowser: this build has no browser";
#endif
}

// Removes the client's oldest gate entry and the one browser built on it. A client passed twice to
// createBrowser needs two calls: with gates A and B the first takes A, the second B, and a third
// finds none and returns.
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
    std::shared_ptr<State> state = m_state;
    GuiThread::run(
        [state, gate] {
            QList<BrowserManager*>& browsers = state->browsers;
            for (int i = 0; i < browsers.size(); ++i) {
                // Matched by gate, not by client, so a late run after a time-out cannot delete a
                // newer browser of the same client.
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

// Called off the user-interface thread, null can also mean that the wait timed out.
BrowserManager* CefManager::findBrowser(ICefCaptureCallback* client)
{
    if (GuiThread::isCurrent())
        return m_state->find(client);
    // Shared with the queued work, which may store its answer after this function has returned; a
    // local variable would be gone by then. browserCount and sendProcessMessage do the same.
    auto found = std::make_shared<std::atomic<BrowserManager*>>(nullptr);
    std::shared_ptr<State> state = m_state;
    GuiThread::run([state, client, found] { found->store(state->find(client)); }, "CefManager::findBrowser");
    return found->load();
}

// Requests still queued are not counted; 0 is also the answer after a time-out.
int CefManager::browserCount()
{
    auto count = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<State> state = m_state;
    GuiThread::run([state, count] { count->store(state->browsers.size()); }, "CefManager::browserCount");
    return count->load();
}

// The lookup runs inside the work, so a browser deleted after the posting is not found and the
// work is dropped silently. The work is copied and may outlive the caller's frame, so it must
// capture by value.
template <class Work>
void CefManager::forward(ICefCaptureCallback* client, Work work)
{
#ifdef TQ_WITH_BROWSER
    std::shared_ptr<State> state = m_state;
    post([state, client, work] {
        if (BrowserManager* browser = state->find(client))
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

void CefManager::focusOutEvent(ICefCaptureCallback* client, QFocusEvent*)
{
    forward(client, [](BrowserManager* browser) { browser->focusOut(); });
}

// The event is read here, on the caller's thread, and must not be null; the lambda carries only
// the record. The other mouse, wheel and key handlers follow the same order.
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

// Waits for the answer, unlike forward. False when the client has no browser, when the browser
// does not claim the name, or after a time-out, in which case the message may still be delivered
// later.
bool CefManager::sendProcessMessage(ICefCaptureCallback* client, const QString& name, const QVariantList& arguments)
{
#ifdef TQ_WITH_BROWSER
    auto claimed = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<State> state = m_state;
    GuiThread::run(
        [state, client, name, arguments, claimed] {
            if (BrowserManager* browser = state->find(client))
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

// Does nothing without a manager. A cookie call can make the profile before any browser exists.
// The work captures the State and not the manager, which may be gone when it runs.
void CefManager::setWebCookie(const QString& domain, const QString& url, const QString& name, const QString& value)
{
#ifdef TQ_WITH_BROWSER
    CefManager* manager = instance();
    if (!manager)
        return;
    std::shared_ptr<State> state = manager->m_state;
    post([state, domain, url, name, value] {
        if (BrowserProfile* profile = state->ensureProfile())
            profile->setWebCookie(domain, url, name, value);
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
    std::shared_ptr<State> state = manager->m_state;
    post([state, url, name] {
        if (BrowserProfile* profile = state->ensureProfile())
            profile->clearWebCookie(url, name);
    });
#else
    Q_UNUSED(url);
    Q_UNUSED(name);
#endif
}

// Uses run() where the other cookie calls use post(); after a time-out the deletions may still be
// issued later.
void CefManager::deleteCookies(const QList<QString>& names)
{
#ifdef TQ_WITH_BROWSER
    CefManager* manager = instance();
    if (!manager)
        return;
    std::shared_ptr<State> state = manager->m_state;
    GuiThread::run(
        [state, names] {
            if (BrowserProfile* profile = state->ensureProfile())
                profile->deleteCookies(names);
        },
        "CefManager::deleteCookies");
#else
    Q_UNUSED(names);
#endif
}
