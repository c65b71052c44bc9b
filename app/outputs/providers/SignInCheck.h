#pragma once
// What the browser sign-ins share: the random state a sign-in page is opened with, and the test
// that an address the sign-in browser reached is the configured redirect (scheme, host, port and
// path), the only address whose code or token counts.

#include <QString>
#include <QUrl>

namespace SignInCheck {

// A random text of unreserved URL characters.
QString randomText(int length);
// Whether url is the redirect address: same scheme, host, port and path.
bool isRedirect(const QUrl& url, const QUrl& redirect);

} // namespace SignInCheck
