#pragma once
// The embedded browser's entry point (pages in Qt WebEngine, see webengine/): one per process,
// made and initialised by the engine and deleted at its shutdown. It keeps one browser per
// client (ICefCaptureCallback, compared by identity), creates and deletes them, forwards
// navigation, resize and input to a client's first browser, and changes the shared cookie
// store. A build without the browser (TQ_WITH_BROWSER off) keeps every call but creates no
// browser, forwards nothing and makes no profile.
//
// Threads: every browser object lives on the user-interface thread (the thread of the
// QApplication), which is the manager's browser thread. Called there, operations run at once;
// called from another thread they are posted there, and create, delete and deleteCookies wait
// for them with a time-out (a caller holding a lock the user-interface thread needs gives up
// with a warning instead of dead-locking). Once deleteBrowser has returned, no call reaches
// that client any more, time-out or not. Input events are copied before they are posted.
// The browser list is touched on the user-interface thread only.

#include <QList>
#include <QMutex>
#include <QString>
#include <QVariantList>

#include <atomic>
#include <memory>
#include <utility>

class BrowserManager;
class BrowserProfile;
class CaptureGate;
class ICefCaptureCallback;
class QFocusEvent;
class QKeyEvent;
class QMouseEvent;
class QObject;
class QResizeEvent;
class QThread;
class QWheelEvent;

class CefManager {
public:
    CefManager();
    ~CefManager();
    CefManager(const CefManager&) = delete;
    CefManager& operator=(const CefManager&) = delete;

    // The first manager made that still lives; null when there is none.
    static CefManager* instance() { return s_instance.load(); }
    // Whether this build has the browser at all.
    static bool available();

    // Readies the browser (once); true. Chromium itself starts with the first browser or
    // cookie call, so a program that shows no page never starts it.
    bool initialize();
    // The browser thread (the user-interface thread), null before initialize().
    QThread* thread() const { return m_thread; }

    void createBrowser(ICefCaptureCallback* client);
    void deleteBrowser(ICefCaptureCallback* client);
    // The client's first browser, null when it has none.
    BrowserManager* findBrowser(ICefCaptureCallback* client);
    int browserCount();

    void loadUrl(ICefCaptureCallback* client, const QString& url);
    void reload(ICefCaptureCallback* client);
    void goBack(ICefCaptureCallback* client);
    void goForward(ICefCaptureCallback* client);
    void resized(ICefCaptureCallback* client);
    void mousePressEvent(ICefCaptureCallback* client, QMouseEvent* event);
    void mouseReleaseEvent(ICefCaptureCallback* client, QMouseEvent* event);
    void mouseDoubleClickEvent(ICefCaptureCallback* client, QMouseEvent* event);
    void mouseMoveEvent(ICefCaptureCallback* client, QMouseEvent* event);
    void wheelEvent(ICefCaptureCallback* client, QWheelEvent* event);
    void keyPressEvent(ICefCaptureCallback* client, QKeyEvent* event);
    void resizeEvent(ICefCaptureCallback* client, QResizeEvent* event);
    // The client's page loses the focus (the event is not read): it blurs, and its open
    // popups, such as a drop-down list's menu, close.
    void focusOutEvent(ICefCaptureCallback* client, QFocusEvent* event);
    // A page-bridge message to the client's page ("Visibility", "Active", "DispatchJSEvent",
    // "executeCallback"); true when the name is one of them.
    bool sendProcessMessage(ICefCaptureCallback* client, const QString& name, const QVariantList& arguments);

    // Cookies of the shared store. set and clear return before the store has done the work;
    // deleteCookies returns once every deletion has been issued.
    static void setWebCookie(const QString& domain, const QString& url, const QString& name, const QString& value);
    static void clearWebCookie(const QString& url, const QString& name);
    static void deleteCookies(const QList<QString>& names);

    // Where the browser keeps its storage and cache, and the folder the local scheme serves;
    // read when the browser starts. Defaults: per-user folders of the application.
    static void setStorageFolder(const QString& folder);
    static void setLocalSchemeRoot(const QString& folder);
    static QString storageFolder();
    static QString localSchemeRoot();

    // The shared profile, made on first use (user-interface thread only).
    BrowserProfile* profile();

private:
    // What the user-interface thread works on: the browsers and the profile. Posted work holds
    // it, so work that runs after a caller gave up waiting (or after the manager went) finds
    // it closed instead of touching a deleted manager.
    struct State;
    template <class Work>
    void forward(ICefCaptureCallback* client, Work work);

    static std::atomic<CefManager*> s_instance;

    QThread* m_thread = nullptr;
    std::shared_ptr<State> m_state;
    QMutex m_gateMutex;
    QList<std::pair<ICefCaptureCallback*, std::shared_ptr<CaptureGate>>> m_gates;
};
