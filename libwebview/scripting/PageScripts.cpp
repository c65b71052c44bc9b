/*
 * Builds JavaScript as text and runs none of it. message() turns a bridge name and its arguments
 * into a script, with callHandler() and literal() making the pieces, and styleLinkScript() wraps
 * the address from styleAddress(). An unknown name comes back unclaimed with an empty script.
 */
#include "libwebview/scripting/PageScripts.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace PageScripts {

namespace {

// A JavaScript string literal of text.
QString literal(const QString& text)
{
    // The text is wrapped in an array so that JSON does the quoting and escaping; cutting the
    // first and last byte turns ["a"] into "a".
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

QString callHandler(const char* member, bool value)
{
    return QStringLiteral("if (window.obsstudio && typeof window.obsstudio.%1 === 'function') "
                          "window.obsstudio.%1(%2);")
        .arg(QLatin1String(member), value ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace

QString styleAddress(const QString& styleText)
{
    return QStringLiteral("data:text/css;charset=utf-8;base64,") + QString::fromLatin1(styleText.toUtf8().toBase64());
}

QString styleLinkScript(const QString& styleText)
{
    // The address can stand between single quotes because base64 contains none, whatever the style
    // text holds.
    return QStringLiteral("var link = document.createElement('link');") +
           QStringLiteral("link.setAttribute('rel', 'stylesheet');") +
           QStringLiteral("link.setAttribute('type', 'text/css');") + QStringLiteral("link.setAttribute('href', '") +
           styleAddress(styleText) + QStringLiteral("');") +
           QStringLiteral("document.getElementsByTagName('head')[0].appendChild(link);");
}

Message message(const QString& name, const QVariantList& arguments)
{
    Message result;
    if (name == QLatin1String("Visibility") || name == QLatin1String("Active")) {
        result.claimed = true;
        // A missing argument is an invalid QVariant and reads as false.
        const bool value = arguments.value(0).toBool();
        result.script = callHandler(name == QLatin1String("Visibility") ? "onVisibilityChange" : "onActiveChange", value);
    } else if (name == QLatin1String("DispatchJSEvent")) {
        result.claimed = true;
    } else if (name == QLatin1String("executeCallback")) {
        result.claimed = true;
        const int number = arguments.value(0).toInt();
        // The function leaves the table before it is called, so a second message with its number
        // finds nothing, even if the call throws. The text is filled in last, so a "%1" inside it
        // stays untouched.
        result.script = QStringLiteral("(function(){var m = window.__tornquilCallbacks;"
                                       "if (!m || typeof m[%1] !== 'function') return;"
                                       "var f = m[%1]; delete m[%1]; f(%2);})();")
                            .arg(number)
                            .arg(literal(arguments.value(1).toString()));
    }
    return result;
}

} // namespace PageScripts
