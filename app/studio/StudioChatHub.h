#pragma once
// The streaming manager's chat readers and latest messages as the studio's chat objects reach
// them through the studio library's facade. Looks the manager up at each call, so it follows
// a project's manager coming and going. User-interface thread.

#include "libkinetstudio/facade/IChatHub.h"

class StudioChatHub : public IChatHub {
public:
    void addChatInterface(ChatInterface* receiver) override;
    void removeChatInterface(ChatInterface* receiver) override;
    QList<ChatDesc> chatBuffer() const override;
};
