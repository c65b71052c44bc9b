#include "app/outputs/providers/ChatProvider.h"

#include <QDateTime>
#include <QDebug>
#include <QEventLoop>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QRandomGenerator>
#include <QTimer>

ChatProvider::ChatProvider(const QString& name)
    : m_colors(colorTable())
    , m_imageManager(new QNetworkAccessManager)
    , m_chatName(name)
    , m_alive(std::make_shared<bool>(true))
{
}

ChatProvider::~ChatProvider()
{
    *m_alive = false;
    delete m_imageManager;
}

const QVector<QString>& ChatProvider::colorTable()
{
    static const QVector<QString> table = {"#FF3232", "#0AC9FF", "#00FF00", "#B22222", "#FF7F50", "#9ACD32", "#FF4500",
        "#2E8B57", "#DAA520", "#D2691E", "#5F9EA0", "#1E90FF", "#FF69B4", "#8A2BE2", "#00FF7F"};
    return table;
}

void ChatProvider::addChatInterface(ChatInterface* receiver)
{
    if (receiver)
        m_chatInterfaces.append(receiver);
}

void ChatProvider::removeChatInterface(ChatInterface* receiver)
{
    m_chatInterfaces.removeOne(receiver);
}

QString ChatProvider::getUserColor(const QString& author)
{
    // Seeded by the second: authors first seen within one second share a colour.
    QRandomGenerator generator(quint32(QDateTime::currentMSecsSinceEpoch() / 1000));
    const quint32 r = generator.generate();
    QString& colour = m_userColors[author];
    if (colour.isEmpty())
        colour = m_colors.at(int(r % quint32(m_colors.size())));
    return colour;
}

QByteArray ChatProvider::getImage(const QNetworkRequest& request)
{
    const std::shared_ptr<bool> alive = m_alive;
    QPointer<QNetworkReply> reply = m_imageManager->get(request);
    {
        QEventLoop loop;
        QTimer timer;
        timer.setSingleShot(true);
        QObject::connect(reply.data(), &QNetworkReply::finished, &loop, &QEventLoop::quit);
        QObject::connect(reply.data(), &QObject::destroyed, &loop, &QEventLoop::quit);
        QObject::connect(&timer, &QTimer::timeout, &loop, &QEventLoop::quit);
        timer.start(m_pictureTimeout);
        if (!reply->isFinished())
            loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    if (!*alive || !reply)
        return {}; // the reader (and with it the manager and its replies) went while waiting
    QByteArray data;
    if (reply->isFinished()) {
        data = reply->readAll();
    } else {
        qWarning().noquote() << "Picture request timed out:"
                             << request.url().toString(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo);
        reply->abort();
    }
    reply->deleteLater();
    return data;
}

void ChatProvider::chatDebugMessage(const QList<ChatInterface*>& list, const QString& title, const QString& text)
{
    const std::shared_ptr<bool> alive = m_alive;
    const QList<ChatInterface*> receivers = list;
    for (ChatInterface* receiver : receivers)
        if (*alive && m_chatInterfaces.contains(receiver))
            receiver->chatDebugMessage(title, text);
}

void ChatProvider::deliverMessage()
{
    const std::shared_ptr<bool> alive = m_alive;
    const QList<ChatInterface*> receivers = m_chatInterfaces;
    for (ChatInterface* receiver : receivers)
        if (*alive && m_chatInterfaces.contains(receiver))
            receiver->setChatBuffer(m_chatDesc);
}

void ChatProvider::deliverConnected()
{
    const std::shared_ptr<bool> alive = m_alive;
    const QList<ChatInterface*> receivers = m_chatInterfaces;
    for (ChatInterface* receiver : receivers)
        if (*alive && m_chatInterfaces.contains(receiver))
            receiver->chatConnected();
}

QString ChatProvider::debugText(const QByteArray& bytes)
{
    const int zero = bytes.indexOf('\0');
    return QString::fromLatin1(zero < 0 ? bytes : bytes.left(zero));
}
