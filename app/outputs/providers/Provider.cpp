#include "app/outputs/providers/Provider.h"

#include <QCoreApplication>
#include <QDebug>
#include <QEventLoop>
#include <QJsonDocument>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QTimer>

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
    {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(reply.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(reply.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(m_requestTimeout);
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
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
