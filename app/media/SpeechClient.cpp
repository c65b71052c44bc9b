/*
 * Runs a recognition as two chained requests. recognize checks the settings, keeps the recording
 * in m_wav and asks for a token; tokenFinished uses the token to upload the recording;
 * recognitionFinished reads the answer. m_token and m_recognition hold the request in progress, at
 * most one at a time, and each handler clears its pointer before going on. Errors on the way end
 * in fail.
 */
#include "app/media/SpeechClient.h"

#include "app/system/CredentialStore.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QSettings>
#include <QTimer>
#include <QUrlQuery>
#include <QtEndian>

namespace {

// WAV numbers are little-endian whatever the machine: 36 is written as the bytes 24 00 00 00 in
// hexadecimal.
void putLe32(QByteArray& out, quint32 value)
{
    char bytes[4];
    qToLittleEndian(value, bytes);
    out.append(bytes, 4);
}

void putLe16(QByteArray& out, quint16 value)
{
    char bytes[2];
    qToLittleEndian(value, bytes);
    out.append(bytes, 2);
}

// Keeps the scheme, host and port of the setting; a path given there is replaced.
QUrl endpoint(const QUrl& host, const char* path)
{
    QUrl url(host);
    url.setPath(QLatin1String(path));
    return url;
}

} // namespace

SpeechClient::SpeechClient(QObject* parent)
    : QObject(parent), m_settings(storedSettings()), m_network(new QNetworkAccessManager(this))
{
}

SpeechClient::~SpeechClient()
{
    cancel();
}

SpeechClient::Settings SpeechClient::storedSettings()
{
    QSettings settings;
    Settings out;
    out.tokenHost = QUrl(settings.value(QStringLiteral("speechTokenHost")).toString());
    out.recognitionHost = QUrl(settings.value(QStringLiteral("speechRecognitionHost")).toString());
    out.language = settings.value(QStringLiteral("speechLanguage"), defaultLanguage()).toString();
    // A key typed into the settings file moves into the credential store at once.
    const QString typed = settings.value(QStringLiteral("speechSubscriptionKey")).toString();
    if (!typed.isEmpty()) {
        // Stored before the read below, so a newly typed key is already part of the settings
        // returned by this call.
        storeSubscriptionKey(typed);
        settings.remove(QStringLiteral("speechSubscriptionKey"));
        // Writes the removal to the settings file now instead of at some later flush.
        settings.sync();
    }
    out.subscriptionKey = CredentialStore::read(QLatin1String(KeyService), QLatin1String(KeyAccount));
    return out;
}

// An empty key deletes the stored entry.
void SpeechClient::storeSubscriptionKey(const QString& key)
{
    const QString label = QCoreApplication::translate("SpeechClient", "the dictation service");
    if (key.isEmpty())
        CredentialStore::remove(QLatin1String(KeyService), QLatin1String(KeyAccount), label);
    else
        CredentialStore::write(QLatin1String(KeyService), QLatin1String(KeyAccount), key, label);
}

QString SpeechClient::defaultLanguage()
{
    const QLocale locale = QLocale::system();
    // The C locale names no real language, so it gets a fixed default. Other names only change
    // their separator: de_DE becomes de-DE.
    if (locale.language() == QLocale::C)
        return QStringLiteral("en-US");
    return locale.name().replace(QLatin1Char('_'), QLatin1Char('-'));
}

bool SpeechClient::isAllowedHost(const QUrl& host)
{
    if (!host.isValid() || host.host().isEmpty())
        return false;
    if (host.scheme() == QLatin1String("https"))
        return true;
    if (host.scheme() != QLatin1String("http"))
        return false;
    // QHostAddress parses numeric addresses and does not look up names, so plain HTTP to
    // "localhost" is refused while a numeric loopback address passes.
    const QHostAddress address(host.host());
    return !address.isNull() && address.isLoopback();
}

QByteArray SpeechClient::wavHeader(int dataSize)
{
    QByteArray header;
    header.reserve(44);
    header.append("RIFF", 4);
    // The RIFF size leaves out its own 8-byte start: the other 36 header bytes plus the samples,
    // so 64000 bytes of sound give 64036.
    putLe32(header, quint32(dataSize) + 36);
    header.append("WAVE", 4);
    header.append("fmt ", 4);
    putLe32(header, 16);
    putLe16(header, 1);     // PCM
    putLe16(header, 1);     // mono
    putLe32(header, 16000); // samples per second
    putLe32(header, 32000); // bytes per second
    putLe16(header, 2);     // bytes per frame
    putLe16(header, 16);    // bits per sample
    header.append("data", 4);
    putLe32(header, quint32(dataSize));
    return header;
}

QString SpeechClient::recognisedText(const QByteArray& reply, bool* found)
{
    // A reply that is not a JSON object yields an empty one, so the status is missing and the
    // result is "not found". found may be null.
    const QJsonObject object = QJsonDocument::fromJson(reply).object();
    const QJsonValue status = object.value(QStringLiteral("RecognitionStatus"));
    const bool success = status.isString() && status.toString() == QLatin1String("Success");
    if (found)
        *found = success;
    return success ? object.value(QStringLiteral("DisplayText")).toString() : QString();
}

