#include "app/outputs/providers/Provider.h"

#include "app/outputs/providers/ReplyWait.h"
#include "app/outputs/providers/ServiceSettings.h"
#include "app/outputs/providers/SignInCheck.h"

#include <QCoreApplication>
#include <QDebug>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QUrlQuery>

namespace {

const int channelType = qRegisterMetaType<Channel>("Channel");
const int oauthType = qRegisterMetaType<OAuth>("OAuth");
const int pageType = qRegisterMetaType<Page>("Page");

} // namespace

bool ChannelDesc::operator==(const ChannelDesc& other) const
{
    return id == other.id && title == other.title && description == other.description && privacy == other.privacy
        && startTime == other.startTime && endTime == other.endTime && tags == other.tags
        && category == other.category && isDefault == other.isDefault && liveChatId == other.liveChatId;
}

void ViewInterface::debugStringList(const QString&, const QStringList&) {}
void ViewInterface::debugJsonObject(const QString&, const QJsonObject&) {}
void ViewInterface::debugJsonArray(const QString&, const QJsonArray&) {}

Provider::Provider(ViewInterface* view, const QString& name)
    : m_view(view)
    , m_name(name)
    , m_displayName(QCoreApplication::translate("QObject", name.toUtf8().constData()))
{
    Q_UNUSED(channelType);
    Q_UNUSED(oauthType);
    Q_UNUSED(pageType);
}

Provider::~Provider() = default;

bool Provider::authorize(const QString& userId, const QString& password)
{
    m_auth.userId = userId;
    m_auth.password = password;
    return true;
}

bool Provider::webAuthorize(const QUrl&)
{
    return true;
}

const ChannelDesc* Provider::currentChannelDesc(const QString& id)
{
    const QList<ChannelDesc>& descs = channelDescs();
    for (const ChannelDesc& desc : descs) {
        if (desc.id == id)
            return &desc;
    }
    return nullptr;
}

int Provider::eventFlags(bool) const
{
    return int(m_flags);
}

QString Provider::redacted(const QUrl& url)
{
    return url.toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
}

QByteArray Provider::send(Method method, const QNetworkRequest& request, const QByteArray& body)
{
    m_transportError.clear();
    QNetworkAccessManager* manager = m_view ? m_view->networkManager() : nullptr;
    if (!manager) {
        m_transportError = QStringLiteral("no network access");
        return {};
    }
    QPointer<QNetworkReply> reply;
    switch (method) {
    case Method::Get:
        reply = manager->get(request);
        break;
    case Method::Put:
        reply = manager->put(request, body);
        break;
    case Method::Post:
        reply = manager->post(request, body);
        break;
    case Method::Delete:
        reply = manager->deleteResource(request);
        break;
    }
    QPointer<Provider> self(this);
    const QUrl url = request.url();
    waitForReply(reply, m_requestTimeout);
    if (!self) {
        // The provider went while the request waited: release the reply, touch nothing else.
        if (reply) {
            reply->abort();
            reply->deleteLater();
        }
        return {};
    }
    if (!reply) {
        m_transportError = QStringLiteral("the request was cancelled");
        return {};
    }
    QByteArray data;
    if (!reply->isFinished()) {
        qWarning().noquote() << "Request timed out:" << redacted(url);
        m_transportError = QStringLiteral("no answer within %1 ms").arg(m_requestTimeout);
        reply->abort();
    } else {
        data = reply->readAll();
        m_transportError = failureOf(reply);
        if (!m_transportError.isEmpty())
            qWarning().noquote() << "Request failed:" << redacted(url) << m_transportError;
    }
    reply->deleteLater();
    return data;
}

QString Provider::failureOf(const QNetworkReply* reply)
{
    const QUrl url = reply->request().url();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString failure;
    if (reply->error() != QNetworkReply::NoError && status == 0)
        failure = reply->errorString().remove(url.toString()).remove(url.query()).trimmed();
    else if (status >= 400)
        failure = QStringLiteral("HTTP %1").arg(status);
    if (failure.isEmpty() && reply->error() != QNetworkReply::NoError && status < 400)
        failure = QStringLiteral("network error %1").arg(int(reply->error()));
    return failure;
}

void Provider::noteReply(const QNetworkReply* reply)
{
    m_transportError = reply ? failureOf(reply) : QStringLiteral("the request was cancelled");
    if (!m_transportError.isEmpty() && reply)
        qWarning().noquote() << "Request failed:" << redacted(reply->request().url()) << m_transportError;
}

QJsonObject Provider::get(const QNetworkRequest& request)
{
    return QJsonDocument::fromJson(send(Method::Get, request, {})).object();
}

QJsonObject Provider::put(const QNetworkRequest& request, const QByteArray& body)
{
    return QJsonDocument::fromJson(send(Method::Put, request, body)).object();
}

