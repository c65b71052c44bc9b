#pragma once
// Which stored cookies a sign-out deletes: a cookie goes when its domain, as stored, contains
// one of the words lower-cased (a plain, case-sensitive substring search, so an empty word
// matches every domain and an empty list none). Also the host rule that picks the cookies of
// one address. Pure; any thread.

#include <QList>
#include <QString>

class BrowserCookie {
public:
    explicit BrowserCookie(const QList<QString>& names) : names(names) {}

    // True when the cookie of this domain is to be deleted.
    bool visit(const QString& domain) const;

    // True when a cookie stored for domain (with or without a leading dot) is sent to host.
    static bool domainMatchesHost(const QString& domain, const QString& host);

private:
    QList<QString> names;
};
