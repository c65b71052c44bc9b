#pragma once
// The live chat of the YouTube live event selected in the provider half, read by polling: one
// request at connect learns where the chat stands, then the timer asks for the next page again
// and again (at most every 2500 ms, sooner when the service asks) and every message of a page
// reaches the receivers with its author's name, picture and colour. A sent message is posted
// to the same chat and comes back with a later page.
//
// One poll is outstanding at a time and each reply is read by itself; a reply without an
// interval keeps the interval, one without a page token keeps the token. The token goes in an
// "Authorization: Bearer" header, never in an address.
//
// Settings group "tq.service.YouTube" (besides the provider's): "contentApiBase", "tokenBase";
// the chat-token client in the group "ChatToken" of the client file (ServiceSettings).
//
// Thread: the user-interface thread.

#include "app/outputs/providers/ChatProvider.h"
#include "app/outputs/providers/YouTube.h"

#include <QMap>
#include <QPointer>
#include <QUrl>

#include <optional>

class QNetworkAccessManager;
class QNetworkReply;
class QTimer;

class ChatYouTube : public YouTube, public ChatProvider {
    Q_OBJECT
public:
    static constexpr double MaxPollInterval = 2500;

    explicit ChatYouTube(ViewInterface* view);
    ~ChatYouTube() override;

    bool chatConnect() override;
    void chatStartTimer() override;
    void chatStopTimer() override;
    void chatSendMessage(const QString& text) override;

    double pollInterval() const { return m_pollInterval; }
    const QString& chatPageToken() const { return m_chatPageToken; }
    QTimer* pollTimer() const { return m_timer; }

protected:
    QJsonObject liveChatObj(const QString& liveChatId);
    void nextPageObj(const QString& liveChatId, const QString& pageToken);
    QJsonObject superChatObj();
    QByteArray imageDownloader(const QString& address);
    QJsonObject tokenObj(const QString& code);

private slots:
    void nextPageCall();
    void chatParse();
    void chatSendFinished();

private:
    QTimer* m_timer;
    QMap<QUrl, QByteArray> m_imageCache;
    std::optional<ChannelDesc> m_chatEvent;
    double m_pollInterval = MaxPollInterval;
    QNetworkAccessManager* m_chatManager;
    QPointer<QNetworkReply> m_pollReply;
    QPointer<QNetworkReply> m_sendReply;
    QString m_contentApiBase;
    QString m_tokenBase;
    // A page is being read (its pictures may be waited for): no new poll goes out meanwhile.
    bool m_parsing = false;
};
