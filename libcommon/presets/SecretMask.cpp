#include "libcommon/presets/SecretMask.h"

#include "libcommon/presets/CodecPreset.h"

#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace {

bool isRtmpScheme(const QString& scheme)
{
    return scheme.startsWith(QLatin1String("rtmp"), Qt::CaseInsensitive);
}

bool isSrtScheme(const QString& scheme)
{
    return scheme.compare(QLatin1String("srt"), Qt::CaseInsensitive) == 0;
}

// A query item that carries a credential, a signature or a token, by what its name says rather
// than by a fixed list: "X-Amz-Signature", "X-Amz-Credential", "hdnts", "wmsAuthSign", "token",
// "access_token", "passphrase", "streamid" ... A signed address is signed over all its items,
// so one such item makes every value of the query secret.
bool carriesSecret(const QString& name)
{
    QString n = name.toLower();
    n.remove(QLatin1Char('-'));
    n.remove(QLatin1Char('_'));
    static const char* const parts[] = {"sig", "token", "auth", "cred", "secret", "pass", "pwd", "key",
                                        "hmac", "hdnts", "hdnea", "hdntl", "policy", "session", "jwt",
                                        "streamid", "nonce"};
    for (const char* part : parts)
        if (n.contains(QLatin1String(part)))
            return true;
    return false;
}

// The SRT options that hold secrets; SRT's other options (latency, mode ...) stay readable.
bool isSrtSecret(const QString& name)
{
    const QString n = name.toLower();
    return n == QLatin1String("streamid") || n == QLatin1String("passphrase") || carriesSecret(n);
}

bool isKnownSecret(const QString& text, const QStringList& secrets)
{
    if (text.isEmpty())
        return false;
    for (const QString& secret : secrets)
        if (!secret.isEmpty() && text == secret)
            return true;
    return false;
}

QString maskQuery(const QString& query, bool srt, const QStringList& secrets)
{
    // query without its leading "?" (or "#")
    QStringList items = query.split(QLatin1Char('&'));
    bool signedQuery = false;
    if (!srt)
        for (const QString& item : items) {
            const int equals = item.indexOf(QLatin1Char('='));
            if (carriesSecret(equals > 0 ? item.left(equals) : item))
                signedQuery = true;
        }
    for (QString& item : items) {
        const int equals = item.indexOf(QLatin1Char('='));
        if (equals <= 0 || equals + 1 >= item.size())
            continue;
        const QString name = item.left(equals);
        const QString value = item.mid(equals + 1);
        const bool secret = srt ? isSrtSecret(name) : signedQuery;
        if (secret || isKnownSecret(value, secrets))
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

QString maskMatch(const QRegularExpressionMatch& m, const QStringList& secrets)
{
    const QString scheme = m.captured(1);
    QString authority = m.captured(2);
    QString path = m.captured(3);
    QString query = m.captured(4);
    QString fragment = m.captured(5);
    // punctuation that ends a sentence after an address is not part of it ("rtmp://h/app/k: ...")
    QString tail;
    for (QString* last : {&fragment, &query, &path, &authority}) {
        if (last->isEmpty())
            continue;
        while (last->size() > 1 && QStringLiteral(":,.;)]").contains(last->back())) {
            tail.prepend(last->back());
            last->chop(1);
        }
        break;
    }

    const int at = authority.lastIndexOf(QLatin1Char('@'));
    if (at >= 0)
        authority = SecretMask::mask() + authority.mid(at);

    if (isRtmpScheme(scheme)) {
        // "/app/key...": everything after the application is the stream key.
        const int second = path.indexOf(QLatin1Char('/'), 1);
        if (path.startsWith(QLatin1Char('/')) && second > 0 && second + 1 < path.size())
            path = path.left(second + 1) + SecretMask::mask();
    }
    const int lastSlash = path.lastIndexOf(QLatin1Char('/'));
    if (lastSlash >= 0 && isKnownSecret(path.mid(lastSlash + 1), secrets))
        path = path.left(lastSlash + 1) + SecretMask::mask(); // ".../ingest/<key>"
    const bool srt = isSrtScheme(scheme);
    if (srt && !fragment.isEmpty()) {
        // SRT stream ids are often written unencoded: "streamid=#!::r=live,m=publish"
        query += fragment;
        fragment.clear();
    }
    if (query.size() > 1)
        query = QLatin1Char('?') + maskQuery(query.mid(1), srt, secrets);
    if (fragment.size() > 1 && fragment.contains(QLatin1Char('=')))
        fragment = QLatin1Char('#') + maskQuery(fragment.mid(1), srt, secrets);

    return scheme + QStringLiteral("://") + authority + path + query + fragment + tail;
}

} // namespace

QString SecretMask::strip(const QString& address)
{
    QUrl url(address, QUrl::StrictMode);
    if (address.isEmpty() || !url.isValid() || url.scheme().isEmpty() || !address.contains(QLatin1String("://")))
        return address;
    bool changed = false;
    if (!url.userInfo().isEmpty()) {
        url.setUserInfo(QString());
        changed = true;
    }
    if (url.hasQuery()) {
        const bool srt = isSrtScheme(url.scheme());
        const QList<QPair<QString, QString>> items = QUrlQuery(url).queryItems(QUrl::FullyEncoded);
        bool signedQuery = false;
        for (const auto& item : items)
            signedQuery = signedQuery || (!srt && carriesSecret(item.first));
        QUrlQuery kept;
        for (const auto& item : items)
            if (!signedQuery && !(srt && isSrtSecret(item.first)))
                kept.addQueryItem(item.first, item.second);
        if (kept.queryItems().size() != items.size()) {
            changed = true;
            if (kept.isEmpty())
                url.setQuery(QString());
            else
                url.setQuery(kept);
        }
    }
    return changed ? url.toString(QUrl::FullyEncoded) : address;
}

QString SecretMask::url(const QString& address)
{
    return text(address);
}

QString SecretMask::text(const QString& message, const QStringList& secrets)
{
    QStringList known;
    for (const QString& secret : secrets)
        if (!secret.isEmpty() && secret != mask())
            known << secret;
    QString result;
    result.reserve(message.size());
    int last = 0;
    QRegularExpressionMatchIterator it = urlPattern().globalMatch(message);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        result += message.midRef(last, m.capturedStart() - last);
        result += maskMatch(m, known);
        last = m.capturedEnd();
    }
    result += message.midRef(last);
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
