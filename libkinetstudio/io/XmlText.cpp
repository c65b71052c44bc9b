/*
 * Builds the escaped copy in one pass over the UTF-16 units of the input, so the ampersands of
 * inserted entities are not escaped again.
 */
#include "libkinetstudio/io/XmlText.h"

namespace KStudio::XmlText {

QString escape(const QString& text)
{
    QString out;
    out.reserve(text.size() + text.size() / 8);
    for (const QChar c : text) {
        switch (c.unicode()) {
        case '&':
            out += QLatin1String("&amp;");
            break;
        case '<':
            out += QLatin1String("&lt;");
            break;
        case '>':
            out += QLatin1String("&gt;");
            break;
        case '"':
            out += QLatin1String("&quot;");
            break;
        case '\t':
            out += QLatin1String("&#x9;");
            break;
        case '\n':
            out += QLatin1String("&#xA;");
            break;
        case '\r':
            out += QLatin1String("&#xD;");
            break;
        default:
            // Surrogate halves pass unchanged, so characters stored as pairs survive; U+FFFE and
            // U+FFFF are dropped because XML 1.0 does not allow them.
            if (c.unicode() >= 0x20 && c.unicode() != 0xfffe && c.unicode() != 0xffff)
                out += c;
        }
    }
    return out;
}

} // namespace KStudio::XmlText
