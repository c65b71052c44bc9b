#pragma once
// Answers requests of the local scheme from files below one served folder: the URL's path is
// decoded, resolved inside the folder (anything leading out of it is refused as not found),
// and the file is handed to the page with the MIME type of its extension.
// Threads: user-interface thread (Qt WebEngine calls requestStarted there).

#include <QString>
#include <QWebEngineUrlSchemeHandler>

class BrowserSchemeHandler : public QWebEngineUrlSchemeHandler {
    Q_OBJECT
public:
    BrowserSchemeHandler(const QString& root, QObject* parent);
    void requestStarted(QWebEngineUrlRequestJob* job) override;

private:
    QString m_root;
};
