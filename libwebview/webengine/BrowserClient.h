#pragma once
// The page events of one browser: after each address change the page gets the focus and the
// client hears the address; after each main-frame document has loaded, a stylesheet link is
// appended to its head and the client hears the last address again; a failed load reports the
// address asked for. A render process that died is started again by reloading the page (a few
// times in a row at most, with growing pauses, so a page that always crashes gives up).
//
// Threads: user-interface thread only; the client is reached through the browser's gate.

#include <QObject>
#include <QString>
#include <QUrl>
#include <QWebEnginePage>

#include <memory>

class CaptureGate;
class RenderHandler;
class QWebEngineView;

class BrowserClient : public QObject {
    Q_OBJECT
public:
    static constexpr int kMaxReloads = 5;

    BrowserClient(QWebEngineView* view, QWebEnginePage* page, RenderHandler* handler,
                  std::shared_ptr<CaptureGate> gate);

    QString address() const { return m_address; }
    int renderProcessRestarts() const { return m_restarts; }

private:
    void addressChanged(const QUrl& url);
    void loadEnded(bool ok);
    void renderProcessEnded(QWebEnginePage::RenderProcessTerminationStatus status, int code);

    QWebEngineView* m_view;
    QWebEnginePage* m_page;
    RenderHandler* m_handler;
    std::shared_ptr<CaptureGate> m_gate;
    QString m_address;
    int m_crashesInARow = 0;
    int m_restarts = 0;
};
