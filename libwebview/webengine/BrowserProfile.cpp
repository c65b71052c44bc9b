/*
 * Sets up one web engine profile, on disk when both folders pass the ownership check and in memory
 * otherwise, and mirrors its cookie store in m_cookies. Changes run one way: setting and deleting
 * go to the store, and the list changes only when the store reports it, so a cookie just set may
 * not be listed yet. Both deleting methods choose from that list and so reach only cookies already
 * reported.
 */
#include "libwebview/webengine/BrowserProfile.h"

#include "libwebview/browser/BrowserApp.h"
#include "libwebview/cookies/BrowserCookie.h"
#include "libwebview/webengine/BrowserSchemeHandler.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QWebEngineCookieStore>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QtDebug>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder only its owner may enter: created 0700, refused when someone else owns it.
bool privateFolder(const QString& path)
{
    if (path.isEmpty() || !QDir().mkpath(path))
        return false;
    struct stat info {};
    // mkpath also succeeds for a folder that already exists, so its owner is compared with the
    // effective user before the mode is changed.
    if (::stat(QFile::encodeName(path).constData(), &info) != 0 || info.st_uid != geteuid()) {
        qWarning() << "browser folder not owned by this user:" << path;
        return false;
    }
    ::chmod(QFile::encodeName(path).constData(), 0700);
    return true;
}

} // namespace

BrowserProfile::BrowserProfile(const QString& storageFolder, const QString& localRoot)
{
    // One refused folder is enough for the in-memory profile; if storage is refused, the cache
    // folder is not even created.
    const bool stored = privateFolder(storageFolder + "/storage") && privateFolder(storageFolder + "/cache");
    if (stored) {
        m_profile = new QWebEngineProfile(QStringLiteral("Tornquil"), this);
        m_profile->setPersistentStoragePath(storageFolder + "/storage");
        m_profile->setCachePath(storageFolder + "/cache");
    } else {
        // Nowhere safe to keep cookies: the session keeps them in memory only.
        m_profile = new QWebEngineProfile(this);
    }
    m_profile->settings()->setAttribute(QWebEngineSettings::PlaybackRequiresUserGesture, false);
    m_profile->settings()->setAttribute(QWebEngineSettings::ShowScrollBars, false);
    if (BrowserApp::schemeRegistered()) {
        m_scheme = new BrowserSchemeHandler(localRoot, this);
        m_profile->installUrlSchemeHandler(BrowserApp::kLocalScheme, m_scheme);
    }
    QWebEngineCookieStore* store = m_profile->cookieStore();
    connect(store, &QWebEngineCookieStore::cookieAdded, this, &BrowserProfile::added);
    connect(store, &QWebEngineCookieStore::cookieRemoved, this, &BrowserProfile::removed);
    // Comes after the connections, so that the reports of cookies already stored reach the mirror.
    store->loadAllCookies();
}

BrowserProfile::~BrowserProfile()
{
    if (m_scheme)
        m_profile->removeUrlSchemeHandler(m_scheme);
    // Deleted here, while m_cookies still exists and before the QObject base deletes the remaining
    // children, the scheme handler among them.
    delete m_profile;
}

void BrowserProfile::added(const QNetworkCookie& cookie)
{
    // A cookie with the same name, domain and path replaces its older entry, so a changed value is
    // not listed twice.
    removed(cookie);
    m_cookies.append(cookie);
}

void BrowserProfile::removed(const QNetworkCookie& cookie)
{
    // Runs backwards, so removeAt shifts only entries already checked.
    for (int i = m_cookies.size() - 1; i >= 0; --i) {
        if (m_cookies[i].hasSameIdentifier(cookie))
            m_cookies.removeAt(i);
    }
}

void BrowserProfile::setWebCookie(const QString& domain, const QString& url, const QString& name,
                                  const QString& value)
{
    QNetworkCookie cookie(name.toUtf8(), value.toUtf8());
    cookie.setDomain(domain);
    cookie.setPath(QStringLiteral("/"));
    cookie.setExpirationDate(QDateTime(QDate(2200, 4, 11), QTime(0, 0), Qt::UTC));
    m_profile->cookieStore()->setCookie(cookie, QUrl(url));
}

void BrowserProfile::clearWebCookie(const QString& url, const QString& name)
{
    const QUrl address(url);
    // Loops over a copy, because a removal reported during the loop would change m_cookies.
    for (const QNetworkCookie& cookie : QList<QNetworkCookie>(m_cookies)) {
        if (cookie.name() == name.toUtf8() && BrowserCookie::domainMatchesHost(cookie.domain(), address.host()))
            m_profile->cookieStore()->deleteCookie(cookie, address);
    }
}

void BrowserProfile::deleteCookies(const QList<QString>& words)
{
    const BrowserCookie visitor(words);
    for (const QNetworkCookie& cookie : QList<QNetworkCookie>(m_cookies)) {
        if (visitor.visit(cookie.domain()))
            m_profile->cookieStore()->deleteCookie(cookie);
    }
}
