/*
 * Draws characters from the system's random generator, and compares addresses without their query
 * and fragment.
 */
#include "app/outputs/providers/SignInCheck.h"

#include <QRandomGenerator>

namespace SignInCheck {

QString randomText(int length)
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    QString text;
    text.reserve(length);
    // The size less one leaves out the closing zero byte: 66 characters, indexes 0 to 65.
    for (int i = 0; i < length; ++i)
        text += QLatin1Char(alphabet[QRandomGenerator::system()->bounded(int(sizeof(alphabet) - 1))]);
    return text;
}

bool isRedirect(const QUrl& url, const QUrl& redirect)
{
    return url.scheme() == redirect.scheme() && url.host() == redirect.host() && url.port(-1) == redirect.port(-1)
        && url.path() == redirect.path();
}

} // namespace SignInCheck