QJsonObject Provider::post(const QNetworkRequest& request, const QByteArray& body)
{
    return QJsonDocument::fromJson(send(Method::Post, request, body)).object();
}

QJsonObject Provider::deleteResource(const QNetworkRequest& request)
{
    return QJsonDocument::fromJson(send(Method::Delete, request, {})).object();
}

QJsonArray Provider::getArray(const QNetworkRequest& request)
{
    return QJsonDocument::fromJson(send(Method::Get, request, {})).array();
}

bool Provider::errorCheck(const QJsonObject& reply, const QString& context)
{
    const QJsonValue error = reply.value(QStringLiteral("error"));
    const QJsonValue description = reply.value(QStringLiteral("error_description"));
    if (error.isString() || description.isString()) {
        m_errorString = context + QLatin1Char(',') + error.toString() + QLatin1Char('\n') + description.toString();
        return true;
    }
    const QJsonValue message = reply.value(QStringLiteral("error_msg"));
    if (message.isString()) {
        m_errorString = context + QLatin1Char(',') + error.toString() + QLatin1Char('\n') + message.toString();
        return true;
    }
    const QJsonObject inner = error.toObject();
    if (inner.value(QStringLiteral("error")).isObject()) {
        m_errorString = context + QLatin1Char(',') + inner.value(QStringLiteral("message")).toString();
        return true;
    }
    const QString innerDescription = inner.value(QStringLiteral("error_description")).toString();
    if (!innerDescription.isEmpty()) {
        m_errorString = context + QLatin1Char(',') + innerDescription;
        return true;
    }
    const QString innerMessage = inner.value(QStringLiteral("message")).toString();
    if (!innerMessage.isEmpty()) {
        m_errorString = context + QLatin1Char(',') + innerMessage;
        return true;
    }
    if (!m_transportError.isEmpty()) {
        // The dialog splits the text at commas: the reason must not hold one.
        QString reason = m_transportError;
        reason.replace(QLatin1Char(','), QLatin1Char(';'));
        m_errorString = context + QLatin1Char(',') + reason;
        return true;
    }
    return false;
}

QByteArray Provider::formBody(const QList<QPair<QString, QString>>& items)
{
    QByteArray body;
    for (const auto& item : items) {
        if (!body.isEmpty())
            body += '&';
        body += QUrl::toPercentEncoding(item.first) + '=' + QUrl::toPercentEncoding(item.second);
    }
    return body;
}

QNetworkRequest Provider::formRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/x-www-form-urlencoded"));
    return request;
}

QNetworkRequest Provider::jsonRequest(const QUrl& url)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QStringLiteral("application/json"));
    return request;
}

void Provider::readClient(const QString& service)
{
    m_auth.clientId = ServiceSettings::clientValue(service, QStringLiteral("clientId"));
    m_auth.clientSecret = ServiceSettings::clientValue(service, QStringLiteral("clientSecret"));
}

QString Provider::encoded(const QString& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

bool Provider::requestStep(const QString& context, const std::function<QJsonObject()>& request, QJsonObject* reply)
{
    QPointer<Provider> alive(this);
    const QJsonObject answer = request();
    if (!alive)
        return false;
    m_view->debugJsonObject(context, answer);
    if (errorCheck(answer, context))
        return false;
    if (reply)
        *reply = answer;
    return true;
}

bool Provider::revokeToken(const std::function<QJsonObject()>& request)
{
    if (!requestStep(QStringLiteral("revokeObj"), request))
        return false;
    m_auth.accessToken.clear();
    return true;
}

const QString& Provider::newSignInState()
{
    m_signInState = SignInCheck::randomText(32);
    return m_signInState;
}

void Provider::openSignInPage(const QString& address, const QUrlQuery& query)
{
    QUrl page(address);
    page.setQuery(query);
    m_view->openWebAuthorize(page);
}

QString Provider::signInValue(const QUrl& url, const QUrl& redirect, const QString& key, SignInItems where)
{
    // Only the redirect address, opened by this sign-in, may hand over a code or token.
    if (m_signInState.isEmpty() || !SignInCheck::isRedirect(url, redirect))
        return {};
    QUrlQuery items = where == SignInItems::Fragment ? QUrlQuery(url.fragment(QUrl::FullyEncoded)) : QUrlQuery(url);
    if (where == SignInItems::QueryOrFragment && !items.hasQueryItem(key))
        items = QUrlQuery(url.fragment(QUrl::FullyEncoded));
    const QString value = items.queryItemValue(key, QUrl::FullyDecoded);
    if (value.isEmpty() || items.queryItemValue(QStringLiteral("state"), QUrl::FullyDecoded) != m_signInState)
        return {};
    m_signInState.clear();
    return value;
}

bool Provider::closeSignIn()
{
    QPointer<Provider> alive(this);
    m_view->closeWebAuthorize();
    return !alive.isNull();
}
