#pragma once
// The streaming server store (presets of the streaming-profiles folder) and the fixed tables
// that every codec control offers: containers, video and audio codecs (the encoder library's,
// each with its single-bit code, read in ascending code order), the frame sizes, and the codec
// masks of recordings. The custom server presets are one JSON file each in the streaming-profiles
// folder, named after the title made safe for a file name (the title itself is kept inside);
// their stream keys and passwords live in the credential store, keyed by the file's base name,
// and the files hold empty strings in their place.
//
// Thread: the user-interface thread. One instance (Singleton); the tables are the system's and
// need no instance.

#include "app/project/ContentsSettings.h"
#include "app/project/SizeDefinition.h"
#include "libcommon/core/Singleton.h"
#include "app/outputs/providers/Provider.h"
#include "libkinetengine/sources/chat/ChatDesc.h"

#include <QJsonObject>

#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

class ChatProvider;

// One custom server preset.
struct ServerInfo {
    Channel channel; // title, streamUrl, streamKey
    OAuth auth;      // authorized ("Use authentication"), userId, password
    QString fileName; // base name of its file in the folder; empty until written
};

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

    // Rebuilds m_serverInfos from the preset files of the folder; the secrets the credential
    // store has not told (yet) stay empty.
    void reloadPresets();
    // The empty secrets of m_serverInfos the credential store has told since; true when one was.
    bool fillInSecrets();
    // The six members of a preset file, and back ("StreamKey" and "UserPw" written empty).
    static ServerInfo serverInfoFromJson(const QJsonObject& object);
    static QJsonObject jsonFromServerInfo(const ServerInfo& info);
    // Stores a preset (its secrets in the credential store; an empty one the store has not told
    // is left there as it is); false, with a warning, when the file could not be written, and
    // then the file that was there is kept as it was.
    bool write(const Channel& channel, const OAuth& auth);
    // Deletes the listed preset file of that title and its secrets; other files stay. True.
    bool remove(const QString& title);
    // The file name a title is kept under: separators, the characters no file name may hold,
    // control characters and leading dots replaced.
    static QString safeFileName(const QString& title);
    // The service the secrets are filed under in the credential store.
    static QString credentialService();
    // What the secrets of the custom server of that title are to the operator, in the
    // credential store's words.
    static QString secretLabel(const QString& title);

    QList<ServerInfo> m_serverInfos;

    // Keeps a copy of a chat message; the last ChatBufferSize messages are held.
    void setChatBuffer(const ChatDesc& message);
    const QList<ChatDesc>& chatBuffer() const { return m_chatBuffer; }
    static constexpr int ChatBufferSize = 20;
    // The chat readers (not owned) that receivers register with and lines are sent through.
    QList<ChatProvider*> chatProviders;

private:
    void storeSecret(const QString& account, const QString& secret, const QString& title);
    // The folder's preset files by their title.
    QMap<QString, QString> listedFiles() const;
    QString folder() const;

    ContentsSettings m_folders;
    QList<ChatDesc> m_chatBuffer;
};
