/*
 * Registers and removes a chat receiver with the providers the streaming manager lists at that
 * moment, so a provider that joins the list later is not reached by an earlier call.
 */
#include "app/studio/StudioChatHub.h"

#include "app/outputs/StreamingManager.h"
#include "app/outputs/providers/ChatProvider.h"

void StudioChatHub::addChatInterface(ChatInterface* receiver)
{
    if (StreamingManager* manager = StreamingManager::instance())
        for (ChatProvider* provider : manager->chatProviders)
            provider->addChatInterface(receiver);
}

void StudioChatHub::removeChatInterface(ChatInterface* receiver)
{
    if (StreamingManager* manager = StreamingManager::instance())
        for (ChatProvider* provider : manager->chatProviders)
            provider->removeChatInterface(receiver);
}

QList<ChatDesc> StudioChatHub::chatBuffer() const
{
    StreamingManager* manager = StreamingManager::instance();
    // Without a manager the caller gets an empty list.
    return manager ? manager->chatBuffer() : QList<ChatDesc>();
}
