#pragma once
// The chat of the signed-in Twitch account's own channel, read and written over the service's
// IRC dialect on a TLS connection whose certificate is checked (the port a setting, 6697 by
// default). The login lines go out only once the encrypted session stands, and only then is the
// reader connected (chatConnected reaches the receivers); a failed handshake or a refused
// connection reaches the receivers as "Connect Failed", sends nothing and leaves the reader
// unconnected. Every
// PRIVMSG becomes one ChatDesc: author and colour from the message tags, the picture of the
// author's badge from the service's badge set, the words, and a picture for each emote of the
// tags. A sent line is echoed to the receivers once it was written to the server: at once on a
// session that stands, when the session stands for one sent during the handshake, never for
// one that did not go out.
//
// Lines are handled one at a time: one that arrives while a message waits for its pictures is
// handled after it; a partial line waits for its line feed. Deleting the reader during a wait
// is safe.
//
// Settings group "tq.service.Twitch" (besides the provider's): "chatHost", "chatPort",
// "chatServerName", "capabilityNamespace", "badgeChannel", "emoteBase", "tokenBase"; the
// chat-token client in the group "ChatToken" of the client file (ServiceSettings).
//
// Thread: the user-interface thread.

#include "app/outputs/providers/ChatProvider.h"
#include "app/outputs/providers/Twitch.h"

#include <QAbstractSocket>
#include <QMap>
#include <QStringList>
#include <QUrl>

class QSslSocket;

class ChatTwitch : public Twitch, public ChatProvider {
    Q_OBJECT
public:
    static constexpr quint16 DefaultChatPort = 6697;
    // A line longer than this without a line feed is dropped.
    static constexpr int MaxLineLength = 65536;

    explicit ChatTwitch(ViewInterface* view);
    ~ChatTwitch() override;

    // Opens the connection and queues the login lines; false (nothing sent) without a
    // signed-in channel. Connected once the encrypted session stands.
    bool chatConnect() override;
    // Sends text as one line (line breaks become spaces) and echoes it to the receivers once
    // it was written to the server.
    void chatSendMessage(const QString& text) override;

    quint16 chatPort() const { return m_chatPort; }

protected:
    void parseMessage();
    QJsonObject badgesObj();
    QByteArray imageDownloader(const QString& address);
    QJsonObject tokenObj(const QString& code);

private slots:
    void ircReadData();
    void socketError(QAbstractSocket::SocketError code);

private:
    // Writes the line on a session that stands, keeps it for the session during the handshake
    // (with the echo to hand the receivers once it goes); false when it cannot go out.
    bool writeLine(const QString& line, const QString& echo = QString());
    void sessionReady();
    // Handles queued echoes and the socket's complete lines until none is left.
    void drain();

    QMap<QUrl, QByteArray> m_imageCache;
    QSslSocket* m_socket;
    quint16 m_chatPort;
    QString m_serverName;
    QString m_capabilities;
    QString m_badgeChannel;
    QString m_emoteBase;
    QString m_tokenBase;
    struct Outgoing {
        QByteArray bytes;
        QString echo; // empty for a line without one
    };
    void sessionLost();

    // Lines written before the encrypted session stood.
    QList<Outgoing> m_outgoing;
    // Echoes of sent lines not handled yet.
    QStringList m_echoes;
    bool m_handling = false;
};
