#pragma once
// The program's streaming chats as the studio's chat objects reach them: the program
// registers one with the library facade (LibKinetStudio::setChatHub) over its streaming
// manager, which holds the signed-in services' chat readers and the latest messages.
// User-interface thread.

#include "libkinetengine/sources/chat/ChatDesc.h"

#include <QList>

class ChatInterface;

class IChatHub {
public:
    virtual ~IChatHub() = default;
    // Adds the receiver to every chat reader, or takes it off again.
    virtual void addChatInterface(ChatInterface* receiver) = 0;
    virtual void removeChatInterface(ChatInterface* receiver) = 0;
    // The latest messages, oldest first (at most 20).
    virtual QList<ChatDesc> chatBuffer() const = 0;
};
