#pragma once
// The streaming server store (presets of the streaming-profiles folder) and the fixed tables
// that every codec control offers: containers, video and audio codecs (the encoder library's,
// each with its single-bit code, read in ascending code order), the frame sizes, and the codec
// masks of recordings. Until the streaming setup is built the store only keeps the folder layout.
//
// Thread: the user-interface thread. One instance (Singleton); the tables are the system's and
// need no instance.

#include "app/project/ContentsSettings.h"
#include "app/project/SizeDefinition.h"
#include "libcommon/core/Singleton.h"
#include "libkinetengine/sources/chat/ChatDesc.h"

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class ChatProvider;

class StreamingManager : public QObject, public Singleton<StreamingManager> {
    Q_OBJECT
public:
    explicit StreamingManager(const ContentsSettings& folders);
    ~StreamingManager() override;

    const ContentsSettings& folders() const;

    static const QMap<int, QString>& containerTable();
    static const QMap<int, QString>& videoCodecTable();
    static const QMap<int, QString>& audioCodecTable();
    static const QList<SizeDefinition>& frameSizeTable();
    // Every code of the video and audio codec tables.
    static unsigned recordingVideoMask();
    static unsigned recordingAudioMask();
    // The code of a codec name in the video or audio table; 0 when the table has no such name.
    static int videoCodecCode(const QString& name);
    static int audioCodecCode(const QString& name);

    // Keeps a copy of a chat message; the last ChatBufferSize messages are held.
    void setChatBuffer(const ChatDesc& message);
    const QList<ChatDesc>& chatBuffer() const { return m_chatBuffer; }
    static constexpr int ChatBufferSize = 20;
    // The chat readers (not owned) that receivers register with and lines are sent through.
    QList<ChatProvider*> chatProviders;

private:
    ContentsSettings m_folders;
    QList<ChatDesc> m_chatBuffer;
};
