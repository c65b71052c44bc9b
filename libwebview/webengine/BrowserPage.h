#pragma once
// The page of one browser: refuses every popup (window.open and target="_blank" open nothing)
// and says how many it refused. Lives on the user-interface thread, owned by its view.

#include <QWebEnginePage>

class BrowserPage : public QWebEnginePage {
    Q_OBJECT
public:
    BrowserPage(QWebEngineProfile* profile, QObject* parent);
    int popupsRefused() const { return m_popupsRefused; }

protected:
    QWebEnginePage* createWindow(WebWindowType type) override;
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                  const QString& source) override;

private:
    int m_popupsRefused = 0;
};
