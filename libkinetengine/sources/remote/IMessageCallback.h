#pragma once
// What the socket thread of a remote stream tells its source: the connection came up or went
// down, the thread ended, or a binary message arrived. The source outlives the thread: it
// stops and deletes the thread before anything the calls use goes.

#include <QByteArray>

class IMessageCallback {
public:
    virtual void connected() = 0;
    virtual void disconnected() = 0;
    virtual void destory() = 0;
    virtual void processMessage(QByteArray& message) = 0;

protected:
    ~IMessageCallback() = default;
};
