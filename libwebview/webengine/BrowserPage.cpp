/*
 * Answers two engine callbacks: a request for a new window is counted and gets null, so none
 * opens, and of the script console messages only errors are logged.
 */
#include "libwebview/webengine/BrowserPage.h"

#include <QtDebug>

BrowserPage::BrowserPage(QWebEngineProfile* profile, QObject* parent)
    : QWebEnginePage(profile, parent)
{
}

QWebEnginePage* BrowserPage::createWindow(WebWindowType)
{
    ++m_popupsRefused;
    return nullptr;
}

void BrowserPage::javaScriptConsoleMessage(JavaScriptConsoleMessageLevel level, const QString& message, int line,
                                           const QString& source)
{
    if (level == ErrorMessageLevel)
        qDebug().noquote() << "page script error:" << message << source << line;
}
