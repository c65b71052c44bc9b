#pragma once
// The base of the streaming services' chat readers (one per service): receivers register with
// it, it hands them every new message, and it sends the operator's lines to the service.
// Readers call their receivers on the user-interface thread.

#include "libkinetengine/sources/chat/ChatInterface.h"

#include <QList>
#include <QString>

class ChatProvider {
public:
    explicit ChatProvider(const QString& name) : m_name(name) {}
    virtual ~ChatProvider() = default;

    // Appends receiver to the receivers every new message goes to.
    virtual void addChatInterface(ChatInterface* receiver)
    {
        if (receiver)
            m_receivers.append(receiver);
    }
    // True once the chat connection is up.
    virtual bool isChatConnected() { return m_connected; }
    // "YouTube", "Twitch".
    virtual QString chatName() { return m_name; }
    // Sends text as one chat line of the signed-in account; the base sends nothing.
    virtual void chatSendMessage(const QString& text) { Q_UNUSED(text); }

protected:
    QList<ChatInterface*> m_receivers;
    bool m_connected = false;

private:
    QString m_name;
};
