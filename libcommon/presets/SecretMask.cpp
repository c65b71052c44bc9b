#include "libcommon/presets/SecretMask.h"

#include "libcommon/presets/CodecPreset.h"

#include <QRegularExpression>

namespace {

bool isRtmpScheme(const QString& scheme)
{
    return scheme.startsWith(QLatin1String("rtmp"), Qt::CaseInsensitive);
}

bool isSecretQueryName(const QString& name)
{
    static const QStringList names = {
        "key", "streamkey", "stream_key", "stream-key", "passphrase", "password", "passwd", "pass",
        "pwd", "token", "access_token", "auth", "authorization", "secret", "sig", "signature", "streamid",
    };
    return names.contains(name.toLower());
}

QString maskQuery(const QString& query)
{
    // query without its leading "?"
    QStringList items = query.split(QLatin1Char('&'));
    for (QString& item : items) {
        const int equals = item.indexOf(QLatin1Char('='));
        if (equals > 0 && isSecretQueryName(item.left(equals)) && equals + 1 < item.size())
            item = item.left(equals + 1) + SecretMask::mask();
    }
    return items.join(QLatin1Char('&'));
}

const QRegularExpression& urlPattern()
{
    // scheme :// authority path ?query #fragment, ending at white space or a quote
    static const QRegularExpression re(QStringLiteral(
        R"(([A-Za-z][A-Za-z0-9+.\-]*)://([^\s/?#"'<>]*)([^\s?#"'<>]*)(\?[^\s#"'<>]*)?(#[^\s"'<>]*)?)"));
    return re;
}

QString maskMatch(const QRegularExpressionMatch& m)
{
    const QString scheme = m.captured(1);
    QString authority = m.captured(2);
    QString path = m.captured(3);
    QString query = m.captured(4);
    const QString fragment = m.captured(5);

    const int at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        authority = SecretMask::mask() + authority.mid(at);

    if (isRtmpScheme(scheme)) {
        // "/app/key...": everything after the application is the stream key.
        const int second = path.indexOf(QLatin1Char('/'), 1);
        if (path.startsWith(QLatin1Char('/')) && second > 0 && second + 1 < path.size())
            path = path.left(second + 1) + SecretMask::mask();
    }
    if (query.size() > 1)
        query = QLatin1Char('?') + maskQuery(query.mid(1));

    return scheme + QStringLiteral("://") + authority + path + query + fragment;
}

} // namespace

QString SecretMask::url(const QString& address)
{
    return text(address);
}

QString SecretMask::text(const QString& message, const QStringList& secrets)
{
    QString result;
    result.reserve(message.size());
    int last = 0;
    QRegularExpressionMatchIterator it = urlPattern().globalMatch(message);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += message.midRef(last, m.capturedStart() - last);
        result += maskMatch(m);
        last = m.capturedEnd();
    }
    result += message.midRef(last);

    for (const QString& secret : secrets) {
        if (!secret.isEmpty() && secret != mask())
            result.replace(secret, mask());
    }
    return result;
}

QStringList SecretMask::secretsOf(const CodecPreset& preset)
{
    QStringList secrets;
    const CodecModel::Streaming& s = *preset.streaming();
    if (!s.key.isEmpty())
        secrets << s.key;
    if (!s.password.isEmpty())
        secrets << s.password;
    return secrets;
}

QString SecretMask::streamAddress(const CodecPreset& preset)
{
    const CodecModel::Streaming& s = *preset.streaming();
    QString address = s.url + QLatin1Char('/');
    if (!s.key.isEmpty())
        address += mask();
    return text(address, secretsOf(preset));
}
