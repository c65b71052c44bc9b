#pragma once
// A list of OSC messages held by value. Threads: one at a time.

#include "libkinetengine/osc/QOSCMessage.h"

#include <QVector>

class QOSCBundle {
public:
    void addMessage(const QOSCMessage& message) { messages.append(message); }
    QVector<QOSCMessage> getMessages() const { return messages; }

private:
    QVector<QOSCMessage> messages;
};
