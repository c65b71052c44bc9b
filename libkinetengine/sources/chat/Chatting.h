#pragma once
// The engine source of a live chat overlay (media kind 16384, "MediaChatting"): a transparent
// picture on which the chat painter lays out the latest messages. The painter hands every
// finished picture over; the source keeps a copy and uploads it into the engine's staging
// texture on the next processing frame. Video only.
//
// Threads: updateImage on the painter's or a chat reader's thread; decodeVideo and
// updateTexture on the processing thread with the engine's context current. imageMutex
// guards the picture, its size and the update request.
//
// Ownership: the source owns its painter, which stops and waits for its thread when deleted.

#include "libcommon/presets/MediaPreset.h"
#include "libkinetengine/sources/Media.h"
#include "libkinetengine/sources/chat/ChatInterface.h"

#include <QImage>
#include <QMutex>

#include <atomic>

class ChatDraw;

class Chatting : public Media, public MediaPreset, public ChatInterface {
public:
    explicit Chatting(MediaPreset& preset);
    ~Chatting() override;

    bool loadMedia(bool load) override;
    MediaPreset* mediaPreset() override { return this; }
    bool decodeVideo(const TimeStamp* stamp) override;
    void play(bool fromStart) override;
    void pause() override;
    void stop() override;
    int width() override { return 0; }
    int height() override { return 0; }
    double fps() override { return 0.0; }

    void chatDebugMessage(const QString&, const QString&) override {}
    void setChatBuffer(const ChatDesc& message) override;
    void chatConnected() override {}
    void updateImage(const QImage& picture) override;

    void updateTexture();

    // Made by loadMedia; the source's user sets the layout and the history through it.
    ChatDraw* chatDraw = nullptr;

private:
    QImage image;
    QMutex imageMutex;
    std::atomic<int> hasImage{0};
};
