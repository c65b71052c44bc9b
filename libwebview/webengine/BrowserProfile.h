#pragma once
// The one browser profile of the process, shared by every page: its storage and cache in
// per-user folders (mode 0700), the local scheme's handler, page settings, and the cookie
// store with a mirror of its cookies (filled from the store's own reports), through which the
// sign-out deletes cookies by domain words.
//
// Threads: user-interface thread only. Pages must be deleted before their profile.

#include <QList>
#include <QNetworkCookie>
#include <QObject>
#include <QString>

class BrowserSchemeHandler;
class QWebEngineProfile;

class BrowserProfile : public QObject {
    Q_OBJECT
public:
    BrowserProfile(const QString& storageFolder, const QString& localRoot);
    ~BrowserProfile() override;

    QWebEngineProfile* profile() const { return m_profile; }

    // A cookie of name and value for domain, path "/", expiring on 11 April 2200, set as if by url.
    void setWebCookie(const QString& domain, const QString& url, const QString& name, const QString& value);
    // Deletes the cookies of that name that url's host would be sent.
    void clearWebCookie(const QString& url, const QString& name);
    // Deletes every cookie whose domain contains one of the words lower-cased; all deletions
    // are issued before it returns.
    void deleteCookies(const QList<QString>& words);
    // The cookies the store has reported and not yet removed.
    QList<QNetworkCookie> cookies() const { return m_cookies; }

private:
    void added(const QNetworkCookie& cookie);
    void removed(const QNetworkCookie& cookie);

    QWebEngineProfile* m_profile = nullptr;
    BrowserSchemeHandler* m_scheme = nullptr;
    QList<QNetworkCookie> m_cookies;
};
