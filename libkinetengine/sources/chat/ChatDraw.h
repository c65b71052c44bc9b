#pragma once
// Lays out live-chat messages on a transparent canvas and hands every new state of it to its
// ChatInterface. New messages are painted below the earlier ones, at most one every 30 ms, on
// the painter's own thread; the canvas scrolls up when the bottom is reached, and a new layout
// or history repaints the last messages from scratch. Each message shows the service's icon,
// the author's picture, the name in the author's colour and the text beside the name or
// below it; Twitch messages are laid out word by word with emote pictures for their codes.
//
// Threads: the painter thread (run), a chat reader's thread (Twitch messages are painted at
// once in processChatBuffer) and the caller of processChatDescs (a repaint runs on it). The
// mutex guards the lists, the canvas, the pen and the layout; one schedule pass runs at a
// time; the receiver's updateImage is called with the mutex held. The canvas is a QImage:
// painting it is safe on any thread.
//
// Ownership: the painter keeps copies of the messages; the receiver outlives the painter.

#include "libkinetengine/sources/chat/ChatDesc.h"

#include <QImage>
#include <QList>
#include <QMutex>
#include <QThread>

#include <atomic>

class ChatInterface;
class QPainter;

class ChatDraw : public QThread {
public:
    static constexpr int HistoryLimit = 10;
    static constexpr int PaceMs = 30;

    ChatDraw(ChatInterface* receiver, int width, int height);
    ~ChatDraw() override;

    void processChatBuffer(const ChatDesc& message);
    void processChatDescs(const QList<ChatDesc>& messages);
    void setChatProperty(const ChatPreset& preset);
    int chatSchedule();
    void chatMessageParsing(const int& index);
    void lineBreak(QPainter& painter, const int& amount, const int& width, const int& height);
    void stop() { stopRequested.store(true); }

    // For tests and the studio's preview.
    ChatPreset chatProperty() const;
    QImage canvasImage() const;
    int historySize() const;
    int pendingSize() const;
    QPoint pen() const;
    bool rebuildPending() const { return rebuild.load() != 0; }

protected:
    void run() override;

private:
    void clearCanvas(QPainter* painter);
    void nextLine(QPainter& painter, int lineHeight);
    void layoutWords(QPainter& painter, const ChatDesc& message, int lineHeight);

    ChatInterface* chatInterface;
    mutable QMutex mutex;
    QList<ChatDesc> pending;
    QList<ChatDesc> history;
    QImage canvas;
    QImage scratch;
    QImage userIcon;
    std::atomic<int> rebuild{0};
    std::atomic<bool> stopRequested{false};
    int drawnCount = 0;
    int penX = 0;
    int penY = 0;
    int textIndent = 0;
    int wrapStart = 0;
    int wrapCount = 0;
    int blockHeight = 0;
    ChatPreset preset;
    QMutex m_scheduleMutex; // one schedule pass at a time
};
