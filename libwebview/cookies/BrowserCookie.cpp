/*
 * Compares cookie domains as plain text, with no lookup and no public-suffix rule.
 */
#include "libwebview/cookies/BrowserCookie.h"

bool BrowserCookie::visit(const QString& domain) const
{
    for (const QString& name : names) {
        if (domain.contains(name.toLower(), Qt::CaseSensitive))
            return true;
    }
    return false;
}

bool BrowserCookie::domainMatchesHost(const QString& domain, const QString& host)
{
    const QString bare = (domain.startsWith('.') ? domain.mid(1) : domain).toLower();
    const QString h = host.toLower();
    if (bare.isEmpty() || h.isEmpty())
        return false;
    // The added dot keeps whole labels: shop.test matches a.shop.test but not myshop.test.
    return h == bare || h.endsWith('.' + bare);
}
