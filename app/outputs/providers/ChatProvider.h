#pragma once
// The service-independent half of a chat reader (the Twitch and YouTube readers join it with
// their service's provider): the message being assembled, the receivers it goes to, the
// connected flag, the reader's name, the author colour table and a picture download.
//
// Receivers are not owned; a receiver that goes before its reader removes itself first. The
// picture download waits in a nested event loop for at most pictureTimeout() ms, aborts and
// releases a reply that did not finish, and returns nothing when the reader was deleted while
// it waited (callers check readerAlive()).
//
// Thread: the thread that owns the reader (the user-interface thread).

#include "libkinetengine/sources/chat/ChatDesc.h"
#include "libkinetengine/sources/chat/ChatInterface.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>
#include <QVector>

#include <memory>

class QNetworkAccessManager;
class QNetworkRequest;

class ChatProvider {
public:
    static constexpr int ColorCount = 15;
    static constexpr int DefaultPictureTimeout = 30000;

    explicit ChatProvider(const QString& name);
    virtual ~ChatProvider();

    ChatProvider(const ChatProvider&) = delete;
    ChatProvider& operator=(const ChatProvider&) = delete;

    // Opens the chat; the base answers true and does nothing.
    virtual bool chatConnect() { return true; }
    virtual void chatStartTimer() {}
    virtual void chatStopTimer() {}
    // Appends the receiver, also when it is registered already.
    virtual void addChatInterface(ChatInterface* receiver);
    virtual QList<ChatInterface*>& chatInterfaces() { return m_chatInterfaces; }
    // Removes the first registration of the receiver.
    virtual void removeChatInterface(ChatInterface* receiver);
    virtual void setChatConnected(const bool& connected) { m_connected = connected; }
    virtual bool isChatConnected() { return m_connected; }
    // "YouTube", "Twitch".
    virtual const QString& chatName() { return m_chatName; }
    // Sends text as one chat line of the signed-in account; the base sends nothing.
    virtual void chatSendMessage(const QString& text) { Q_UNUSED(text); }

    // The author's colour: kept for the reader's life, new names take one of the table by the
    // current second.
    QString getUserColor(const QString& author);
    static const QVector<QString>& colorTable();

    // How long a picture download waits, in ms (tests shorten it).
    void setPictureTimeout(int ms) { m_pictureTimeout = ms; }

protected:
    // The body of a GET of the request; empty when it failed, timed out or the reader went.
    QByteArray getImage(const QNetworkRequest& request);
    // A token that stays true while the reader lives: check it after every nested wait.
    std::shared_ptr<bool> readerAlive() const { return m_alive; }
    // chatDebugMessage on every receiver of the list, in order; a receiver that is no longer
    // registered when its turn comes is not called.
    void chatDebugMessage(const QList<ChatInterface*>& receivers, const QString& title, const QString& text);
    // setChatBuffer with m_chatDesc, and chatConnected, on every registered receiver.
    void deliverMessage();
    void deliverConnected();
    // Picture bytes as debug text: Latin-1 up to the first zero byte.
    static QString debugText(const QByteArray& bytes);

    ChatDesc m_chatDesc;
    QString m_chatHost;
    QString m_chatNick;
    QString m_chatChannel;
    QString m_chatPageToken;
    QString m_readLine;
    QString m_tokenClientId;
    QString m_tokenClientSecret;
    QVector<QString> m_colors;
    QMap<QString, QString> m_userColors;
    QList<ChatInterface*> m_chatInterfaces;
    bool m_connected = false;
    QNetworkAccessManager* m_imageManager;
    QString m_chatName;

private:
    int m_pictureTimeout = DefaultPictureTimeout;
    std::shared_ptr<bool> m_alive;
};
