#pragma once
// One browser made for one client: a page in a view that is shown but never mapped (so it
// keeps drawing), sized to the client's view and muted, with its paint and sound capture and
// its page events. Addresses load as given; "qrc:/" addresses load the program's resource
// page at that path as HTML. Input records become the page's mouse, wheel and key events;
// mouse and wheel events on an open popup of the page (in the picture) go to the popup. When
// its client's operator leaves the page (focusOut) the page blurs and its popups close.
// A client whose handleID() is not 0 gets an ordinary visible window at 100, 100 instead,
// which is not captured.
//
// Threads: user-interface thread only (the manager posts every call here).

#include "libwebview/input/InputMapping.h"

#include <QString>
#include <QVariantList>

#include <memory>

class BrowserClient;
class BrowserPage;
class BrowserProfile;
class CaptureGate;
class ICefCaptureCallback;
class QEvent;
class QWebChannel;
class QWebEngineView;
class RenderHandler;
class QWidget;

class BrowserManager {
public:
    // The base address of resource pages: nothing is ever requested from it.
    static constexpr const char* kResourceBase = "http://resource.tornquil.invalid/";

    BrowserManager(ICefCaptureCallback* callback, std::shared_ptr<CaptureGate> gate, BrowserProfile* profile);
    ~BrowserManager();
    BrowserManager(const BrowserManager&) = delete;
    BrowserManager& operator=(const BrowserManager&) = delete;

    bool contains(ICefCaptureCallback* callback) const { return callback == m_captureCallback; }
    bool usesGate(const CaptureGate* gate) const { return gate == m_gate.get(); }
    // No picture, sound or address reaches the client any more; a sound in progress ends first.
    void clearRenderCallback();

    void loadUrl(const QString& url);
    void reload();
    void goBack();
    void goForward();
    void resized();
    void mouseEvent(const MouseInput& input);
    void wheelEvent(const WheelInput& input);
    void keyEvent(const KeyInput& input);
    // The page loses the focus, as in a window the operator left: it blurs, and an open
    // popup (a drop-down list's menu) closes and leaves the picture.
    void focusOut();
    // A page-bridge message; true when claimed.
    bool sendProcessMessage(const QString& name, const QVariantList& arguments);

    QWebEngineView* view() const { return m_view; }
    BrowserPage* page() const { return m_page; }
    RenderHandler* renderHandler() const { return m_renderHandler.get(); }
    BrowserClient* browserClient() const { return m_browserClient.get(); }

private:
    // To target, or to the page's view when it is null.
    void sendToPage(std::unique_ptr<QEvent> event, QWidget* target = nullptr);

    ICefCaptureCallback* m_captureCallback;
    std::shared_ptr<CaptureGate> m_gate;
    QWebEngineView* m_view = nullptr;
    BrowserPage* m_page = nullptr;
    QWebChannel* m_channel = nullptr;
    std::unique_ptr<RenderHandler> m_renderHandler;
    std::unique_ptr<BrowserClient> m_browserClient;
};