QNetworkReply* SpeechClient::post(const QUrl& url, const QList<QPair<QByteArray, QByteArray>>& headers,
                                  const QByteArray& body)
{
    QNetworkRequest request(url);
    for (const auto& header : headers)
        request.setRawHeader(header.first, header.second);
    request.setTransferTimeout(m_settings.timeoutMs);
    // Redirects are not followed, because the request carries the key and the new host would not
    // have passed isAllowedHost. A 3xx answer then counts as an error in replyError.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    return m_network->post(request, body);
}

// Transport errors and answers other than 2xx.
QString SpeechClient::replyError(QNetworkReply* reply)
{
    if (reply->error() != QNetworkReply::NoError)
        return reply->errorString();
    // A reply without a status code reads as 0 and is rejected too.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (status < 200 || status > 299)
        return tr("the service answered %1").arg(status);
    return QString();
}

void SpeechClient::cancel()
{
    for (QPointer<QNetworkReply>* reply : {&m_token, &m_recognition}) {
        if (QNetworkReply* r = reply->data()) {
            // Disconnected before the abort, because abort emits finished and would otherwise run
            // the handler of the request being dropped.
            r->disconnect(this);
            r->abort();
            r->deleteLater();
        }
        *reply = nullptr;
    }
    m_wav.clear();
}

void SpeechClient::fail(const QString& reason)
{
    qWarning().noquote() << "Speech recognition failed:" << reason;
    // Deferred to the event loop, so that failed is not emitted inside recognize, where the caller
    // may still be busy. With this as context, the call lapses if the client is destroyed first.
    QTimer::singleShot(0, this, [this, reason] { emit failed(reason); });
}

void SpeechClient::recognize(const QByteArray& wav)
{
    // Comes first because the pointers and m_wav have room for one recognition only.
    cancel();
    if (m_settings.subscriptionKey.isEmpty())
        return fail(tr("no subscription key is stored"));
    // Both hosts are checked before anything is sent, since each of the two requests carries the
    // subscription key.
    if (!isAllowedHost(m_settings.tokenHost) || !isAllowedHost(m_settings.recognitionHost))
        return fail(tr("the speech service's address is not set or not secure"));
    m_wav = wav;
    const QByteArray key = m_settings.subscriptionKey.toUtf8();
    m_token = post(endpoint(m_settings.tokenHost, TokenPath),
                   {{"Content-Type", "application/x-www-form-urlencoded"}, {"Ocp-Apim-Subscription-Key", key}},
                   QByteArrayLiteral("{}"));
    connect(m_token.data(), &QNetworkReply::finished, this, &SpeechClient::tokenFinished);
}

void SpeechClient::tokenFinished()
{
    QNetworkReply* reply = m_token.data();
    // Released at once, so cancel no longer touches a reply that has finished. Its deletion is
    // deferred because this slot runs from the reply's own signal.
    m_token = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    const QString error = replyError(reply);
    if (!error.isEmpty()) {
        m_wav.clear();
        return fail(tr("token request: %1").arg(error));
    }
    QByteArray token = reply->readAll();
    // The token goes into a header value, so it is cut at the first zero byte.
    const int nul = token.indexOf('\0');
    if (nul >= 0)
        token.truncate(nul);
    QUrl url = endpoint(m_settings.recognitionHost, RecognitionPath);
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("language"), m_settings.language);
    query.addQueryItem(QStringLiteral("format"), QStringLiteral("simple"));
    url.setQuery(query);
    m_recognition = post(url,
                         {{"Accept", "application/json;text/xml"},
                          {"Content-Type", "audio/wav; codecs=audio/pcm; samplerate=16000"},
                          {"Ocp-Apim-Subscription-Key", m_settings.subscriptionKey.toUtf8()},
                          {"Authorization", "Bearer " + token}},
                         m_wav);
    // The request holds its own reference to the implicitly shared bytes, so clearing the member
    // does not affect the upload.
    m_wav.clear();
    connect(m_recognition.data(), &QNetworkReply::finished, this, &SpeechClient::recognitionFinished);
}

void SpeechClient::recognitionFinished()
{
    QNetworkReply* reply = m_recognition.data();
    // Cleared before any signal goes out, so isBusy is false for the listeners and one of them may
    // start the next recognition directly.
    m_recognition = nullptr;
    if (!reply)
        return;
    reply->deleteLater();
    const QString error = replyError(reply);
    if (!error.isEmpty())
        return fail(tr("recognition request: %1").arg(error));
    bool found = false;
    const QString text = recognisedText(reply->readAll(), &found);
    // A proper answer without a recognised text counts as recognized with an empty string; failed
    // is kept for transport and status errors.
    emit recognized(found ? text : QString());
}
