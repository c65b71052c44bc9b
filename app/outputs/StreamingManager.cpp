#include "app/outputs/StreamingManager.h"

#include "libencoder/core/LibEncoder.h"
#include "libkinetengine/sources/chat/ChatProvider.h"

#include <QDebug>

namespace {
unsigned maskOf(const QMap<int, QString>& table)
{
    unsigned mask = 0;
    for (auto it = table.cbegin(); it != table.cend(); ++it)
        mask |= static_cast<unsigned>(it.key());
    return mask;
}
} // namespace

StreamingManager::StreamingManager(const ContentsSettings& folders) : m_folders(folders) {}
StreamingManager::~StreamingManager() = default;

const ContentsSettings& StreamingManager::folders() const
{
    return m_folders;
}

const QMap<int, QString>& StreamingManager::containerTable()
{
    static const QMap<int, QString> table = LibEncoder::availableContainers();
    return table;
}

const QMap<int, QString>& StreamingManager::videoCodecTable()
{
    static const QMap<int, QString> table = LibEncoder::availableVideoCodecs();
    return table;
}

const QMap<int, QString>& StreamingManager::audioCodecTable()
{
    static const QMap<int, QString> table = LibEncoder::availableAudioCodecs();
    return table;
}

const QList<SizeDefinition>& StreamingManager::frameSizeTable()
{
    return SizeDefinition::canvasSizes();
}

unsigned StreamingManager::recordingVideoMask()
{
    return maskOf(videoCodecTable());
}

unsigned StreamingManager::recordingAudioMask()
{
    return maskOf(audioCodecTable());
}

int StreamingManager::videoCodecCode(const QString& name)
{
    return videoCodecTable().key(name, 0);
}

int StreamingManager::audioCodecCode(const QString& name)
{
    return audioCodecTable().key(name, 0);
}

void StreamingManager::setChatBuffer(const ChatDesc& message)
{
    m_chatBuffer.append(message);
    while (m_chatBuffer.size() > ChatBufferSize)
        m_chatBuffer.removeFirst();
    qDebug() << "Chat buffer:" << m_chatBuffer.size();
}
