#pragma once
// The receiver of live-chat events: the chat readers hand it messages, and the chat painter
// hands it every finished picture. Called on the readers' and the painter's threads.

#include "libkinetengine/sources/chat/ChatDesc.h"

#include <QImage>
#include <QString>

class ChatInterface {
public:
    virtual void chatDebugMessage(const QString& source, const QString& message) = 0;
    virtual void setChatBuffer(const ChatDesc& message) = 0;
    virtual void chatConnected() = 0;
    virtual void updateImage(const QImage& picture) = 0;

protected:
    ~ChatInterface() = default;
};
